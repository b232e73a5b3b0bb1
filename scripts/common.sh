# shellcheck shell=bash
# Shared by the scripts; source it, don't run it.
#
#   ensure_packages GROUP...  installs the Debian packages of the groups below
#                             that are missing; apt's output goes to
#                             $S2P_LOG_DIR/packages.log, and its tail to
#                             standard error when the install fails
#   start_xvfb                a virtual X display of its own; exports DISPLAY
#   start_wine                the Wine prefix and a persistent Wine server;
#                             exports WINEPREFIX, and TMPDIR beside it
#   track_pid PID             a process of the caller's to stop at the end
#   untrack_pid PID           one that the caller has waited for itself
#   configure_preset P DIR    configures the CMake preset P in the build tree DIR
#   run_fuzzer DIR TARGET SECONDS [OPTION...]
#                             runs the built fuzz target TARGET of the tree DIR
#   s2p_duration SECONDS      prints a time such as "4m 05s" or "12s"
#   s2p_show_log LOG          prints the path of a failed step's log and its
#                             end, where the failure is told
#
# Whatever these start is stopped again when the sourcing script exits, and
# only that: a display or a Wine server that was already running stays.
#
# S2P_WINEPREFIX overrides the Wine prefix (default: build/wineprefix);
# S2P_JOBS the number of jobs of a build (default: nproc, the processors);
# S2P_BUILD_DIR the folder of the build trees (default: build), in whose logs/
# the scripts keep what they would otherwise print by the hundred lines.

S2P_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
S2P_JOBS=${S2P_JOBS:-$(nproc)}
S2P_LOG_DIR=${S2P_BUILD_DIR:-$S2P_ROOT/build}/logs

# The packages, in groups of what needs them; each script installs only the
# groups it uses. scripts/test.sh, which CI runs on a clean machine, installs
# what its builds, tests, lint and fuzz targets need, and so no BENCH: it
# builds no benchmark, and no test reads Google Benchmark or libdeflate.
# scripts/printable_table.py, run by hand, needs python3 and unicode-data.
S2P_PACKAGES_CMAKE=(cmake ninja-build)
S2P_PACKAGES_NATIVE=(g++ libgtest-dev zlib1g-dev libpng-dev)
S2P_PACKAGES_WINDOWS=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest)
S2P_PACKAGES_WINDOWS_CLANG=(clang-16 lld-16)
S2P_PACKAGES_WINE=(wine64 xvfb)
# The fault scripts show an image with xwud.
S2P_PACKAGES_WINE_TESTS=(x11-apps)
# The memory check of the deflate.
S2P_PACKAGES_MEMCHECK=(valgrind)
S2P_PACKAGES_FUZZ=(clang-16 libclang-rt-16-dev zlib1g-dev)
# The bench preset's, which no script builds (README.md says how to install
# them by hand).
S2P_PACKAGES_BENCH=(g++ libbenchmark-dev libpng-dev zlib1g-dev)
# The benchmarks' peer, built from its source package (scripts/libdeflate_peer.sh).
S2P_PACKAGES_BENCH_PEER=(dpkg-dev make gcc debian-archive-keyring)
S2P_PACKAGES_LINT=(clang-format-14 clang-tidy-16)
# scripts/run.sh puts a few X programs on its own display and waits for them.
S2P_PACKAGES_RUN=(x11-apps x11-utils)
# Every package of the groups, for setting up a machine by hand: what the
# scripts install and the bench's.
# shellcheck disable=SC2034
S2P_PACKAGES=(
  "${S2P_PACKAGES_CMAKE[@]}" "${S2P_PACKAGES_NATIVE[@]}" "${S2P_PACKAGES_WINDOWS[@]}"
  "${S2P_PACKAGES_WINDOWS_CLANG[@]}" "${S2P_PACKAGES_WINE[@]}" "${S2P_PACKAGES_WINE_TESTS[@]}"
  "${S2P_PACKAGES_MEMCHECK[@]}" "${S2P_PACKAGES_FUZZ[@]}" "${S2P_PACKAGES_BENCH[@]}"
  "${S2P_PACKAGES_BENCH_PEER[@]}"
  "${S2P_PACKAGES_LINT[@]}" "${S2P_PACKAGES_RUN[@]}"
)

s2p_log() { echo "== $*" >&2; }

s2p_duration() {
  if (($1 >= 60)); then
    printf '%dm %02ds' $(($1 / 60)) $(($1 % 60))
  else
    printf '%ds' "$1"
  fi
}

# A compiler's error comes first in Ninja's output, from its FAILED: line on,
# and the other job's progress after it; anything else tells its failure last.
s2p_show_log() {
  local log=$1 first
  first=$(grep -n -m 1 '^FAILED: ' "$log" | cut -d: -f1 || true)
  if [[ -n $first ]]; then
    tail -n +"$first" "$log" | head -n 60 >&2 || true
  else
    tail -n 40 "$log" >&2
  fi
  s2p_log "the whole output: $log"
}

