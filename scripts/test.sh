#!/usr/bin/env bash
# Builds the checked presets (warnings are errors) and runs every test: the
# native build's; the format and lint check of scripts/lint.sh, beside the
# Windows builds and their tests; the windows build's tests under Wine on a
# virtual display of its own; every test of the windows-clang build, the same
# programs from the second compiler, on the same display; then the fuzz
# targets of the fuzz build for a short while each, two at a time. Installs
# what is missing first. Ends non-zero on any failure. The last line counts
# GoogleTest's cases (a Windows test program runs all of its cases as one
# ctest test, and its cases count one by one), every other ctest test as one,
# the lint check as one, each fuzz target as one, and each build that failed
# as one failed test:
#
#   N passed, N failed, N skipped
#
# Before it, a line as each phase starts and one as it ends, with its time:
# the install, each build, each build's tests, the fuzz targets, the lint
# check and the whole run; then the skipped cases, each reason once with the
# cases and builds that gave it. What the builds, tests, lint and fuzz
# targets print goes to one log each in the build tree's logs/test/, which
# the next run empties; a phase that fails prints its log's path and end.
#
# A repeat is cheap where nothing has changed: the builds rebuild only what
# changed, the lint check is not run again while nothing it reads has changed
# since its last clean run (scripts/lint.sh), and neither is a fuzz target
# whose program and time are those of its last clean run. The tests always
# run: what they check, the program under Wine on a display, is there only
# while they run. S2P_RECHECK=1 runs the lint check and the fuzz targets
# again all the same.
#
# S2P_BUILD_DIR puts the build trees elsewhere (default: build, which holds
# one folder a preset, and logs/); S2P_FUZZ_SECONDS sets the time of each
# fuzz target (default 20, 0 skips them); S2P_JOBS the number of jobs of the
# builds and of ctest (default: nproc).
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$S2P_ROOT" || exit 1
started=$SECONDS

# Prints that the phase NAME, begun at START (a value of $SECONDS), ended
# with WHAT.
phase_done() { s2p_log "$1: $2 ($(s2p_duration $((SECONDS - $3))))"; }

phaseStart=$SECONDS
ensure_packages CMAKE NATIVE WINDOWS WINDOWS_CLANG WINE WINE_TESTS MEMCHECK FUZZ LINT || exit 1
phase_done install "every package in place" "$phaseStart"

buildRoot=${S2P_BUILD_DIR:-$S2P_ROOT/build}
fuzzSeconds=${S2P_FUZZ_SECONDS:-20}
passed=0
failed=0
skipped=0
logs=$buildRoot/logs/test
rm -rf "$logs"
mkdir -p "$logs" || exit 1
s2p_log "the output of the builds, tests, lint and fuzz targets goes to $logs"

# Configures and builds one preset. A failure counts as one failed test.
build() {
  local preset=$1 dir=$buildRoot/$1 log=$logs/build-$1.log start=$SECONDS
  s2p_log "$preset: building in $dir"
  if configure_preset "$preset" "$dir" >"$log" 2>&1 &&
    cmake --build "$dir" -j "$S2P_JOBS" >>"$log" 2>&1; then
    phase_done "$preset" "built" "$start"
    return 0
  fi
  s2p_show_log "$log"
  phase_done "$preset" "the build failed" "$start"
  ((++failed))
  return 1
}

# The GoogleTest summary of each test in ctest's log, one line a test:
# "NAME PASSED SKIPPED FAILED"; then "NAME skipped CASE REASON" for each
# skipped case, REASON being the message of its GTEST_SKIP, the lines between
# GoogleTest's "FILE:LINE: Skipped" and the case's end joined by blanks.
gtest_counts() {
  awk '
    { sub(/\r$/, "") }
    /^[0-9]+\/[0-9]+ Test: / { name = $3; summary = 0; p = s = f = 0; why = ""; inSkip = 0; next }
    /^\[==========\] [0-9]+ tests? from .* ran\./ { summary = 1; next }
    summary && /^\[  PASSED  \] [0-9]+ tests?\./ { p = $4; next }
    summary && /^\[  SKIPPED \] [0-9]+ tests?, listed below:/ { s = $4; next }
    summary && /^\[  FAILED  \] [0-9]+ tests?, listed below:/ { f = $4; next }
    /^\[ RUN      \] / { inSkip = 0; next }
    /^[^ ].*:[0-9]+: Skipped$/ { inSkip = 1; why = ""; next }
    /^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$/ {
      skips[++count] = name " skipped " $4 " " (why == "" ? "(no reason given)" : why)
      inSkip = 0
      next
    }
    inSkip && NF > 0 { why = why (why == "" ? "" : " ") $0; next }
    /^<end of output>$/ && name != "" {
      if (summary) print name, p, s, f
      name = ""
    }
    END { for (i = 1; i <= count; ++i) print skips[i] }
  ' "$1"
}

