#!/bin/sh
# Unloads the process-data server: asks nexad to stop and waits until it is gone (the shared
# memory NEXA_MEM vanishes). The nexa command is taken from $NEXA_BIN, from beside this script, or
# from the search path.
set -u
here=$(dirname "$0")
if [ -n "${NEXA_BIN:-}" ]; then
    nexa=$NEXA_BIN
elif [ -x "$here/nexa" ]; then
    nexa=$here/nexa
else
    nexa=nexa
fi
exec "$nexa" shutdown
