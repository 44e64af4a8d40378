#!/usr/bin/env bash
# Fails, listing the files, when a tracked C++ source or header is not formatted as .clang-format
# says. The version is fixed at clang-format 14 (Debian 12's), since other versions lay out some
# lines differently; it is installed when missing. `clang-format-14 -i FILE...` formats them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
if ! command -v clang-format-14 >/dev/null; then
    "$root/scripts/install-deps.sh" --only clang-format-14
fi

report="$(git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run --Werror 2>&1)" || true
unformatted="$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$report" | sort -u)"
if [ -n "$unformatted" ]; then
    echo "Not formatted as .clang-format says (clang-format-14 -i FILE... formats them):"
    sed 's/^/  /' <<<"$unformatted"
    exit 1
fi
if grep -q 'error:' <<<"$report"; then
    # Anything else clang-format refused (a file it could not read, a broken .clang-format).
    echo "$report"
    exit 1
fi
echo "Formatting: every tracked .cpp and .h as .clang-format says."
