#!/usr/bin/env bash
# The benchmark: intake and delivery through quelvane-cli on synthetic centres of 1, 10 and 50
# times a large school, against the floors they cannot beat on the same files. A floor is what
# any program doing the same job must do: parse the centre document, read its other inputs and
# write the bytes of its outputs, durably (a copy of the output files, flushed to disk as the
# program flushes its own). It runs as quelvane-bench-floor, in one process as quelvane-cli runs
# its job in one (xmllint, cp, sync and cat chained by the shell paid a process start each):
#   intake floor    the parse of CENTRO.xml (libxml2, as xmllint --noout parses), then a copy of
#                   the tables intake writes and one of the tables it backs up (those it replaces)
#   delivery floor  that parse, a read of SOLUC.DBF and of the tables delivery reads, then a copy
#                   of the timetable document it writes and one of the document it keeps (the
#                   one it replaces)
# Keeping what a run replaces is part of its job, as writing its outputs is: no program doing the
# job may leave the school without the tables or the timetable it had.
# Delivery runs twice: on the test host's SOLUC, and on a dense one, the same timetable seven
# times over in one SOLUC (over a million rows at S = 50), where delivery's cost per row and its
# memory show.
# A second shape of centre, the dense centre (quelvane-bench-generate --dense), has a document of
# about the same size whose group subjects give six times the ASIGT rows, with twice the weekly
# sessions each: there intake's cost per ASIGT row and delivery's per SOLUC row show. It runs
# intake and delivery on the test host's SOLUC.
# Times are medians of ROUNDS x RUNS runs (hyperfine, one warm-up per command and round), taken
# once each intake and delivery has filled the store of what it keeps (see below); the
# targets and their floors are timed in the same hyperfine call and the rounds alternate their
# order, so that load from elsewhere on the machine falls on both. The targets are in processor
# time (user + system): on a machine whose other work makes wall times swing twofold, processor
# time is what stays steady. Wall times are reported beside them. Peak memory is the "Maximum
# resident set size" of /usr/bin/time -v (median of three runs); the parse peak is that of
# xmllint --noout alone.
# Before timing, the tables, SOLUC and the timetable document of every scale, dense case
# included, are compared with bench/expected.sha256 (dates masked), so that a faster path is also
# the same path.
#
#   bench/run.sh                 figures on screen and in bench/results.md
#   bench/run.sh --check         only compares the outputs with bench/expected.sha256
#   bench/run.sh --write-hashes  only rewrites bench/expected.sha256 (when outputs change on purpose)
#
# Environment: QUELVANE_BENCH_BUILD_DIR (default build-bench, configured as Release when new),
# QUELVANE_BENCH_SCALES (default "1 10 50"), QUELVANE_BENCH_ROUNDS (5), QUELVANE_BENCH_RUNS (2).
# QUELVANE_BENCH_KEEP=1 leaves the work folder (inputs, outputs, each round's times) in ${TMPDIR:-/tmp}.
set -euo pipefail
export LC_ALL=C.UTF-8

root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${QUELVANE_BENCH_BUILD_DIR:-$root/build-bench}"
scales="${QUELVANE_BENCH_SCALES:-1 10 50}"
rounds="${QUELVANE_BENCH_ROUNDS:-5}"
runs="${QUELVANE_BENCH_RUNS:-2}"
seed=42
dense_copies=7
# What intake writes, and what delivery reads besides the centre document (it holds ASIGT too,
# but reads none of it).
intake_outputs=(ASIGNOMT.DBF PROFT.DBF AULAT.DBF GRUPOST.DBF ASIGT.DBF DIASHORAST.DBF COUNTSES.DBF COUNTSES.MDX)
delivery_inputs=(SOLUC.DBF GRUPOST.DBF PROFT.DBF AULAT.DBF ASIGNOMT.DBF DIASHORAST.DBF)
expected="$root/bench/expected.sha256"
results="$root/bench/results.md"
write_hashes=0
check_only=0
case "${1:-}" in
--write-hashes) write_hashes=1 ;;
--check) check_only=1 ;;
"") ;;
*)
    echo "Uso: bench/run.sh [--check | --write-hashes]" >&2
    exit 2
    ;;
esac

