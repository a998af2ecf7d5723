#!/bin/sh
# systemd's own check of every installed unit: syntax, ExecStart programs, the manual pages
# they name, and the units they require.
set -eu
prefix=$1
command -v systemd-analyze >/dev/null || { echo "skipped: systemd-analyze missing (package systemd)"; exit 77; }
units=$prefix/lib/systemd/system
# The trailing colon keeps the system's unit folders behind the installed ones.
export SYSTEMD_UNIT_PATH="$units:" MANPATH="$prefix/share/man"
# Without the pages the Documentation= lines cannot be checked.
man_check=yes
[ "${KR_MAN_PAGES:-1}" = 1 ] || man_check=no
bad=0
for unit in "$units"/*.service; do
    if ! out=$(systemd-analyze verify --man="$man_check" "$unit" 2>&1) || [ -n "$out" ]; then
        echo "$(basename "$unit"): $out"
        bad=1
    fi
done
exit $bad
