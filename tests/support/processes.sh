# Process helpers for the test servers' scripts (sourced, not run).

# True while process $1 runs (an orphan killed outright may stay a zombie).
running() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) && [[ $state != Z ]]
}

# Asks each process to end, in the order given, then waits up to five seconds
# for each and kills what is left.
end_processes() {
    local pid
    for pid in "$@"; do kill "$pid" 2>/dev/null || true; done
    for pid in "$@"; do
        for _ in $(seq 50); do running "$pid" || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
    done
}