# --- tools ---------------------------------------------------------------------------------------
"$root/scripts/install-deps.sh" hyperfine time jq

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S "$root" --preset bench -B "$build_dir"
fi
build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build_dir/CMakeCache.txt")"
[ "$build_type" = "Release" ] || echo "Aviso: $build_dir está configurada como '$build_type', no Release." >&2
cmake --build "$build_dir" --target quelvane-cli quelvane-test-host quelvane-bench-generate quelvane-bench-floor
bin="$build_dir/bin"

work="$(mktemp -d "${TMPDIR:-/tmp}/quelvane-bench-XXXXXX")"
trap '[ -n "${QUELVANE_BENCH_KEEP:-}" ] || rm -rf "$work"' EXIT
# Intake's backups of the replaced tables go with the rest, not into the user's own folder.
export QUELVANE_BACKUP_DIR="$work/backups"

# --- inputs and the outputs check ----------------------------------------------------------------
zeros() { printf '\0\0\0'; }
# DBF: bytes 1-3 are the date of the last update. MDX: bytes 1-3 and 44-46 are dates.
masked_hash() {
    local file="$1"
    case "$file" in
    *.DBF) { head -c 1 "$file"; zeros; tail -c +5 "$file"; } | sha256sum | cut -d' ' -f1 ;;
    *.MDX) { head -c 1 "$file"; zeros; tail -c +5 "$file" | head -c 40; zeros; tail -c +48 "$file"; } |
        sha256sum | cut -d' ' -f1 ;;
    *.xml) sed -E 's/FechaExportacion="[^"]*"/FechaExportacion=""/' "$file" | sha256sum | cut -d' ' -f1 ;;
    esac
}

