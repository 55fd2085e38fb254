#!/usr/bin/env python3
"""Build step: compiles the device-font sources into the resources of QELMAR_F.

    font_resources.py <device_fonts.txt> <width_profiles.txt> <cp932_glyphs.txt> <output.inc>

Writes a C++ include with one byte array per resource and the table kFontResources of
{type, id, data, size}:
- type 258, ids 1-128: the printer-font-metrics record of each font (XlFontPfm);
- type 259, ids 1-128: the metrics record with its IFIMETRICS (XlFontMetrics);
- type 260, id 1: the glyph set of the Shift_JIS families (XlGlyphSet, 8-byte runs).
All values little-endian. Every record is checked here before it is written.
"""
import shlex
import struct
import sys

from glyph_list import read_glyphs, runs_of

FIRST_CHAR, LAST_CHAR = 32, 255
CHAR_COUNT = LAST_CHAR - FIRST_CHAR + 1           # 224
UNITS = 1000                                       # metric units per em of every font
IFI_FIXED = 184                                    # the fixed part of IFIMETRICS
ETM_SIZE = 52
FAMILY_CLASS = {"roman": 0x10, "swiss": 0x20, "modern": 0x30, "script": 0x40, "decorative": 0x50}
STYLES = ["Regular", "Bold", "Italic", "Bold Italic"]
SYMBOL_CHARSET, SHIFTJIS_CHARSET = 2, 128
FM_SEL_ITALIC, FM_SEL_BOLD, FM_SEL_REGULAR = 0x01, 0x20, 0x40
# Stored font information: outline fonts, not TrueType, any transform, 1 bpp, right-handed.
FM_INFO_BASE = 0x82038
FM_INFO_FIXED = 0x400000 | 0x1000                  # optically fixed pitch, constant width
FM_INFO_DBCS_FIXED = 0x10000000


def fail(message):
    raise SystemExit(f"font_resources.py: {message}")


def read_families(path, profiles):
    families = []
    with open(path) as source:
        for number, line in enumerate(source, 1):
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            fields = shlex.split(line)
            if fields[0] != "family" or len(fields) != 12:
                fail(f"{path}:{number}: expected 'family' and 11 fields")
            n, charset, pitch, family_class, weight, widths, name = fields[1:8]
            family = {"n": int(n), "charset": int(charset), "fixed": pitch == "fixed",
                      "class": FAMILY_CLASS[family_class], "weight": int(weight), "name": name,
                      "xl_names": fields[8:12]}
            if family["fixed"]:
                family["advance"] = int(widths)
            elif widths not in profiles:
                fail(f"{path}:{number}: no width profile {widths}")
            family["profile"] = widths
            if family["n"] != len(families) + 1:
                fail(f"{path}:{number}: families must be numbered 1, 2, 3 ...")
            families.append(family)
    return families


def read_profiles(path):
    profiles = {}
    with open(path) as source:
        for line in source:
            fields = line.split()
            if fields and fields[0] == "widths":
                widths = [int(w) for w in fields[2:]]
                if len(widths) != CHAR_COUNT:
                    fail(f"{path}: profile {fields[1]} has {len(widths)} widths")
                profiles[fields[1]] = widths
    return profiles


class Font:
    """One of the 128 fonts: a family in one style slot."""

    def __init__(self, family, slot, profiles):
        self.family, self.slot = family, slot
        self.id = 4 * (family["n"] - 1) + slot + 1
        self.bold, self.italic = slot in (1, 3), slot in (2, 3)
        self.weight = min(family["weight"] + 300, 900) if self.bold else family["weight"]
        self.charset = family["charset"]
        self.fixed = family["fixed"]
        self.xl_name = family["xl_names"][slot]
        if len(self.xl_name) not in (16, 18, 19):
            fail(f"font {self.id}: XL name '{self.xl_name}' is not 16, 18 or 19 characters")
        if self.fixed:
            self.widths = None
            if self.charset == SHIFTJIS_CHARSET:
                self.average, self.maximum = family["advance"], 2 * family["advance"]
            else:
                self.average = self.maximum = family["advance"]
        else:
            profile = family["profile"]
            if self.bold and profile + "-bold" in profiles:
                profile += "-bold"
            self.widths = profiles[profile]
            self.average = round(sum(self.widths) / CHAR_COUNT)
            self.maximum = max(self.widths) if self.charset != SHIFTJIS_CHARSET else UNITS
        self.pitch_family = family["class"] | (1 if self.fixed else 2)

    def names(self):
        """Family, face, unique and style names; symbol fonts store their family name's
        characters with 0xF000 added, their tag and style words plain."""
        family = self.family["name"]
        stored = "".join(chr(0xF000 + ord(c)) for c in family) if self.charset == SYMBOL_CHARSET else family
        style = STYLES[self.slot]
        face = stored if self.slot == 0 else f"{stored} {style}"
        tag = "QVTN" if self.family["n"] <= 28 else "JIS"
        return stored, face, f"{tag} {face}", style


