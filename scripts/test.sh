#!/usr/bin/env bash
# Sets everything up and runs every test: a normal build, AddressSanitizer with UBSan, the threaded
# tests under ThreadSanitizer, each fuzz target for a short bounded time, and the Windows build
# with its tests under wine, from the machine's sysroot cache or the one packed in ../shared/windows.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$top/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="suppressions=$top/tests/sanitizers/tsan.supp:halt_on_error=1:second_deadlock_stack=1"

# ccache where the machine has it: a run after another on the same machine compiles only what
# changed. Paths below the top are hashed relative to it, so another clone of the tree hits too.
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=$top CCACHE_NOHASHDIR=1
fi

configure_build() {  # dir, extra cmake args...
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

echo "== normal build"
configure_build build -DVARNETH_BUILD_BENCH=ON
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
configure_build build-asan "-DVARNETH_SANITIZE=address;undefined"
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600

echo "== ThreadSanitizer (threaded tests)"
configure_build build-tsan -DVARNETH_SANITIZE=thread
ctest --test-dir build-tsan --output-on-failure -j "$jobs" --timeout 600 -L threaded

echo "== fuzz targets"
CXX=clang++ configure_build build-fuzz -DVARNETH_WITH_GUI=OFF -DVARNETH_BUILD_TESTS=OFF \
    -DVARNETH_BUILD_FUZZ=ON "-DVARNETH_SANITIZE=address;undefined"
seconds=${VARNETH_FUZZ_SECONDS:-20}
# The targets that read packs start from libarchive's own test archives too, a second corpus
# folder that libFuzzer only reads (it writes what it finds to the first): links to them, less the
# few whose cost only the capped child bounds (libarchive asks them for gigabytes at once or for
# memory without end), which in the fuzzer's own process would end the run as out of memory.
pack_seeds=build-fuzz/seeds/pack
rm -rf "$pack_seeds"
mkdir -p "$pack_seeds"
for file in "$top/../shared/fixtures/libarchive-tests"/*; do
    [ -f "$file" ] || continue
    case $(basename "$file") in
        README.md | *_oom.* | test_read_filter_gzip_recursive.gz | \
            test_read_format_rar_unbound_staticdata.rar | test_read_format_rar_newsub_huge.rar | \
            test_read_format_rar5_bytes_remaining_underflow.rar) continue ;;
    esac
    ln -s "$file" "$pack_seeds/"
done
for target in build-fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus="build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    seeds=()
    if [[ $name == fuzz_pack_* ]]; then
        seeds=("$pack_seeds")
    elif [[ $name == fuzz_media_* ]]; then
        seeds=("$top/../shared/fixtures/real-media")  # real recordings, read only
    elif [[ $name == fuzz_font_* ]]; then
        seeds=("$top/../shared/fixtures/real-subtitles")  # real fansub scripts, read only
    fi
    echo "-- $name (${seconds}s)"
    # A crafted pack can ask libarchive (or xz for its dictionary) for gigabytes or terabytes at
    # once. In the program the child's 512 MB memory cap refuses it, malloc returns null and
    # libarchive reports the pack as damaged; here the same refusal must come as null too, below
    # libFuzzer's own limit on one allocation, not as an abort.
    ASAN_OPTIONS="$ASAN_OPTIONS:allocator_may_return_null=1:max_allocation_size_mb=512" \
    "$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -print_final_stats=0 \
        "$corpus" "${seeds[@]}" 2>"build-fuzz/$name.log" || { tail -50 "build-fuzz/$name.log"; exit 1; }
done
echo "== Windows (cross-built, tests under wine)"
# With the machine's cached sysroot, or one started from the nearest cached or packed sysroot (in
# ../shared/windows) with only the steps it lacks built on top; never a build of the long steps
# (Qt, ICU, OpenSSL take an hour and more), which no run here waits for.
started=$(date +%s)
sysroot=$(bash scripts/windows/build-sysroot.sh path)
if [ ! -f "$sysroot/.stamps/complete" ] && bash scripts/windows/build-sysroot.sh usable; then
    sysroot=$(bash scripts/windows/build-sysroot.sh build | tail -n 1)
    echo "Windows sysroot: $(($(date +%s) - started)) s to unpack and build what it lacked"
fi
if [ -f "$sysroot/.stamps/complete" ]; then
    VARNETH_WINDOWS_SYSROOT=$sysroot VARNETH_WINDOWS_JOBS=$jobs bash scripts/windows/test.sh
    echo "Windows stage: $(($(date +%s) - started)) s"
else
    echo "Windows stage skipped: no sysroot for key $(bash scripts/windows/build-sysroot.sh key)" \
        "cached here, and none in ../shared/windows holds its long steps"
fi
echo "all tests passed"
