#!/usr/bin/env bash
# Plays one journey: the game started from its main menu in a fresh user folder, driven by the
# steps of tests/journeys/<journey>.steps through the platform's input events (--tv-play=).
# Pictures of each step go to <output>/play/<journey>/. A journey whose first lines say
# "# needs: service" signs in: it gets a stand-in web service of its own on a free port (the
# service keeps at most three characters an account, and every journey makes one), with the demo
# account of TV_DEMO_EMAIL / TV_DEMO_PASSWORD or one made up for the run; without the stand-in's
# program it uses the service of TV_SERVICE_URL, and without that it is skipped (code 77). A line
# "# limit: <seconds>" gives a long journey more than the 240 s of the others.
#   run_journey.sh <game> <packaged root> <output folder> <journey> [stand-in service program]
set -uo pipefail
game="$1"; res="$2"; output="$3"; journey="$4"; service="${5:-}"; limit=240
here="$(cd "$(dirname "$0")" && pwd)"
steps="$here/$journey.steps"
[ -f "$steps" ] || { echo "no steps file $steps"; exit 2; }
given_limit="$(sed -n 's/^# limit: \([0-9][0-9]*\)$/\1/p' "$steps" | head -n 1)"
[ -n "$given_limit" ] && limit="$given_limit"
user="$(mktemp -d)"
service_pid=""
trap '[ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null; rm -rf "$user"' EXIT
if grep -q '^# needs: service' "$steps"; then
  if [ -n "$service" ] && [ -x "$service" ]; then
    export TV_DEMO_EMAIL="${TV_DEMO_EMAIL:-pilote@tessaroven.test}"
    export TV_DEMO_PASSWORD="${TV_DEMO_PASSWORD:-$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')}"
    "$service" --host 127.0.0.1 --port 0 >"$user/service.log" 2>&1 &
    service_pid=$!
    for _ in $(seq 50); do
      grep -q '^listening on ' "$user/service.log" && break
      sleep 0.1
    done
    url="$(sed -n 's/^listening on //p' "$user/service.log" | head -n 1)"
    [ -n "$url" ] || { echo "FAIL $journey: the stand-in service did not start"; cat "$user/service.log"; exit 1; }
    export TV_SERVICE_URL="$url"
  elif [ -z "${TV_SERVICE_URL:-}" ]; then
    echo "SKIP $journey: it signs in, and no web service runs (no stand-in program, TV_SERVICE_URL unset)"
    exit 77
  fi
fi
pictures="$output/play/$journey"
rm -rf "$pictures"
mkdir -p "$pictures"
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
