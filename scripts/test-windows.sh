#!/usr/bin/env bash
# Builds for Windows (scripts/build-windows.sh) with the window and the tests, and runs every test
# under Wine: ctest starts each test program through build-windows/wine-run, in the build's own
# Wine prefix (build-windows/wine), never the user's ~/.wine. The window's end-to-end tests start
# a virtual X server of their own. The prefix's Wine server is stopped at the end. With --werror
# first, warnings are errors (CI); further arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUELVANE_WINDOWS_BUILD_DIR:-$root/build-windows}"
werror=OFF
if [ "${1:-}" = "--werror" ]; then
    werror=ON
    shift
fi
"$root/scripts/build-windows.sh" -DQUELVANE_WERROR=$werror -DQUELVANE_BUILD_APP=ON -DQUELVANE_BUILD_TESTS=ON

export WINEPREFIX="$build/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true' EXIT
# One Wine server for the whole run, up before the first test, so that no test pays its start.
wineserver -p
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" "$@"
