#!/usr/bin/env bash
# Runs world captures headless, each in a fresh user data folder that starts with a player's files
# (which the run must leave as they were) and with a separate fresh save (--tv-fresh). Pictures go
# to <output folder>/captures and must be 1280x720 PNG files; each run must print exactly
# "SCREENSHOT <path>" and end with code 0. A panel capture must have recorded its three entries in
# the save it used. Special cases: "default" (no path given: "screenshot.png" in the user folder,
# reported as an absolute path), "two_paths" (the second --tv-shot-path= counts) and "unwritable"
# (no report, the path and the reason on standard error, code 1). Every picture case also fails on
# the lines of the game's layout check ("MISE EN PAGE : …"), which are printed with the case.
# Usage: run_captures.sh <tessaroven executable> <packaged root> <output folder> <case>...
set -u
exe="$1"
res="$2"
out="$3/captures"
shift 3
. "$(dirname "$0")/../support/player_files.sh"
mkdir -p "$out"
failed=0

options_of() {  # the capture mode and options of a picture case
  case "$1" in
    shot) echo "--tv-shot" ;;
    shot_menu) echo "--tv-shot-menu" ;;
    shot_codex) echo "--tv-shot --tv-shot-panel=codex" ;;
    shot_network) echo "--tv-shot --tv-shot-panel=network" ;;
    shot_players) echo "--tv-shot --tv-shot-panel=players" ;;
    shot_touch) echo "--tv-shot --tv-touch" ;;
    shot_cockpit) echo "--tv-shot --tv-shot-cockpit" ;;
    shot_flight) echo "--tv-shot --tv-shot-flight" ;;
    shot_nav) echo "--tv-shot --tv-shot-nav" ;;
    shot_inventory) echo "--tv-shot --tv-shot-panel=inventory" ;;
    shot_space) echo "--tv-shot --tv-shot-space" ;;
    *) return 1 ;;
  esac
}

# user folder, then the options after --tv-fresh --tv-no-net; stdout = the report, without the
# layout check's lines, which go to <user folder>/layout.txt
run_game() {
  local dir="$1"
  shift
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TV_USER_DIR="$dir" TV_RES_DIR="$res" \
    timeout --kill-after=10 120 "$exe" --tv-fresh --tv-no-net "$@" 2>"$dir/stderr.txt" >"$dir/stdout.txt"
  local code=$?
  grep -F "MISE EN PAGE : " "$dir/stdout.txt" >"$dir/layout.txt"
  grep -vF "MISE EN PAGE : " "$dir/stdout.txt"
  return "$code"
}

picture_size() {  # width x height from a PNG file's header
  od -An -tu1 -j16 -N8 "$1" 2>/dev/null |
    awk '{ printf "%dx%d", (($1*256+$2)*256+$3)*256+$4, (($5*256+$6)*256+$7)*256+$8 }'
}

expect_picture() {  # case, code, report, picture
  if [ "$2" -ne 0 ] || [ "$3" != "SCREENSHOT $4" ] || [ ! -s "$4" ]; then
    echo "capture $1 : échec (code $2, rapport « $3 »)"
    return 1
  fi
  local size
  size="$(picture_size "$4")"
  if [ "$size" != "1280x720" ]; then
    echo "capture $1 : image de $size au lieu de 1280x720"
    return 1
  fi
  echo "capture $1 : $3"
}

for name in "$@"; do
  user_dir="$(new_user_dir capture)"
  before="$(player_fingerprints "$user_dir")"
  case "$name" in
    default)
      report="$(run_game "$user_dir" --tv-shot)"
      code=$?
      expect_picture "$name" "$code" "$report" "$user_dir/screenshot.png" || failed=1
      ;;
    two_paths)
      first="$user_dir/premier.png"
      second="$out/shot_second_path.png"
      rm -f "$second"
      report="$(run_game "$user_dir" --tv-shot "--tv-shot-path=$first" "--tv-shot-path=$second")"
      code=$?
      expect_picture "$name" "$code" "$report" "$second" || failed=1
      if [ -e "$first" ]; then
        echo "capture $name : le premier chemin a été écrit"
        failed=1
      fi
      ;;
    unwritable)
      target="$user_dir/absent/shot.png"
      report="$(run_game "$user_dir" --tv-shot "--tv-shot-path=$target")"
      code=$?
      err="$(cat "$user_dir/stderr.txt")"
      if [ "$code" -ne 1 ] || [ -n "$report" ] ||
        ! grep -qF "Capture impossible à écrire : $target (No such file or directory)" <<<"$err"; then
        echo "capture impossible à écrire : code $code, rapport « $report », erreur « $err »"
        echo "  (attendu : code 1, aucun rapport, le chemin et la raison sur la sortie d'erreur)"
        failed=1
      else
        echo "capture impossible à écrire : code 1, aucun rapport ; $(grep -F "$target" <<<"$err")"
      fi
      ;;
    *)
      if ! opts="$(options_of "$name")"; then
        echo "capture $name : cas inconnu"
        failed=1
        rm -rf "$user_dir"
        continue
      fi
      picture="$out/$name.png"
      rm -f "$picture"
      # shellcheck disable=SC2086
      report="$(run_game "$user_dir" $opts "--tv-shot-path=$picture")"
      code=$?
      expect_picture "$name" "$code" "$report" "$picture" || failed=1
      if [[ "$opts" == *--tv-shot-panel=* ]]; then
        for entry in FLO-0001 MAT-0001 MIN-0001; do
          if ! grep -q "\"$entry\"" "$user_dir/test_save.json" 2>/dev/null; then
            echo "capture $name : $entry absent de la sauvegarde"
            failed=1
          fi
        done
      fi
      ;;
  esac
  if [ -s "$user_dir/layout.txt" ]; then
    echo "capture $name : $(wc -l <"$user_dir/layout.txt") défaut(s) de mise en page"
    sed 's/^/  /' "$user_dir/layout.txt"
    failed=1
  fi
  player_files_unchanged "$user_dir" "$before" "capture $name" || failed=1
  rm -rf "$user_dir"
done
exit "$failed"
