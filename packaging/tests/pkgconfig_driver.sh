#!/bin/sh
# A third-party driver builds and links against the installed client library with nothing but
# `pkg-config --cflags --libs nexaclient`, and runs.
set -eu
prefix=$1
sources=$2
command -v pkg-config >/dev/null || { echo "skipped: pkg-config missing (package pkgconf)"; exit 77; }
command -v c++ >/dev/null || { echo "skipped: c++ missing (package g++)"; exit 77; }

pcdir=$(dirname "$(find "$prefix/lib" -name nexaclient.pc | head -n 1)")
export PKG_CONFIG_PATH="$pcdir"
flags=$(pkg-config --cflags --libs nexaclient)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2086
c++ -std=c++20 -Wall -Wextra -Werror ${KR_DRIVER_FLAGS:-} -o "$work/driver" "$sources/nexa_driver.cpp" $flags

# The program needs the shared library, not the suite's static one.
libdir=$(pkg-config --variable=libdir nexaclient)
LD_LIBRARY_PATH="$libdir" ldd "$work/driver" | grep -q "libnexaclient.so.0 => $libdir" \
    || { echo "driver is not linked to $libdir/libnexaclient.so.0"; exit 1; }

# Without a server the library reads the DO file itself.
export NEXA_DIR="$work/nexa" NEXA_MEM_NAME="pkgdriver_$$"
out=$(LD_LIBRARY_PATH="$libdir" "$work/driver" "$prefix/share/tessera/examples/plant")
[ "$out" = "BAT_S1_C1 300, server 0" ] || { echo "driver printed: $out"; exit 1; }

# Only the client calls are exported; the platform layer stays inside.
if nm -D --defined-only "$libdir/libnexaclient.so.0" | grep -q " T .*plat"; then
    echo "libnexaclient exports platform symbols"
    exit 1
fi
echo "driver built with: $flags"
