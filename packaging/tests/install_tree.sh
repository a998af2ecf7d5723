#!/bin/sh
# Installs the build into a private prefix and checks that each kind of file landed where the
# system looks for it.
set -eu
build=$1
prefix=$2
version=$3
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || {
    cat "$prefix.log"
    echo "cmake --install failed"
    exit 1
}

missing=0
for path in \
    bin/nexad bin/nexa bin/Cellbridge bin/quadsim bin/Busgate bin/Teletyper bin/Mainsguard \
    bin/Cpuwatch bin/Wirestat bin/Tabulon bin/Sampex bin/Recscope \
    include/nexa/nexa.h include/nexa/nexa_operator.h \
    lib/systemd/system/nexad@.service lib/systemd/system/cellbridge@.service \
    lib/systemd/system/wirestat.service lib/tmpfiles.d/tessera.conf lib/sysusers.d/tessera.conf \
    etc/tessera/plant.env etc/tessera/plant.do etc/tessera/Tessera2000.ini \
    share/tessera/examples/plant.do share/tessera/examples/shutdownNEXA.sh \
    $([ "${KR_MAN_PAGES:-1}" = 1 ] && echo share/man/man1/nexad.1 share/man/man5/nexa-do.5 share/man/man7/tessera.7)
do
    if [ ! -e "$prefix/$path" ]; then
        echo "missing: $path"
        missing=1
    fi
done
[ -x "$prefix/share/tessera/examples/shutdownNEXA.sh" ] || { echo "shutdownNEXA.sh not executable"; missing=1; }
ls "$prefix"/lib/*/libnexaclient.so.0 >/dev/null 2>&1 || ls "$prefix"/lib/libnexaclient.so.0 >/dev/null 2>&1 \
    || { echo "missing: libnexaclient.so.0"; missing=1; }

# Paths in the units and settings are the prefix installed to, not the build's default.
grep -q "^ExecStart=$prefix/bin/nexad " "$prefix/lib/systemd/system/nexad@.service" \
    || { echo "nexad@.service does not start $prefix/bin/nexad"; missing=1; }
grep -q "^EnvironmentFile=$prefix/etc/tessera/%i.env" "$prefix/lib/systemd/system/nexad@.service" \
    || { echo "nexad@.service does not read $prefix/etc/tessera/%i.env"; missing=1; }
if grep -rl "@KR_" "$prefix/lib/systemd" "$prefix/etc" "$prefix/lib/tmpfiles.d"; then
    echo "placeholders left in the files above"
    missing=1
fi

# Every installed program that takes --version gives the project's one release. Tabulon and
# archgen (whose --version is an option of its own) do not take it.
for program in "$prefix"/bin/*; do
    name=$(basename "$program")
    case $name in Tabulon | archgen) continue ;; esac
    answer=$(QT_QPA_PLATFORM=offscreen "$program" --version </dev/null 2>&1) || true
    if [ "$answer" != "$name (TESSERA suite) $version" ]; then
        echo "$name --version: $answer"
        missing=1
    fi
done
exit $missing
