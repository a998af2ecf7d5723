#!/usr/bin/env bash
# Builds the fuzz targets with Clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzzer/ and runs one or all of them, each for SECONDS (default 60).
# Usage: scripts/fuzz.sh [TARGET|all|--list] [SECONDS]
# KR_FUZZ_NICE=19 runs the fuzzers (not the build) at that niceness, for a shared machine.
# New inputs go to build-fuzzer/fuzz/<target>.work/, a crashing input to
# build-fuzzer/fuzz/<target>.finds/; the checked-in corpus (<module>/fuzz/corpus/<target>/) is
# only read. The exit code is 1 when a target found something.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:-all}
seconds=${2:-60}
build_dir=${KR_FUZZ_BUILD_DIR:-build-fuzzer}
case "$seconds" in
    '' | *[!0-9]*) echo "fuzz: SECONDS must be a whole number, not '$seconds'" >&2; exit 2 ;;
esac

if ! command -v clang++ >/dev/null; then
    echo "fuzz: installing clang"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -q
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends clang
fi

cmake_args=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang
            -DCMAKE_CXX_COMPILER=clang++ -DKR_FUZZ=ON -DKR_SANITIZE=ON -DKR_BENCH=OFF)
if command -v ccache >/dev/null; then
    cmake_args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Runs of several targets side by side share the build folder: one configures and builds at a time.
mkdir -p "$build_dir"
exec 9>"$build_dir/.fuzz-build.lock"
flock 9
cmake -S . -B "$build_dir" "${cmake_args[@]}" >/dev/null

mapfile -t all_targets < <(find "$build_dir/fuzz" -maxdepth 1 -name '*.corpus' -printf '%f\n' |
                           sed 's/\.corpus$//' | sort)
if [ "$target" = --list ]; then
    printf '%s\n' "${all_targets[@]}"
    exit 0
fi
if [ "$target" = all ]; then
    targets=("${all_targets[@]}")
elif [ -f "$build_dir/fuzz/$target.corpus" ]; then
    targets=("$target")
else
    echo "fuzz: no fuzz target '$target'; the targets are: ${all_targets[*]}" >&2
    exit 2
fi

cmake --build "$build_dir" -j "$(nproc)" --target "${targets[@]}"
exec 9>&-

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
found=0
for t in "${targets[@]}"; do
    corpus=$(cat "$build_dir/fuzz/$t.corpus")
    binary=$(find "$build_dir" -type f -name "$t" -perm -u+x | head -n 1)
    work="$build_dir/fuzz/$t.work"
    finds="$build_dir/fuzz/$t.finds"
    log="$build_dir/fuzz/$t.log"
    mkdir -p "$work" "$finds"
    echo "fuzz: $t for ${seconds}s (log $log)"
    status=0
    # An input counts as a hang after a minute: on a busy machine a slow one may well take seconds.
    nice -n "${KR_FUZZ_NICE:-0}" "$binary" -max_total_time="$seconds" -timeout=60 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$finds/" "$work" "$corpus" \
        >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    crash=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
    echo "fuzz: $t: ${runs:-?} runs, ${rate:-?} per second, corpus $(ls "$work" | wc -l) new inputs"
    if [ "$status" -ne 0 ]; then
        found=1
        echo "fuzz: $t FOUND a fault (exit $status): ${crash:-see the log}"
        grep -m 3 -E 'ERROR: (AddressSanitizer|libFuzzer|LeakSanitizer)|runtime error:' "$log" || true
    else
        echo "fuzz: $t found nothing"
    fi
done
exit "$found"