ensure_packages() {
  local missing=() group package
  for group in "$@"; do
    if ! declare -p "S2P_PACKAGES_$group" >/dev/null 2>&1; then
      s2p_log "no package group $group"
      return 1
    fi
    local -n packages=S2P_PACKAGES_$group
    for package in "${packages[@]}"; do
      [[ " ${missing[*]} " == *" $package "* ]] && continue
      if [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) != installed ]]; then
        missing+=("$package")
      fi
    done
    unset -n packages
  done
  ((${#missing[@]} == 0)) && return 0
  local log=$S2P_LOG_DIR/packages.log
  mkdir -p "$S2P_LOG_DIR" || return 1
  s2p_log "installing ${missing[*]} (apt's output in $log)"
  local sudo=()
  ((EUID == 0)) || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  # Appended, so that the log keeps every install of this tree, each after a
  # line of its time and packages. sudo asks for a password on the terminal,
  # not on these streams; apt reads no answer, from CI least of all.
  local status=0
  {
    echo "== $(date -u '+%Y-%m-%d %H:%M:%S UTC'): installing ${missing[*]}"
    "${sudo[@]}" apt-get update -q && "${sudo[@]}" apt-get install -y -q "${missing[@]}"
  } </dev/null >>"$log" 2>&1 || status=$?
  if ((status != 0)); then
    s2p_show_log "$log"
    s2p_log "apt-get failed (status $status)"
    return "$status"
  fi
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

# Its corpus grows in the build tree, where a crash input goes too.
run_fuzzer() {
  local dir=$1 target=$2 seconds=$3
  shift 3
  mkdir -p "$dir/$target-corpus"
  "$dir/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$dir/$target-" "$@" "$dir/$target-corpus"
}

S2P_XVFB_PID=
S2P_WINESERVER_PID=
S2P_WINESERVER_FOLDER=
S2P_CHILD_PIDS=()

# Stops the process at the end, before the Wine server and the display.
track_pid() { S2P_CHILD_PIDS+=("$1"); }
# Once waited for, its number may belong to another process.
untrack_pid() {
  local pid kept=()
  for pid in "${S2P_CHILD_PIDS[@]}"; do
    [[ $pid == "$1" ]] || kept+=("$pid")
  done
  S2P_CHILD_PIDS=("${kept[@]}")
}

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
  # Debian's Wine makes its server's folder (wine-XXXXXX/server-...) in
  # TMPDIR and leaves it there when the server ends. Beside the prefix, it
  # stays out of the system's temporary folder whatever ends the run, even
  # if a Wine process on its way out starts a server after the cleanup.
  export TMPDIR="${WINEPREFIX%/}-tmp"
  mkdir -p "$TMPDIR"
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
  local pid=$! server tries=0 folder=
  # Wait for its socket, or the first program would start a server of its own.
  # The server works in its own folder, where it makes the socket; setsid
  # runs it as a child of its own only when it has to fork.
  until [[ -n $folder ]] || ! kill -0 "$pid" 2>/dev/null || ((++tries > 200)); do
    for server in "$pid" $(cat "/proc/$pid/task/$pid/children" 2>/dev/null); do
      if [[ -S /proc/$server/cwd/socket ]]; then
        folder=$(readlink "/proc/$server/cwd")
        break
      fi
    done
    [[ -n $folder ]] || sleep 0.05
  done
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
  if kill -0 "$pid" 2>/dev/null; then
    S2P_WINESERVER_PID=$pid
    S2P_WINESERVER_FOLDER=$folder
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
    # A Wine process still on its way out as the server went starts a server
    # of its own, which ends a moment later: waited for too.
    wineserver -w </dev/null >/dev/null 2>&1 || true
  fi
  # The ended server leaves its folder, with the lock it held:
  # server-DEVICE-INODE (of the prefix) in Wine's folder for the servers,
  # /tmp/.wine-UID, or with Debian's Wine wine-XXXXXX in TMPDIR, named in the
  # prefix's file "wineserver" and made again when it is missing. Both go,
  # Wine's folder only when no other server's is left in it.
  if [[ -n $S2P_WINESERVER_FOLDER && -d $S2P_WINESERVER_FOLDER ]] &&
    ! kill -0 "$S2P_WINESERVER_PID" 2>/dev/null; then
    rm -f "$S2P_WINESERVER_FOLDER/lock" "$S2P_WINESERVER_FOLDER/socket"
    if rmdir "$S2P_WINESERVER_FOLDER" 2>/dev/null; then
      rmdir "$(dirname "$S2P_WINESERVER_FOLDER")" 2>/dev/null || true
    fi
  fi
  if [[ -n $S2P_XVFB_PID ]] && kill -0 "$S2P_XVFB_PID" 2>/dev/null; then
    kill "$S2P_XVFB_PID" 2>/dev/null || true
    wait "$S2P_XVFB_PID" 2>/dev/null || true
  fi
}

trap s2p_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