hashes="$work/hashes"
: >"$hashes"
host_options=(--tasks-per-teacher 2 --rooms-tried 4)
# A centre in a folder of its own: the document, the tables of its intake, the test host's SOLUC
# and the timetable document of its delivery; their hashes under LABEL.
prepare() {
    local folder="$1" label="$2"
    shift 2
    mkdir -p "$folder/vtemp"
    "$bin/quelvane-bench-generate" "$s" "$seed" "$folder/centro.xml" "$@"
    "$bin/quelvane-cli" intake "$folder/centro.xml" --workdir "$folder/vtemp" >/dev/null
    "$bin/quelvane-test-host" "$folder/vtemp" "${host_options[@]}" >"$folder/host.txt"
    "$bin/quelvane-cli" deliver "$folder/centro.xml" --workdir "$folder/vtemp" >/dev/null
    for f in "$folder/centro.xml" "$folder"/vtemp/*.DBF "$folder"/vtemp/*.MDX "$folder/ResultadoVortimocentro.xml"; do
        echo "$(masked_hash "$f")  $label/${f#"$folder/"}" >>"$hashes"
    done
}
for s in $scales; do
    dir="$work/s$s"
    prepare "$dir" "S=$s"
    # The dense case: the same centre document and working tables in a folder of their own.
    dense="$dir/dense"
    mkdir -p "$dense/vtemp"
    cp "$dir/centro.xml" "$dense/centro.xml"
    cp "$dir"/vtemp/*.DBF "$dir"/vtemp/*.MDX "$dense/vtemp/"
    "$bin/quelvane-test-host" "$dense/vtemp" "${host_options[@]}" --copies "$dense_copies" >"$dense/host.txt"
    "$bin/quelvane-cli" deliver "$dense/centro.xml" --workdir "$dense/vtemp" >/dev/null
    for f in "$dense/vtemp/SOLUC.DBF" "$dense/ResultadoVortimocentro.xml"; do
        echo "$(masked_hash "$f")  S=$s/${f#"$dir/"}" >>"$hashes"
    done
    prepare "$work/c$s" "S=$s/densecentre" --dense
done
if [ "$write_hashes" = 1 ]; then
    cp "$hashes" "$expected"
    echo "Escrito $expected"
    exit 0
elif ! diff -u <(grep -E "  S=($(echo $scales | tr ' ' '|'))/" "$expected") "$hashes"; then
    echo "Las tablas o el documento de horario difieren de bench/expected.sha256 (fechas aparte)." >&2
    exit 1
else
    echo "Salidas idénticas a bench/expected.sha256 (fechas aparte)."
fi
if [ "$check_only" = 1 ]; then exit 0; fi

# --- timing --------------------------------------------------------------------------------------
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

peak_kb() { # median of three runs of "Maximum resident set size"
    for _ in 1 2 3; do
        /usr/bin/time -v sh -c "$1" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'
    done | median
}

# Shell words for files of a folder: 'folder/A' 'folder/B' ...
files_in() {
    local folder="$1" name words=""
    shift
    for name in "$@"; do words+=" '$folder/$name'"; done
    echo "$words"
}


# What the store keeps of each document (store::keptPerOrigin).
kept_per_document=10
names=(intake intake_floor deliver deliver_floor dense dense_floor
    cintake cintake_floor cdeliver cdeliver_floor)
declare -A t c m
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
for s in $scales; do
    dir="$work/s$s"
    dense="$dir/dense"
    centre="$work/c$s"
    doc="$dir/centro.xml"
    mkdir -p "$dir/copy/intake" "$dir/copy/deliver" "$dense/copy" "$centre/copy/intake" "$centre/copy/deliver" \
        "$dir/kept/intake" "$dir/kept/deliver" "$dense/kept" "$centre/kept/intake" "$centre/kept/deliver"
    declare -A cmd=(
        [intake]="'$bin/quelvane-cli' intake '$doc' --workdir '$dir/vtemp'"
        [intake_floor]="'$bin/quelvane-bench-floor' '$doc' --copy '$dir/copy/intake' $(files_in "$dir/vtemp" "${intake_outputs[@]}") --copy '$dir/kept/intake' $(files_in "$dir/vtemp" "${intake_outputs[@]}")"
        [deliver]="'$bin/quelvane-cli' deliver '$doc' --workdir '$dir/vtemp'"
        [deliver_floor]="'$bin/quelvane-bench-floor' '$doc' --read $(files_in "$dir/vtemp" "${delivery_inputs[@]}") --copy '$dir/copy/deliver' '$dir/ResultadoVortimocentro.xml' --copy '$dir/kept/deliver' '$dir/ResultadoVortimocentro.xml'"
        [dense]="'$bin/quelvane-cli' deliver '$dense/centro.xml' --workdir '$dense/vtemp'"
        [dense_floor]="'$bin/quelvane-bench-floor' '$dense/centro.xml' --read $(files_in "$dense/vtemp" "${delivery_inputs[@]}") --copy '$dense/copy' '$dense/ResultadoVortimocentro.xml' --copy '$dense/kept' '$dense/ResultadoVortimocentro.xml'"
        [cintake]="'$bin/quelvane-cli' intake '$centre/centro.xml' --workdir '$centre/vtemp'"
        [cintake_floor]="'$bin/quelvane-bench-floor' '$centre/centro.xml' --copy '$centre/copy/intake' $(files_in "$centre/vtemp" "${intake_outputs[@]}") --copy '$centre/kept/intake' $(files_in "$centre/vtemp" "${intake_outputs[@]}")"
        [cdeliver]="'$bin/quelvane-cli' deliver '$centre/centro.xml' --workdir '$centre/vtemp'"
        [cdeliver_floor]="'$bin/quelvane-bench-floor' '$centre/centro.xml' --read $(files_in "$centre/vtemp" "${delivery_inputs[@]}") --copy '$centre/copy/deliver' '$centre/ResultadoVortimocentro.xml' --copy '$centre/kept/deliver' '$centre/ResultadoVortimocentro.xml'"
        [parse]="xmllint --noout '$doc'"
        [cparse]="xmllint --noout '$centre/centro.xml'"
    )
    # Each run keeps what it replaces, and the store keeps ten of those per document before it
    # drops the oldest. Until then every run adds a copy without dropping one (152 MB a run for
    # the dense SOLUC's delivery), and on our virtual machines the rounds that grew the store
    # took two to three times the system time of the others (in eight rounds at S = 50, the
    # second to the fourth). The floors keep one copy in place of the last, as every run does
    # once the store is full: it is filled first, and the rounds time that state.
    for name in intake deliver dense cintake cdeliver; do
        for ((i = 0; i < kept_per_document; i++)); do eval "${cmd[$name]}" >/dev/null; done
    done
    : >"$dir/times"
    : >"$dir/cpu"
    for ((r = 1; r <= rounds; r++)); do
        order=()
        for name in "${names[@]}"; do
            if ((r % 2)); then order+=("$name"); else order=("$name" "${order[@]}"); fi
        done
        args=()
        for name in "${order[@]}"; do args+=(-n "$name" "${cmd[$name]}"); done
        echo "S=$s, ronda $r de $rounds (carga $(cut -d' ' -f1 /proc/loadavg))"
        hyperfine --style none --warmup 1 --runs "$runs" --export-json "$dir/round$r.json" "${args[@]}"
        jq -r '.results[] | .command as $c | .times[] | "\($c) \(.)"' "$dir/round$r.json" >>"$dir/times"
        jq -r '.results[] | "\(.command) \(.user + .system)"' "$dir/round$r.json" >>"$dir/cpu"
    done
    for name in "${names[@]}"; do
        t[$s,$name]="$(awk -v c="$name" '$1 == c { print $2 }' "$dir/times" | median)"
        c[$s,$name]="$(awk -v c="$name" '$1 == c { print $2 }' "$dir/cpu" | median)"
    done
    for name in intake deliver dense parse cintake cdeliver cparse; do
        m[$s,$name]="$(peak_kb "${cmd[$name]}")"
    done
    for case in main dense centre; do
        folder="$dir"
        [ "$case" = dense ] && folder="$dense"
        [ "$case" = centre ] && folder="$centre"
        out="$folder/ResultadoVortimocentro.xml"
        m[$s,$case,soluc_rows]="$(sed -n 's/.*: \([0-9]*\) sesiones de clase (\([0-9]*\) sin colocar) y \([0-9]*\) tareas.*/\1 lessons (\2 not placed), \3 tasks/p' "$folder/host.txt")"
        m[$s,$case,out_bytes]="$(stat -c %s "$out")"
        m[$s,$case,actividades]="$(grep -o '<actividad ' "$out" | wc -l)"
        m[$s,$case,doc_bytes]="$(stat -c %s "$folder/centro.xml")"
        m[$s,$case,asigt_bytes]="$(stat -c %s "$folder/vtemp/ASIGT.DBF")"
    done
done
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

# --- report --------------------------------------------------------------------------------------
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v a="$1" 'BEGIN { printf "%.0f", a * 1000 }'; }
mb() { awk -v a="$1" 'BEGIN { printf "%.1f", a / 1024 }'; }
mb_bytes() { awk -v a="$1" 'BEGIN { printf "%.1f", a / 1048576 }'; }
verdict() { awk -v v="$1" -v limit="$2" 'BEGIN { print (v <= limit ? "met" : "NOT met") }'; }
label() {
    case "$1" in
    intake) echo "intake" ;;
    deliver) echo "delivery" ;;
    dense) echo "delivery, dense SOLUC" ;;
    cintake) echo "dense centre: intake" ;;
    cdeliver) echo "dense centre: delivery" ;;
    esac
}
timed=(intake deliver dense cintake cdeliver)
missed=()
target_row() { # label, figure, limit: a row of the targets table; what it misses is remembered
    local v
    v="$(verdict "$2" "$3")"
    [ "$v" = met ] || missed+=("$1 ($2 > $3)")
    echo "| $1 | $2 | $3 | $v |"
}

