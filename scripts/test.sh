#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. With --werror, warnings are errors (CI).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
werror=OFF
case "${1:-}" in
--werror) werror=ON ;;
"") ;;
*)
    echo "Usage: scripts/test.sh [--werror]" >&2
    exit 2
    ;;
esac
"$root/scripts/install-deps.sh"
# The default preset turns the window and the tests on again where scripts/run-example.sh
# configured the folder without them.
"$root/scripts/build.sh" -DQUELVANE_WERROR=$werror
cd "${QUELVANE_BUILD_DIR:-$root/build}"
ctest --output-on-failure --parallel "$(nproc)"
