#!/usr/bin/env bash
# Times the print command against another PCL XL writer on the same pages: the benchmark page set
# of N pages is printed by the print command and, as a PostScript file of the same pages, by the
# command given, each pair pinned to one core and run in turn, several times. Prints each run's
# elapsed and processor (user and system) times and their ratios (the print command's time over
# the other's), then the medians. On a busy machine the processor times are the steadier figure.
#
#   scripts/compare_speed.sh [--build DIR]... [--pages N] [--runs R] [--core C] -- COMMAND...
#
# COMMAND is the other writer's command line, with {in} for the PostScript file and {out} for the
# job file it writes. The print command runs with its defaults (model 8840, colour, 600 dpi). A
# build is a build folder (default build); given twice or more (before and after a change), each
# run times every build's print command and then the other writer, and each build gets its ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
builds=() pages=20 runs=5 core=3
while [ $# -gt 0 ]; do
    case $1 in
    --build) builds+=("$(cd "$2" && pwd)"); shift 2 ;;
    --pages) pages=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --core) core=$2; shift 2 ;;
    --) shift; break ;;
    *) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
    esac
done
if [ $# -eq 0 ]; then
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
work=$(mktemp -d /tmp/compare_speed.XXXXXX)
trap 'rm -rf "$work"' EXIT

[ ${#builds[@]} -gt 0 ] || builds=("$(pwd)/build")
"${builds[0]}/tools/pageset/qelpages" "$pages" "$work/pages.qdoc"
# The same pages in PostScript: text in the nearest standard faces, paths, the image as colour
# image data, y turned upward.
python3 - "$work/pages.qdoc" "$work/pages.ps" <<'PY'
import re, shlex, sys
src, dst = sys.argv[1], sys.argv[2]
out = open(dst, "w")
out.write("%!PS-Adobe-3.0\n%%Pages: (atend)\n%%EndComments\n")
faces = {"DejaVu Sans Bold": "/Helvetica-Bold", "DejaVu Sans": "/Helvetica", "DejaVu Serif": "/Times-Roman"}
height = 842.0
lines = open(src).read().split("\n")
i, pages = 0, 0
def colour(text):
    v = int(text[1:], 16)
    return "%.4f %.4f %.4f setrgbcolor" % ((v >> 16) / 255, (v >> 8 & 255) / 255, (v & 255) / 255)
def y(v):
    return height - float(v)
while i < len(lines):
    line = lines[i].strip()
    i += 1
    if not line or line.startswith("#"):
        continue
    word = line.split()[0]
    if word == "page":
        w, h = map(float, line.split()[1:3])
        height = h
        pages += 1
        out.write("%%%%Page: %d %d\n<< /PageSize [%.2f %.2f] >> setpagedevice\n" % (pages, pages, w, h))
    elif word == "text":
        f = shlex.split(line)
        x, yy, face, size, text = f[1], f[2], f[3], f[4], f[5]
        rest = f[6:]
        text = text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
        out.write("%s %s findfont %s scalefont setfont %s %.2f moveto (%s) show\n" % (
            colour(rest[0]) if rest and rest[0].startswith("#") else "0 setgray",
            faces.get(face, "/Helvetica"), size, x, y(yy), text))
    elif word == "image":
        f = line.split()
        x, yy, w, h, bpp = float(f[1]), float(f[2]), float(f[3]), float(f[4]), int(f[5])
        cols, rows = map(int, f[6].split("x"))
        out.write("gsave %.2f %.2f translate %.2f %.2f scale\n" % (x, y(yy + h), w, h))
        out.write("%d %d 8 [%d 0 0 %d 0 %d] currentfile /ASCIIHexDecode filter false 3 colorimage\n" % (
            cols, rows, cols, -rows, rows))
        for _ in range(rows):
            out.write(lines[i].strip()[4:] + "\n")
            i += 1
        out.write(">\ngrestore\n")
    elif word == "move":
        a = line.split()
        out.write("newpath %s %.2f moveto\n" % (a[1], y(a[2])))
    elif word == "line" or word == "bezier":
        a = line.split()[1:]
        pts = ["%s %.2f" % (a[k], y(a[k + 1])) for k in range(0, len(a), 2)]
        step = 1 if word == "line" else 3
        for k in range(0, len(pts), step):
            out.write(" ".join(pts[k:k + step]) + (" lineto\n" if word == "line" else " curveto\n"))
    elif word == "close":
        out.write("closepath\n")
    elif word in ("fillstroke", "fill", "stroke"):
        a = line.split()[1:]
        if word == "fillstroke":
            out.write("gsave %s eofill grestore %s %s setlinewidth stroke\n" % (colour(a[0]), colour(a[1]), a[2]))
        elif word == "fill":
            out.write("%s eofill\n" % colour(a[0]))
        else:
            out.write("%s %s setlinewidth stroke\n" % (colour(a[0]), a[1]))
    elif word == "end":
        out.write("showpage\n")
out.write("%%%%Trailer\n%%%%Pages: %d\n%%%%EOF\n" % pages)
PY

command=("$@")
other=()
for part in "${command[@]}"; do
    part=${part//\{in\}/$work/pages.ps}
    other+=("${part//\{out\}/$work/other.pxl}")
done
ours() {  # build number -> the print command of that build
    local build=${builds[$1]}
    echo "$build/tools/qelprint/qelprint" --driver-dir "$build/driver" --sandbox "$work/sandbox$1" \
        --output "$work/ours$1.prn" "$work/pages.qdoc"
}
for k in "${!builds[@]}"; do
    # Installs the sandbox printer outside the timing.
    LD_LIBRARY_PATH="${builds[$k]}/lib" $(ours "$k") >/dev/null
done

seconds() {  # command... -> elapsed and processor seconds (user and system)
    /usr/bin/time -f '%e %U %S' -o "$work/time" taskset -c "$core" "$@" >/dev/null 2>&1 || {
        echo "failed: $*" >&2
        exit 1
    }
    awk '{ printf "%s %.2f\n", $1, $2 + $3 }' "$work/time"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { echo "scale=4; $1 / $2" | bc; }

: >"$work/times"
echo "$pages pages, $runs runs, core $core"
for ((r = 1; r <= runs; ++r)); do
    line=""
    # Each run writes a new job file. Written over an existing one, ext4 puts the whole file out to
    # disk at the next synchronisation of that file system, and the print command's state database
    # synchronises when it closes: the run would then wait on the disk for the last run's file.
    for k in "${!builds[@]}"; do
        rm -f "$work/ours$k.prn"
        read -r a ac <<<"$(LD_LIBRARY_PATH="${builds[$k]}/lib" seconds $(ours "$k"))"
        line="$line $a $ac"
    done
    rm -f "$work/other.pxl"
    read -r b bc <<<"$(seconds "${other[@]}")"
    echo "$b $bc$line" >>"$work/times"
    for k in "${!builds[@]}"; do
        read -r a ac <<<"$(echo "$line" | awk -v k="$k" '{ print $(2 * k + 1), $(2 * k + 2) }')"
        printf 'run %d, %s: print command %.2f s (processor %.2f s), other %.2f s (processor %.2f s), ratio %.3f (processor %.3f)\n' \
            "$r" "${builds[$k]}" "$a" "$ac" "$b" "$bc" "$(ratio "$a" "$b")" "$(ratio "$ac" "$bc")"
    done
done
# Column c of the times of every run: 1 and 2 the other writer, 2k + 3 and 2k + 4 build k.
middle() { awk -v c="$1" '{ print $c }' "$work/times" | median; }
ratios() { awk -v a="$1" -v b="$2" '{ printf "%.4f\n", $a / $b }' "$work/times" | median; }
printf 'median: other %.2f s (processor %.2f s, %d bytes)\n' "$(middle 1)" "$(middle 2)" \
    "$(stat -c %s "$work/other.pxl" 2>/dev/null || echo 0)"
for k in "${!builds[@]}"; do
    printf 'median, %s: print command %.2f s (processor %.2f s, %d bytes); median ratio %.3f elapsed, %.3f processor time\n' \
        "${builds[$k]}" "$(middle $((2 * k + 3)))" "$(middle $((2 * k + 4)))" "$(stat -c %s "$work/ours$k.prn")" \
        "$(ratios $((2 * k + 3)) 1)" "$(ratios $((2 * k + 4)) 2)"
done
