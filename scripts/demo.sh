#!/usr/bin/env bash
# Sets up, builds and runs the suite's demo on the sample plant in examples/.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(scripts/setup.sh | tail -n 1)
exec "$build_dir/tools/krdemo/krdemo"
