#!/usr/bin/env python3
"""Independent dumper of the compiled ".XPD" files: decodes a description, rule or template file
from its bytes and prints its entries in the listing form of the compiler's --report, so that a
test can compare the two. It shares no code with the compiler or the driver's reader, and it
checks the container as it walks it: the file size in the head, the directory chain ending at
the directory limit, item arrays and text chains agreeing, strings terminated in range.

usage: xpd_dump.py {description|rules|templates} FILE [--expect LISTING]
With --expect, the dump is compared with the compiler's listing and every differing line is
shown; the exit status is 1 when they differ.
"""
import difflib
import struct
import sys


class DumpError(Exception):
    pass


class Image:
    def __init__(self, data):
        self.data = data

    def u32(self, at):
        if at + 4 > len(self.data):
            raise DumpError("u32 at %d beyond the end" % at)
        return struct.unpack_from("<I", self.data, at)[0]

    def i32(self, at):
        return struct.unpack_from("<i", self.data, at)[0]

    def i16(self, at):
        return struct.unpack_from("<h", self.data, at)[0]

    def u8(self, at):
        return self.data[at]

    def chars(self, at, size):
        raw = self.data[at:at + size]
        end = raw.find(b"\0")
        if end < 0:
            raise DumpError("field at %d of %d bytes has no terminator" % (at, size))
        return raw[:end]

    def ascii_ref(self, offset):
        if offset == 0:
            return None
        raw = self.data[offset:offset + 291]
        end = raw.find(b"\0")
        if end < 0:
            raise DumpError("ASCII string at %d has no terminator within 291 bytes" % offset)
        return raw[:end]

    def wide_ref(self, offset):
        if offset == 0:
            return None
        units = []
        for i in range(291):
            at = offset + 2 * i
            if at + 2 > len(self.data):
                raise DumpError("UTF-16 string at %d runs past the end" % offset)
            unit = struct.unpack_from("<H", self.data, at)[0]
            if unit == 0:
                return units
            units.append(unit)
        raise DumpError("UTF-16 string at %d has no terminator within 291 units" % offset)


def esc_ascii(raw):
    out = []
    for c in raw:
        if c in (0x22, 0x5C):
            out.append("\\" + chr(c))
        elif 0x20 <= c < 0x7F:
            out.append(chr(c))
        else:
            out.append("\\x%02X" % c)
    return "".join(out)


def esc_wide(units):
    out = []
    for u in units:
        if u in (0x22, 0x5C):
            out.append("\\" + chr(u))
        elif 0x20 <= u < 0x7F:
            out.append(chr(u))
        else:
            out.append("\\u{%04X}" % u)
    return "".join(out)


def q_ascii(raw):
    return "-" if raw is None else '"' + esc_ascii(raw) + '"'


def q_wide(units):
    return "-" if not units else '"' + esc_wide(units) + '"'


