#!/usr/bin/env bash
# Sets up, builds and runs every test through ctest (the local stand-in of the web service is
# started first when it has been built, and stopped after).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR="${TV_BUILD_DIR:-build}"

SERVICE_PID=""
if [ -x "$BUILD_DIR/tests/service/tv_service" ]; then
  # A demo account for this run only; the stand-in and the self-check read it from the environment.
  export TV_DEMO_EMAIL="${TV_DEMO_EMAIL:-pilote@tessaroven.test}"
  export TV_DEMO_PASSWORD="${TV_DEMO_PASSWORD:-$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')}"
  "$BUILD_DIR/tests/service/tv_service" --host 127.0.0.1 --port "${TV_SERVICE_PORT:-8000}" \
    >"$BUILD_DIR/service.log" 2>&1 &
  SERVICE_PID=$!
  trap '[ -n "$SERVICE_PID" ] && kill "$SERVICE_PID" 2>/dev/null || true' EXIT
  export TV_SERVICE_URL="http://127.0.0.1:${TV_SERVICE_PORT:-8000}/api/v1"
fi

cd "$BUILD_DIR"
set +e
ctest --output-on-failure -j "${TV_JOBS:-$(nproc)}" --timeout 600 | tee ctest-output.log
status=${PIPESTATUS[0]}
set -e

# The self-check's report, printed whether it passed or not; ctest's summary is repeated after it
# so that the run still ends on ctest's closing lines.
echo "--- auto-vérification ---"
sed -n '/=== TESSAROVEN self-test ===/,/auto-vérification : code de sortie/p' Testing/Temporary/LastTest.log
echo "---"
grep -E "tests passed|tests failed|Total Test time" ctest-output.log | tail -n 2
exit "$status"
