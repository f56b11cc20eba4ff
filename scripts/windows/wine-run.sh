#!/bin/sh
# ctest's runner for the Windows programs: wine64, and when a program fails, its exit status on
# standard error. A program that wine could not start ends within milliseconds and prints nothing
# (wine's own messages are off in the test prefix); its status tells that apart from a test that
# failed (53 is the low byte of 0xc0000135, a DLL not found; a gtest failure is 1).
/usr/lib/wine/wine64 "$@"
status=$?
[ "$status" -eq 0 ] || echo "wine-run: ${1##*/} ended with status $status" >&2
exit "$status"