# Field decoders: (name, kind, offset[, size]) in listing order.
def field_text(img, at, fields):
    parts = []
    for f in fields:
        name, kind, off = f[0], f[1], f[2]
        p = at + off
        if kind == "i32":
            value = str(img.i32(p))
        elif kind == "i16":
            value = str(img.i16(p))
        elif kind == "u8":
            value = str(img.u8(p))
        elif kind == "i32s":
            value = ",".join(str(img.i32(p + 4 * i)) for i in range(f[3]))
        elif kind == "chars":
            value = '"' + esc_ascii(img.chars(p, f[3])) + '"'
        elif kind == "raw":
            raw = img.data[p:p + f[3]]
            first = raw[:raw.find(b"\0")] if b"\0" in raw else raw
            middle = raw[f[3] // 2:]
            middle = middle[:middle.find(b"\0")] if b"\0" in middle else middle
            value = '"%s" %s2="%s"' % (esc_ascii(first), name, esc_ascii(middle))
        elif kind == "aref":
            value = q_ascii(img.ascii_ref(img.u32(p)))
        elif kind == "wref":
            value = q_wide(img.wide_ref(img.u32(p)))
        else:
            raise DumpError("unknown field kind " + kind)
        parts.append("%s=%s" % (name, value))
    return " ".join(parts)


KEY = ("key", "aref", 0)
TEXT = ("text", "wref", 8)

LAYOUTS = {
    1: ("text", 16, [KEY, ("value", "aref", 4), TEXT]),
    2: ("option", 148, [KEY, TEXT, ("id", "i32", 12), ("extra", "chars", 16, 128)]),
    3: ("tray", 156, [KEY, TEXT, ("id", "i32", 12), ("value", "i32", 24), ("extra", "raw", 28, 128)]),
    4: ("paper", 696, [
        KEY, TEXT, ("id", "i32", 16), ("width", "i32", 24), ("length", "i32", 28),
        ("maxWidth", "i32", 32), ("maxLength", "i32", 36), ("tableAPresent", "i32", 40),
        ("tableA", "i32s", 44, 18), ("valuePairPresent", "i32", 124), ("valuePair", "i32s", 128, 2),
        ("margins", "i32s", 136, 4), ("resolutionMargins", "i32s", 152, 30),
        ("extraValues", "i32s", 272, 4), ("marginsPresent", "i32", 288),
        ("resolutionMarginsPresent", "i32", 292), ("extraValuesPresent", "i32", 296),
        ("altText", "wref", 308), ("pdlName", "chars", 312, 128), ("bindingSideReversed", "i32", 440),
        ("value3", "i32", 444), ("bookletBaseKey", "chars", 448, 32), ("bookletPaperId", "i32", 480),
        ("bookletPageWidth", "i32", 484), ("bookletPageLength", "i32", 488),
        ("bookletPdlName", "chars", 492, 128), ("tableCPresent", "i32", 620), ("tableC", "i32s", 624, 18)]),
    5: ("outpaper", 320, [KEY, TEXT, ("id", "i32", 16), ("width", "i32", 24), ("length", "i32", 28),
                          ("altText", "wref", 308), ("value1", "i32", 312), ("value2", "i32", 316)]),
    6: ("resolution", 36, [KEY, TEXT, ("horizontal", "i32", 20), ("vertical", "i32", 24),
                           ("combined", "i32", 28), ("bitsPerPixel", "i32", 32)]),
    7: ("tabpaper", 28, [KEY, TEXT, ("id", "i32", 12), ("layout", "i32s", 16, 3)]),
    13: ("shop", 20, [KEY, ("value", "aref", 4), TEXT, ("shop", "i32", 16)]),
    14: ("watermark", 80, [KEY, ("title", "wref", 20), ("text", "wref", 32), ("face", "wref", 44),
                           ("style", "i16", 48), ("size", "i16", 52), ("color", "i32", 56), ("angle", "i16", 60),
                           ("x", "i32", 64), ("y", "i32", 68), ("frame", "i16", 72), ("flag0", "u8", 76),
                           ("flag1", "u8", 77), ("flag2", "u8", 78)]),
    15: ("deviceoption", 28, [KEY, TEXT]),
}
SPECIAL = {8: ("machine", 24), 9: ("country", 8), 10: ("pairs", 12), 11: ("range", 48), 12: ("keyvalue", 12),
           16: ("commandsets", 40), 17: ("editrule", 48)}
EDIT_RULE_BLOCKS = ("letters", "digits", "symbols", "wide")


def dump_description(img, out):
    if img.u32(0) != len(img.data):
        raise DumpError("head says %d bytes, file has %d" % (img.u32(0), len(img.data)))
    limit = img.u32(4)
    entries = []
    at = 8
    seen = set()
    while at < limit:
        if at in seen:
            raise DumpError("directory chain loops at %d" % at)
        seen.add(at)
        entries.append(at)
        at = img.u32(at + 48)
    if at != limit:
        raise DumpError("directory chain ends at %d, not at the limit %d" % (at, limit))
    out.append("layout description entries=%d" % len(entries))
    for header in entries:
        dump_entry(img, header, out)


def dump_entry(img, header, out):
    name = img.chars(header, 32)
    code, size = img.u32(header + 36), img.u32(header + 40)
    count, default, array = img.u32(header + 52), img.u32(header + 56), img.u32(header + 60)
    if code in LAYOUTS:
        kind, expected, fields = LAYOUTS[code]
    elif code in SPECIAL:
        kind, expected = SPECIAL[code]
        fields = None
    else:
        raise DumpError("entry %s has unknown record kind %d" % (name, code))
    if size != expected:
        raise DumpError("entry %s: record size %d, expected %d" % (name, size, expected))
    default_key = q_ascii(img.ascii_ref(img.u32(default))) if default else "-"
    out.append('entry "%s" kind=%s default=%s' % (esc_ascii(name), kind, default_key))
    items = [img.u32(array + 4 * i) for i in range(count)]
    if fields is not None:
        if default and default not in items:
            raise DumpError("entry %s: default item is not one of its items" % name)
        for item in items:
            out.append("  item " + field_text(img, item, fields))
        if code == 1:
            check_chain(img, header, items, name)
    elif kind == "range":
        out.append("  range " + field_text(img, header + 64, [("min", "i32", 36), ("max", "i32", 40), ("default", "i32", 44)]))
    elif kind == "editrule":
        rule = header + 64
        out.append("  rule unit=%d length=%d,%d min=%d max=%d default=%d" % tuple(img.i32(rule + 24 + 4 * i) for i in range(6)))
        block = rule + 48
        for index, label in enumerate(EDIT_RULE_BLOCKS):
            block_kind, count = img.i32(block), img.u32(block + 4)
            size = count * 2 if index == 2 else count
            items = img.data[block + 8:block + 8 + size].hex() or "-"
            out.append("  block %s kind=%d count=%d items=%s" % (label, block_kind, count, items))
            block += 8 + size
        out.append("  checks " + ",".join(str(img.i32(block + 4 * i)) for i in range(9)))
    elif kind == "country":
        out.append("  item " + field_text(img, items[0], [("language", "i32", 0)]))
    elif kind in ("pairs", "keyvalue"):
        record, value_size = (288, 256) if kind == "keyvalue" else (64, 32)
        pair_count, pairs = img.u32(items[0]), img.u32(items[0] + 8)
        for i in range(pair_count):
            out.append("  pair " + field_text(img, pairs + record * i, [("key", "chars", 0, 32), ("value", "chars", 32, value_size)]))
    elif kind == "commandsets":
        for item in items:
            lines, line_at = img.u32(item + 32), img.u32(item + 36)
            out.append("  item " + field_text(img, item, [("name", "chars", 0, 32), ("lines", "i32", 32)]))
            for i in range(lines):
                out.append("    line " + field_text(img, line_at + 64 * i, [("key", "chars", 0, 32), ("value", "chars", 32, 32)]))
    elif kind == "machine":
        for item in items:
            values, value_at = img.u32(item + 16), img.u32(item + 20)
            out.append("  item " + field_text(img, item, [("name", "chars", 0, 16), ("values", "i32", 16)]))
            for i in range(values):
                out.append("    value " + field_text(img, value_at + 32 * i, [("key", "chars", 0, 16), ("value", "chars", 16, 16)]))


def check_chain(img, header, items, name):
    chain = []
    at = img.u32(header + 32)
    while at and len(chain) <= len(items):
        chain.append(at)
        at = img.u32(at + 12)
    if chain != items:
        raise DumpError("entry %s: text chain differs from the item array" % name)


def wide_field(img, at):
    units = []
    for i in range(32):
        unit = struct.unpack_from("<H", img.data, at + 2 * i)[0]
        if unit == 0:
            return units
        units.append(unit)
    raise DumpError("UTF-16 field at %d has no terminator" % at)


def block_text(img, label, at):
    return '  %s feature="%s" option="%s" comparison=%d' % (
        label, esc_wide(wide_field(img, at)), esc_wide(wide_field(img, at + 64)), img.i32(at + 128))


def dump_rules(img, out):
    rules, rule_at = img.i32(0), img.u32(4)
    conditions, condition_at = img.i32(12), img.u32(16)
    codes, code_at = img.i32(24), img.u32(28)
    actions, action_at = img.i32(36), img.u32(40)
    tag = img.chars(48, 64)
    version = '"%s"' % esc_ascii(img.chars(112, 128)) if tag == b"Ver_Cst" else "-"
    out.append("layout rules rules=%d conditions=%d codes=%d actions=%d version=%s" % (rules, conditions, codes, actions, version))
    used = [0, 0, 0]
    for r in range(rules):
        at = rule_at + 292 * r
        n_cond, n_codes, n_act = img.u8(at + 4), img.i32(at + 12), img.u8(at + 284)
        out.append("rule kind=%d conditions=%d codes=%d actions=%d" % (img.i32(at), n_cond, n_codes, n_act))
        out.append(block_text(img, "target", at + 20))
        out.append(block_text(img, "value", at + 152))
        for i in range(n_cond):
            out.append(block_text(img, "condition", condition_at + 132 * (used[0] + i)))
        out.append("  codes " + ",".join(str(img.i32(code_at + 4 * (used[1] + i))) for i in range(n_codes)))
        for i in range(n_act):
            a = action_at + 8 * (used[2] + i)
            out.append("  action code=%d value=%d" % (img.i32(a), img.i32(a + 4)))
        used = [used[0] + n_cond, used[1] + n_codes, used[2] + n_act]
    if used != [conditions, codes, actions]:
        raise DumpError("rules use %s of the pools, which hold %s" % (used, [conditions, codes, actions]))


PAIR_SECTIONS = ("PJL_Encryption",)


def dump_templates(img, out):
    if img.u32(0) != len(img.data):
        raise DumpError("head says %d bytes, file has %d" % (img.u32(0), len(img.data)))
    limit = img.u32(4)
    sections = []
    at = 8
    while at < limit:
        sections.append(at)
        at = img.u32(at + 36)
    out.append("layout templates sections=%d" % len(sections))
    for section in sections:
        name = esc_ascii(img.chars(section, 32))
        count, array = img.u32(section + 40), img.u32(section + 44)
        first = img.u32(section + 32)
        if first:
            out.append('section "%s" kind=chained items=%d' % (name, count))
            item = first
            for _ in range(count):
                out.append('  item key=%s text="%s"' % (q_ascii(img.ascii_ref(img.u32(item))), esc_wide(img.wide_ref(img.u32(item + 8)) or [])))
                item = img.u32(item + 12)
            continue
        # Sections are known by name, as the driver knows them: "PJL_Encryption" holds one item,
        # {pair count, offset of the 64-byte pairs}; the others hold templates.
        if name in PAIR_SECTIONS:
            first_item = img.u32(array)
            pair_count, pairs = img.u32(first_item), img.u32(first_item + 4)
            out.append('section "%s" kind=pairs items=%d' % (name, pair_count))
            for i in range(pair_count):
                out.append("  pair " + field_text(img, pairs + 64 * i, [("key", "chars", 0, 32), ("value", "chars", 32, 32)]))
            continue
        out.append('section "%s" kind=templates items=%d' % (name, count))
        for i in range(count):
            item = img.u32(array + 4 * i)
            lines, line = img.u32(item + 32), img.u32(item + 36)
            out.append('  template "%s" lines=%d' % (esc_ascii(img.chars(item, 32)), lines))
            for _ in range(lines):
                size, text = img.u32(line + 32), img.u32(line + 36)
                raw = img.data[text:text + size]
                if size == 0 or raw[-1] != 0 or b"\0" in raw[:-1]:
                    raise DumpError("line text at %d does not end at its size" % text)
                out.append('    line "%s" size=%d text="%s"' % (esc_ascii(img.chars(line, 32)), size, esc_ascii(raw[:-1])))
                line = img.u32(line + 40)


def main(argv):
    expect = None
    if len(argv) == 5 and argv[3] == "--expect":
        expect = argv[4]
        argv = argv[:3]
    if len(argv) != 3 or argv[1] not in ("description", "rules", "templates"):
        sys.stderr.write(__doc__)
        return 2
    with open(argv[2], "rb") as f:
        img = Image(f.read())
    out = []
    try:
        {"description": dump_description, "rules": dump_rules, "templates": dump_templates}[argv[1]](img, out)
    except (DumpError, struct.error, IndexError) as error:
        sys.stderr.write("%s: %s\n" % (argv[2], error))
        return 1
    dump = "\n".join(out) + "\n"
    if expect is None:
        sys.stdout.write(dump)
        return 0
    with open(expect, encoding="ascii") as f:
        listing = f.read()
    if listing == dump:
        print("%s: %d lines agree with the compiler's listing" % (argv[2], len(out)))
        return 0
    sys.stdout.writelines(difflib.unified_diff(listing.splitlines(True), dump.splitlines(True), "compiler", "dumper"))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
