#!/bin/sh
# Every installed manual page renders without a warning from man and groff.
set -eu
prefix=$1
[ "${KR_MAN_PAGES:-1}" = 1 ] || { echo "skipped: built without manual pages (package scdoc)"; exit 77; }
command -v man >/dev/null || { echo "skipped: man missing (package man-db)"; exit 77; }
pages=$(find "$prefix/share/man" -type f -name '*.[157]')
[ -n "$pages" ] || { echo "no manual pages installed"; exit 1; }
bad=0
for page in $pages; do
    warnings=$(MANWIDTH=80 man --warnings -l -Tutf8 "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "$page: $warnings"
        bad=1
    fi
done
exit $bad
