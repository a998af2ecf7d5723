#!/bin/sh
# The sample plant from the installed tree: nexad on the installed project, Cellbridge with the
# installed settings publishing a simulated controller's cell, then both stopped as systemd
# stops them (SIGTERM). Everything private: socket folder, shared memory, state folders.
set -u
prefix=$1
bin=$prefix/bin
work=$(mktemp -d)
server=
bridge=
cleanup() {
    [ -n "$bridge" ] && kill "$bridge" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "$1"
    for log in "$work"/*.log; do echo "--- $log"; cat "$log"; done
    exit 1
}
# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    deadline=$(($(date +%s) + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

export NEXA_DIR="$work/nexa" NEXA_MEM_NAME="plant_start_$$" XDG_RUNTIME_DIR="$work"
export QUADSIM_DIR="$work/quad" TESSERA_DIR="$work/tessera"
mkdir -p "$QUADSIM_DIR" "$TESSERA_DIR"
cp "$prefix/etc/tessera/Tessera2000.ini" "$TESSERA_DIR/"

"$bin/nexad" "$prefix/etc/tessera/plant.do" 2>"$work/nexad.log" &
server=$!
wait_for 10 "$bin/nexa" status || fail "nexad did not come up"

"$bin/quadsim" init 1 >/dev/null || fail "quadsim init failed"
"$bin/quadsim" set 1 1.1=2051 >/dev/null || fail "quadsim set failed"
"$bin/Cellbridge" </dev/null >"$work/cellbridge.log" 2>&1 &
bridge=$!
# A float object's value shows as "<value> / <integer part>".
cell_published() { "$bin/nexa" list --tsv 300 300 | cut -f5 | grep -qx "2051 / 2051"; }
wait_for 60 cell_published || fail "cell 1.1 did not reach BAT_S1_C1: $("$bin/nexa" list --tsv 300 300)"

kill -TERM "$bridge"
wait "$bridge"
status=$?
bridge=
[ $status -eq 0 ] || fail "Cellbridge ended with $status on SIGTERM"
kill -TERM "$server"
wait "$server"
status=$?
server=
[ $status -eq 0 ] || fail "nexad ended with $status on SIGTERM"
echo "BAT_S1_C1 = 2051 from the installed tree"
