#!/usr/bin/env bash
# Configures (CMakePresets.json's "default": engine, window and tests) and builds into build/
# (executables in build/bin). Extra arguments go to cmake.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${QUELVANE_BUILD_DIR:-$root/build}"
cmake -S "$root" --preset default -B "$build_dir" "$@" >/dev/null
cmake --build "$build_dir" --parallel
