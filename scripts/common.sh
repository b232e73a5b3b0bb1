# shellcheck shell=bash
# Shared by run.sh and test.sh; source it, don't run it.
#
#   ensure_packages          installs the Debian packages that are missing
#   start_xvfb               a virtual X display of its own; exports DISPLAY
#   start_wine               the Wine prefix and a persistent Wine server
#   track_pid PID            a process of the caller's to stop at the end
#   configure_preset P DIR   configures the CMake preset P in the build tree DIR
#
# Whatever these start is stopped again when the sourcing script exits, and
# only that: a display or a Wine server that was already running stays.
#
# S2P_WINEPREFIX overrides the Wine prefix (default: build/wineprefix).

S2P_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

S2P_PACKAGES=(
  cmake g++ make ninja-build
  googletest libgtest-dev libbenchmark-dev zlib1g-dev libpng-dev
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
  wine64 xvfb x11-apps x11-utils
  clang-16 libclang-rt-16-dev lld-16
  clang-format clang-tidy clang-tidy-16
  python3 unicode-data valgrind
)

s2p_log() { echo "== $*" >&2; }

ensure_packages() {
  local missing=() package
  for package in "${S2P_PACKAGES[@]}" "$@"; do
    if [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) != installed ]]; then
      missing+=("$package")
    fi
  done
  ((${#missing[@]} == 0)) && return 0
  s2p_log "installing ${missing[*]}"
  local sudo=()
  ((EUID == 0)) || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q "${missing[@]}"
}

# A tree configured earlier with another generator is configured afresh:
# CMake refuses to switch generators in place.
configure_preset() {
  local preset=$1 dir=$2 generator
  generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$dir/CMakeCache.txt" 2>/dev/null || true)
  if [[ -n $generator && $generator != Ninja ]]; then
    s2p_log "configuring $dir afresh for Ninja (it was $generator)"
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  (cd "$S2P_ROOT" && cmake --preset "$preset" -B "$dir")
}

S2P_XVFB_PID=
S2P_WINESERVER_PID=
S2P_CHILD_PIDS=()

# Stops the process at the end, before the Wine server and the display.
track_pid() { S2P_CHILD_PIDS+=("$1"); }

# Xvfb picks the first free display number itself and writes it to the given
# descriptor once it accepts connections, which is the readiness signal.
start_xvfb() {
  local numberFile
  numberFile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$numberFile" </dev/null >/dev/null 2>&1 &
  S2P_XVFB_PID=$!
  local tries=0
  until grep -q . "$numberFile"; do
    if ! kill -0 "$S2P_XVFB_PID" 2>/dev/null || ((++tries > 200)); then
      rm -f "$numberFile"
      s2p_log "Xvfb did not start"
      return 1
    fi
    sleep 0.05
  done
  DISPLAY=":$(tr -d '[:space:]' <"$numberFile")"
  export DISPLAY
  rm -f "$numberFile"
  s2p_log "virtual display $DISPLAY (Xvfb pid $S2P_XVFB_PID)"
}

# The server is started detached, persistent and with its standard streams on
# /dev/null, before any Wine program runs: Wine's helper processes (the
# server, winedevice, explorer) outlive the program that started them and
# would otherwise hold the output pipes of a test runner open. Start the X
# display first: Wine's desktop process binds the display it finds at start.
start_wine() {
  export WINEPREFIX="${S2P_WINEPREFIX:-$S2P_ROOT/build/wineprefix}"
  export WINEDEBUG=-all
  # No Mono or Gecko: nothing here needs them, and their installers ask.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [[ ! -f $WINEPREFIX/system.reg ]]; then
    s2p_log "creating the Wine prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineboot -i </dev/null >/dev/null 2>&1
    wineserver -w </dev/null >/dev/null 2>&1 || true
  fi
  # In the foreground (-f), under a waiting setsid, the server lives exactly
  # as long as the PID kept here. When another server already runs for this
  # prefix, this one exits at once and the running one is left alone, now and
  # at the end.
  setsid -w wineserver -f -p </dev/null >/dev/null 2>&1 &
  local pid=$! server tries=0
  # Wait for its socket, or the first program would start a server of its own.
  # The server works in its own folder, where it makes the socket; setsid
  # runs it as a child of its own only when it has to fork.
  until [[ -S /proc/$pid/cwd/socket ]] || ! kill -0 "$pid" 2>/dev/null || ((++tries > 200)); do
    for server in $(cat "/proc/$pid/task/$pid/children" 2>/dev/null); do
      [[ -S /proc/$server/cwd/socket ]] && break 2
    done
    sleep 0.05
  done
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
  if kill -0 "$pid" 2>/dev/null; then
    S2P_WINESERVER_PID=$pid
    s2p_log "Wine server pid $pid for $WINEPREFIX"
  else
    s2p_log "using the Wine server already running for $WINEPREFIX"
  fi
}

s2p_cleanup() {
  local pid
  for pid in "${S2P_CHILD_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [[ -n $S2P_WINESERVER_PID ]] && kill -0 "$S2P_WINESERVER_PID" 2>/dev/null; then
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wait "$S2P_WINESERVER_PID" 2>/dev/null || true
  fi
  if [[ -n $S2P_XVFB_PID ]] && kill -0 "$S2P_XVFB_PID" 2>/dev/null; then
    kill "$S2P_XVFB_PID" 2>/dev/null || true
    wait "$S2P_XVFB_PID" 2>/dev/null || true
  fi
}

trap s2p_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
