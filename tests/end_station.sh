# Ending a detached station (cpsim --detach) and waiting until it has finished all it does: on
# its way out a registered station puts the previous endpoint back into the registry, so a
# folder it registered in may only be removed once it is gone. Sourced by the tests' scripts.

# A detached station is no child of ours: once it has ended it may stay a zombie until the
# system reaps it, and then it has finished all it does.
gone() { local state; state=$(sed -n 's/^[0-9]* ([^)]*) \(.\).*/\1/p' "/proc/$1/stat" 2>/dev/null); [ -z "$state" ] || [ "$state" = Z ]; }

# endStation PID: asks the station to end and returns once it is gone.
endStation() { kill "$1" 2>/dev/null || true; until gone "$1"; do sleep 0.01; done; }
