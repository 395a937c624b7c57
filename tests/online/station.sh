# The station of the online command tests, sourced by them: cpsim detached on a free port, with
# the access point Y5ONLINE led to it. Uses $cpsim, $dir, $QORB4_REGISTRY and the script's fail.
sim=""

# A detached station is no child of ours: once it has ended it may stay a zombie until the
# system reaps it, and then it has finished all it does.
gone() { local state; state=$(sed -n 's/^[0-9]* ([^)]*) \(.\).*/\1/p' "/proc/$1/stat" 2>/dev/null); [ -z "$state" ] || [ "$state" = Z ]; }

# The station ends, and is gone before the next one starts. The endpoint stays: a program then
# finds no station there.
stopSim() {
  if [ -n "$sim" ]; then
    kill "$sim" 2>/dev/null || true
    until gone "$sim"; do sleep 0.01; done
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
