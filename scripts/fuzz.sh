#!/usr/bin/env bash
# Builds one libFuzzer target with clang (ASan and UBSan) and runs it.
#
#   scripts/fuzz.sh TARGET SECONDS [LIBFUZZER-OPTION...]
#
# The binary, its growing corpus and any crash input go to build/fuzz/. Extra
# arguments go to the fuzzer as they are (say -runs=10000000 for a long run
# that stops at a count). A new target is one more line in the case statement
# below: its fuzz source first, then the sources it tests.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
usage="usage: scripts/fuzz.sh TARGET SECONDS [OPTION...] (TARGET: commandline, quote, png, longpath, deflate)"
target=${1:?$usage}
seconds=${2:?$usage}
shift 2

libs=()
flags=()
case $target in
  commandline) sources=(fuzz/commandline_fuzz.cpp cli/commandline.cpp cli/flags.cpp cli/quote.cpp base/utf.cpp) ;;
  quote) sources=(fuzz/quote_fuzz.cpp cli/quote.cpp base/utf.cpp) ;;
  png)
    sources=(fuzz/png_fuzz.cpp png/png.cpp png/stream.cpp png/chunk_writer.cpp png/idat_chunker.cpp
      png/pixels.cpp png/filter_fast.cpp deflate/deflate.cpp deflate/matcher.cpp deflate/trees.cpp
      deflate/adler32.cpp tests/support/png_reader.cpp)
    libs=(-lz)
    ;;
  longpath) sources=(fuzz/longpath_fuzz.cpp capture/longpath.cpp) ;;
  deflate) sources=(fuzz/deflate_fuzz.cpp deflate/deflate.cpp deflate/matcher.cpp deflate/trees.cpp deflate/adler32.cpp deflate/zlib_reference.cpp) libs=(-lz) ;;
  *)
    echo "$usage" >&2
    exit 2
    ;;
esac

# clang 16: the Debian default clang 14 cannot compile libstdc++ 12's
# <expected>, which the error values are built on.
missing=()
for package in clang-16 libclang-rt-16-dev zlib1g-dev; do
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
# libstdc++ enables std::expected only when __cpp_concepts reports conditionally
# trivial special members (202002L). Clang 16 implements them but still
# reports 201907L, so the macro is set to what the compiler really does.
clang++-16 -std=c++2b -D__cpp_concepts=202002L -Wno-builtin-macro-redefined -Wno-macro-redefined \
  -O1 -g -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  "${flags[@]}" -I"$root" "${sources[@]/#/$root/}" "${libs[@]}" -o "$out/$target"

"$out/$target" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$out/$target-" "$@" "$out/$target-corpus"
