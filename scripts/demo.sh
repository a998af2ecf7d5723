#!/usr/bin/env bash
# Sets up, builds and runs the suite's demo on the sample plant in examples/.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(scripts/setup.sh | tail -n 1)
"$build_dir/tools/krdemo/krdemo"

# Recscope on a sample archive written by archgen: a ring of 200 records that has wrapped.
archive="$build_dir/examples/sample_archive.bin"
mkdir -p "$build_dir/examples"
"$build_dir/tools/archgen/archgen" "$archive" --interval 60 --max-records 200 --samples 260 \
    --start "2010-11-02 00:00:00" --object 1,TANK_LEVEL,float,50,0.25 \
    --object 2,PUMP_RUNS,unsigned,0,1 --object 17,VALVE_POS,long,100,-1,4
"$build_dir/recscope/Recscope" "$archive" </dev/null
"$build_dir/recscope/Recscope" "$archive" -reclist

# Cellbridge polls a simulated CAN controller into nexad serving the sample plant; nexa shows
# the published cells. The script tears down whatever it started.
timeout 180 cellbridge/demo.sh "$build_dir"

# Busgate carries the mixing plant's PLC (plcsim on a virtual field bus) into nexad and the
# operator's set point back to it. The script tears down whatever it started.
timeout 180 busgate/demo.sh "$build_dir"

# Teletyper prints the sample plant's events, logged by evlogwrite, to a pseudo-terminal standing
# in for its serial printer. The script tears down whatever it started.
timeout 120 teletyper/demo.sh "$build_dir"

# Tabulon rebuilds the sample stations table (one record marked deleted) from its document, and
# the document written again from that table is the same, byte for byte.
tabulon_dir="$build_dir/examples/tabulon"
rm -rf "$tabulon_dir" && mkdir -p "$tabulon_dir"
cp examples/tabulon/stations.dbf.xml "$tabulon_dir/stations.dbf.xml"
tabulon="$PWD/$build_dir/tabulon/Tabulon"
(cd "$tabulon_dir" && "$tabulon" stations.dbf.xml /preserve-deleted && "$tabulon" stations.dbf /preserve-deleted)
"$build_dir/outside/xbase/xbcheck" --dump "$tabulon_dir/stations"
cmp examples/tabulon/stations.dbf.xml "$tabulon_dir/stations.dbf.xml" &&
    echo "Tabulon: the table's document came back unchanged"
