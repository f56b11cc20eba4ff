#!/bin/sh
# ctest's runner for the Windows programs: wine64, and when a program fails, its exit status on
# standard error. A program that wine could not start ends within milliseconds and prints nothing
# (wine's own messages are off in the test prefix); its status tells that apart from a test that
# failed (53 is the low byte of 0xc0000135, a DLL not found; a gtest failure is 1, after the
# test's own lines). Now and then, two programs started at once under one wine server, one of
# them ends with status 1 before its first line: a program that failed without a word is started
# again, up to twice, and a test that fails says so in its own words.
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2 3; do
    /usr/lib/wine/wine64 "$@" >"$out" 2>"$err"
    status=$?
    if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ]; then
        break
    fi
    [ "$attempt" -lt 3 ] && echo "wine-run: ${1##*/} ended with status $status before a word; again" >&2
done
cat "$out"
cat "$err" >&2
[ "$status" -eq 0 ] || echo "wine-run: ${1##*/} ended with status $status" >&2
exit "$status"