{
    echo "# Benchmark results"
    echo
    echo "Produced by \`bench/run.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC'): $(nproc) cores, load average $load_before"
    echo "before the timings and $load_after after; $(hyperfine --version), $(xmllint --version 2>&1 | head -1)."
    echo "Wall times are medians of $rounds rounds x $runs runs (a warm-up per command and round; rounds alternate"
    echo "the order of targets and floors), in milliseconds. CPU is processor time, user + system, median of the"
    echo "rounds' means, in milliseconds: it moves far less than wall time when other work shares the machine, and"
    echo "the targets are set on it. Before the rounds each intake and delivery ran $kept_per_document times, so that"
    echo "its store holds what it keeps at most and each timed run drops one copy as it keeps one."
    echo "Memory is the peak resident set (MB)."
    echo "Floors (quelvane-bench-floor, one process): the parse of the centre document as xmllint --noout parses it,"
    echo "a read of the other inputs, a copy of the outputs and one of what the run keeps of the files it replaces"
    echo "(intake's backup of the tables, delivery's copy of the timetable document), flushed to disk with their"
    echo "folders. The dense SOLUC"
    echo "holds the same timetable $dense_copies times over. The dense centre (quelvane-bench-generate --dense) has"
    echo "six ASIGT rows for each group subject, of some four weekly sessions each."
    echo
    echo "| S | centre document | ASIGT | SOLUC rows | actividades | timetable document |"
    echo "|---|---|---|---|---|---|"
    for s in $scales; do
        for case in main dense centre; do
            name="$s"
            [ "$case" = dense ] && name="$s, dense SOLUC"
            [ "$case" = centre ] && name="$s, dense centre"
            echo "| $name | $(mb_bytes "${m[$s,$case,doc_bytes]}") MB | $(mb_bytes "${m[$s,$case,asigt_bytes]}") MB" \
                "| ${m[$s,$case,soluc_rows]} | ${m[$s,$case,actividades]} | $(mb_bytes "${m[$s,$case,out_bytes]}") MB |"
        done
    done
    for name in "${timed[@]}"; do
        echo
        echo "$(label "$name"):"
        echo
        echo "| S | time | floor | ratio | CPU | CPU floor | CPU ratio |"
        echo "|---|---|---|---|---|---|---|"
        for s in $scales; do
            echo "| $s | $(ms "${t[$s,$name]}") | $(ms "${t[$s,${name}_floor]}") | $(ratio "${t[$s,$name]}" "${t[$s,${name}_floor]}")" \
                "| $(ms "${c[$s,$name]}") | $(ms "${c[$s,${name}_floor]}") | $(ratio "${c[$s,$name]}" "${c[$s,${name}_floor]}") |"
        done
    done
    echo
    echo "| S | parse peak | intake peak | ratio | delivery peak | dense delivery peak | over the parse peak |"
    echo "|---|---|---|---|---|---|---|"
    for s in $scales; do
        echo "| $s | $(mb "${m[$s,parse]}") | $(mb "${m[$s,intake]}") | $(ratio "${m[$s,intake]}" "${m[$s,parse]}")" \
            "| $(mb "${m[$s,deliver]}") | $(mb "${m[$s,dense]}") | $(mb "$((${m[$s,dense]} - ${m[$s,parse]}))") |"
    done
    echo
    echo "Dense centre:"
    echo
    echo "| S | parse peak | intake peak | ratio | delivery peak |"
    echo "|---|---|---|---|---|"
    for s in $scales; do
        echo "| $s | $(mb "${m[$s,cparse]}") | $(mb "${m[$s,cintake]}") | $(ratio "${m[$s,cintake]}" "${m[$s,cparse]}")" \
            "| $(mb "${m[$s,cdeliver]}") |"
    done
    if [[ " $scales " == *" 10 "* && " $scales " == *" 50 "* ]]; then
        echo
        echo "| target | figure | limit | |"
        echo "|---|---|---|---|"
        for name in "${timed[@]}"; do
            for s in 10 50; do
                target_row "$(label "$name") / floor, CPU, S=$s" "$(ratio "${c[$s,$name]}" "${c[$s,${name}_floor]}")" 1.5
            done
        done
        for name in "${timed[@]}"; do
            # The growth of the ratio of medians, from its unrounded values.
            v="$(awk -v a="${c[50,$name]}" -v b="${c[50,${name}_floor]}" -v x="${c[10,$name]}" -v y="${c[10,${name}_floor]}" \
                'BEGIN { printf "%.2f", (a / b) / (x / y) }')"
            target_row "$(label "$name"): CPU ratio at S=50 / CPU ratio at S=10" "$v" 1.10
        done
        for s in $scales; do
            target_row "intake peak / parse peak, S=$s" "$(ratio "${m[$s,intake]}" "${m[$s,parse]}")" 1.5
        done
        target_row "dense delivery peak - parse peak, S=50 (MB)" "$(mb "$((${m[50,dense]} - ${m[50,parse]}))")" 64
        for name in "${timed[@]}"; do
            for s in 10 50; do
                echo "| $(label "$name") / floor, wall time, S=$s (not a target) | $(ratio "${t[$s,$name]}" "${t[$s,${name}_floor]}") | | |"
            done
        done
        for name in "${timed[@]}"; do
            echo "| $(label "$name") CPU, S=50 / S=10 (for comparison) | $(ratio "${c[50,$name]}" "${c[10,$name]}") | | |"
            echo "| $(label "$name") floor CPU, S=50 / S=10 (for comparison) | $(ratio "${c[50,${name}_floor]}" "${c[10,${name}_floor]}") | | |"
        done
        echo
        if ((${#missed[@]} == 0)); then
            echo "Every target is met."
        else
            echo "Targets NOT met: $(printf '%s; ' "${missed[@]}")"
        fi
    fi
} >"$work/results.md"

# The profiles below the figures are taken by hand (perf, callgrind) and kept from run to run.
kept=""
[ -f "$results" ] && kept="$(sed -n '/^## Profile/,$p' "$results")"
if [ -n "$kept" ]; then
    printf '\n%s\n' "$kept" >>"$work/results.md"
fi
cp "$work/results.md" "$results"
cat "$results"
