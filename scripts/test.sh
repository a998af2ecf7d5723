#!/usr/bin/env bash
# Sets up, builds and runs every test. Usage: scripts/test.sh [--sanitize|--tsan]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(scripts/setup.sh "$@" | tail -n 1)
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --timeout 600
