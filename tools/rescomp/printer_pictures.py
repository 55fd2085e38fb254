#!/usr/bin/env python3
"""Printer picture generator: draws the layer bitmaps of the printer picture from a compact list
of rules (which units a finisher combination has, which layers draw them, which tray each
highlight marks) and writes them as 8-bit .bmp files with a resource-script fragment, as
pictures.py does for other lists.

Every layer shares one frame: the body stands at the same place in all of them and the finishers
follow it left to right in the order of the combination's units, so that the layers of a
combination stack into the whole printer. A layer is white where it leaves the picture unchanged
(it is drawn with AND); the colour layer of a highlight is black there (it is drawn with XOR over
its darkening layer, which is black where the colour goes).

    printer_pictures.py LIST OUTDIR   (writes OUTDIR/pictures.rc and OUTDIR/pictures/*)

Errors are reported as "file:line: expected ...".
"""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import palette_for  # noqa: E402  (the palette every 8-bit picture of the driver uses)

PALETTE = palette_for(8)


def colour_index(rgb):
    return PALETTE.index(rgb)


BLACK = colour_index((0, 0, 0))
WHITE = colour_index((255, 255, 255))
SILVER = colour_index((192, 192, 192))
GREY = colour_index((128, 128, 128))
LIGHT = colour_index((204, 204, 204))
NAVY = colour_index((0, 0, 128))
TEAL = colour_index((0, 128, 128))
ORANGE = colour_index((255, 153, 0))       # a highlight's colour
PALE_ORANGE = colour_index((255, 204, 102))  # a highlight without colour layer tints with this

FLOOR = 134           # the floor line of every unit
BODY = (96, 216)      # the body's left and right edge in the 559-pixel frame
FEEDER_SLOTS = {"B": (50, 94), "A": (4, 48)}  # next to the body, then further left

# Width and top edge of each unit of the finisher chain.
UNITS = {
    "relay": (14, 66), "postinserter": (34, 70), "bridge": (14, 66), "streampunch": (40, 50),
    "punch": (34, 56), "exittray": (26, 0), "stacker": (60, 40), "twostackers": (120, 40),
    "saddle": (54, 56), "binder": (66, 44), "stapler": (58, 40),
}
# The trays at the top left of the first finisher, from its left edge: the top tray, then the
# post-inserter's cover trays 1 and 2 where no post-inserter unit takes them over.
HEADER_TRAYS = [(3, 58, 31, 64), (3, 66, 31, 71), (3, 73, 31, 78)]
UNIT_WORDS = {"machine1", "postinserter", "streampunch", "punch", "stacker", "twostackers", "saddle", "binder",
              "stapler"}


class ListError(Exception):
    pass


class Canvas:
    """Palette indices, rows top-down, white at first."""

    def __init__(self, width, height, shift=0):
        self.width, self.height, self.shift = width, height, shift
        self.rows = [bytearray([WHITE]) * width for _ in range(height)]

    def fill(self, x0, y0, x1, y1, colour):
        x0, x1 = max(0, x0 + self.shift), min(self.width, x1 + self.shift)
        if x1 <= x0:
            return
        for y in range(max(0, y0), min(self.height, y1)):
            self.rows[y][x0:x1] = bytes([colour]) * (x1 - x0)

    def frame(self, x0, y0, x1, y1, colour=BLACK):
        self.fill(x0, y0, x1, y0 + 1, colour)
        self.fill(x0, y1 - 1, x1, y1, colour)
        self.fill(x0, y0, x0 + 1, y1, colour)
        self.fill(x1 - 1, y0, x1, y1, colour)

    def box(self, x0, y0, x1, y1, inside=WHITE):
        self.fill(x0, y0, x1, y1, inside)
        self.frame(x0, y0, x1, y1)

    def line(self, x0, y0, x1, y1, colour=BLACK):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for k in range(steps + 1):
            x = round(x0 + (x1 - x0) * k / steps)
            y = round(y0 + (y1 - y0) * k / steps)
            self.fill(x, y, x + 1, y + 1, colour)

    def disc(self, cx, cy, r, colour):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.fill(x, y, x + 1, y + 1, colour)

    def bmp(self):
        stride = (self.width + 3) // 4 * 4
        pixels = b"".join(bytes(row) + b"\0" * (stride - self.width) for row in reversed(self.rows))
        table = b"".join(bytes([b, g, r, 0]) for r, g, b in PALETTE)
        header = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
        dib = header + table + pixels
        return b"BM" + struct.pack("<IHHI", 14 + len(dib), 0, 0, 14 + len(header) + len(table)) + dib


