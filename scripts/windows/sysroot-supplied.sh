#!/usr/bin/env bash
# Succeeds when ../shared/windows holds the sysroot packed under the current key of
# build-sysroot.sh, which then unpacks it instead of building. Kept apart from build-sysroot.sh: any
# change to that script changes the key.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
shared=${VARNETH_WINDOWS_SHARED:-$here/../../../shared/windows}
[ -f "$shared/sysroot-$(bash "$here/build-sysroot.sh" key).tar.zst" ]
