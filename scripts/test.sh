#!/usr/bin/env bash
# Sets up, builds and runs every test. Usage: scripts/test.sh [--sanitize|--tsan]
# --sanitize: AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/), stopping at the first
# error a sanitizer reports; --tsan: ThreadSanitizer (build-tsan/).
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
    --sanitize)
        export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1}
        export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
        ;;
    --tsan)
        export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
        ;;
esac
build_dir=$(scripts/setup.sh "$@" | tail -n 1)
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --timeout 600
