#!/usr/bin/env bash
# A read-only file system, reached through a Wine drive letter: an existing
# target cannot be opened and keeps its bytes; a new one in that folder cannot
# be created. (Running as root, permission bits and the read-only attribute
# stop no write here; a read-only mount does.)
#
#   readonly_mount.sh SCREEN2PNG_EXE
source "$(dirname "${BASH_SOURCE[0]}")/mount_common.sh"
fault_setup
fault_mount size=64k
printf 'old bytes' >"$mountDir/old.png"
mount -o remount,ro "$mountDir" || fault_skip "cannot make the tmpfs read-only"
fault_drive

target="$drive\\old.png"
fault_run "$target"
fault_expect_report open "$target"
[[ $(cat "$mountDir/old.png") == "old bytes" ]] || fault_fail "$target was changed"

target="$drive\\new.png"
fault_run "$target"
fault_expect_report open "$target"
[[ ! -e $mountDir/new.png ]] || fault_fail "$target was created"

((failures == 0)) && echo "passed" || exit 1
