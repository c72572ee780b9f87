#!/usr/bin/env bash
# Plays one journey: the game started from its main menu in a fresh user folder, driven by the
# steps of tests/journeys/<journey>.steps through the platform's input events (--tv-play=).
# Pictures of each step go to <output>/play/<journey>/. A journey whose first lines say
# "# needs: service" is skipped (code 77) when no stand-in web service is given (TV_SERVICE_URL,
# started by scripts/test.sh).
#   run_journey.sh <game> <packaged root> <output folder> <journey> [time limit, s]
set -uo pipefail
game="$1"; res="$2"; output="$3"; journey="$4"; limit="${5:-240}"
here="$(cd "$(dirname "$0")" && pwd)"
steps="$here/$journey.steps"
[ -f "$steps" ] || { echo "no steps file $steps"; exit 2; }
if grep -q '^# needs: service' "$steps" && [ -z "${TV_SERVICE_URL:-}" ]; then
  echo "SKIP $journey: it signs in, and no web service runs (TV_SERVICE_URL unset; scripts/test.sh starts one)"
  exit 77
fi
pictures="$output/play/$journey"
rm -rf "$pictures"
mkdir -p "$pictures"
user="$(mktemp -d)"
trap 'rm -rf "$user"' EXIT
# A name of this run for what the journey creates on the shared service (characters).
export TV_PLAY_RUN="${TV_PLAY_RUN:-$((RANDOM % 9000 + 1000))}"
start=$(date +%s)
TV_USER_DIR="$user" TV_RES_DIR="$res" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  timeout "$limit" "$game" --tv-fresh --tv-play="$steps" --tv-play-out="$pictures" >"$pictures/run.log" 2>&1
code=$?
grep -v '^SCREENSHOT ' "$pictures/run.log"
echo "journey $journey: exit code $code after $(( $(date +%s) - start )) s, pictures in $pictures"
grep -q '^PLAY done' "$pictures/run.log" || { echo "FAIL $journey: the steps did not all pass"; exit 1; }
[ "$code" = 0 ] || { echo "FAIL $journey: the game ended with code $code"; exit 1; }
exit 0
