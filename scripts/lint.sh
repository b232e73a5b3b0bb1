#!/usr/bin/env bash
# Checks our own sources against the checked-in settings: clang-format must
# leave every tracked C++ file as it is, and clang-tidy with .clang-tidy must
# report nothing on the files of the native build. Ends non-zero on any
# finding and prints what was found. Installs its two tools when they are
# missing.
#
#   scripts/lint.sh [BUILD_DIR]    (default: build/native; it must be configured)
#
# Not run again while nothing it reads has changed since its last clean run:
# the sources, the headers the native build generates, its settings, this
# script, the compile commands, and the versions of its tools and of the
# libraries whose headers it reads. It then says so and ends as that run did,
# in a second instead of minutes. The stamp of the clean run is lint.clean in
# the build folder; S2P_RECHECK=1 checks all the same.
#
# S2P_JOBS sets how many files are checked at once (default: nproc).
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root=$S2P_ROOT
buildDir=${1:-$root/build/native}
cd "$root" || exit 1

# The Debian versions that the scripts install. A different clang-format
# formats some constructs differently; clang-tidy 14 cannot read
# std::expected, which the error values are built on, so it is 16's.
ensure_packages LINT || exit 1
format=clang-format-14
tidy=clang-tidy-16
for tool in "$format" "$tidy"; do
  if ! command -v "$tool" >/dev/null; then
    echo "lint: $tool is not installed" >&2
    exit 1
  fi
done
if [[ ! -f $buildDir/compile_commands.json ]]; then
  echo "lint: no $buildDir/compile_commands.json; configure the native build first" >&2
  exit 1
fi

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
failed=0

stamp=$buildDir/lint.clean
key=$({
  git ls-files -z '*.cpp' '*.h' '*.inc' '*.in' | xargs -0 sha256sum
  find "$buildDir/generated" -type f -print0 2>/dev/null | sort -z | xargs -0 -r sha256sum
  sha256sum .clang-tidy .clang-format scripts/lint.sh "$buildDir/compile_commands.json"
  dpkg-query -W clang-format-14 clang-tidy-16 libstdc++-12-dev libgtest-dev zlib1g-dev libpng-dev
} 2>&1 | sha256sum | cut -c 1-64)
if [[ ${S2P_RECHECK:-} != 1 && -f $stamp && $(head -n 1 "$stamp") == "$key" ]]; then
  echo "lint: nothing it reads has changed since its clean run; $(sed -n 2p "$stamp")"
  exit 0
fi
rm -f "$stamp"

unformatted=()
for source in "${sources[@]}"; do
  "$format" --dry-run -Werror "$source" >/dev/null 2>&1 || unformatted+=("$source")
done
if ((${#unformatted[@]} > 0)); then
  echo "lint: clang-format would change:" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  failed=1
fi

# clang-tidy reads a source file with the flags it is built with, so it checks
# the files the native build compiles; headers of ours are checked through
# them. Files of the Windows build alone are left to its compiler.
# The static analyzer of .clang-tidy runs on the product's sources only: on
# the tests it took most of the time (GoogleTest's macros expand into much
# for it to walk) and found nothing there. Test-only sources are the tests
# and what lies under tests/ and in the modules' testing/ folders, the
# stand-in of the Windows API among them.
product=()
testOnly=()
for source in "${sources[@]}"; do
  [[ $source == *.cpp ]] || continue
  grep -qF "\"file\": \"$root/$source\"" "$buildDir/compile_commands.json" || continue
  case $source in
    *_test.cpp | tests/* | */testing/*) testOnly+=("$source") ;;
    *) product+=("$source") ;;
  esac
done
# clang 16 knows C++23 as c++2b. libstdc++ 12 enables std::expected only
# when __cpp_concepts reports conditionally trivial special members
# (202002L); clang 16 implements them but still reports 201907L.
tidyArgs=(-p "$buildDir" --quiet --header-filter="^$root/([a-z]+)/"
  --extra-arg=-std=c++2b --extra-arg=-D__cpp_concepts=202002L
  --extra-arg=-Wno-builtin-macro-redefined --extra-arg=-Wno-macro-redefined)
quietChecks=-clang-diagnostic-macro-redefined,-clang-diagnostic-builtin-macro-redefined
report=$(mktemp)
trap 's2p_cleanup; rm -f "$report" "$report.jobs"' EXIT
# One file a clang-tidy, each with its checks; the slow test files first, so
# that no long one starts last.
for source in "${testOnly[@]}"; do
  printf '%s\n' "--checks=$quietChecks,-clang-analyzer-*" "$source"
done >"$report.jobs"
for source in "${product[@]}"; do
  printf '%s\n' "--checks=$quietChecks" "$source"
done >>"$report.jobs"
xargs -r -P "$S2P_JOBS" -n 2 "$tidy" "${tidyArgs[@]}" <"$report.jobs" >"$report" 2>/dev/null
rm -f "$report.jobs"
findings=$(grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' "$report" | sort -u)
if [[ -n $findings ]]; then
  echo "lint: clang-tidy reports:" >&2
  echo "$findings" >&2
  failed=1
fi

if ((failed == 0)); then
  summary="${#sources[@]} files checked, none that clang-format would change;\
 $((${#product[@]} + ${#testOnly[@]})) sources checked by clang-tidy, the product's\
 ${#product[@]} by its static analyzer too, no finding"
  echo "lint: $summary"
  printf '%s\n%s\n' "$key" "$summary" >"$stamp"
fi
exit "$failed"
