#!/usr/bin/env bash
# Builds the benchmarks' peer into DIR: libdeflate from Debian's source
# package, compiled as its own build compiles it (its Makefile's -O2, and
# NDEBUG), static, with no profile. Debian's binary package is built with a
# profile trained on compressing C source and with full hardening, and runs
# slower on screenshots than the library as its authors build it.
#
#   scripts/libdeflate_peer.sh DIR
#
# Leaves DIR/libdeflate.a and DIR/include/libdeflate.h, and the unpacked
# source and apt's state under DIR. The source list is apt's own for this
# folder only: the machine's apt configuration is left as it is. apt-get
# source checks the package against the archive's signed index.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages BENCH_PEER

dir=$(mkdir -p "$1" && cd "$1" && pwd)
log=$dir/build.log
: >"$log"
s2p_log "building libdeflate from Debian's source package into $dir (log: $log)"

apt=$dir/apt
mkdir -p "$apt/sources" "$apt/lists/partial" "$apt/cache/archives/partial" "$dir/src"
# The release the machine runs, for the source of its own libdeflate.
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
cat >"$apt/sources/debian-src.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt/sources"
  -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -q)

fail() {
  tail -n 30 "$log" >&2
  s2p_log "$1 (log: $log)"
  exit 1
}

apt-get "${options[@]}" update >>"$log" 2>&1 || fail "apt-get update of the source index failed"
rm -rf "$dir/src"/libdeflate-*
(cd "$dir/src" && apt-get "${options[@]}" source libdeflate) >>"$log" 2>&1 ||
  fail "apt-get source libdeflate failed"
source_dir=$(find "$dir/src" -maxdepth 1 -type d -name 'libdeflate-*' | head -n 1)
[[ -n $source_dir ]] || fail "no libdeflate source unpacked"
make -C "$source_dir" -j "$S2P_JOBS" libdeflate.a CFLAGS=-DNDEBUG >>"$log" 2>&1 ||
  fail "building libdeflate.a failed"
mkdir -p "$dir/include"
cp "$source_dir/libdeflate.h" "$dir/include/"
cp "$source_dir/libdeflate.a" "$dir/"
s2p_log "libdeflate $(sed -n 's/#define LIBDEFLATE_VERSION_STRING[[:space:]]*"\(.*\)"/\1/p' "$dir/include/libdeflate.h") built"
