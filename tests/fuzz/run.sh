#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer and libFuzzer) into build-fuzz/ and runs
# each for a bounded number of inputs from its seed corpus in tests/fuzz/corpus/<target>/. The
# inputs it finds go to a scratch folder; the seeds stay as they are. The web replies are fuzzed
# with a dictionary of the service's keys (tests/fuzz/web_reply.dict) and inputs up to the size
# of the largest reply a call accepts, at once rather than growing slowly from the seeds. UndefinedBehaviorSanitizer is
# left out here: clang 14 cannot emit the game's coroutines with it ("Cannot represent a difference
# across sections"); the GCC build of scripts/test.sh --sanitize runs every test under it.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR="${TV_FUZZ_BUILD_DIR:-build-fuzz}"
JOBS="${TV_JOBS:-$(nproc)}"
RUNS_PEER="${TV_FUZZ_RUNS_PEER:-500000}"
RUNS_REPLY="${TV_FUZZ_RUNS_REPLY:-20000}"

cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTV_FUZZ=ON -DTV_SANITIZE=address -DTV_BUILD_TESTS=OFF -DTV_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS" --target fuzz_peer_message fuzz_web_reply

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
run() {
  local target="$1" runs="$2"
  shift 2
  mkdir -p "$scratch/$target"
  local start=$SECONDS
  "$BUILD_DIR/tests/fuzz/fuzz_$target" -runs="$runs" -timeout=30 -rss_limit_mb=4096 "$@" \
    "$scratch/$target" "tests/fuzz/corpus/$target" 2>"$scratch/$target.log" || {
    tail -n 60 "$scratch/$target.log"
    echo "fuzz: $target failed"
    return 1
  }
  echo "fuzz: $target ran at most $runs inputs in $((SECONDS - start)) s ($(grep -o 'cov: [0-9]*' "$scratch/$target.log" | tail -n 1))"
}
run peer_message "$RUNS_PEER" -max_len=65536
# Replies up to 1 MB cost far more a run than peer messages: the time is bounded as well, so that
# the checked stage of CI keeps its length whatever sizes the fuzzer picks.
run web_reply "$RUNS_REPLY" -max_len=1048576 -len_control=0 -dict=tests/fuzz/web_reply.dict \
  -max_total_time="${TV_FUZZ_REPLY_SECONDS:-240}"
