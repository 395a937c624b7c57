# The station of the online command tests, sourced by them: cpsim detached on a free port, with
# the access point Y5ONLINE led to it. Uses $cpsim, $dir, $QORB4_REGISTRY and the script's fail.
. "$(dirname "${BASH_SOURCE[0]}")/../end_station.sh"
sim=""

# The station ends, and is gone before the next one starts. The endpoint stays: a program then
# finds no station there.
stopSim() {
  if [ -n "$sim" ]; then
    endStation "$sim"
    sim=""
  fi
}

# startSim [cpsim options]: returns once the station listens, however long that takes on a busy
# machine.
startSim() {
  stopSim
  sim=$("$cpsim" --detach --port 0 "$@" 2>"$dir/cpsim.out") || fail "cpsim did not start: $(cat "$dir/cpsim.out")"
  local port
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$dir/cpsim.out")
  [ -n "$port" ] || fail "cpsim did not say its port: $(cat "$dir/cpsim.out")"
  sed -i '/Online\\Y5ONLINE\\Endpoint=/d' "$QORB4_REGISTRY/hklm.ini"
  sed -i "/^\[Software\]\$/a Quenral\\\\QORB4\\\\2.0\\\\Online\\\\Y5ONLINE\\\\Endpoint=127.0.0.1:$port" "$QORB4_REGISTRY/hklm.ini"
}
