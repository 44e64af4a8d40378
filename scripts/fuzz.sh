#!/usr/bin/env bash
# Builds the fuzzing harnesses (fuzz/) with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, and runs each for SECONDS seconds (default 60) on
# a copy of its seeds, so that the seeds in the repository never change; as many harnesses run at
# a time as there are cores. Inputs that crash, leak or time out are kept in
# build-fuzz/findings/<harness>/; replay one with
#   build-fuzz/bin/quelvane_fuzz_<harness> build-fuzz/findings/<harness>/crash-...
# Usage: scripts/fuzz.sh [SECONDS] [HARNESS...]   (harnesses: intake dbase ini delivery)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
harnesses=("$@")
if ((${#harnesses[@]} == 0)); then harnesses=(intake dbase ini delivery); fi
build_dir="${QUELVANE_FUZZ_BUILD_DIR:-$root/build-fuzz}"

"$root/scripts/install-clang.sh"

# The "fuzz" preset: clang with libFuzzer's instrumentation and both sanitizers.
cmake -S "$root" --preset fuzz -B "$build_dir" >/dev/null
targets=()
for h in "${harnesses[@]}"; do targets+=("quelvane_fuzz_$h"); done
cmake --build "$build_dir" --parallel --target "${targets[@]}"

# The harnesses write their working folders under TMPDIR: memory is faster than disk, and the
# engine's fsync calls cost nothing there.
scratch_parent="${TMPDIR:-/tmp}"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch_parent=/dev/shm; fi
scratch="$(mktemp -d "$scratch_parent/quelvane-fuzz-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

shopt -s nullglob
# One harness: its seeds into a corpus of its own, then SECONDS of fuzzing on one core. What it
# says goes to $scratch/<harness>.out, its outcome to $scratch/<harness>.status.
fuzz_one() {
    local h="$1" corpus="$scratch/$1/corpus" findings="$build_dir/findings/$1" n=0 pattern seed
    mkdir -p "$corpus" "$findings" "$scratch/$h/tmp"
    while read -r pattern; do
        [[ -z "$pattern" || "$pattern" == \#* ]] && continue
        for seed in "$root"/$pattern; do
            n=$((n + 1))
            cp "$seed" "$corpus/seed-$n-$(basename "$seed")"
        done
    done <"$root/fuzz/$h.seeds"
    local options=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$findings/")
    case "$h" in intake | delivery) options+=(-dict="$root/fuzz/centro.dict") ;; esac
    local log="$build_dir/findings/$h.log"
    {
        echo "== $h: $seconds s from $n seeds"
        if TMPDIR="$scratch/$h/tmp" UBSAN_OPTIONS=print_stacktrace=1 \
            "$build_dir/bin/quelvane_fuzz_$h" "${options[@]}" "$corpus" >"$log" 2>&1; then
            grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|Done)' "$log" || true
            tail -n 1 "$log" | grep -v '^stat::' || true
            echo 0 >"$scratch/$h.status"
        else
            tail -n 60 "$log"
            echo "== $h FAILED: see $log and $findings"
            echo 1 >"$scratch/$h.status"
        fi
    } >"$scratch/$h.out" 2>&1
}

# As many harnesses at a time as there are cores: each still has a core for its SECONDS, and the
# whole takes a fraction of the time one after another took.
at_once="$(nproc 2>/dev/null || echo 1)"
running=0
for h in "${harnesses[@]}"; do
    if ((running >= at_once)); then
        wait -n || true
        running=$((running - 1))
    fi
    fuzz_one "$h" &
    running=$((running + 1))
done
wait
failed=()
for h in "${harnesses[@]}"; do
    cat "$scratch/$h.out"
    [ "$(cat "$scratch/$h.status" 2>/dev/null)" = 0 ] || failed+=("$h")
done

if ((${#failed[@]})); then
    echo "Fuzzing found faults in: ${failed[*]}"
    exit 1
fi
echo "Fuzzing: no crash, leak, timeout or sanitizer report in ${harnesses[*]} ($seconds s each)."
