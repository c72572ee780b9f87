#!/usr/bin/env bash
# Runs the game's self-check (--tv-test) headless in a fresh user data directory and prints its
# report. Passes only when the program exits with 0 and the report ends with the success summary.
# Usage: run_selfcheck.sh <tessaroven executable> <packaged root> [time limit in seconds]
# The environment passes through (TV_SERVICE_URL, TV_DEMO_EMAIL, TV_DEMO_PASSWORD of scripts/test.sh).
set -u
exe="$1"
res="$2"
limit="${3:-300}"

user_dir="$(mktemp -d "${TMPDIR:-/tmp}/tessaroven-selfcheck-XXXXXX")"
trap 'rm -rf "$user_dir"' EXIT
report="$user_dir/report.txt"

start=$(date +%s.%N)
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TV_USER_DIR="$user_dir" TV_RES_DIR="$res" \
  timeout --kill-after=10 "$limit" "$exe" --tv-test >"$report"
code=$?
end=$(date +%s.%N)

cat "$report"
printf 'auto-vérification : code de sortie %d en %.1f s\n' "$code" "$(echo "$end - $start" | bc)"
[ "$code" -eq 124 ] && echo "auto-vérification : temps limite de ${limit} s dépassé"

last="$(tail -n 1 "$report")"
[ "$code" -eq 0 ] && [ "$last" = "=== SUCCÈS (0 échec(s)) ===" ]