# ---- the units, drawn at their left edge x ----

def tray(c, x0, y0, x1, y1):
    """An output tray seen from the front: a thin slab with a sheet on it."""
    c.box(x0, y0, x1, y1, LIGHT)
    c.line(x0 + 2, y0 + 1, x1 - 3, y0 + 1, WHITE)


def draw_body(c):
    left, right = BODY
    c.box(left, 34, right, FLOOR)                       # the engine
    c.box(left + 6, 22, right - 6, 34, LIGHT)           # the document cover
    c.box(right - 34, 38, right - 8, 48, SILVER)        # the control panel
    c.fill(right - 30, 41, right - 18, 45, TEAL)
    c.line(left + 8, 56, right - 8, 56)                 # the delivery slot
    for k in range(4):                                  # paper drawers 1 to 4
        y = 76 + 14 * k
        c.frame(left + 6, y, right - 6, y + 12)
        c.fill((left + right) // 2 - 8, y + 5, (left + right) // 2 + 8, y + 7, GREY)
    c.fill(left, FLOOR - 3, right, FLOOR, SILVER)


def draw_feeder(c, slot, large):
    x0, x1 = FEEDER_SLOTS[slot]
    c.box(x0, 60, x1, FLOOR)
    if large:                                           # one deep tray
        c.frame(x0 + 4, 66, x1 - 4, 126)
        c.fill(x0 + 8, 70, x1 - 8, 122, LIGHT)
    else:                                               # two drawers
        for y in (66, 96):
            c.frame(x0 + 4, y, x1 - 4, y + 26)
            c.fill((x0 + x1) // 2 - 6, y + 12, (x0 + x1) // 2 + 6, y + 14, GREY)
    c.fill(x0, FLOOR - 3, x1, FLOOR, SILVER)


def draw_unit(c, kind, x, part):
    width, top = UNITS[kind]
    right = x + width
    if kind in ("relay", "bridge"):
        c.box(x, top, right, top + 34, LIGHT)
        c.line(x + 2, top + 17, right - 3, top + 17)
        c.line(right - 6, top + 14, right - 3, top + 17)
        c.line(right - 6, top + 20, right - 3, top + 17)
        return
    if kind == "exittray":
        c.line(x, 88, right, 80)
        c.line(x, 92, right, 84)
        c.line(right, 80, right, 84)
        return
    if kind == "streampunch" and part == 1:             # its punch dies and the chip drawer
        for k in range(4):
            c.disc(x + 8 + 8 * k, top + 20, 2, BLACK)
        c.frame(x + 6, 104, right - 6, 124)
        c.fill(x + 10, 112, right - 10, 116, GREY)
        return
    c.box(x, top, right, FLOOR)
    c.fill(x, FLOOR - 3, right, FLOOR, SILVER)
    if kind == "postinserter":
        for k in range(3):                              # cover trays 3 to 5
            y = 16 + 16 * k
            tray(c, x - 4, y, right, y + 8)
        c.line(x + 4, top + 10, right - 4, top + 10)
    elif kind == "punch":
        c.disc(x + width // 2, top + 24, 4, BLACK)
        c.disc(x + width // 2, top + 40, 4, BLACK)
        c.frame(x + 4, 110, right - 4, 126)
    elif kind == "stacker":
        draw_stacker(c, x, width, top)
    elif kind == "twostackers":
        draw_stacker(c, x, width // 2, top)
        draw_stacker(c, x + width // 2, width // 2, top)
    elif kind == "saddle":
        c.line(x + 10, 80, x + width // 2, 98)
        c.line(right - 10, 80, x + width // 2, 98)
        c.frame(x + 6, 110, right - 6, 128)
    elif kind == "binder":
        c.box(x + 16, 82, right - 16, 100, LIGHT)
        c.fill(x + 16, 82, x + 22, 100, NAVY)
        c.frame(x + 6, 104, right - 6, 128)
    elif kind == "stapler":
        c.fill(x + 12, 90, right - 12, 94, GREY)
        c.fill(x + 12, 100, right - 12, 104, GREY)
        tray(c, right, 70, right + 30, 78)              # main tray
        tray(c, right, 46, right + 24, 52)              # sub tray
    if kind not in ("postinserter", "streampunch"):
        for region in HEADER_TRAYS:                     # the top tray and the two cover trays
            c.frame(x + region[0], region[1], x + region[2], region[3])


def draw_stacker(c, x, width, top):
    c.frame(x, top, x + width, FLOOR)
    c.frame(x + 6, 84, x + width - 6, 126)              # the stack cart
    for y in range(100, 124, 4):
        c.line(x + 10, y, x + width - 10, y, GREY)
    tray(c, x + width // 2, top - 8, x + width - 4, top)  # top tray


# ---- combinations: the units of a chain and where each lies ----

def chain(units):
    """(kind, part, left x) of each layer of a combination, from its unit words."""
    words = set(units)
    sequence = []
    if "postinserter" in words:
        sequence.append(("postinserter", 0))
        sequence.append(("bridge", 0) if "streampunch" not in words else None)
    elif "machine1" in words and "streampunch" not in words:
        sequence.append(("relay", 0))
    if "streampunch" in words:
        sequence += [("streampunch", 0), ("streampunch", 1)]
    for kind in ("punch", "stacker", "twostackers", "saddle", "binder", "stapler"):
        if kind in words:
            sequence.append((kind, 0))
    sequence = [s for s in sequence if s]
    if sequence[-1][0] == "punch":
        sequence.append(("exittray", 0))
    placed, x = [], BODY[1]
    for kind, part in sequence:
        placed.append((kind, part, x))
        if kind != "streampunch" or part == 1:
            x += UNITS[kind][0]
    return placed


def first_unit(placed):
    """The first unit after the relay, post-inserter and stream punch."""
    for kind, part, x in placed:
        if kind not in ("relay", "postinserter", "bridge", "streampunch"):
            return kind, x
    raise ListError("expected a finishing unit in the combination")


def find_unit(placed, kinds, where):
    for kind, part, x in placed:
        if kind in kinds:
            return kind, x
    raise ListError(f"{where}: expected a {' or '.join(kinds)} in the combination")


def shifted(region, x):
    return (x + region[0], region[1], x + region[2], region[3])


def output_region(mark, placed, where):
    """The rectangle an output mark highlights."""
    if mark == 1:
        _, x = find_unit(placed, ("exittray",), where)
        return (x, 78, x + UNITS["exittray"][0] + 1, 94)
    if mark == 2:
        _, x = first_unit(placed)
        return shifted(HEADER_TRAYS[0], x)
    if mark in (4, 5, 6, 7):
        kind, x = find_unit(placed, ("stacker", "twostackers"), where)
        width = UNITS["stacker"][0]
        if mark in (6, 7):
            if kind != "twostackers":
                raise ListError(f"{where}: expected two stackers in the combination")
            x += width
        top = UNITS["stacker"][1]
        return (x + 6, 84, x + width - 6, 126) if mark in (4, 6) else (x + width // 2, top - 8, x + width - 4, top)
    if mark == 8:
        _, x = find_unit(placed, ("saddle",), where)
        return (x + 6, 110, x + UNITS["saddle"][0] - 6, 128)
    if mark in (11, 12):
        _, x = find_unit(placed, ("stapler",), where)
        right = x + UNITS["stapler"][0]
        return (right, 70, right + 30, 78) if mark == 11 else (right, 46, right + 24, 52)
    if mark == 13:
        _, x = find_unit(placed, ("binder",), where)
        return (x + 6, 104, x + UNITS["binder"][0] - 6, 128)
    raise ListError(f"{where}: expected an output mark 1, 2, 4 to 8 or 11 to 13")


def intray_region(number, where):
    left, right = BODY
    if 1 <= number <= 4:
        y = 76 + 14 * (number - 1)
        return (left + 6, y, right - 6, y + 12)
    if 5 <= number <= 8:
        x0, x1 = FEEDER_SLOTS["B" if number <= 6 else "A"]
        y = 66 if number % 2 else 96
        return (x0 + 4, y, x1 - 4, y + 26)
    raise ListError(f"{where}: expected an input tray 1 to 8")


def pitray_region(mark, placed, where):
    if mark in (1, 2):
        _, x = first_unit(placed)
        return shifted(HEADER_TRAYS[mark], x)
    if mark in (3, 4, 5):
        _, x = find_unit(placed, ("postinserter",), where)
        y = 16 + 16 * (mark - 3)
        return (x - 4, y, x + UNITS["postinserter"][0], y + 8)
    raise ListError(f"{where}: expected a post-inserter tray 1 to 5")


# ---- highlights ----

def darken_layer(c, region, with_colour):
    x0, y0, x1, y1 = region
    if with_colour:
        c.fill(x0, y0, x1, y1, BLACK)        # the colour layer puts its colour here
    else:
        c.fill(x0, y0, x1, y1, PALE_ORANGE)  # tints the tray, its lines stay black


def colour_layer(c, region):
    for row in c.rows:
        row[:] = bytes([BLACK]) * len(row)
    x0, y0, x1, y1 = region
    c.fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, ORANGE)


# ---- the word-mark ----

LETTERS = {
    "n": "000110101101101", "o": "000010101101010", "r": "000101110100100", "v": "000101101101010",
    "i": "010000010010010", "k": "100101110101101",
}


def draw_logo(c, text):
    scale = max(1, min((c.width - 16) // (4 * len(text)), (c.height - 16) // 6))
    x = (c.width - (4 * len(text) - 1) * scale) // 2
    y = (c.height - 6 * scale) // 2
    for ch in text:
        glyph = LETTERS.get(ch)
        if glyph is None:
            raise ListError(f"expected the letters {''.join(sorted(LETTERS))} in the word-mark, not {ch}")
        for n, bit in enumerate(glyph):
            if bit == "1":
                gx, gy = n % 3, n // 3
                c.fill(x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale, NAVY)
        x += 4 * scale
    c.fill(8, y + 5 * scale + scale // 2, c.width - 8, y + 5 * scale + scale // 2 + max(2, scale // 3), TEAL)


# ---- the list ----

def parse_pair(text, where):
    try:
        darken, colour = (int(v) for v in text.split("/"))
    except ValueError:
        raise ListError(f"{where}: expected DARK/COLOUR, not {text}") from None
    return darken, colour


def parse_numbers(fields, where):
    try:
        return [int(v) for v in fields]
    except ValueError:
        raise ListError(f"{where}: expected numbers, not {' '.join(fields)}") from None


def read_list(path):
    """The layers to draw: id -> (where, drawing function of a canvas), sizes and the logo."""
    sizes, default_size, layers, combinations, logo = {}, None, {}, {}, None
    pending = []  # highlights, placed once every combination is known

    def add(rid, where, geometry, draw):
        if rid in layers and layers[rid][1] != geometry:
            raise ListError(f"{where}: expected layer {rid} to draw what it draws at {layers[rid][0]}")
        layers.setdefault(rid, (where, geometry, draw))

    with open(path, encoding="utf-8") as f:
        lines = f.readlines()
    for number, line in enumerate(lines, 1):
        where = f"{path}:{number}"
        fields = line.split("#", 1)[0].split()
        if not fields:
            continue
        kind = fields[0]
        if kind == "size":
            width, height = (int(v) for v in fields[1].split("x"))
            if fields[2] != "8":
                raise ListError(f"{where}: expected 8 bits")
            if len(fields) == 3:
                default_size = (width, height)
            for rid in parse_numbers(fields[3:], where):
                sizes[rid] = (width, height)
        elif kind == "logo":
            width, height = (int(v) for v in fields[2].split("x"))
            logo = (int(fields[1]), width, height, fields[4])
        elif kind == "combination":
            if ":" not in fields:
                raise ListError(f"{where}: expected combination N UNITS : IDS")
            split = fields.index(":")
            units = fields[2:split]
            for unit in units:
                if unit not in UNIT_WORDS:
                    raise ListError(f"{where}: expected a unit ({', '.join(sorted(UNIT_WORDS))}), not {unit}")
            ids = parse_numbers(fields[split + 1:], where)
            placed = chain(units)
            if len(placed) != len(ids):
                raise ListError(f"{where}: expected {len(placed)} layers for the units {' '.join(units)}")
            combinations[int(fields[1])] = placed
            for rid, (unit, part, x) in zip(ids, placed):
                add(rid, where, (unit, part, x), lambda c, u=unit, p=part, x=x: draw_unit(c, u, x, p))
        elif kind in ("output", "pitray", "intray"):
            pending.append((where, kind, fields))
        else:
            raise ListError(f"{where}: expected size, logo, combination, output, intray or pitray, not {kind}")

    for where, kind, fields in pending:
        mark = int(fields[1])
        darken, colour = parse_pair(fields[2], where)
        if kind == "intray":
            regions = [intray_region(mark, where)]
        else:
            if len(fields) < 5 or fields[3] != ":":
                raise ListError(f"{where}: expected {kind} MARK DARK/COLOUR : COMBINATIONS")
            regions = []
            for combination in parse_numbers(fields[4:], where):
                if combination not in combinations:
                    raise ListError(f"{where}: expected a combination of the list, not {combination}")
                placed = combinations[combination]
                regions.append(output_region(mark, placed, where) if kind == "output" else pitray_region(mark, placed, where))
            if any(region != regions[0] for region in regions):
                raise ListError(f"{where}: expected the combinations of one highlight to share its tray")
        region = regions[0]
        add(darken, where, ("darken", region, bool(colour)), lambda c, r=region, w=bool(colour): darken_layer(c, r, w))
        if colour:
            add(colour, where, ("colour", region), lambda c, r=region: colour_layer(c, r))

    # The body and feeders are drawn by every picture.
    add(101, "body", ("body",), draw_body)
    add(301, "feeder", ("feeder", "B", True), lambda c: draw_feeder(c, "B", True))
    add(302, "feeder", ("feeder", "B", False), lambda c: draw_feeder(c, "B", False))
    add(335, "feeder", ("feeder", "A", True), lambda c: draw_feeder(c, "A", True))
    add(303, "feeder", ("feeder", "A", False), lambda c: draw_feeder(c, "A", False))
    if default_size is None:
        raise ListError(f"{path}: expected a size line for the layers")
    return layers, sizes, default_size, logo


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: printer_pictures.py LIST OUTDIR")
    list_path, out_dir = sys.argv[1], sys.argv[2]
    pictures_dir = os.path.join(out_dir, "pictures")
    os.makedirs(pictures_dir, exist_ok=True)
    try:
        layers, sizes, default_size, logo = read_list(list_path)
        statements = []
        for rid in sorted(layers):
            width, height = sizes.get(rid, default_size)
            canvas = Canvas(width, height, shift=(width - default_size[0] + 1) // 2)
            layers[rid][2](canvas)
            name = f"bitmap_{rid}.bmp"
            with open(os.path.join(pictures_dir, name), "wb") as out:
                out.write(canvas.bmp())
            statements.append(f"{rid} BITMAP \"pictures/{name}\"")
        if logo:
            rid, width, height, text = logo
            canvas = Canvas(width, height)
            draw_logo(canvas, text)
            name = f"bitmap_{rid}.bmp"
            with open(os.path.join(pictures_dir, name), "wb") as out:
                out.write(canvas.bmp())
            statements.append(f"{rid} BITMAP \"pictures/{name}\"")
    except ListError as error:
        sys.exit(str(error))
    with open(os.path.join(out_dir, "pictures.rc"), "w") as out:
        out.write("// Generated by printer_pictures.py from " + os.path.basename(list_path) + ".\n")
        out.write("\n".join(statements) + "\n")


if __name__ == "__main__":
    main()
