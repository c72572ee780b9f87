# Sourced by the scripts that run games or the stand-in web service beside other test runs on the
# same machine: nothing they listen on has a fixed port.
#   port="$(free_udp_port)"                  a UDP port nothing on this machine holds now
#   start_stand_in <tv_service> <log file>   the local stand-in on a port the system picks (or
#                                            TV_SERVICE_PORT); exports TV_SERVICE_URL once it
#                                            listens and sets STAND_IN_PID; 1 when it did not start

# Below the system's range of automatic ports, so no client socket takes it meanwhile.
free_udp_port() {
  local port tries
  for tries in $(seq 500); do
    port=$((20000 + RANDOM % 12000))
    grep -q "$(printf ':%04X ' "$port")" /proc/net/udp /proc/net/udp6 2>/dev/null || {
      echo "$port"
      return 0
    }
  done
  return 1
}

start_stand_in() {
  local exe="$1" log="$2" base tries
  "$exe" --host 127.0.0.1 --port "${TV_SERVICE_PORT:-0}" >"$log" 2>&1 &
  STAND_IN_PID=$!
  for tries in $(seq 100); do
    base="$(sed -n 's/^listening on //p' "$log" | head -n 1)"
    if [ -n "$base" ]; then
      export TV_SERVICE_URL="$base"
      return 0
    fi
    kill -0 "$STAND_IN_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill "$STAND_IN_PID" 2>/dev/null
  STAND_IN_PID=""
  echo "service local : pas démarré ($(tr '\n' ' ' <"$log"))" >&2
  return 1
}
