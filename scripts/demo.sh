#!/usr/bin/env bash
# Sets up, builds and runs the suite's demo on the sample plant in examples/.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(scripts/setup.sh | tail -n 1)

# A heading line before each program's part, saying what the part shows.
heading() { printf '\n######## %s\n' "$*"; }

# Recscope on a sample archive written by archgen: a ring of 200 records that has wrapped.
heading "Recscope: the summary and the record list of a sample archive (a ring of 200 records that has wrapped)"
archive="$build_dir/examples/sample_archive.bin"
mkdir -p "$build_dir/examples"
"$build_dir/tools/archgen/archgen" "$archive" --interval 60 --max-records 200 --samples 260 \
    --start "2010-11-02 00:00:00" --object 1,TANK_LEVEL,float,50,0.25 \
    --object 2,PUMP_RUNS,unsigned,0,1 --object 17,VALVE_POS,long,100,-1,4
# The summary waits for a key; with no keyboard here nothing waits, so its prompt is left out.
"$build_dir/recscope/Recscope" "$archive" </dev/null | grep -v '^Press any key to exit\.$'
"$build_dir/recscope/Recscope" "$archive" -reclist

# Cellbridge polls a simulated CAN controller into nexad serving the sample plant; nexa shows
# the published cells. The script tears down whatever it started.
heading "Cellbridge: CAN controller cells published as process-data objects, a failing stack, the orderly end"
timeout 180 cellbridge/demo.sh "$build_dir"

# Busgate carries the mixing plant's PLC (plcsim on a virtual field bus) into nexad and the
# operator's set point back to it. The script tears down whatever it started.
heading "Busgate: a PLC on a field bus carried into the server, the operator's set point carried back"
timeout 180 busgate/demo.sh "$build_dir"

# Teletyper prints the sample plant's events, logged by evlogwrite, to a pseudo-terminal standing
# in for its serial printer. The script tears down whatever it started.
heading "Teletyper: logged events printed to a serial printer (a pseudo-terminal)"
timeout 120 teletyper/demo.sh "$build_dir"

# Sampex exports the sample plant's archive table (written by archwrite from examples/sampex/,
# with a stop record and a value of undefined status) at 60 s, headless: the first lines.
heading "Sampex: an archive table sampled every 60 s into a tab-separated export file"
sampex_dir="$build_dir/examples/sampex"
rm -rf "$sampex_dir" && mkdir -p "$sampex_dir"
"$build_dir/tools/archwrite/archwrite" "$sampex_dir/_ARCHIVE.DBF" --stdin <examples/sampex/archive.txt
timeout 60 "$build_dir/sampex/Sampex" --export "$sampex_dir/_ARCHIVE.DBF" "$sampex_dir/plant.txt" \
    --interval 60 --pattern examples/sampex/plant.pat
head -n 6 "$sampex_dir/plant.txt" | tr -d '\r'

# Tabulon rebuilds the sample stations table (one record marked deleted) from its document, and
# the document written again from that table is the same, byte for byte.
heading "Tabulon: a table rebuilt from its document, and the document written again unchanged"
tabulon_dir="$build_dir/examples/tabulon"
rm -rf "$tabulon_dir" && mkdir -p "$tabulon_dir"
cp examples/tabulon/stations.dbf.xml "$tabulon_dir/stations.dbf.xml"
tabulon="$PWD/$build_dir/tabulon/Tabulon"
(cd "$tabulon_dir" && "$tabulon" stations.dbf.xml /preserve-deleted && "$tabulon" stations.dbf /preserve-deleted)
"$build_dir/outside/xbase/xbcheck" --dump "$tabulon_dir/stations"
cmp examples/tabulon/stations.dbf.xml "$tabulon_dir/stations.dbf.xml" &&
    echo "Tabulon: the table's document came back unchanged"

# TabulonGui on the offscreen platform: the dialog converts the sample document back to its
# table as a user clicking Convert would (Tabulon detached, its output in a log beside it), and
# TabulonGuiShot saves a picture of the dialog afterwards. No display is needed.
heading "TabulonGui: the converter's dialog converting the sample document, and its picture"
gui_dir="$build_dir/examples/tabulongui"
rm -rf "$gui_dir" && mkdir -p "$gui_dir"
cp examples/tabulon/stations.dbf.xml "$gui_dir/stations.dbf.xml"
gui_shot="$PWD/$build_dir/tabulongui/TabulonGuiShot"
(cd "$gui_dir" && TMPDIR="$PWD" QT_QPA_PLATFORM=offscreen timeout 120 "$gui_shot" tabulongui.png stations.dbf.xml)
cat "$gui_dir"/Tabulon-*.log
"$build_dir/outside/xbase/xbcheck" --dump "$gui_dir/stations"
echo "TabulonGui: the dialog's picture is $gui_dir/tabulongui.png"

# Wirestat accounts a replayed capture of made-up traffic (5 s of it) with a 4-second report
# period instead of the minute, and ends on SIGINT with the partial period reported.
heading "Wirestat: the network load of a replayed capture, reported per period"
wirestat_dir="$build_dir/examples/wirestat"
rm -rf "$wirestat_dir" && mkdir -p "$wirestat_dir"
"$build_dir/wirestat/wirestat-capgen" "$wirestat_dir/traffic.pcap" 5
wirestat="$PWD/$build_dir/wirestat/Wirestat"
(cd "$wirestat_dir" && WIRESTAT_REPLAY=traffic.pcap WIRESTAT_PERIOD_SECONDS=4 \
    timeout --preserve-status -s INT 6 "$wirestat" >/dev/null)
tr -d '\r' < "$wirestat_dir/Wirestat.log"
