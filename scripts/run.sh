#!/usr/bin/env bash
# Takes a real screenshot with the Windows exe under Wine.
#
#   scripts/run.sh OUT.png
#
# Installs what is missing and builds the exe first. With DISPLAY set it
# captures that X display; otherwise it starts a virtual one and puts a few
# windows on it (X programs and a Wine program), so that there is something
# to see. Ends with the exe's own exit status.
#
# S2P_BUILD_DIR puts the windows build tree elsewhere (default:
# build/windows, the preset's).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
out=${1:?usage: scripts/run.sh OUT.png}

ensure_packages CMAKE WINDOWS WINE RUN
buildDir=${S2P_BUILD_DIR:-$S2P_ROOT/build}/windows
configure_preset windows "$buildDir" >/dev/null
# Quiet unless the build fails (Ninja prints compiler errors on its output).
if ! log=$(cmake --build "$buildDir" -j "$S2P_JOBS" --target screen2png 2>&1); then
  echo "$log" >&2
  exit 1
fi
exe=$buildDir/screen2png.exe

# Waits until an X window with the given name is mapped on the display.
wait_for_window() {
  local tries=0
  until xwininfo -name "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; do
    if ((++tries > 300)); then
      s2p_log "the window \"$1\" did not appear"
      return 1
    fi
    sleep 0.1
  done
}

if [[ -z ${DISPLAY:-} ]]; then
  start_xvfb
  xclock -geometry 220x220+740+60 -update 1 </dev/null >/dev/null 2>&1 &
  track_pid $!
  xeyes -geometry 220x150+740+320 </dev/null >/dev/null 2>&1 &
  track_pid $!
  xlogo -geometry 160x160+780+520 </dev/null >/dev/null 2>&1 &
  track_pid $!
  start_wine
  wine notepad </dev/null >/dev/null 2>&1 &
  track_pid $!
  wait_for_window xclock
  wait_for_window xeyes
  wait_for_window xlogo
  # Its title follows the locale: if it is not found, capture anyway.
  wait_for_window "Untitled - Notepad" || true
  sleep 1  # the first paint after mapping
else
  s2p_log "capturing the display $DISPLAY"
  start_wine
fi

target=$out
[[ $out == /* ]] && target=$(winepath -w "$out" 2>/dev/null)
status=0
wine "$exe" "$target" || status=$?
if ((status == 0)); then
  s2p_log "screenshot written to $out"
fi
exit "$status"
