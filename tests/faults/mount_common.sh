# Shared by the fault scripts that need a file system of their own; source it.
#
#   fault_setup                  checks the environment; skips without Wine or a display
#   fault_mount OPTIONS          mounts a tmpfs with OPTIONS at $mountDir, or skips
#   fault_drive                  links a free Wine drive letter to it: $drive ("m:")
#   fault_run TARGET             runs the program on TARGET in $mountDir: $status,
#                                $out and $err hold what it did
#   fault_fail MESSAGE           reports a failed check; the script ends non-zero
#
# Everything made here is undone when the script exits: the drive link, the
# mount, the folders, and any process recorded in faultPids.

set -uo pipefail
export LC_ALL=C  # lengths in bytes

readonly kSkipped=77
exe=$(realpath "${1:?usage: $0 SCREEN2PNG_EXE}")
mountDir=
scratchDir=
driveLink=
drive=
faultPids=()
failures=0

fault_cleanup() {
  local pid
  for pid in "${faultPids[@]}"; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  [[ -n $driveLink ]] && rm -f "$driveLink"
  if [[ -n $mountDir ]]; then
    umount "$mountDir" 2>/dev/null
    rmdir "$mountDir" 2>/dev/null
  fi
  [[ -n $scratchDir ]] && rm -rf "$scratchDir"
}
trap fault_cleanup EXIT

fault_skip() {
  echo "skipped: $*"
  exit "$kSkipped"
}

fault_fail() {
  echo "FAILED: $*"
  ((++failures))
}

fault_setup() {
  [[ -n ${WINEPREFIX:-} && -d ${WINEPREFIX:-} ]] || fault_skip "no Wine prefix (WINEPREFIX)"
  [[ -n ${DISPLAY:-} ]] || fault_skip "no X display (DISPLAY)"
  export WINEDEBUG=-all
  scratchDir=$(mktemp -d)
}

fault_mount() {
  mountDir=$(mktemp -d)
  if ! mount -t tmpfs -o "$1" tmpfs "$mountDir" 2>"$scratchDir/mount.err"; then
    rmdir "$mountDir"
    mountDir=
    fault_skip "cannot mount a tmpfs here: $(cat "$scratchDir/mount.err")"
  fi
}

fault_drive() {
  local letter
  for letter in m n o p q r s t u v w x y; do
    if [[ ! -e $WINEPREFIX/dosdevices/$letter: && ! -L $WINEPREFIX/dosdevices/$letter: ]]; then
      driveLink=$WINEPREFIX/dosdevices/$letter:
      ln -s "$mountDir" "$driveLink" || fault_skip "cannot link a Wine drive"
      drive=${letter^^}:
      return
    fi
  done
  fault_skip "no free Wine drive letter"
}

fault_run() {
  # No test may hang: two minutes is far more than any capture needs.
  (cd "$scratchDir" && timeout 120 wine "$exe" "$1" </dev/null >"$scratchDir/out" 2>"$scratchDir/err")
  status=$?
  out=$(cat "$scratchDir/out")
  err=$(cat "$scratchDir/err")
}

# Checks the abnormal end's report for VERB ("open" or "write") on TARGET:
# status 2, nothing on standard output, and on standard error "panic: VERB
# TARGET: ", a system text, a line feed, an empty line and the stack report.
fault_expect_report() {
  local verb=$1 target=$2 head="panic: $1 $2: "
  ((status == 2)) || fault_fail "$target: status $status, not 2 (standard error: $err)"
  [[ -z $out ]] || fault_fail "$target: standard output holds: $out"
  local first=${err%%$'\n'*}
  if [[ $first != "$head"?* ]]; then
    fault_fail "$target: the report starts with '$first', not '$head' and a text"
  elif [[ $(head -c "$((${#first} + 2))" "$scratchDir/err" | tail -c 2 | od -An -c | tr -d ' ') != '\n\n' ]]; then
    fault_fail "$target: no empty line after the message"
  else
    echo "  $target: ${first#panic: }"
  fi
}
