# Sourced by the probe scripts, whose arguments are <tessaroven executable> <packaged root> <mode>:
# starts game processes in the background, each in a user data folder of its own that starts with a
# player's files, with a separate fresh save and offscreen GL, and checks after the run that the
# player's files are as they were. Every process has a time limit. The games of one run meet on
# $port, a UDP port free when the run starts, so that runs side by side never meet.
#   start_game label limit options...     (sets the process id in pids[label])
#   wait_game label                       (sets codes[label]; the output is in $work/label.out)
#   finish_probe title                    (checks every game's player files, prints the run time
#                                          and ends the script: 1 when anything failed)
set -u
exe="$1"
res="$2"
mode="$3"
failed=0
started_at=$(date +%s.%N)
. "$(dirname "${BASH_SOURCE[0]}")/../support/player_files.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../support/ports.sh"
port="$(free_udp_port)" || { echo "aucun port UDP libre"; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/tessaroven-probe-XXXXXX")"
declare -A pids codes dirs fingerprints
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work" "${dirs[@]}"' EXIT

start_game() {
  local label="$1" limit="$2"
  shift 2
  dirs[$label]="$(new_user_dir "probe-$label")"
  fingerprints[$label]="$(player_fingerprints "${dirs[$label]}")"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TV_USER_DIR="${dirs[$label]}" TV_RES_DIR="$res" \
    timeout --kill-after=10 "$limit" "$exe" --tv-fresh --tv-no-net "$@" >"$work/$label.out" 2>"$work/$label.err" &
  pids[$label]=$!
}

wait_game() {
  wait "${pids[$1]}"
  codes[$1]=$?
  unset "pids[$1]"
}

# The lines of a game's output that start with a prefix, shown with the game's label.
show_lines() {  # label, prefix
  grep -a "^$2" "$work/$1.out" | sed "s/^/[$1] /"
}

finish_probe() {
  local label
  for label in "${!dirs[@]}"; do
    player_files_unchanged "${dirs[$label]}" "${fingerprints[$label]}" "$label" || failed=1
  done
  printf '%s %s : %.1f s\n' "$1" "$mode" "$(awk "BEGIN { print $(date +%s.%N) - $started_at }")"
  exit "$failed"
}

# Fails unless the game's output holds these verdict lines ("<prefix> <verdict> <what>") in this
# order, and no other verdict line on the same subjects.
expect_verdicts() {  # label, prefix, verdict, what...
  local label="$1" prefix="$2" verdict="$3"
  shift 3
  local want="" what
  for what in "$@"; do want+="$prefix $verdict $what"$'\n'; done
  local got
  local subjects
  subjects="$(IFS='|'; echo "$*")"
  got="$(grep -aE "^$prefix (OK|ÉCHEC) ($subjects)\$" "$work/$label.out")"$'\n'
  [ "$got" = "$want" ] && return 0
  echo "$label : verdicts attendus :"
  printf '%s' "$want"
  echo "$label : verdicts obtenus :"
  printf '%s' "$got"
  return 1
}

expect_code_zero() {  # label
  [ "${codes[$1]}" -eq 0 ] && return 0
  echo "$1 : code de sortie ${codes[$1]} (attendu : 0)"
  [ "${codes[$1]}" -eq 124 ] && echo "$1 : temps limite dépassé"
  echo "$1 : fin de la sortie d'erreur :"
  tail -n 20 "$work/$1.err"
  return 1
}
