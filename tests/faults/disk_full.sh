#!/usr/bin/env bash
# The disk fills up while the screenshot is written: a tmpfs smaller than the
# PNG, reached through a Wine drive letter. The program must end with the
# "write" report naming the target as given and status 2, and the file must
# keep what was written before the disk was full: the start of the very
# screenshot that a roomy disk gets.
#
#   disk_full.sh SCREEN2PNG_EXE PATTERN_WINDOW_EXE
source "$(dirname "${BASH_SOURCE[0]}")/mount_common.sh"
pattern=$(realpath "${2:?usage: $0 SCREEN2PNG_EXE PATTERN_WINDOW_EXE}")
fault_setup

# Something on the screen that does not compress to nothing, held still.
wine "$pattern" "s2p-faults-disk-full-$$" </dev/null >/dev/null 2>&1 &
faultPids+=($!)

# The reference: the same screen written where there is room, taken once two
# screenshots in a row are the same and large enough.
previous=
for ((try = 0; try < 60; ++try)); do
  fault_run reference.png
  ((status == 0)) || { fault_fail "the reference screenshot failed: $err"; exit 1; }
  size=$(stat -c %s "$scratchDir/reference.png")
  if ((size > 3 * 4096)) && [[ -n $previous ]] && cmp -s "$scratchDir/reference.png" "$previous"; then
    break
  fi
  cp "$scratchDir/reference.png" "$scratchDir/previous.png"
  previous=$scratchDir/previous.png
  sleep 0.5
done
((size > 3 * 4096)) || { fault_fail "the screen never showed the pattern ($size bytes)"; exit 1; }

# Room for about half of it, in whole pages, as tmpfs counts.
room=$((size / 2 / 4096 * 4096))
fault_mount "size=$room"
fault_drive
echo "  screenshot $size bytes, disk $room bytes, drive $drive"

target="$drive\\shot.png"
fault_run "$target"
fault_expect_report write "$target"
written=$(stat -c %s "$mountDir/shot.png" 2>/dev/null || echo missing)
if [[ $written == missing ]]; then
  fault_fail "the target is gone"
elif ((written == 0)); then
  fault_fail "nothing of the screenshot stayed"
elif ! cmp -s -n "$written" "$mountDir/shot.png" "$scratchDir/reference.png"; then
  fault_fail "the $written bytes that stayed are not the start of the screenshot"
else
  echo "  $written bytes stayed, the start of the screenshot"
fi

((failures == 0)) && echo "passed" || exit 1
