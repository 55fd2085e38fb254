#!/usr/bin/env python3
"""Build step: turns data/fonts/cp932_glyphs.txt into the C++ table of its runs of consecutive
characters, for the driver's Shift_JIS repertoire test.

    cp932_runs.py <cp932_glyphs.txt> <output.inc>
"""
import sys

from glyph_list import read_glyphs, runs_of


def main():
    glyphs = read_glyphs(sys.argv[1])
    lines = ["// Generated from data/fonts/cp932_glyphs.txt by data/fonts/cp932_runs.py; do not edit.",
             "constexpr Cp932Run kCp932Runs[] = {"]
    for first, handles in runs_of(glyphs):
        lines.append(f"    {{0x{first:04X}, {len(handles)}}},")
    lines.append("};")
    with open(sys.argv[2], "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
