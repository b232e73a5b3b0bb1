#!/usr/bin/env bash
# Builds the checked presets (warnings are errors) and runs every test: the
# native build's, then the format and lint check of scripts/lint.sh; the
# windows build's under Wine on a virtual display of its own; the end-to-end
# tests of the windows-clang build, whose exe is the same program from the
# second compiler; then each fuzz target of the fuzz build for a short while.
# Installs what is missing first. Ends non-zero on any failure. The last line
# counts the tests of the ctest runs, the lint check as one test, each fuzz
# target as one test and each build that failed as one failed test:
#
#   N passed, N failed
#
# S2P_BUILD_DIR puts the build trees elsewhere (default: build, which holds
# one folder a preset); S2P_FUZZ_SECONDS sets the time of each fuzz target
# (default 20, 0 skips them).
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$S2P_ROOT" || exit 1
ensure_packages || exit 1

buildRoot=${S2P_BUILD_DIR:-$S2P_ROOT/build}
fuzzSeconds=${S2P_FUZZ_SECONDS:-20}
passed=0
failed=0
logs=$(mktemp -d)
trap 's2p_cleanup; rm -rf "$logs"' EXIT

# Configures and builds one preset. A failure counts as one failed test.
build() {
  local preset=$1 dir=$buildRoot/$1 log=$logs/configure-$1.log
  s2p_log "building $preset in $dir"
  if ! configure_preset "$preset" "$dir" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
  elif cmake --build "$dir" -j 2; then
    return 0
  fi
  s2p_log "the $preset build failed"
  ((++failed))
  return 1
}

# Runs one build's tests and adds ctest's counts ("N tests failed out of M").
run_ctest() {
  local preset=$1 dir=$buildRoot/$1 log=$logs/ctest-$1.log
  shift
  s2p_log "testing $preset"
  ctest --test-dir "$dir" --output-on-failure "$@" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]} counts
  counts=$(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [[ -z $counts ]]; then
    s2p_log "ctest ran no test for $preset"
    ((++failed))
    return
  fi
  local bad=${counts%% *} total=${counts##* }
  ((passed += total - bad, failed += bad))
  ((status == 0 || bad > 0)) || ((++failed))
}

if build native; then
  run_ctest native -j 2
  # On the native build's compile commands.
  s2p_log "checking format and lint"
  if bash scripts/lint.sh "$buildRoot/native"; then
    ((++passed))
  else
    s2p_log "the format or lint check failed"
    ((++failed))
  fi
fi

# Wine's desktop process, kept up by a program of the build's for the whole
# session (see tests/fixtures/desktop_holder_windows.cpp).
hold_desktop() {
  wine "$buildRoot/$1/tests/desktop_holder.exe" </dev/null >/dev/null 2>&1 &
  track_pid $!
}

windowsReady=
if build windows; then
  if start_xvfb && start_wine; then
    windowsReady=1
    hold_desktop windows
    # One at a time: the capture tests read the one screen.
    run_ctest windows -j 1
  else
    s2p_log "no virtual display or Wine for the windows tests"
    ((++failed))
  fi
fi

# The second compiler's programs, every one of them, on the same display and
# Wine server.
if build windows-clang; then
  if [[ -n $windowsReady ]] || { start_xvfb && start_wine && hold_desktop windows-clang; }; then
    run_ctest windows-clang -j 1
  else
    s2p_log "no virtual display or Wine for the windows-clang tests"
    ((++failed))
  fi
fi

if ((fuzzSeconds > 0)) && build fuzz; then
  for source in fuzz/*_fuzz.cpp; do
    [[ -e $source ]] || continue
    target=$(basename "$source" _fuzz.cpp)
    s2p_log "fuzzing $target for ${fuzzSeconds}s"
    if S2P_BUILD_DIR=$buildRoot bash scripts/fuzz.sh "$target" "$fuzzSeconds" \
      >"$logs/fuzz-$target.log" 2>&1; then
      ((++passed))
      tail -n 12 "$logs/fuzz-$target.log" | grep -E '^(stat::number_of_executed_units|Done)' >&2
    else
      tail -n 60 "$logs/fuzz-$target.log" >&2
      s2p_log "fuzz target $target failed"
      ((++failed))
    fi
  done
fi

echo "$passed passed, $failed failed"
((failed == 0))
