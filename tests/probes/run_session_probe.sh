#!/usr/bin/env bash
# The session probe between real games on this machine.
#   fly_pair:     a host (--tv-mp-probe --tv-mp-host --tv-mp-fly) and a client (--tv-mp-probe
#                 --tv-mp-fly) started together on one free port (--port=); each must see the
#                 other outside, aboard the shared ship and in flight: every verdict OK.
#   client_alone: a client with no host must still print all its lines, every verdict ÉCHEC.
#   host_port_taken: a host whose port another program holds must print its failure line and end
#                 with code 1.
# Every other game must end with code 0; all leave the player's files as they were.
# Usage: run_session_probe.sh <tessaroven executable> <packaged root> <fly_pair|client_alone|host_port_taken>
. "$(dirname "$0")/probe_runs.sh"
SHARED_VERDICTS="dehors sol vol"

case "$mode" in
  fly_pair)
    start_game host 120 --tv-mp-probe --tv-mp-host --tv-mp-fly --port="$port"
    start_game client 120 --tv-mp-probe --tv-mp-fly --port="$port"
    wait_game host
    wait_game client
    for who in host client; do
      show_lines "$who" "MP-PROBE"
      expect_code_zero "$who" || failed=1
      # shellcheck disable=SC2086
      expect_verdicts "$who" MP-PROBE OK $SHARED_VERDICTS || failed=1
    done
    grep -aq "^MP-PROBE client welcome=true players=" "$work/client.out" || {
      echo "client : pas de ligne d'accueil avec welcome=true"
      failed=1
    }
    ;;
  client_alone)
    start_game client 120 --tv-mp-probe --tv-mp-fly --port="$port"
    wait_game client
    show_lines client "MP-PROBE"
    expect_code_zero client || failed=1
    expect_verdicts client MP-PROBE ÉCHEC dehors sol vol || failed=1
    for detail in "client welcome=" "client dehors avatars=" "client aboard=" "client vol aboard="; do
      grep -aq "^MP-PROBE $detail" "$work/client.out" || {
        echo "client : ligne « MP-PROBE $detail… » absente"
        failed=1
      }
    done
    ;;
  host_port_taken)
    # A dedicated server holds the port first.
    start_game blocker 60 --dedicated --port="$port" --tv-mp-probe
    for _ in $(seq 300); do
      grep -aqF "démarré : UDP $port," "$work/blocker.out" && break
      sleep 0.1
    done
    start_game host 60 --tv-mp-probe --tv-mp-host --port="$port"
    wait_game host
    kill -TERM "${pids[blocker]}" 2>/dev/null
    wait_game blocker
    show_lines host "MP-PROBE"
    if [ "${codes[host]}" -ne 1 ]; then
      echo "host : code de sortie ${codes[host]} (attendu : 1)"
      failed=1
    fi
    grep -aqF "MP-PROBE host ÉCHEC hébergement : port $port indisponible" "$work/host.out" || {
      echo "host : ligne d'échec de l'hébergement absente"
      failed=1
    }
    ;;
  *)
    echo "run_session_probe.sh : mode inconnu $mode"
    exit 2
    ;;
esac

finish_probe "sonde de session"
