#!/usr/bin/env bash
# The dedicated-server probe between real processes on this machine.
#   server_pair:  a dedicated server (--dedicated --port=<free> --tv-mp-probe --tv-ded-build, no
#                 display) and a game (--tv-mp-probe --tv-ded-probe --port=<the same>) started
#                 together; the game
#                 must report OK, and the server must have printed its start line, the guest in its
#                 roster, its test building and the guest's arrival in the chat. The server is
#                 ended with SIGTERM once the game is done.
#   client_alone: the game with no server must report that the join is over, no shared world, an
#                 empty roster, then ÉCHEC with no building.
# Every game must end with code 0 and leave the player's files as they were.
# Usage: run_dedicated_probe.sh <tessaroven executable> <packaged root> <server_pair|client_alone>
. "$(dirname "$0")/probe_runs.sh"
SERVER_START_LINE="[serveur] « Monde partagé » démarré : UDP $port, planète 0, v"

case "$mode" in
  server_pair)
    start_game server 90 --dedicated --port="$port" --tv-mp-probe --tv-ded-build
    start_game client 60 --tv-mp-probe --tv-ded-probe --port="$port"
    wait_game client
    kill -TERM "${pids[server]}" 2>/dev/null
    wait_game server
    show_lines client "DED-PROBE"
    sed 's/^/[server] /' "$work/server.out"
    expect_code_zero client || failed=1
    expect_code_zero server || failed=1
    expect_verdicts client DED-PROBE OK "buildings=1" || failed=1
    for line in "$SERVER_START_LINE" "[serveur] joueurs : Invité" "[serveur] test : true" \
      "[chat] Système : Invité a rejoint la session."; do
      grep -aqF -- "$line" "$work/server.out" || {
        echo "serveur : ligne « $line » absente"
        failed=1
      }
    done
    ;;
  client_alone)
    start_game client 60 --tv-mp-probe --tv-ded-probe --port="$port"
    wait_game client
    show_lines client "DED-PROBE"
    expect_code_zero client || failed=1
    want=$'DED-PROBE welcome=true shared=false players={}\nDED-PROBE ÉCHEC buildings=0'
    got="$(grep -a "^DED-PROBE" "$work/client.out")"
    if [ "$got" != "$want" ]; then
      echo "client : lignes attendues :"
      echo "$want"
      failed=1
    fi
    ;;
  *)
    echo "run_dedicated_probe.sh : mode inconnu $mode"
    exit 2
    ;;
esac

finish_probe "sonde du serveur dédié"
