#!/usr/bin/env bash
# Busgate on the sample plant: nexad serves examples/plant.do from a private temporary folder,
# plcsim plays the mixing plant's PLC on a private virtual bus, Busgate carries its values to the
# server and the operator's set point back to the PLC; it records the bus traffic (/F) and recdump
# prints the recording. Everything started here is ended here; every wait is bounded.
#   busgate/demo.sh <build folder>
set -euo pipefail
build_dir=$(cd "${1:?usage: busgate/demo.sh <build folder>}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
nexad=$build_dir/outside/nexa/nexad
nexa=$build_dir/outside/nexa/nexa
plcsim=$build_dir/tools/plcsim/plcsim
busgate=$build_dir/busgate/src/frame/Busgate
recdump=$build_dir/tools/recdump/recdump

work=$(mktemp -d "${TMPDIR:-/tmp}/busgate-demo.XXXXXX")
nexad_pid=""
busgate_pid=""
plcsim_pid=""

demo_name="busgate demo"
# shellcheck source=../scripts/demo_helpers.sh
. "$root/scripts/demo_helpers.sh"
cleanup() {
    stop "$plcsim_pid"
    stop "$busgate_pid"
    stop "$nexad_pid"
    rm -rf "$work"
}
trap cleanup EXIT
trap "exit 143" TERM INT

in_log() { grep -q "$1" "$work/plc.log"; }
set_point_arrived() { "$nexa" show 712 | grep -q "41.5"; }
station_alive() { "$nexa" stations | grep -q "^ *7 *1 "; }

# The driver's folder: its configuration and the bus mapping of the sample (a copy, as the driver
# may write its configuration back).
export TESSERA_DIR=$work/tessera
export LINKCORE_CONF=$TESSERA_DIR/linkcore.conf
export NEXA_DIR=$work/nexa
export NEXA_MEM_NAME=NEXA_MEM_busgate_demo_$$
export FDLBUS_DIR=$work/bus
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$TESSERA_DIR" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cp "$root/examples/busgate/Busgate.CFG" "$root/examples/busgate/linkcore.conf" "$TESSERA_DIR/"

echo "== Busgate: the mixing plant's PLC (plcsim, bus address 5) -> Busgate -> nexad (examples/plant.do)"
"$build_dir/tools/busgate-config/busgate-config" show "$TESSERA_DIR/Busgate.CFG" | grep -v "^#" | head -n 8
"$nexad" --log "$work/nexad.log" "$root/examples/plant.do" &
nexad_pid=$!
wait_for "$nexa" list 1 1

# /F: the datalogger on, its entries recorded in demo.rec in the TESSERA folder.
timeout 120 "$busgate" /Fdemo.rec </dev/null >"$work/busgate.out" 2>&1 &
busgate_pid=$!
wait_for grep -q "Queue BUSGATE created" "$work/busgate.out"
"$plcsim" --log "$work/plc.log" "$root/examples/busgate/mixing-plant.scn" </dev/null >"$work/plc.out" 2>&1 &
plcsim_pid=$!
wait_for in_log "^rx bus1 7F 02 .. 00 00 00 11"
wait_for station_alive
sleep 1.5
echo "== the PLC's values at the server, and its station alive"
"$nexa" list 700 712
"$nexa" stations | grep "Mixing plant"

echo "== the operator sets the mixer's set point to 41.5; the PLC takes it and reports it back"
"$nexa" set 712 41.5
wait_for in_log "^rx bus1 05 02 .. 00 00 00 17"
grep "^rx bus1 05 02 .. 00 00 00 17" "$work/plc.log" | head -n 1
wait_for set_point_arrived
"$nexa" list 712 712

echo "== a second Busgate asks the running one for objects 700 and 701, then stops it"
"$busgate" /G700 </dev/null | tail -n 2 || true
echo
"$busgate" /R </dev/null | tail -n 1 || true
echo
timeout 15 tail --pid="$busgate_pid" -f /dev/null || true
stop "$busgate_pid"
busgate_pid=""
echo "== Busgate's output (without the datalogger's lines)"
grep -av "^[01]:" "$work/busgate.out" | tr -d '\r'
echo
echo "== the first records of the recording, printed by recdump"
if [ -x "$recdump" ]; then
    "$recdump" "$TESSERA_DIR/demo.rec" | grep -a " bus" | head -n 8
else
    echo "(recdump is not built: $(stat -c %s "$TESSERA_DIR/demo.rec") bytes recorded)"
fi
stop "$plcsim_pid"
plcsim_pid=""
grep "^counters" "$work/plc.out" | tail -n 1
"$nexa" shutdown
timeout 10 tail --pid="$nexad_pid" -f /dev/null || true
stop "$nexad_pid"
nexad_pid=""
