#!/usr/bin/env bash
# Builds one libFuzzer target of the fuzz preset (clang 16, ASan and UBSan)
# and runs it.
#
#   scripts/fuzz.sh TARGET SECONDS [LIBFUZZER-OPTION...]
#
# TARGET is the name of a fuzz/TARGET_fuzz.cpp; fuzz/CMakeLists.txt lists
# the libraries each one tests. The binary, its growing corpus and any crash
# input go to the fuzz build tree (build/fuzz/). Extra arguments go to the
# fuzzer as they are (say -runs=10000000 for a long run that stops at a
# count).
#
# S2P_BUILD_DIR puts the build tree elsewhere (default: build, which holds
# the preset's fuzz/).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
targets=()
for source in "$S2P_ROOT"/fuzz/*_fuzz.cpp; do
  name=${source##*/}
  targets+=("${name%_fuzz.cpp}")
done
usage="usage: scripts/fuzz.sh TARGET SECONDS [OPTION...] (TARGET: ${targets[*]})"
target=${1:?$usage}
seconds=${2:?$usage}
shift 2
if [[ ! -f $S2P_ROOT/fuzz/${target}_fuzz.cpp ]]; then
  echo "$usage" >&2
  exit 2
fi

ensure_packages CMAKE FUZZ
out=${S2P_BUILD_DIR:-$S2P_ROOT/build}/fuzz
configure_preset fuzz "$out" >/dev/null
# Quiet unless the build fails (Ninja prints compiler errors on its output).
if ! log=$(cmake --build "$out" -j "$S2P_JOBS" --target "${target}_fuzz" 2>&1); then
  echo "$log" >&2
  exit 1
fi

run_fuzzer "$out" "$target" "$seconds" "$@"