# The skipped cases of the whole run, told once at its end: the reasons in
# the order they first came, and for each the cases that gave it, each with
# the builds it was skipped in.
skipReasons=()
declare -A skipCases=() skipBuilds=()

# Records that CASE of the build BUILD was skipped for REASON.
record_skip() {
  local build=$1 case=$2 reason=$3
  [[ -n ${skipCases[$reason]+set} ]] || { skipReasons+=("$reason"); skipCases[$reason]=; }
  if [[ -z ${skipBuilds[$reason|$case]+set} ]]; then
    skipCases[$reason]+="$case"$'\n'
    skipBuilds[$reason|$case]=$build
  else
    skipBuilds[$reason|$case]+=", $build"
  fi
}

print_skips() {
  local reason case
  ((${#skipReasons[@]} > 0)) || return 0
  s2p_log "skipped, each reason once, with the cases that gave it:"
  for reason in "${skipReasons[@]}"; do
    s2p_log "  $reason:"
    while IFS= read -r case; do
      [[ -n $case ]] && s2p_log "    $case (${skipBuilds[$reason|$case]})"
    done <<<"${skipCases[$reason]}"
  done
}

# Runs one build's tests and adds their counts: GoogleTest's where a test
# printed its summary, otherwise ctest's verdict. Their phase began at START,
# a value of $SECONDS: the Windows tests' with the display and Wine.
run_ctest() {
  local preset=$1 dir=$buildRoot/$1 log=$logs/test-$1.log start=$2
  shift 2
  local passedBefore=$passed failedBefore=$failed skippedBefore=$skipped
  s2p_log "$preset tests: running"
  ctest --test-dir "$dir" --output-on-failure "$@" >"$log" 2>&1
  local status=$? counts
  counts=$(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [[ -z $counts ]]; then
    s2p_show_log "$log"
    phase_done "$preset tests" "ctest ran no test" "$start"
    ((++failed))
    return
  fi
  local -A verdict=()
  local name
  while read -r name; do verdict[$name]=failed; done < <(
    sed -n '/^The following tests FAILED:/,/^[^[:space:]]/s/^[[:space:]]*[0-9]* - \([^ ]*\) .*/\1/p' "$log")
  while read -r name; do verdict[$name]=skipped; done < <(
    sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (Skipped)$/\1/p' "$log")
  local -A summary=()
  local p s f rest
  while read -r name p s f; do
    if [[ $p != skipped ]]; then
      summary[$name]="$p $s $f"
    else
      record_skip "$preset" "$s" "$f"
    fi
  done < <(gtest_counts "$dir/Testing/Temporary/LastTest.log")
  local total=${counts##* } seen=0
  for name in "${!summary[@]}"; do
    read -r p s f rest <<<"${summary[$name]}"
    ((passed += p, skipped += s, failed += f, ++seen))
    # A program that failed with every case passing: it crashed at its end,
    # or its checks at the exit found something.
    [[ ${verdict[$name]:-} == failed ]] && ((f == 0)) && ((++failed))
  done
  # The tests without a summary of their own count by ctest's verdict.
  local bad=${counts%% *} none=0
  for name in "${!verdict[@]}"; do
    [[ -n ${summary[$name]:-} ]] && continue
    if [[ ${verdict[$name]} == failed ]]; then
      ((++failed, ++none))
    else
      ((++skipped, ++none))
    fi
  done
  ((passed += total - seen - none))
  ((status == 0 || bad > 0)) || ((++failed))
  phase_done "$preset tests" "$((passed - passedBefore)) passed, $((failed - failedBefore)) failed,\
 $((skipped - skippedBefore)) skipped" "$start"
  ((failed == failedBefore)) || s2p_show_log "$log"
}

if build native; then
  run_ctest native "$SECONDS" -j "$S2P_JOBS"
  # On the native build's compile commands, while the Windows builds are made
  # and tested.
  s2p_log "lint: checking beside the Windows builds"
  lintStarted=$(date +%s)
  bash scripts/lint.sh "$buildRoot/native" >"$logs/lint.log" 2>&1 &
  lintPid=$!
  track_pid "$lintPid"
fi

# Wine's desktop process, kept up by a program of the build's for the whole
# session (see tests/fixtures/desktop_holder_windows.cpp).
hold_desktop() {
  wine "$buildRoot/$1/tests/desktop_holder.exe" </dev/null >/dev/null 2>&1 &
  track_pid $!
}

# The tests that show something on the screen or compare what it shows hold
# the ctest resource "screen"; the rest run beside them.
windowsReady=
if build windows; then
  phaseStart=$SECONDS
  if start_xvfb && start_wine; then
    windowsReady=1
    hold_desktop windows
    run_ctest windows "$phaseStart" -j "$S2P_JOBS"
  else
    s2p_log "no virtual display or Wine for the windows tests"
    ((++failed))
  fi
fi

# The second compiler's programs, every one of them, on the same display and
# Wine server.
if build windows-clang; then
  phaseStart=$SECONDS
  if [[ -n $windowsReady ]] || { start_xvfb && start_wine && hold_desktop windows-clang; }; then
    run_ctest windows-clang "$phaseStart" -j "$S2P_JOBS"
  else
    s2p_log "no virtual display or Wine for the windows-clang tests"
    ((++failed))
  fi
fi

# Two targets at a time, each on a processor of its own where there are two.
# A target whose program and time are those of its last clean run is not run
# again: with nothing changed, a run would only search on where the last one
# stopped, which a longer run of scripts/fuzz.sh does better. Its stamp in
# the fuzz tree holds the program's checksum and time, then the inputs run.
if ((fuzzSeconds > 0)) && build fuzz; then
  phaseStart=$SECONDS
  targets=()
  for source in fuzz/*_fuzz.cpp; do
    [[ -e $source ]] && targets+=("$(basename "$source" _fuzz.cpp)")
  done
  s2p_log "fuzz: ${#targets[@]} targets for ${fuzzSeconds}s each, two at a time"
  fuzzKey() { echo "$(sha256sum <"$buildRoot/fuzz/${1}_fuzz" | cut -c 1-64) ${fuzzSeconds}s"; }
  toRun=()
  for target in "${targets[@]}"; do
    stamp=$buildRoot/fuzz/$target.clean
    if [[ ${S2P_RECHECK:-} != 1 && -f $stamp && $(head -n 1 "$stamp") == "$(fuzzKey "$target")" ]]; then
      ((++passed))
      s2p_log "  fuzz target $target: unchanged since its clean run of $(sed -n 2p "$stamp")" \
        "inputs, not run again"
    else
      rm -f "$stamp"
      toRun+=("$target")
    fi
  done
  for ((i = 0; i < ${#toRun[@]}; i += 2)); do
    pair=("${toRun[@]:i:2}")
    pids=()
    for target in "${pair[@]}"; do
      run_fuzzer "$buildRoot/fuzz" "$target" "$fuzzSeconds" >"$logs/fuzz-$target.log" 2>&1 &
      pids+=($!)
    done
    for j in "${!pair[@]}"; do
      target=${pair[j]}
      log=$logs/fuzz-$target.log
      if wait "${pids[j]}"; then
        ((++passed))
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        printf '%s\n%s\n' "$(fuzzKey "$target")" "${runs:-?}" >"$buildRoot/fuzz/$target.clean"
        s2p_log "  fuzz target $target: ${runs:-?} inputs, no fault"
      else
        s2p_show_log "$log"
        s2p_log "  fuzz target $target failed"
        ((++failed))
      fi
    done
  done
  phase_done fuzz "${#toRun[@]} of ${#targets[@]} targets run" "$phaseStart"
fi

# It ran beside the Windows builds; its log was last written as it ended.
if [[ -n ${lintPid:-} ]]; then
  wait "$lintPid"
  lintStatus=$?
  untrack_pid "$lintPid"
  lintTime=$(s2p_duration $(($(stat -c %Y "$logs/lint.log") - lintStarted)))
  if ((lintStatus == 0)); then
    s2p_log "$(tail -n 1 "$logs/lint.log") ($lintTime, beside the Windows builds)"
    ((++passed))
  else
    s2p_show_log "$logs/lint.log"
    s2p_log "lint: the format or lint check failed ($lintTime, beside the Windows builds)"
    ((++failed))
  fi
fi

print_skips
phase_done total "logs in $logs" "$started"
echo "$passed passed, $failed failed, $skipped skipped"
((failed == 0))
