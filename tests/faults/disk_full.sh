#!/usr/bin/env bash
# The disk fills up while the screenshot is written: a tmpfs smaller than the
# PNG, reached through a Wine drive letter. The program must end with the
# "write" report naming the target as given and status 2, and the file must
# keep what was written before the disk was full: the start of the very
# screenshot that a roomy disk gets.
#
#   disk_full.sh SCREEN2PNG_EXE
source "$(dirname "${BASH_SOURCE[0]}")/mount_common.sh"
fault_setup
command -v xwud >/dev/null || fault_skip "no xwud (x11-apps) to show an image with"

# Something on the screen that does not compress: a window of random pixels,
# an X window dump (XWD: a header of big-endian 32-bit fields, the window's
# name, no colour map, then 32-bit TrueColor pixels) shown by xwud.
BigEndian32() {
  printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 >> 24 & 255)) $(($1 >> 16 & 255)) $(($1 >> 8 & 255)) $(($1 & 255))
}
noiseWidth=400 noiseHeight=300
{
  for field in 106 7 2 24 $noiseWidth $noiseHeight 0 1 32 1 32 32 $((noiseWidth * 4)) 4 \
    $((0xFF0000)) $((0xFF00)) $((0xFF)) 8 0 0 $noiseWidth $noiseHeight 0 0 0; do
    printf "$(BigEndian32 "$field")"
  done
  printf 'noise\0'
  head -c $((noiseWidth * noiseHeight * 4)) /dev/urandom
} >"$scratchDir/noise.xwd"
xwud -in "$scratchDir/noise.xwd" </dev/null >/dev/null 2>&1 &
faultPids+=($!)

# The reference: the same screen written where there is room, taken once two
# screenshots in a row are the same and large enough (the noise is on screen).
previous=
for ((try = 0; try < 60; ++try)); do
  fault_run reference.png
  ((status == 0)) || { fault_fail "the reference screenshot failed: $err"; exit 1; }
  size=$(stat -c %s "$scratchDir/reference.png")
  if ((size > 100000)) && [[ -n $previous ]] && cmp -s "$scratchDir/reference.png" "$previous"; then
    break
  fi
  cp "$scratchDir/reference.png" "$scratchDir/previous.png"
  previous=$scratchDir/previous.png
  sleep 0.5
done
((size > 100000)) || { fault_fail "the screen never showed the noise ($size bytes)"; exit 1; }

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
