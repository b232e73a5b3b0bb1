#!/usr/bin/env bash
# Builds one libFuzzer target with clang (ASan and UBSan) and runs it.
#
#   scripts/fuzz.sh TARGET SECONDS
#
# The binary, its growing corpus and any crash input go to build/fuzz/. A new
# target is one more line in the case statement below: its fuzz source first,
# then the sources it tests.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
usage="usage: scripts/fuzz.sh TARGET SECONDS (TARGET: commandline, quote)"
target=${1:?$usage}
seconds=${2:?$usage}

case $target in
  commandline) sources=(fuzz/commandline_fuzz.cpp cli/commandline.cpp cli/flags.cpp cli/quote.cpp base/utf.cpp) ;;
  quote) sources=(fuzz/quote_fuzz.cpp cli/quote.cpp base/utf.cpp) ;;
  *)
    echo "$usage" >&2
    exit 2
    ;;
esac

missing=()
for package in clang libclang-rt-14-dev; do
  if [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) != installed ]]; then
    missing+=("$package")
  fi
done
if ((${#missing[@]} > 0)); then
  sudo=()
  ((EUID == 0)) || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q "${missing[@]}"
fi

out=$root/build/fuzz
mkdir -p "$out/$target-corpus"
clang++ -std=c++2b -O1 -g -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$root" "${sources[@]/#/$root/}" -o "$out/$target"

"$out/$target" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$out/$target-" "$out/$target-corpus"
