#!/usr/bin/env bash
# Builds the Windows program and its tests (mingw-w64 against the sysroot) and runs the tests under
# wine64 in a private prefix, through ctest: the usual summary, each test that cannot work under
# wine skipped with its reason; then the smoke test (smoke.sh) of the deployed varneth-demo.exe.
#
#   scripts/windows/test.sh [ctest arguments...]
#
# Environment: VARNETH_WINDOWS_BUILD, the build folder (default build-win); VARNETH_WINDOWS_SYSROOT,
# a sysroot to use as it is (default: the cached one for the current build-sysroot.sh, built first
# when missing); VARNETH_WINDOWS_JOBS, ctest's and the build's parallel jobs (default: nproc);
# VARNETH_WINDOWS_NO_SMOKE=1 leaves the smoke test out.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/../.." && pwd)
cd "$top"
build=${VARNETH_WINDOWS_BUILD:-build-win}
jobs=${VARNETH_WINDOWS_JOBS:-$(nproc)}

sysroot=${VARNETH_WINDOWS_SYSROOT:-$(bash "$here/build-sysroot.sh" path)}
if [ ! -f "$sysroot/.stamps/complete" ] && [ -z "${VARNETH_WINDOWS_SYSROOT:-}" ]; then
    sysroot=$(bash "$here/build-sysroot.sh" build | tail -n 1)
fi
[ -f "$sysroot/.stamps/complete" ] || { echo "windows/test.sh: no complete sysroot at $sysroot" >&2; exit 1; }

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw64-posix.cmake \
    -DVARNETH_WINDOWS_SYSROOT="$sysroot" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$jobs"

. "$here/wine-env.sh"
trap wine_env_stop EXIT
wine_env_start
wine_env_display
wine_env_offscreen
# The programs find the libraries' DLLs and mingw's runtime where they were built; Qt finds its
# plugins beside its DLLs' folder.
mingw_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
wine_env_path "$sysroot/bin" "$mingw_runtime" /usr/x86_64-w64-mingw32/lib
status=0
first_run=$build/Testing/Temporary/FirstRun.log
if ! ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 "$@"; then
    # Under wine, Schannel and the window tests' timing fail now and then under load. A test that
    # failed gets one more run, alone; one that passes then is named plainly as flaky under wine,
    # and one that fails again fails the stage.
    cp "$build/Testing/Temporary/LastTest.log" "$first_run"
    echo "Running the failed tests again, one at a time:"
    ctest --test-dir "$build" --output-on-failure -j 1 --timeout 600 --rerun-failed || status=$?
    if [ "$status" -eq 0 ]; then
        echo "Passed only on their second run under wine (flaky there):"
        grep -E '^[0-9]+/[0-9]+ Testing: ' "$build/Testing/Temporary/LastTest.log" |
            sed 's/^[0-9]*\/[0-9]* Testing: /  /' || true
    fi
else
    cp "$build/Testing/Temporary/LastTest.log" "$first_run"
fi
# Why each skipped test was skipped, from the run's log (ctest's summary names them only).
echo "Reasons for the skipped tests:"
grep -A1 -E ': Skipped$' "$first_run" | grep -v -E ': Skipped$|^--$' |
    sort | uniq -c || true
grep -h '^skipped: ' "$first_run" | sort -u || true
wine_env_stop

# The smoke test of the deployed program (a prefix of its own, a real display): the folder a user
# unpacks, with every DLL beside the programs, rather than the build tree's paths.
if [ -z "${VARNETH_WINDOWS_NO_SMOKE:-}" ]; then
    deployed=$(mktemp -d "${TMPDIR:-/tmp}/varneth-deployed.XXXXXX")
    bash "$here/deploy.sh" "$build" "$sysroot" "$deployed/Varneth" >/dev/null
    bash "$here/smoke.sh" "$deployed/Varneth" "$build/varneth-demo-wine.png" || status=1
    rm -rf "$deployed"
fi
exit "$status"
