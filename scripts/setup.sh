#!/usr/bin/env bash
# Installs the Debian packages the suite needs (only when one is missing) and builds it.
# Usage: scripts/setup.sh [--sanitize|--tsan]   (build folder: build, build-asan or build-tsan)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ninja-build pkg-config
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    libxml2-dev pgdbf
    libpcap-dev tcpdump qt6-base-dev
    python3 python3-dbfread python3-dbf python3-pandas libdbd-xbase-perl
    procps util-linux
    scdoc man-db systemd dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -q
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build_dir=build
cmake_args=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
case "${1:-}" in
    --sanitize) build_dir=build-asan; cmake_args+=(-DKR_SANITIZE=ON -DKR_BENCH=OFF) ;;
    --tsan)     build_dir=build-tsan; cmake_args+=(-DKR_TSAN=ON -DKR_BENCH=OFF) ;;
    "") ;;
    *) echo "setup: unknown option $1" >&2; exit 2 ;;
esac

cmake -S . -B "$build_dir" "${cmake_args[@]}" >&2
cmake --build "$build_dir" -j "$(nproc)" >&2
echo "$build_dir"
