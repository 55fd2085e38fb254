#!/usr/bin/env bash
# Prints the same documents with two builds of the print command over a matrix of options and
# compares the job files byte by byte: one line per document and option set with both sizes and
# "same" or "DIFFERENT". The job's identifier (PJL DRIVERJOBID, made from the clock) is the one
# text left out of the comparison. Exits 1 when a job differs or a print fails in one build only.
#
#   scripts/compare_jobs.sh BEFORE_BUILD AFTER_BUILD [DOCUMENT...]
#
# A build is a build folder (its tools/qelprint/qelprint, driver/ and lib/). The documents default to
# the sample document and three pages of the benchmark page set. Work files go to a temporary
# folder, removed at the end (kept with KEEP=1).
set -uo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
before=$(cd "$1" && pwd)
after=$(cd "$2" && pwd)
shift 2
work=$(mktemp -d /tmp/compare_jobs.XXXXXX)
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT

documents=("$@")
if [ ${#documents[@]} -eq 0 ]; then
    "$after/tools/pageset/qelpages" 3 "$work/pageset3.qdoc"
    documents=(data/documents/sample.qdoc "$work/pageset3.qdoc")
fi

# The option sets: models, colour, layouts, paper, compression, watermark and finishing.
matrix=(
    ""
    "--model 8840P"
    "--model 8471"
    "--model 8471P"
    "--color mono"
    "--duplex long"
    "--duplex short --orientation landscape"
    "--copies 2 --collate"
    "--nup 2"
    "--nup 4"
    "--nup 16"
    "--poster 2"
    "--booklet"
    "--paper Letter"
    "--paper A3"
    "-o nCompressMode=4"
    "-o nCompressMode=2"
    "--color mono -o nCompressMode=4"
    "--watermark Draft"
    "--watermark Draft --watermark-tiled"
    "-o bStaple=1 -o nStapleMode=3"
    "-o bHeadFooter=1"
)

run() {  # build side document options... -> prints the job's bytes or FAILED
    local build=$1 side=$2 document=$3 out=$4
    shift 4
    # shellcheck disable=SC2068
    if LD_LIBRARY_PATH="$build/lib" "$build/tools/qelprint/qelprint" --driver-dir "$build/driver" --sandbox "$work/sandbox-$side" \
        --output "$out" $@ "$document" >"$out.log" 2>&1; then
        stat -c %s "$out"
    else
        echo FAILED
    fi
}

masked() { perl -pe 's/^(\@PJL SET DRIVERJOBID=)"[^"]*"/$1"*"/' "$1"; }

status=0
printf '%-34s %-40s %10s %10s  %s\n' document options before after result
for document in "${documents[@]}"; do
    for options in "${matrix[@]}"; do
        a="$work/before.prn" b="$work/after.prn"
        rm -f "$a" "$b"
        sizeA=$(run "$before" before "$document" "$a" $options)
        sizeB=$(run "$after" after "$document" "$b" $options)
        if [ "$sizeA" = FAILED ] && [ "$sizeB" = FAILED ]; then
            result="both failed"
        elif [ "$sizeA" = FAILED ] || [ "$sizeB" = FAILED ]; then
            result=DIFFERENT
            status=1
        elif cmp -s <(masked "$a") <(masked "$b"); then
            result=same
        else
            result=DIFFERENT
            status=1
        fi
        printf '%-34s %-40s %10s %10s  %s\n' "$(basename "$document")" "${options:-(defaults)}" "$sizeA" "$sizeB" \
            "$result"
    done
done
exit $status
