#!/usr/bin/env bash
# Cellbridge on the sample plant: nexad serves examples/plant.do from a private temporary folder,
# quadsim plays CAN controller 1 of the battery room, Cellbridge polls it for a few cycles and
# nexa shows the published cells. Everything started here is ended here; every wait is bounded.
#   cellbridge/demo.sh <build folder>
set -euo pipefail
build_dir=$(cd "${1:?usage: cellbridge/demo.sh <build folder>}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
nexad=$build_dir/outside/nexa/nexad
nexa=$build_dir/outside/nexa/nexa
quadsim=$build_dir/tools/quadsim/quadsim
cellbridge=$build_dir/cellbridge/Cellbridge

work=$(mktemp -d "${TMPDIR:-/tmp}/cellbridge-demo.XXXXXX")
nexad_pid=""
cellbridge_pid=""

demo_name="cellbridge demo"
# shellcheck source=../scripts/demo_helpers.sh
. "$root/scripts/demo_helpers.sh"
cleanup() {
    stop "$cellbridge_pid"
    stop "$nexad_pid"
    rm -rf "$work"
}
trap cleanup EXIT
trap "exit 143" TERM INT

cycles() { grep -c "Start EchoAckn" "$work/cellbridge.out" || true; }
cycles_above() { [ "$(cycles)" -gt "$1" ]; }

export NEXA_DIR=$work/nexa
export NEXA_MEM_NAME=NEXA_MEM_cellbridge_demo_$$
export QUADSIM_DIR=$work/quad
export TESSERA_DIR=$root/examples/cellbridge
mkdir -p "$QUADSIM_DIR"

echo "== Cellbridge: CAN controller 1 (quadsim) -> nexad (examples/plant.do)"
"$quadsim" init 1 >/dev/null
"$quadsim" set 1 1.1=2051 1.2=2047 1.3=2049 2.1=2050 2.17=1998 >/dev/null
"$quadsim" flags 1 1.1=0x1 2.17=0x4
"$nexad" --log "$work/nexad.log" "$root/examples/plant.do" &
nexad_pid=$!
wait_for "$nexa" list 1 1

timeout 120 "$cellbridge" </dev/null >"$work/cellbridge.out" 2>&1 &
cellbridge_pid=$!
wait_for cycles_above 0
echo "== after the first cycle"
"$nexa" list 300 321

echo "== cell 1.2 changes, stack 2 stops answering (error 117)"
"$quadsim" set 1 1.2=1899 >/dev/null
"$quadsim" fail 1 2 117 >/dev/null
seen=$(cycles)
wait_for cycles_above $((seen + 1))
"$nexa" list 300 321

stop "$cellbridge_pid"
cellbridge_pid=""
echo "== Cellbridge's last cycle and its end"
grep -v "stationNdx" "$work/cellbridge.out" |
    awk '/Start PollCells/ { last = "" } { last = last $0 "\n" } END { printf "%s", last }'
"$nexa" shutdown
timeout 10 tail --pid="$nexad_pid" -f /dev/null || true
stop "$nexad_pid"
nexad_pid=""
"$quadsim" show 1 | head -n 1
