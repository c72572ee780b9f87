#!/usr/bin/env bash
# Sets up, builds and runs every test through ctest. Nothing listens on a fixed port, so two runs
# on one machine keep apart: the self-check starts its own stand-in of the web service (or uses
# TV_SERVICE_URL), the probes and the tests pick free ports.
#   --sanitize (or TV_SANITIZE_RUN=1): the same suite built with AddressSanitizer and
#   UndefinedBehaviorSanitizer in build-asan/, then the fuzz targets (tests/fuzz/run.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"

SANITIZE="${TV_SANITIZE_RUN:-0}"
for arg in "$@"; do
  case "$arg" in
    --sanitize) SANITIZE=1 ;;
    *) echo "test.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done

bash scripts/setup.sh
if [ "$SANITIZE" = 1 ]; then
  export TV_BUILD_DIR="${TV_BUILD_DIR:-build-asan}"
  bash scripts/build.sh -DTV_SANITIZE=address,undefined -DTV_BUILD_BENCH=OFF
  # Leaks are reported except inside the GL driver and the font libraries (tests/sanitize/lsan.supp).
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=0}"
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/sanitize/lsan.supp:print_suppressions=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  # Mesa unloads its driver with the last GL context: the leak checker would then find the driver's
  # lifelong allocations under an unknown module that no suppression can name. Loaded from the
  # start, the driver stays, and its name with it.
  driver="$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1 || true)"
  if [ -n "$driver" ]; then
    export LD_PRELOAD="$driver${LD_PRELOAD:+:$LD_PRELOAD}"
    export ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0"
  fi
else
  bash scripts/build.sh
fi
BUILD_DIR="${TV_BUILD_DIR:-build}"

cd "$BUILD_DIR"
set +e
# Under the sanitizers every test runs several times slower, and a test that waits on frames can
# miss its time on a busy machine: it gets a second try there. A sanitizer report fails both tries.
repeat=()
[ "$SANITIZE" = 1 ] && repeat=(--repeat until-pass:2)
ctest --output-on-failure -j "${TV_JOBS:-$(nproc)}" --timeout 600 "${repeat[@]}" | tee ctest-output.log
status=${PIPESTATUS[0]}
set -e

# The self-check's report, printed whether it passed or not; ctest's summary is repeated after it
# so that the run still ends on ctest's closing lines.
echo "--- auto-vérification ---"
sed -n '/=== TESSAROVEN self-test ===/,/auto-vérification : code de sortie/p' Testing/Temporary/LastTest.log
echo "---"
# The probes' and the captures' reports, and the play journeys' outcomes with the steps still
# waiting for a fix, which ctest shows only for a test that failed.
echo "--- sondes, captures et parcours ---"
awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 }
     /^Output:/ { getline; inside = 1; next }
     /^<end of output>/ { inside = 0 }
     inside && name ~ /^(probe_|captures_)/ { print name " | " $0 }
     inside && name ~ /^journey_/ && /^(\[[a-z]+\] )?(journey |SKIP |FAIL |PLAY (FAIL|waiting|skipped))/ { print name " | " $0 }' \
  Testing/Temporary/LastTest.log
echo "---"
grep -E "tests passed|tests failed|Total Test time" ctest-output.log | tail -n 2
if [ "$SANITIZE" = 1 ] && [ "$status" = 0 ]; then
  cd "$ROOT"
  bash tests/fuzz/run.sh || status=1
fi
exit "$status"
