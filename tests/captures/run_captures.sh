#!/usr/bin/env bash
# Runs the world capture headless, each time in a fresh user data directory with a separate save:
# the plain capture after a scanner pulse, and the network and players panels (a panel capture
# records three discoveries in the save it used). Pictures go to <output folder>/hud. A capture
# whose file cannot be written must warn and end with code 1, without the report line.
# Usage: run_captures.sh <tessaroven executable> <packaged root> <output folder>
set -u
exe="$1"
res="$2"
out="$3/hud"
mkdir -p "$out"
failed=0

capture() {  # name, then the options after --tv-fresh --tv-no-net --tv-shot
  local name="$1"
  shift
  local user_dir
  user_dir="$(mktemp -d "${TMPDIR:-/tmp}/tessaroven-capture-XXXXXX")"
  local picture="$out/$name.png"
  rm -f "$picture"
  local report
  report="$(SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TV_USER_DIR="$user_dir" TV_RES_DIR="$res" \
    timeout --kill-after=10 120 "$exe" --tv-fresh --tv-no-net --tv-shot "$@" "--tv-shot-path=$picture")"
  local code=$?
  if [ "$code" -ne 0 ] || [ "$report" != "SCREENSHOT $picture" ] || [ ! -s "$picture" ]; then
    echo "capture $name : échec (code $code, rapport « $report »)"
    failed=1
  else
    echo "capture $name : $picture"
  fi
  if [ "$#" -gt 0 ] && [[ "$1" == --tv-shot-panel=* ]]; then
    for code in FLO-0001 MAT-0001 MIN-0001; do
      if ! grep -q "\"$code\"" "$user_dir/test_save.json" 2>/dev/null; then
        echo "capture $name : $code absent de la sauvegarde"
        failed=1
      fi
    done
  fi
  rm -rf "$user_dir"
}

capture shot
capture shot_network --tv-shot-panel=network
capture shot_players --tv-shot-panel=players
capture shot_touch --tv-touch

user_dir="$(mktemp -d "${TMPDIR:-/tmp}/tessaroven-capture-XXXXXX")"
report="$(SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TV_USER_DIR="$user_dir" TV_RES_DIR="$res" \
  timeout --kill-after=10 120 "$exe" --tv-fresh --tv-no-net --tv-shot "--tv-shot-path=$user_dir/absent/shot.png" 2>/dev/null)"
code=$?
if [ "$code" -ne 1 ] || [ -n "$report" ]; then
  echo "capture impossible à écrire : code $code, rapport « $report » (attendu : code 1, aucun rapport)"
  failed=1
else
  echo "capture impossible à écrire : code 1, aucun rapport"
fi
rm -rf "$user_dir"
exit "$failed"