def utf16z(text):
    return text.encode("utf-16-le") + b"\0\0"


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


def font_diff(font, bold, italic):
    """FONTDIFF: reserved bytes, PANOSE weight, weight, selection, widths, caret slope."""
    weight = min(font.weight + 300, 900) if bold else font.weight
    selection = (FM_SEL_BOLD if bold else 0) | (FM_SEL_ITALIC if italic else 0)
    average = font.average + (font.average // 20 if bold else 0)
    maximum = font.maximum + (font.maximum // 20 if bold else 0)
    caret = (208, 1000) if italic else (0, 1)
    return struct.pack("<3BBHHhh2i", 0, 0, 0, weight // 100 + 1, weight, selection or FM_SEL_REGULAR,
                       average, maximum, *caret)


def font_sim(font):
    """FONTSIM {dpBold, dpItalic, dpBoldItalic} and its FONTDIFFs; None for bold italic."""
    wanted = {0: [("bold", True, False), ("italic", False, True), ("bolditalic", True, True)],
              1: [("bolditalic", True, True)], 2: [("bolditalic", True, True)], 3: []}[font.slot]
    if not wanted:
        return None
    offsets = {"bold": 0, "italic": 0, "bolditalic": 0}
    diffs = b""
    for name, bold, italic in wanted:
        offsets[name] = 12 + len(diffs)
        diffs += font_diff(font, bold or font.bold, italic or font.italic)
    return struct.pack("<3i", offsets["bold"], offsets["italic"], offsets["bolditalic"]) + diffs


def ifimetrics(font):
    family, face, unique, style = font.names()
    names = b""
    offsets = []
    for text in (family, face, unique, style):
        offsets.append(IFI_FIXED + len(names))
        names += utf16z(text)
    block = pad4(names)
    sim = font_sim(font)
    font_sim_offset = IFI_FIXED + len(block) if sim else 0
    size = IFI_FIXED + len(block) + (len(sim) if sim else 0)
    japanese = font.charset == SHIFTJIS_CHARSET
    ascender, descender = (880, 120) if japanese else (905, 212)
    box = (0, 880, UNITS, -120) if japanese else (-150, 950, 1100, -250)
    selection = (FM_SEL_BOLD if font.bold else 0) | (FM_SEL_ITALIC if font.italic else 0)
    info = FM_INFO_BASE | (FM_INFO_FIXED if font.fixed and not japanese else 0) | \
        (FM_INFO_DBCS_FIXED if japanese and font.fixed else 0)
    if font.charset == SYMBOL_CHARSET:
        wc = (0xF020, 0xF0FF, 0xF020, 0xF020)
    elif japanese:
        wc = (0x0020, 0xFFE5, 0x0020, 0x0020)
    else:
        wc = (0x0020, 0x2122, 0x0020, 0x0020)
    panose = bytes([2, 11 if font.family["class"] == 0x20 else 0, font.weight // 100 + 1,
                    9 if font.fixed else 3, 0, 0, 0, 0, 0, 0])
    fixed = struct.pack(
        "<2I5i3iI" "BBH" "I" "HH" + "h" * 26 + "4B" "4H" "2i2i2i" "4i" "4s" "II" "10s" "2x",
        size, 0, *offsets[0:1], offsets[3], offsets[1], offsets[2], font_sim_offset,
        0, -120 if font.italic else 0, 0xF000 if font.charset == SYMBOL_CHARSET else 0, 0,
        font.charset, font.pitch_family, font.weight,
        info,
        selection or FM_SEL_REGULAR, 2,
        UNITS, 1, ascender, descender, ascender, -descender, 0, 750, -250, 200,
        font.average, font.maximum, 700, 500, 650, 600, 0, 75, 650, 600, 0, 350, 50, -100, 50, 300,
        FIRST_CHAR, LAST_CHAR, 0x20, 0x20,
        *wc,
        1, 0, UNITS, UNITS, *((208, 1000) if font.italic else (0, 1)),
        *box,
        b"QVTN", 0, 0, panose)
    assert len(fixed) == IFI_FIXED, len(fixed)
    return fixed + block + (sim or b"")


def name_block(font):
    """u32 fixed-pitch value, u16 length, the XL name; a zero byte after an odd length."""
    name = font.xl_name.encode("ascii")
    data = struct.pack("<IH", font.average if font.fixed else 0, len(name)) + name
    return data + (b"\0" if len(name) % 2 else b"")


def ext_text_metric(font):
    return struct.pack("<26h", ETM_SIZE, 240, 0, UNITS, 3, 1000, UNITS, 700, 500, 750, 250,
                       -120 if font.italic else 0, -350, 75, 650, 650, 100, 50, 0, 0, 0, 0, 300, 50, 0, 0)


def metrics_record(font):
    ifi = ifimetrics(font)
    widths = struct.pack(f"<{CHAR_COUNT}H", *font.widths) if font.widths else b""
    width_offset = 60 + len(ifi) if widths else 0
    name_offset = 60 + len(ifi) + len(widths)
    names = name_block(font)
    etm_offset = name_offset + len(names)
    spacing = 0 if not font.fixed else font.average
    spacing_pair = 0 if not font.fixed else (font.average | (font.average << 16))
    header = struct.pack("<8I2H6I", 60, 0, 60, name_offset, 0, width_offset, 0, spacing, UNITS, UNITS,
                         spacing_pair, spacing_pair, 0, etm_offset, 0, 0)
    assert len(header) == 60
    record = header + ifi + widths + names + ext_text_metric(font)
    assert len(record) == etm_offset + ETM_SIZE
    return record


def pfm_record(font):
    face = font.family["name"].encode("ascii") + b"\0"
    widths = struct.pack(f"<{CHAR_COUNT + 1}H", *font.widths, font.average) if font.widths else b""
    extension_offset = 52 + len(widths)
    device_offset = extension_offset + 30
    face_offset = device_offset + 1
    etm_offset = face_offset + len(face)
    extent_offset = etm_offset + ETM_SIZE
    extents = struct.pack(f"<{CHAR_COUNT}H", *(font.widths or [font.average] * CHAR_COUNT))
    driver_offset = extent_offset + len(extents)
    header = struct.pack("<HHHHHHHBBBHBHHBHHBBBBHIIII",
                         0x0080, 12, 300, 300, 905 if font.charset != SHIFTJIS_CHARSET else 880, 0, 0,
                         int(font.italic), 0, 0, font.weight, font.charset,
                         font.average if font.fixed else 0, UNITS,
                         (font.family["class"] | (0 if font.fixed else 1)),
                         font.average, font.maximum, FIRST_CHAR, LAST_CHAR, 0, 0, 0,
                         device_offset, face_offset, 0, 0)
    assert len(header) == 51 and header[19] == font.charset
    extension = struct.pack("<H7I", 30, etm_offset, extent_offset, 0, 0, 0, driver_offset, 0)
    driver = struct.pack("<HH8HII6x", 34, 0x0200, 0, 0, 0, 0, 0, 0, 0, 0, driver_offset + 34, 0xFFFFFFFF)
    record = header + b"\0" + widths + extension + b"\0" + face + ext_text_metric(font) + extents + driver + \
        name_block(font)
    assert record[face_offset:face_offset + len(face)] == face
    return record


def glyph_set_record(glyphs):
    runs = runs_of(glyphs)
    header_and_runs = 16 + 8 * len(runs)
    data = struct.pack("<4I", header_and_runs, 0, len(glyphs), len(runs))
    for first, handles in runs:
        data += struct.pack("<HHI", first, len(handles), 0)
    for _, handles in runs:
        data += struct.pack(f"<{len(handles)}I", *handles)
    assert len(data) == header_and_runs + 4 * len(glyphs)
    return data


def c_array(name, data):
    lines = [f"alignas(4) constexpr unsigned char {name}[{len(data)}] = {{"]
    for start in range(0, len(data), 24):
        lines.append("    " + ",".join(str(b) for b in data[start:start + 24]) + ",")
    lines.append("};")
    return "\n".join(lines)


def main():
    profiles = read_profiles(sys.argv[2])
    families = read_families(sys.argv[1], profiles)
    fonts = [Font(family, slot, profiles) for family in families for slot in range(4)]
    out = ["// Generated from data/fonts by data/fonts/font_resources.py; do not edit."]
    table = []
    for font in fonts:
        out.append(c_array(f"kPfm{font.id}", pfm_record(font)))
        out.append(c_array(f"kMetrics{font.id}", metrics_record(font)))
        table.append(f"    {{258, {font.id}, kPfm{font.id}, sizeof kPfm{font.id}}},")
        table.append(f"    {{259, {font.id}, kMetrics{font.id}, sizeof kMetrics{font.id}}},")
    out.append(c_array("kGlyphSet", glyph_set_record(read_glyphs(sys.argv[3]))))
    table.append("    {260, 1, kGlyphSet, sizeof kGlyphSet},")
    out.append("const MODULE_RESOURCE kFontResources[] = {")
    out.extend(table)
    out.append("};")
    with open(sys.argv[4], "w") as output:
        output.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
