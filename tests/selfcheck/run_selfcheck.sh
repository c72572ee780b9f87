#!/usr/bin/env bash
# Runs the game's self-check (--tv-test) headless in a fresh user data directory and prints its
# report. The directory starts with a player's files in it, which the run must leave untouched.
# Passes only when the program exits with 0, the report ends with the success summary and every
# player file is as it was.
# Usage: run_selfcheck.sh <tessaroven executable> <packaged root> [time limit in seconds]
#        [local stand-in of the web service]
# Unless TV_SERVICE_URL names a service already, the stand-in (when given) is started for this run
# alone on a free port, with a demo account of its own, so that the network group runs; the
# environment passes through (TV_SERVICE_URL, TV_DEMO_EMAIL, TV_DEMO_PASSWORD).
set -u
exe="$1"
res="$2"
limit="${3:-300}"
stand_in="${4:-}"

. "$(dirname "$0")/../support/player_files.sh"
. "$(dirname "$0")/../support/ports.sh"
user_dir="$(new_user_dir selfcheck)"
report="$(mktemp "${TMPDIR:-/tmp}/tessaroven-selfcheck-report-XXXXXX")"
STAND_IN_PID=""
trap 'rm -rf "$user_dir" "$user_dir.service.log" "$report"; [ -n "$STAND_IN_PID" ] && kill "$STAND_IN_PID" 2>/dev/null' EXIT
before="$(player_fingerprints "$user_dir")"

if [ -z "${TV_SERVICE_URL:-}" ] && [ -n "$stand_in" ] && [ -x "$stand_in" ]; then
  export TV_DEMO_EMAIL="${TV_DEMO_EMAIL:-pilote@tessaroven.test}"
  export TV_DEMO_PASSWORD="${TV_DEMO_PASSWORD:-$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')}"
  start_stand_in "$stand_in" "$user_dir.service.log" || echo "auto-vérification : sans service local"
fi

start=$(date +%s.%N)
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TV_USER_DIR="$user_dir" TV_RES_DIR="$res" \
  timeout --kill-after=10 "$limit" "$exe" --tv-test >"$report"
code=$?
end=$(date +%s.%N)

cat "$report"
printf 'auto-vérification : code de sortie %d en %.1f s\n' "$code" "$(awk "BEGIN { print $end - $start }")"
[ "$code" -eq 124 ] && echo "auto-vérification : temps limite de ${limit} s dépassé"

untouched=0
player_files_unchanged "$user_dir" "$before" "auto-vérification" || untouched=1

last="$(tail -n 1 "$report")"
[ "$code" -eq 0 ] && [ "$untouched" -eq 0 ] && [ "$last" = "=== SUCCÈS (0 échec(s)) ===" ]
