#!/usr/bin/env bash
# Sets up, builds and runs the game; arguments are passed on to it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec "./${TV_BUILD_DIR:-build}/tessaroven" "$@"
