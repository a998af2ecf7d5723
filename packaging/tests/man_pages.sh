#!/bin/sh
# Every installed manual page renders without a warning from man and groff.
set -eu
prefix=$1
command -v man >/dev/null || { echo "skipped: man missing (package man-db)"; exit 77; }
pages=$(find "$prefix/share/man" -type f -name '*.[157]')
[ -n "$pages" ] || { echo "no manual pages installed (scdoc missing at build time?)"; exit 1; }
bad=0
for page in $pages; do
    warnings=$(MANWIDTH=80 man --warnings -l -Tutf8 "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "$page: $warnings"
        bad=1
    fi
done
exit $bad
