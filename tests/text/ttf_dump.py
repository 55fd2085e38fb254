#!/usr/bin/env python3
"""Independent reading of a TrueType font with fontTools, for the tests of the driver's reader.

    ttf_dump.py <font file> [<directory offset>]

Prints one fact per line:
    font <numGlyphs> <unitsPerEm> <indexToLocFormat> <numberOfHMetrics>
    table <tag> <offset> <length>                      (tags with blanks printed with '_')
    glyph <id> <offset in glyf> <length> <advance> <lsb>
    component <glyph id> <component id> ...            (composite glyphs, direct components)
    cmap4 <encoding id> <segment count>                (first format-4 subtable in record order)
    segment <start> <end> <idDelta> <idRangeOffset>
    map <code> <glyph id>                              (every code the subtable maps)
"""
import struct
import sys

from fontTools.ttLib import TTFont


def raw_format4(font):
    data = font.reader["cmap"]
    count = struct.unpack(">H", data[2:4])[0]
    for i in range(count):
        platform, encoding, offset = struct.unpack(">HHI", data[4 + 8 * i: 12 + 8 * i])
        if struct.unpack(">H", data[offset:offset + 2])[0] == 4:
            return platform, encoding, data[offset:]
    return None


def main():
    index = 0
    if len(sys.argv) > 2:
        index = int(sys.argv[2])
    font = TTFont(sys.argv[1], fontNumber=index, lazy=False)
    order = font.getGlyphOrder()
    hmtx, glyf, loca = font["hmtx"], font["glyf"], font["loca"]
    print("font", len(order), font["head"].unitsPerEm, font["head"].indexToLocFormat,
          font["hhea"].numberOfHMetrics)
    for tag, entry in sorted(font.reader.tables.items()):
        print("table", tag.replace(" ", "_"), entry.offset, entry.length)
    for glyph_id, name in enumerate(order):
        advance, lsb = hmtx[name]
        start, end = loca[glyph_id], loca[glyph_id + 1]
        print("glyph", glyph_id, start, end - start, advance, lsb)
        glyph = glyf[name]
        if glyph.isComposite():
            ids = [font.getGlyphID(c.glyphName) for c in glyph.components]
            print("component", glyph_id, *ids)
    raw = raw_format4(font)
    if raw is None:
        return
    platform, encoding, data = raw
    seg_count = struct.unpack(">H", data[6:8])[0] // 2
    print("cmap4", encoding, seg_count)
    ends = struct.unpack(f">{seg_count}H", data[14:14 + 2 * seg_count])
    base = 16 + 2 * seg_count
    starts = struct.unpack(f">{seg_count}H", data[base:base + 2 * seg_count])
    deltas = struct.unpack(f">{seg_count}h", data[base + 2 * seg_count:base + 4 * seg_count])
    ranges = struct.unpack(f">{seg_count}H", data[base + 4 * seg_count:base + 6 * seg_count])
    for i in range(seg_count):
        print("segment", starts[i], ends[i], deltas[i], ranges[i])
    subtable = font["cmap"].getcmap(platform, encoding)
    for code, name in sorted(subtable.cmap.items()):
        print("map", code, font.getGlyphID(name))


if __name__ == "__main__":
    main()
