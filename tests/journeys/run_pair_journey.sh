#!/usr/bin/env bash
# Plays the session journey: two games on this machine, each started from its main menu in a
# fresh user folder of its own and driven by its steps (pair/host.steps, pair/guest.steps) through
# the platform's input events. They meet on a UDP port free when the run starts ($TV_PLAY_PORT in
# the steps); the guest starts once the host's steps have it in play as the session's host.
# Pictures of each game's steps go to <output>/play/pair_<host|guest>/.
#   run_pair_journey.sh <game> <packaged root> <output folder> <stand-in service program>
set -uo pipefail
game="$1"; res="$2"; output="$3"; service="$4"; limit=200
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../support/ports.sh"
TV_PLAY_PORT="$(free_udp_port)" || { echo "FAIL pair: no free UDP port"; exit 1; }
export TV_PLAY_PORT
declare -A pids dirs
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "${dirs[@]}"' EXIT
start=$(date +%s)
# Both sign in to a stand-in service of their own with its demo account: a session needs an account.
dirs[service]="$(mktemp -d)"
export TV_DEMO_EMAIL="${TV_DEMO_EMAIL:-pilote@tessaroven.test}"
export TV_DEMO_PASSWORD="${TV_DEMO_PASSWORD:-$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')}"
start_stand_in "$service" "${dirs[service]}/service.log" || { echo "FAIL pair: the stand-in service did not start"; exit 1; }
pids[service]=$STAND_IN_PID
export TV_PLAY_RUN="${TV_PLAY_RUN:-$((RANDOM % 9000 + 1000))}"

play() {  # who
  dirs[$1]="$(mktemp -d)"
  local pictures="$output/play/pair_$1"
  rm -rf "$pictures"
  mkdir -p "$pictures"
  TV_USER_DIR="${dirs[$1]}" TV_RES_DIR="$res" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    timeout "$limit" "$game" --tv-fresh --tv-play="$here/pair/$1.steps" --tv-play-out="$pictures" \
    >"$pictures/run.log" 2>&1 &
  pids[$1]=$!
}

play host
hosting="^PLAY ok line [0-9]*: until \"Impulsion"
for _ in $(seq 900); do
  grep -q "$hosting" "$output/play/pair_host/run.log" && break
  kill -0 "${pids[host]}" 2>/dev/null || break
  sleep 0.1
done
play guest
failed=0
for who in host guest; do
  wait "${pids[$who]}"
  code=$?
  unset "pids[$who]"
  log="$output/play/pair_$who/run.log"
  grep -v '^SCREENSHOT ' "$log" | sed "s/^/[$who] /"
  if ! grep -q '^PLAY done' "$log"; then
    echo "FAIL pair $who: the steps did not all pass"
    failed=1
  elif [ "$code" != 0 ]; then
    echo "FAIL pair $who: the game ended with code $code"
    failed=1
  elif ! grep -q '^PLAY shown (monde) "demo" ' "$log"; then
    # The steps' dump lists the texts standing in the world: the other's name over its avatar.
    echo "FAIL pair $who: the other player's avatar was not seen (no name \"demo\" in the world)"
    failed=1
  fi
done
echo "journey pair: $(( $(date +%s) - start )) s on port $TV_PLAY_PORT, pictures in $output/play/pair_*"
exit "$failed"
