# What the programs' demo scripts share; sourced, after the script has set demo_name.

# Ends a process started here: SIGTERM, at most 10 s to go, then SIGKILL.
stop() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill -TERM "$pid" 2>/dev/null || true
    timeout 10 tail --pid="$pid" -f /dev/null || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# Tries the command every 0.1 s for at most 20 s.
wait_for() {
    local tries=200
    until "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        if [ "$tries" -le 0 ]; then
            echo "${demo_name:-demo}: gave up waiting for: $*" >&2
            return 1
        fi
        sleep 0.1
    done
}
