#!/usr/bin/env bash
# Teletyper on the sample plant: evlogwrite logs a morning's events (examples/teletyper/events.txt)
# into a fresh event log, Teletyper prints the due ones to a pseudo-terminal standing in for the
# printer on COM1, two more events arrive while it runs, and Esc ends it. Shows the console, the
# lines as the printer got them and the index check. Everything started here is ended here;
# every wait is bounded.
#   teletyper/demo.sh <build folder>
set -euo pipefail
build_dir=$(cd "${1:?usage: teletyper/demo.sh <build folder>}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
teletyper=$build_dir/teletyper/Teletyper
evlogwrite=$build_dir/tools/evlogwrite/evlogwrite
xbcheck=$build_dir/outside/xbase/xbcheck

work=$(mktemp -d "${TMPDIR:-/tmp}/teletyper-demo.XXXXXX")
printer_pid=""
teletyper_pid=""

demo_name="teletyper demo"
# shellcheck source=../scripts/demo_helpers.sh
. "$root/scripts/demo_helpers.sh"
cleanup() {
    exec 3>&- 2>/dev/null || true
    stop "$teletyper_pid"
    stop "$printer_pid"
    rm -rf "$work"
}
trap cleanup EXIT
trap "exit 143" TERM INT

printed_lines() { tr -cd '\r' <"$work/printer.out" | wc -c; }
printed_at_least() { [ "$(printed_lines)" -ge "$1" ]; }

# The printer: a pseudo-terminal whose slave is COM1; what arrives is kept in printer.out.
python3 -u -c '
import os, sys
master, slave = os.openpty()
with open(sys.argv[1] + ".tmp", "w") as f:
    f.write(os.ttyname(slave))
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
with open(sys.argv[2], "wb", buffering=0) as out:
    while True:
        out.write(os.read(master, 4096))
' "$work/printer.path" "$work/printer.out" &
printer_pid=$!
wait_for test -s "$work/printer.path"

export TESSERA_DIR=$work
export KRCOMPORT1
KRCOMPORT1=$(cat "$work/printer.path")
export XDG_RUNTIME_DIR=$work
cp "$root/examples/teletyper/Tessera2000.ini" "$work/"

echo "== evlogwrite: the sample plant's morning into a new event log"
"$evlogwrite" --file "$root/examples/teletyper/events.txt"

echo "== Teletyper prints the due events to the printer on COM1 ($KRCOMPORT1)"
mkfifo "$work/keys"
"$teletyper" <"$work/keys" >"$work/teletyper.out" 2>&1 &
teletyper_pid=$!
exec 3>"$work/keys"
wait_for printed_at_least 7
"$evlogwrite" "TYPE=1;OBJNUM=210;POINTID=PS_PUMP_1;NEWSTATE=1;NEWSTSTXT=running;OLDSTSTXT=stopped" \
    "TYPE=10;NEWSTATE=0;USERID=3;USERNAME=operator"
wait_for printed_at_least 9
printf '\033' >&3
timeout 10 tail --pid="$teletyper_pid" -f /dev/null
wait "$teletyper_pid"
teletyper_pid=""
tr -d '\r' <"$work/teletyper.out"

echo "== what the printer received (each line ends with a CR, shown here as a line break)"
tr '\r' '\n' <"$work/printer.out"
"$xbcheck" "$work/_EVENTLOG" >/dev/null && echo "xbcheck: _EVENTLOG and its index are sound"
