#!/usr/bin/env python3
"""Picture generator: draws the bitmaps, icons and cursors of a picture list as simple, legible
drawings and writes them as .bmp, .ico and .cur files with a resource-script fragment that names
them (BITMAP, ICON and CURSOR statements), for the resource compiler to include.

A picture list has one line per run of ids ('#' starts a comment):

    bitmap IDS SIZE BITS DRAWING [pairs | masks]
    icon   ID  DRAWING SIZE/BITS [SIZE/BITS ...]
    cursor ID  DRAWING

IDS is an id or a range FIRST-LAST; SIZE is WIDTHxHEIGHT; BITS is 1, 4, 8 or 24 (icons also 32).
With "pairs" the run alternates image and mask (image first), with "mpairs" mask and image (mask
first); "image" makes an image whose mask is not the id after it, and "mask:ID" the mask of image ID
(drawn with the same drawing and size; over a run, each id the mask of ID plus its place in the
run); with "masks" every id is a mask; with "ink" every id is a black drawing on white, for
drawing with AND alone; with "panel" (the settings icon panel) each id draws its own picture, and
the ids that are masks (the id after its picture, or a mask shared by several pictures) are told
by panel_role. SIZE may be a comma-separated list that the ids of the run take in turn. A drawing
learns the id of the picture it draws (the image's id for both halves of a pair) as
canvas.picture_id.
A mask is black where its image draws and white elsewhere, so that drawing the mask with AND and
then the image with XOR puts the drawing over any background; an image of a pair is black outside
its drawing. A strip drawing (its height a multiple of its width) holds square pictures one under
the other.

    pictures.py LIST OUTDIR   (writes OUTDIR/pictures.rc and OUTDIR/pictures/*)

Errors are reported as "file:line: expected ...".
"""

import os
import struct
import sys

# The 16 colours of 4-bit pictures (and the first 16 of 8-bit ones).
PALETTE16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
             (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
             (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, DARK_RED, DARK_GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = PALETTE16[:8]
GREY, RED, GREEN, YELLOW, BLUE, MAGENTA, CYAN, WHITE = PALETTE16[8:]

# Glyphs of 3 x 5 pixels for the letters and digits the drawings write.
GLYPHS = {
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111", "3": "111001111001111",
    "4": "101101111001001", "5": "111100111001111", "6": "111100111101111", "7": "111001001001001",
    "8": "111101111101111", "9": "111101111001111", "A": "010101111101101", "i": "010000010010010",
}


class Canvas:
    """Pixels as colour tuples (None is 'not drawn'), origin top left."""

    def __init__(self, width, height, picture_id=0):
        self.width, self.height = width, height
        self.picture_id = picture_id
        self.pixels = [[None] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def fill(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.pixels[y][x] = colour

    def frame(self, x0, y0, x1, y1, colour):
        for x in range(x0, x1):
            self.put(x, y0, colour)
            self.put(x, y1 - 1, colour)
        for y in range(y0, y1):
            self.put(x0, y, colour)
            self.put(x1 - 1, y, colour)

    def line(self, x0, y0, x1, y1, colour):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for k in range(steps + 1):
            self.put(round(x0 + (x1 - x0) * k / steps), round(y0 + (y1 - y0) * k / steps), colour)

    def disc(self, cx, cy, r, colour):
        for y in range(int(cy - r), int(cy + r) + 1):
            for x in range(int(cx - r), int(cx + r) + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.put(x, y, colour)

    def triangle(self, points, colour):
        (ax, ay), (bx, by), (cx, cy) = points
        for y in range(min(ay, by, cy), max(ay, by, cy) + 1):
            for x in range(min(ax, bx, cx), max(ax, bx, cx) + 1):
                d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by)
                d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy)
                d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay)
                if not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0)):
                    self.put(x, y, colour)

    def text(self, x, y, text, colour, scale=1):
        for ch in text:
            glyph = GLYPHS.get(ch)
            if glyph:
                for n, bit in enumerate(glyph):
                    if bit == "1":
                        gx, gy = n % 3, n // 3
                        self.fill(x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale, colour)
            x += 4 * scale


# ---- drawings: each draws into the square or rectangle (x, y, w, h) of a canvas ----
def draw_document(c, x, y, w, h, n=0):
    m = max(1, min(w, h) // 8)
    fold = max(2, min(w, h) // 4)
    c.fill(x + m, y + m, x + w - m, y + h - m, WHITE)
    c.frame(x + m, y + m, x + w - m, y + h - m, BLACK)
    c.triangle([(x + w - m - fold, y + m), (x + w - m - 1, y + m + fold), (x + w - m - fold, y + m + fold)], SILVER)
    for ly in range(y + m + fold + 2, y + h - m - 2, max(2, h // 8)):
        c.line(x + m + 2, ly, x + w - m - 3, ly, [BLUE, GREY, TEAL][n % 3])
    if w >= 16 and h >= 16:
        c.text(x + m + 2, y + m + 2, str(n % 10), RED)


def draw_sheet(c, x, y, w, h, n=0):
    c.fill(x, y, x + w, y + h, WHITE)
    c.frame(x, y, x + w, y + h, BLACK)
    if w > 20 and h > 20:
        c.fill(x + w // 6, y + h // 6, x + w - w // 6, y + h // 3, SILVER)
        for ly in range(y + h // 3 + 4, y + h - h // 8, 6):
            c.line(x + w // 6, ly, x + w - w // 6, ly, GREY)


def draw_shadow(c, x, y, w, h, n=0):
    c.fill(x + 3, y + 3, x + w, y + h, GREY)
    c.fill(x, y, x + w - 3, y + h - 3, WHITE)
    c.frame(x, y, x + w - 3, y + h - 3, BLACK)


def draw_edge(c, x, y, w, h, n=0):
    c.fill(x, y, x + w, y + h, GREY)
    if w > h:
        for tx in range(x, x + w, 5):
            c.line(tx, y, tx, y + h // 2, BLACK)
    else:
        for ty in range(y, y + h, 5):
            c.line(x, ty, x + w // 2, ty, BLACK)


def draw_check(c, x, y, w, h, n=0):
    c.line(x + w // 5, y + h // 2, x + w * 2 // 5, y + h * 4 // 5, GREEN)
    c.line(x + w // 5 + 1, y + h // 2, x + w * 2 // 5 + 1, y + h * 4 // 5, GREEN)
    c.line(x + w * 2 // 5, y + h * 4 // 5, x + w * 4 // 5, y + h // 5, GREEN)
    c.line(x + w * 2 // 5 + 1, y + h * 4 // 5, x + w * 4 // 5 + 1, y + h // 5, GREEN)


def draw_switches(c, x, y, w, h, n=0):
    """Three check boxes one under the other: unavailable (grey), off (empty), on (checked)."""
    side = w
    for k in range(h // side):
        top = y + k * side
        c.fill(x + 1, top + 1, x + side - 1, top + side - 1, SILVER if k == 0 else WHITE)
        c.frame(x + 1, top + 1, x + side - 1, top + side - 1, GREY if k == 0 else BLACK)
        if k == 2:
            c.line(x + 3, top + side // 2, x + side // 2 - 1, top + side - 4, BLACK)
            c.line(x + 3, top + side // 2 + 1, x + side // 2 - 1, top + side - 3, BLACK)
            c.line(x + side // 2 - 1, top + side - 4, x + side - 4, top + 3, BLACK)
            c.line(x + side // 2 - 1, top + side - 3, x + side - 4, top + 4, BLACK)


def draw_device(c, x, y, w, h, n=0):
    c.fill(x + w // 8, y + h // 3, x + w - w // 8, y + h * 5 // 6, SILVER)
    c.frame(x + w // 8, y + h // 3, x + w - w // 8, y + h * 5 // 6, BLACK)
    c.fill(x + w // 4, y + h // 8, x + w - w // 4, y + h // 3, WHITE)
    c.frame(x + w // 4, y + h // 8, x + w - w // 4, y + h // 3 + 1, BLACK)
    c.fill(x + w * 2 // 3, y + h // 2, x + w * 3 // 4, y + h // 2 + 2, GREEN)


def draw_person(c, x, y, w, h, n=0):
    c.disc(x + w / 2, y + h / 3, min(w, h) / 6, OLIVE)
    c.disc(x + w / 2, y + h, min(w, h) / 2.5, NAVY)


def draw_letter(c, x, y, w, h, n=0):
    c.fill(x + 1, y + 1, x + w - 1, y + h - 1, WHITE)
    c.frame(x + 1, y + 1, x + w - 1, y + h - 1, NAVY)
    scale = max(1, min(w, h) // 10)
    c.text(x + (w - 3 * scale) // 2, y + (h - 5 * scale) // 2, "A", BLACK, scale)


def draw_numbered(c, x, y, w, h, n=0):
    pages = 2
    pw = w // pages
    for k in range(pages):
        draw_sheet(c, x + k * pw, y + 2, pw - 1, h - 4)
        c.text(x + k * pw + pw // 2 - 1, y + h // 2 - 2, str((n + k) % 10 + 1)[-1], RED)


def draw_balloon(c, x, y, w, h, n=0):
    r = min(w, h * 0.8) / 2 - 1
    c.disc(x + w / 2, y + r + 1, r, [BLUE, YELLOW, RED][n % 3])
    c.triangle([(x + w // 3, y + int(2 * r) - 1), (x + w // 2, y + int(2 * r)), (x + w // 4, y + h - 1)],
               [BLUE, YELLOW, RED][n % 3])
    c.text(x + w // 2 - 1, y + int(r) - 2, "i", WHITE)


def draw_information(c, x, y, w, h, n=0):
    """An information icon beside a control whose tip explains it: always the blue balloon, never the
    colours a stop icon may take."""
    draw_balloon(c, x, y, w, h, 0)


def draw_dither(c, x, y, w, h, n=0):
    # Dark enough for white text and a white sheet to stand out on it.
    for py in range(y, y + h):
        for px in range(x, x + w):
            c.put(px, py, BLACK if px % 2 == 0 and py % 2 == 0 else GREY)


def draw_chart(c, x, y, w, h, n=0):
    colour = n % 2 == 0
    draw_sheet(c, x + 4, y + 4, w - 8, h - 8)
    bars = [RED, GREEN, BLUE, YELLOW] if colour else [BLACK, GREY, SILVER, GREY]
    bw = (w - 40) // 8
    for k, bar in enumerate(bars):
        top = y + h // 2 - (k + 1) * h // 12
        c.fill(x + 16 + k * 2 * bw, top, x + 16 + k * 2 * bw + bw, y + h // 2 + 10, bar)
    circles = [CYAN, MAGENTA, YELLOW] if colour else [GREY, SILVER, BLACK]
    for k, circle in enumerate(circles):
        c.disc(x + w // 4 + k * w // 4, y + h * 3 // 4, min(w, h) / 10, circle)


def draw_bulb(c, x, y, w, h, n=0):
    c.disc(x + w / 2, y + h * 0.4, min(w, h) * 0.3, YELLOW)
    c.fill(x + w * 2 // 5, y + h * 2 // 3, x + w * 3 // 5, y + h * 5 // 6, GREY)


def draw_ruler(c, x, y, w, h, n=0):
    draw_edge(c, x, y, w, h, n)


def draw_corner(c, x, y, w, h, n=0):
    c.fill(x, y, x + w, y + h, WHITE)
    c.triangle([(x + w - 1, y), (x + w - 1, y + h - 1), (x, y + h - 1)], SILVER)
    c.line(x, y + h - 1, x + w - 1, y, BLACK)


def draw_swatch(c, x, y, w, h, n=0):
    c.fill(x + 2, y + 2, x + w - 2, y + h - 2, [GREY, CYAN, MAGENTA, YELLOW][(n // 2 + 1) % 4])  # 455, 457, 459, 461
    c.frame(x + 2, y + 2, x + w - 2, y + h - 2, BLACK)


def draw_note(c, x, y, w, h, n=0):
    c.fill(x + 1, y + 1, x + w - 1, y + h - 1, YELLOW)
    c.frame(x + 1, y + 1, x + w - 1, y + h - 1, OLIVE)
    for ly in range(y + 6, y + h - 4, 5):
        c.line(x + 4, ly, x + w - 5, ly, OLIVE)


def draw_tabpaper(c, x, y, w, h, n=0):
    tab = w // 8
    draw_sheet(c, x, y, w - tab, h)
    ty = y + h // 6 + (n % 4) * h // 6
    c.fill(x + w - tab - 1, ty, x + w, ty + h // 8, CYAN)
    c.frame(x + w - tab - 1, ty, x + w, ty + h // 8, BLACK)
    c.line(x + w // 4, y + h - 8, x + w * 3 // 4, y + h - 8, RED)


# The schematic tab sheets of the tab paper settings preview, by picture id: the number of tabs
# of the set (more than five: tabs 1, 2, n-1 and n with the omission between). All of them cover
# the same area, so that one mask (465) serves each; the labels and captions are drawn over them:
# labels from (55, 35) in slots 50, 30, 22 or 18 pixels apart, captions right of the measures.
TAB_SHEET_COUNTS = {11140: 1, 463: 2, 466: 3, 467: 4, 468: 5, 464: 6}


def draw_tabsheet(c, x, y, w, h, n=0):
    """The tab sheet of the tab paper preview with its measures: the space above the first tab, the
    gap after it and the space below the last one, each right of the tabs where the preview writes
    its caption, and the caption's offset from the tab's edge under the sheet, left of where the
    preview writes its caption (from y 150), which the sheet ends above."""
    count = TAB_SHEET_COUNTS.get(n, TAB_SHEET_COUNTS.get(c.picture_id, 5))
    c.fill(x, y, x + w, y + h, WHITE)
    top, bottom, edge, tab_right, measure = y + 8, y + 146, x + 46, x + 88, x + 92
    c.fill(x + 6, top, edge + 1, bottom, SILVER)
    c.frame(x + 6, top, edge + 1, bottom, BLACK)
    step = {1: 50, 2: 50, 3: 30, 4: 22}.get(count, 18)
    slots = min(count, 5)
    tabs = []
    for k in range(slots):
        # A tab's box holds its label's digits: the label's cell starts one pixel below its top.
        t0 = y + 36 + k * step
        if count > 5 and k == 2:
            for dy in (4, 8, 12):
                c.fill(x + 64, t0 + dy, x + 67, t0 + dy + 2, BLACK)
            continue
        t1 = t0 + step - 4
        c.fill(edge, t0, tab_right, t1, CYAN)
        c.frame(edge, t0, tab_right, t1, BLACK)
        tabs.append((t0, t1))

    def measure_between(a, b):
        for yy in (a, b):
            for xx in range(tab_right + 2, measure + 5, 2):
                c.put(xx, yy, GREY)
        c.line(measure, a, measure, b, NAVY)
        c.triangle([(measure - 2, a + 3), (measure + 2, a + 3), (measure, a)], NAVY)
        c.triangle([(measure - 2, b - 3), (measure + 2, b - 3), (measure, b)], NAVY)

    measure_between(top, tabs[0][0])
    if count > 1:
        measure_between(tabs[0][1], tabs[1][0])
    measure_between(tabs[-1][1], bottom - 1)
    # The caption's offset from the tab's edge, under the sheet beside its caption.
    ty = bottom + 11
    c.line(edge, ty, edge + 9, ty, NAVY)
    c.line(edge, ty - 3, edge, ty + 3, NAVY)
    c.line(edge + 9, ty - 3, edge + 9, ty + 3, NAVY)


# The tab sheet of the per-page preview: a sheet whose tab edge stands at x = 105 with room on its
# right for the tab drawn to scale; blank (1015, an inserted sheet) or printed (1019), over one
# mask (1016).
def draw_tabsheetview(c, x, y, w, h, n=0):
    left, right, top, bottom = x + 40, x + 105, y + 26, y + h - 2
    c.fill(left + 4, top + 4, right + 4, bottom + 2 if bottom + 2 <= y + h else y + h, GREY)
    c.fill(left, top, right, bottom, WHITE)
    c.frame(left, top, right, bottom, BLACK)
    if (n or c.picture_id) == 1019:
        c.fill(left + 8, top + 8, right - 8, top + 18, SILVER)
        for ly in range(top + 24, bottom - 8, 6):
            c.line(left + 8, ly, right - 10, ly, GREY)


# The backdrop of the per-page preview, repeated over it: a dark blue-grey weave the white texts
# stand out on.
def draw_backdrop(c, x, y, w, h, n=0):
    c.fill(x, y, x + w, y + h, NAVY)
    for k in range(0, w + h, 4):
        c.line(x + k, y, x + k - h, y + h, TEAL)


def draw_arrow(c, x, y, w, h, n=0):
    direction = n % 4  # right, down, left, up
    cx, cy = x + w // 2, y + h // 2
    s = max(2, min(w, h) // 3)
    points = {0: [(cx - s, cy - s), (cx + s, cy), (cx - s, cy + s)],
              1: [(cx - s, cy - s), (cx + s, cy - s), (cx, cy + s)],
              2: [(cx + s, cy - s), (cx - s, cy), (cx + s, cy + s)],
              3: [(cx - s, cy + s), (cx + s, cy + s), (cx, cy - s)]}[direction]
    c.triangle(points, NAVY)


def draw_lines(c, x, y, w, h, n=0):
    draw_sheet(c, x, y, w, h)
    draw_arrow(c, x + w // 3, y + h // 3, w // 3, h // 3, n)


def draw_mark(c, x, y, w, h, n=0):
    if n % 2:
        c.disc(x + w / 2, y + h / 2, min(w, h) / 3, BLACK)  # a punch hole
    else:
        c.fill(x + 1, y + h // 2 - 1, x + w - 1, y + h // 2 + 2, GREY)  # a staple
        c.frame(x + 1, y + h // 2 - 1, x + w - 1, y + h // 2 + 2, BLACK)


def draw_overlay(c, x, y, w, h, n=0):
    c.frame(x + 2, y + 2, x + w - 2, y + h - 2, RED)
    c.line(x + 2, y + 2, x + w - 3, y + h - 3, RED)


def draw_colorsample(c, x, y, w, h, n=0):
    """A small coloured scene for the colour-adjustment samples: sky in bands, a sun, hills, a
    house and a flower. Each of the three pictures of the run uses another choice of colours."""
    skies = [[(96, 160, 224), (128, 184, 232), (160, 200, 240), (192, 220, 248)],
             [(40, 60, 140), (70, 90, 170)],
             [(224, 120, 64), (232, 152, 88), (240, 184, 120), (248, 208, 152), (252, 228, 180), (200, 96, 48)]]
    sky = skies[n % 3]
    band = max(1, (h // 2) // len(sky))
    for i, colour in enumerate(sky):
        c.fill(x, y + i * band, x + w, y + (i + 1) * band if i < len(sky) - 1 else y + h // 2, colour)
    c.disc(x + w * 3 / 4, y + h / 5, min(w, h) / 8, (255, 224, 64) if n % 3 != 1 else (232, 232, 200))
    greens = [(48, 144, 48), (80, 176, 64), (32, 112, 40), (112, 192, 80), (24, 88, 32)]
    for i, colour in enumerate(greens[: 3 + (n % 3)]):
        c.fill(x, y + h // 2 + i * (h // 10), x + w, y + h, colour)
    c.fill(x + w // 6, y + h // 2 - h // 8, x + w // 6 + w // 4, y + h // 2 + h // 8, (236, 224, 200))
    c.fill(x + w // 6 + 1, y + h // 2 - h // 8 - 4, x + w // 6 + w // 4 - 1, y + h // 2 - h // 8, (176, 48, 40))
    c.fill(x + w // 6 + w // 10, y + h // 2, x + w // 6 + w // 10 + 2, y + h // 2 + h // 8, (120, 72, 32))
    petals = [(220, 40, 60), (240, 80, 160), (160, 60, 200), (250, 200, 40)]
    c.disc(x + w * 2 / 3, y + h * 3 / 4, min(w, h) / 10, petals[n % len(petals)])
    c.disc(x + w * 2 / 3, y + h * 3 / 4, min(w, h) / 24, (255, 240, 120))
    if n % 3 == 2:
        for i, colour in enumerate([(10, 10, 10), (70, 70, 70), (130, 130, 130), (190, 190, 190), (250, 250, 250),
                                    (0, 160, 200), (200, 0, 120), (255, 160, 0)]):
            c.fill(x + i * (w // 8), y + h - 4, x + (i + 1) * (w // 8), y + h, colour)
    # Rounded corners: left out of the drawing, so that the mask shows the background there.
    for dy in range(4):
        for dx in range(4 - dy):
            for px, py in ((x + dx, y + dy), (x + w - 1 - dx, y + dy), (x + dx, y + h - 1 - dy), (x + w - 1 - dx, y + h - 1 - dy)):
                if 0 <= px < c.width and 0 <= py < c.height:
                    c.pixels[py][px] = None


def draw_summary(c, x, y, w, h, n=0):
    kind = n % 5
    if kind == 0:
        draw_sheet(c, x + w // 4, y + 2, w // 2, h - 4)
    elif kind == 1:
        draw_sheet(c, x + 2, y + 4, w // 2 - 3, h - 8)
        draw_sheet(c, x + w // 2 + 1, y + 4, w // 2 - 3, h - 8)
    elif kind == 2:
        draw_device(c, x, y, w, h)
    elif kind == 3:
        draw_person(c, x, y, w, h)
    else:
        c.disc(x + w / 3, y + h / 2, min(w, h) / 4, OLIVE)  # a key
        c.fill(x + w // 3, y + h // 2 - 1, x + w - 4, y + h // 2 + 2, OLIVE)


def draw_layout(c, x, y, w, h, n=0):
    """The Pages per Sheet pictures (strip 6050 over 6051), each for an upright document and then
    for a lying one: one page (0, and 6 and 7, which nothing shows), 2, 4, 6, 9 and 16 pages on a
    sheet (1 to 5; 2 and 6 pages turn the sheet), and a page enlarged over a poster of 2 x 2, 3 x 3
    and 4 x 4 sheets (8 to 10, the same again as 11 to 13)."""
    k = n - 6050
    kind, lying = k // 2, k % 2 == 1

    def sheet(turned):
        """The sheet's box, upright or lying, in the middle of the picture."""
        return (x + 1, y + 5, x + w - 1, y + h - 5) if turned else (x + 5, y + 1, x + w - 5, y + h - 1)

    if 1 <= kind <= 5:
        x0, y0, x1, y1 = sheet(lying != (kind in (1, 3)))
        c.fill(x0, y0, x1, y1, WHITE)
        c.frame(x0, y0, x1, y1, BLACK)
        cols, rows = _grid(kind, x1 - x0 > y1 - y0)
        for j in range(rows):
            for i in range(cols):
                px0, px1 = x0 + 1 + (x1 - x0 - 2) * i // cols, x0 + 1 + (x1 - x0 - 2) * (i + 1) // cols
                py0, py1 = y0 + 1 + (y1 - y0 - 2) * j // rows, y0 + 1 + (y1 - y0 - 2) * (j + 1) // rows
                # Numbered while the pages are few enough to hold a digit; text lines beyond.
                digit = j * cols + i + 1 if kind <= 3 else None
                _page(c, px0 + 1, py0 + 1, px1, py1, digit, lines=digit is None)
    elif 8 <= kind <= 13:
        tiles = 2 + (kind - 8) % 3
        x0, y0, x1, y1 = sheet(lying)
        _page(c, x0, y0, x1, y1, None)
        c.fill(x0 + 2, y0 + 2, x1 - 2, y0 + 5, NAVY)  # the page's title, over every sheet of the top row
        for t in range(1, tiles):
            tx, ty = x0 + (x1 - x0) * t // tiles, y0 + (y1 - y0) * t // tiles
            c.line(tx, y0, tx, y1 - 1, RED)
            c.line(x0, ty, x1 - 1, ty, RED)
    else:
        x0, y0, x1, y1 = sheet(lying)
        _page(c, x0, y0, x1, y1, 1)


def draw_state(c, x, y, w, h, n=0):
    """The state marks of a setting, each over the next id: available (1048, a green tick), off
    (1050, a grey bar), unavailable (1052, a red cross); 1088 a warning sign (a yellow triangle
    with "!")."""
    k = (n - 1048) if 1048 <= n <= 1050 else 3
    if k == 0:
        for d in (-1, 0, 1):
            c.line(x + 2, y + h // 2 + d, x + 6, y + h - 4 + d, GREEN)
            c.line(x + 6, y + h - 4 + d, x + w - 3, y + 3 + d, GREEN)
    elif k == 1:
        c.fill(x + 3, y + h // 2 - 2, x + w - 3, y + h // 2 + 2, GREY)
    elif k == 2:
        for d in (-1, 0, 1):
            c.line(x + 3 + d, y + 3, x + w - 4 + d, y + h - 4, RED)
            c.line(x + w - 4 + d, y + 3, x + 3 + d, y + h - 4, RED)
    else:
        c.triangle([(x + w // 2, y + 2), (x + 1, y + h - 3), (x + w - 2, y + h - 3)], BLACK)
        c.triangle([(x + w // 2, y + 5), (x + 4, y + h - 5), (x + w - 5, y + h - 5)], YELLOW)
        c.fill(x + w // 2 - 1, y + h // 3, x + w // 2 + 2, y + h * 2 // 3, BLACK)
        c.fill(x + w // 2 - 1, y + h * 2 // 3 + 2, x + w // 2 + 2, y + h * 2 // 3 + 5, BLACK)


# The colour chips of the stamp colour lists, by id: 1067 blue, 1068 black, 1069 cyan, 1070 green,
# 1071 magenta, 1072 red, 1073 yellow.
CHIP_COLOURS = {1067: BLUE, 1068: BLACK, 1069: CYAN, 1070: GREEN, 1071: MAGENTA, 1072: RED, 1073: YELLOW}


def draw_chip(c, x, y, w, h, n=0):
    """A colour chip: a square of the colour with a grey edge (all chips share one mask, 1063)."""
    c.fill(x + 1, y + 2, x + w - 1, y + h - 2, GREY)
    c.fill(x + 2, y + 3, x + w - 2, y + h - 3, CHIP_COLOURS.get(c.picture_id, BLACK))


def draw_stamppos(c, x, y, w, h, n=0):
    """Where a date or page number is printed (strip 1064 over 1065, picture 2 * (position - 1)):
    a page with a red mark at one of nine places, top left to bottom right row by row."""
    place = ((n - 1064) // 2) % 9
    x0, y0, x1, y1 = x + 7, y + 2, x + w - 7, y + h - 2
    _page(c, x0, y0, x1, y1, lines=False)
    for ly in range(y0 + 9, y1 - 8, 3):
        c.line(x0 + 5, ly, x1 - 6, ly, SILVER)
    column, row = place % 3, place // 3
    mx = [x0 + 2, (x0 + x1) // 2 - 3, x1 - 8][column]
    my = [y0 + 2, (y0 + y1) // 2 - 2, y1 - 6][row]
    c.fill(mx, my, mx + 6, my + 4, RED)


def _lined_sheet(c, x0, y0, x1, y1, fill=WHITE, lines=True):
    c.fill(x0, y0, x1, y1, fill)
    c.frame(x0, y0, x1, y1, BLACK)
    if lines:
        for ly in range(y0 + 3, y1 - 2, 3):
            c.line(x0 + 2, ly, x1 - 3, ly, GREY)


def draw_cover(c, x, y, w, h, n=0):
    """The cover modes of the Cover Page (front covers 178 over 180, back covers 181 over 182):
    the document alone (picture 0), with a blank cover sheet (1), a printed one (2), one printed
    on one side (3) or on both sides (4); the cover, of another stock, lies in front of the
    document's pages for a front cover and behind them for a back cover."""
    k = (n - c.picture_id) % 5
    back = c.picture_id == 181
    if c.picture_id == 185:
        _covers_both(c, x, y, k)
        return
    if k == 0:
        _lined_sheet(c, x + 10, y + 3, x + 27, y + 25)
        _lined_sheet(c, x + 6, y + 7, x + 23, y + 29)
        return
    cover = (x + 4, y + 9, x + 21, y + 31) if not back else (x + 13, y + 1, x + 30, y + 23)
    pages = [(x + 11, y + 5, x + 28, y + 27), (x + 8, y + 7, x + 25, y + 29)]
    if back:
        c.fill(cover[0], cover[1], cover[2], cover[3], CYAN)
        c.frame(*cover, BLACK)
        if k >= 2:
            for ly in range(cover[1] + 3, cover[3] - 2, 3):
                c.line(cover[0] + 2, ly, cover[2] - 3, ly, NAVY)
        pages = [(x + 6, y + 6, x + 23, y + 28), (x + 2, y + 9, x + 19, y + 31)]
    for p in pages:
        _lined_sheet(c, *p)
    if not back:
        c.fill(cover[0], cover[1], cover[2], cover[3], CYAN)
        c.frame(*cover, BLACK)
        if k >= 2:
            for ly in range(cover[1] + 3, cover[3] - 2, 3):
                c.line(cover[0] + 2, ly, cover[2] - 3, ly, NAVY)
    if k in (3, 4):
        # The sides printed: "1" or "2" in a white box on the cover's corner.
        bx, by = cover[2] - 8, cover[3] - 10
        c.fill(bx, by, bx + 8, by + 9, WHITE)
        c.frame(bx, by, bx + 8, by + 9, BLACK)
        c.text(bx + 3, by + 2, "1" if k == 3 else "2", RED)


def _cover_sheet(c, x0, y0, x1, y1, printed):
    c.fill(x0, y0, x1, y1, CYAN)
    c.frame(x0, y0, x1, y1, BLACK)
    if printed:
        for ly in range(y0 + 3, y1 - 2, 3):
            c.line(x0 + 2, ly, x1 - 3, ly, NAVY)


def _covers_both(c, x, y, k):
    """The cover modes of a document between a front and a back cover (185 over 186), in the
    order of the front and back strips: the document alone (0), blank covers (1), printed covers
    (2), covers printed on one side (3) or on both sides (4). The back cover lies behind the
    pages, the front cover in front of them."""
    if k == 0:
        _lined_sheet(c, x + 10, y + 3, x + 27, y + 25)
        _lined_sheet(c, x + 6, y + 7, x + 23, y + 29)
        return
    _cover_sheet(c, x + 14, y + 1, x + 31, y + 22, k >= 2)
    _lined_sheet(c, x + 9, y + 5, x + 26, y + 27)
    front = (x + 3, y + 10, x + 20, y + 31)
    _cover_sheet(c, *front, k >= 2)
    if k in (3, 4):
        bx, by = front[2] - 8, front[3] - 10
        c.fill(bx, by, bx + 8, by + 9, WHITE)
        c.frame(bx, by, bx + 8, by + 9, BLACK)
        c.text(bx + 3, by + 2, "1" if k == 3 else "2", RED)


def draw_duplexmode(c, x, y, w, h, n=0):
    """The print sides of the Layout page's list (an upright sheet 451 over 452, a lying one 449
    over 450): one-sided (picture 0), a sheet printed on both sides with its back showing behind
    it (1), a booklet of pages at their own size, without reduction (2), and a booklet opened
    flat with two reduced pages side by side on its sheet and the fold between them (3)."""
    lying = c.picture_id == 449
    k = (n - c.picture_id) % 4
    if k in (0, 1):
        x0, y0, x1, y1 = (x + 6, y + 3, x + 24, y + 29) if not lying else (x + 2, y + 7, x + 28, y + 25)
        if k == 1:
            # The back of the sheet, printed too, behind it.
            c.fill(x0 + 4, y0 - 2, x1 + 3, y1 - 4, SILVER)
            c.frame(x0 + 4, y0 - 2, x1 + 3, y1 - 4, BLACK)
            for ly in range(y0 + 1, y0 + 4, 2):
                c.line(x1 + 1, ly, x1 + 1, ly, GREY)
        _lined_sheet(c, x0, y0, x1, y1)
        bx, by = x1 - 9, y1 - 10
        c.fill(bx, by, bx + 8, by + 9, WHITE)
        c.frame(bx, by, bx + 8, by + 9, BLACK)
        c.text(bx + 3, by + 2, "1" if k == 0 else "2", RED)
        return
    # The opened booklet: two halves of one sheet and the fold between them.
    if not lying:
        halves = [(x + 1, y + 6, x + 16, y + 27), (x + 16, y + 6, x + 31, y + 27)]
    else:
        halves = [(x + 5, y + 1, x + 27, y + 16), (x + 5, y + 16, x + 27, y + 31)]
    for hx0, hy0, hx1, hy1 in halves:
        c.fill(hx0, hy0, hx1, hy1, WHITE)
        c.frame(hx0, hy0, hx1, hy1, BLACK)
        if k == 3:
            # A reduced page inside each half, with margins round it.
            _page(c, hx0 + 3, hy0 + 3, hx1 - 3, hy1 - 3)
        else:
            for ly in range(hy0 + 2, hy1 - 2, 2):
                c.line(hx0 + 2, ly, hx1 - 3, ly, GREY)
    if not lying:
        c.line(x + 16, y + 4, x + 16, y + 28, NAVY)
        c.line(x + 15, y + 4, x + 15, y + 28, NAVY)
    else:
        c.line(x + 3, y + 16, x + 28, y + 16, NAVY)
        c.line(x + 3, y + 15, x + 28, y + 15, NAVY)


def draw_docpage(c, x, y, w, h, n=0):
    """Document pages, by icon id: a page of text (135), the several pages of a document one
    behind the other (136), a page with a picture (137) and a page with a table (138); a page
    has its top corner turned down."""
    s = w / 32

    def page(px0, py0, px1, py1, behind=None):
        x0, y0, x1, y1 = x + round(px0 * s), y + round(py0 * s), x + round(px1 * s), y + round(py1 * s)
        fold = max(4, round(6 * s))
        c.fill(x0, y0, x1, y1, WHITE)
        c.frame(x0, y0, x1, y1, BLACK)
        # The turned-down corner: what lies behind shows above it.
        for dy in range(fold):
            for dx in range(fold - dy - 1):
                c.put(x1 - 1 - dx, y0 + dy, behind)
        c.triangle([(x1 - fold, y0), (x1 - 1, y0 + fold), (x1 - fold, y0 + fold)], SILVER)
        c.line(x1 - fold, y0, x1 - 1, y0 + fold - 1, BLACK)
        c.line(x1 - fold, y0, x1 - fold, y0 + fold, BLACK)
        c.line(x1 - fold, y0 + fold, x1 - 1, y0 + fold, BLACK)
        return x0, y0, x1, y1

    def text(x0, y0, x1, y1, top):
        step = 2 if w < 32 else 3
        for ly in range(top, y1 - 2, step):
            c.line(x0 + 2, ly, x1 - 3, ly, NAVY if w < 32 else GREY)

    if n == 136 and w < 32:
        page(11, 1, 31, 24)
        x0, y0, x1, y1 = page(3, 8, 23, 31, WHITE)
        text(x0, y0, x1, y1, y0 + 5)
        return
    if n == 136:
        page(13, 1, 30, 23)
        page(9, 4, 26, 27, WHITE)
        x0, y0, x1, y1 = page(5, 8, 22, 31, WHITE)
        text(x0, y0, x1, y1, y0 + round(7 * s))
        return
    x0, y0, x1, y1 = page(5, 1, 27, 31)
    top = y0 + max(5, round(7 * s))
    if n == 137:
        # A picture: sky, a sun and a green hill, under a line of text.
        px0, py0, px1, py1 = x0 + 2, top, x1 - 2, top + round(12 * s)
        c.fill(px0, py0, px1, py1, CYAN)
        c.disc(px0 + round(4 * s), py0 + round(3 * s), max(1, 2 * s), YELLOW)
        c.triangle([(px0, py1 - 1), (px0 + (px1 - px0) // 2, py0 + (py1 - py0) // 3), (px1 - 1, py1 - 1)], GREEN)
        text(x0, y0, x1, y1, py1 + 2)
    elif n == 138:
        # A table: a frame of cells with a dark heading row.
        tx0, ty0, tx1, ty1 = x0 + 2, top, x1 - 2, y1 - 2
        c.fill(tx0, ty0, tx1, ty0 + max(2, round(4 * s)), NAVY)
        c.frame(tx0, ty0, tx1, ty1, NAVY)
        for cx in range(tx0, tx1, max(3, round(6 * s))):
            c.line(cx, ty0, cx, ty1 - 1, NAVY)
        for cy in range(ty0, ty1, max(2, round(4 * s))):
            c.line(tx0, cy, tx1 - 1, cy, NAVY)
    else:
        text(x0, y0, x1, y1, top)


def draw_pertype(c, x, y, w, h, n=0):
    """The print types of the per-page list, 16 x 16: an inserted sheet, blank or from the
    inserter (453), a page printed on one side (454), and an inserted tab sheet (458): a sheet
    with a tab standing out at its edge. An inserted sheet carries the green arrow it is put in by."""
    tab = n == 458
    x0, y0, x1, y1 = x + 2, y + 1, x + (11 if tab else 13), y + 15
    c.fill(x0, y0, x1, y1, WHITE)
    c.frame(x0, y0, x1, y1, BLACK)
    if tab:
        c.fill(x1 - 1, y0 + 3, x1 + 4, y0 + 8, CYAN)
        c.frame(x1 - 1, y0 + 3, x1 + 4, y0 + 8, BLACK)
        c.line(x1 - 1, y0 + 4, x1 - 1, y0 + 6, CYAN)
    if n == 454:
        for ly in range(y0 + 2, y1 - 2, 2):
            c.line(x0 + 2, ly, x1 - 3, ly, NAVY)
        return
    # The arrow that puts the sheet in, pointing into it from the left.
    c.fill(x + 0, y + 10, x + 5, y + 12, GREEN)
    c.triangle([(x + 5, y + 8), (x + 8, y + 11), (x + 5, y + 14)], GREEN)
    c.line(x + 0, y + 9, x + 4, y + 9, DARK_GREEN)
    c.line(x + 0, y + 12, x + 4, y + 12, DARK_GREEN)


def draw_interleave(c, x, y, w, h, n=0):
    """Transparencies with sheets between them (183 over 184): none (picture 0), blank sheets
    between (1), printed sheets between (2)."""
    k = (n - 183) % 3
    _lined_sheet(c, x + 13, y + 1, x + 31, y + 20, fill=CYAN, lines=False)
    if k != 0:
        _lined_sheet(c, x + 7, y + 6, x + 25, y + 25, lines=(k == 2))
    _lined_sheet(c, x + 1, y + 12, x + 19, y + 31, fill=CYAN, lines=False)


def draw_binding(c, x, y, w, h, n=0):
    """The binding edges of the Layout page (one-sided 6069 over 6070, two-sided 6071 over 6072):
    an upright sheet bound at the left (0), right (1), top (2) or bottom (3) and a lying sheet
    bound at the top (4), bottom (5), left (6) or right (7), the bound edge a thick bar; two-sided
    sheets show a second sheet behind."""
    duplex = c.picture_id == 6071
    k = (n - (6070 if duplex else 6069)) % 8
    upright = k < 4
    x0, y0, x1, y1 = (x + 7, y + 3, x + 25, y + 29) if upright else (x + 3, y + 7, x + 29, y + 25)
    if duplex:
        _lined_sheet(c, x0 + 3, y0 - 2, x1 + 2, y1 - 3, lines=False)
    _lined_sheet(c, x0, y0, x1, y1)
    edge = ["left", "right", "top", "bottom", "top", "bottom", "left", "right"][k]
    if edge == "left":
        c.fill(x0, y0, x0 + 3, y1, NAVY)
    elif edge == "right":
        c.fill(x1 - 3, y0, x1, y1, NAVY)
    elif edge == "top":
        c.fill(x0, y0, x1, y0 + 3, NAVY)
    else:
        c.fill(x0, y1 - 3, x1, y1, NAVY)


def draw_textangle(c, x, y, w, h, n=0):
    """The angle of a copy-protection text (strip 11100 over 11101): -45 degrees (picture 0),
    level (1) and +45 degrees (2), as a row of letters on a page."""
    k = (n - 11100) % 3
    _page(c, x + 3, y + 1, x + w - 3, y + h - 1, lines=False)
    for i in range(4):
        if k == 1:
            gx, gy = x + 6 + 5 * i, y + h // 2 - 3
        elif k == 0:
            gx, gy = x + 6 + 5 * i, y + 4 + 5 * i
        else:
            gx, gy = x + 6 + 5 * i, y + h - 10 - 5 * i
        c.text(gx, gy, "A", NAVY)


def draw_direction(c, x, y, w, h, n=0):
    """The paper direction of a tray or media row: a page with "A" upright (473) or lying (474)."""
    if n == 474:
        c.fill(x, y + 3, x + w, y + h - 3, WHITE)
        c.frame(x, y + 3, x + w, y + h - 3, NAVY)
        glyph = GLYPHS["A"]
        for k, bit in enumerate(glyph):
            if bit == "1":
                col, row = k % 3, k // 3
                px, py = x + (w - 10) // 2 + row * 2, y + (h - 6) // 2 + (2 - col) * 2
                c.fill(px, py, px + 2, py + 2, BLACK)
    else:
        c.fill(x + 3, y, x + w - 3, y + h, WHITE)
        c.frame(x + 3, y, x + w - 3, y + h, NAVY)
        c.text(x + (w - 6) // 2, y + (h - 10) // 2, "A", BLACK, 2)


def draw_gear(c, x, y, w, h, n=0):
    c.disc(x + w / 2, y + h / 2, min(w, h) / 2.5, GREY)
    c.disc(x + w / 2, y + h / 2, min(w, h) / 6, WHITE)
    draw_arrow(c, x + w // 2, y + h // 2, w // 2, h // 2, 0)


def draw_book(c, x, y, w, h, n=0):
    c.fill(x + w // 6, y + h // 6, x + w * 5 // 6, y + h * 5 // 6, DARK_RED)
    c.frame(x + w // 6, y + h // 6, x + w * 5 // 6, y + h * 5 // 6, BLACK)
    c.fill(x + w // 6 + 2, y + h // 6, x + w // 6 + 3, y + h * 5 // 6, WHITE)


def draw_up(c, x, y, w, h, n=0):
    draw_arrow(c, x, y, w, h, 3)


def draw_down(c, x, y, w, h, n=0):
    draw_arrow(c, x, y, w, h, 1)


def draw_leftright(c, x, y, w, h, n=0):
    draw_arrow(c, x, y, w // 2, h, 2)
    draw_arrow(c, x + w // 2, y, w // 2, h, 0)


def draw_pane_left(c, x, y, w, h, n=0):
    c.fill(x, y, x + w, y + h, WHITE)
    c.frame(x, y, x + w, y + h, BLACK)
    c.fill(x + 1, y + 1, x + w // 2, y + h - 1, BLUE)


def draw_pane_right(c, x, y, w, h, n=0):
    c.fill(x, y, x + w, y + h, WHITE)
    c.frame(x, y, x + w, y + h, BLACK)
    c.fill(x + w // 2, y + 1, x + w - 1, y + h - 1, BLUE)


def draw_hand(c, x, y, w, h, n=0):
    c.fill(x + w // 3, y + h // 8, x + w // 3 + 4, y + h // 2, BLACK)
    c.fill(x + w // 4, y + h // 2, x + w * 3 // 4, y + h * 7 // 8, BLACK)


# ---- the settings icon panel: one pictogram per feature state, 39 x 34 ----
def _panel_sheet(c, x, y, w, h, fill=WHITE):
    c.fill(x, y, x + w, y + h, fill)
    c.frame(x, y, x + w, y + h, BLACK)


def _panel_off(c, x, y, w, h):
    """A red stroke across the picture: the feature is off."""
    c.line(x + 4, y + h - 4, x + w - 5, y + 3, RED)
    c.line(x + 5, y + h - 4, x + w - 4, y + 3, RED)


def _panel_printer(c, x, y, w, h, accent=GREEN):
    c.fill(x + 6, y + 12, x + w - 6, y + h - 6, SILVER)
    c.frame(x + 6, y + 12, x + w - 6, y + h - 6, BLACK)
    _panel_sheet(c, x + 11, y + 4, w - 22, 9)
    c.fill(x + w - 12, y + 16, x + w - 9, y + 18, accent)
    _panel_sheet(c, x + 11, y + h - 10, w - 22, 4)


def _panel_page(c, x, y, w, h, colour=GREY):
    """A portrait page with text lines, in the middle of the icon."""
    _panel_sheet(c, x + 11, y + 3, 17, 28)
    for ly in range(y + 12, y + 28, 4):
        c.line(x + 14, ly, x + 24, ly, colour)


def _panel_folding(c, x, y, w, h, rid):
    """A folded sheet seen from its edge, with the folding mode's number."""
    profiles = {829: [(6, 8), (20, 26), (33, 8)], 831: [(6, 26), (20, 8), (33, 26)],
                841: [(6, 8), (24, 8), (12, 20), (30, 20)], 843: [(6, 20), (24, 20), (12, 8), (30, 8)],
                845: [(6, 10), (20, 24), (33, 10)], 847: [(6, 8), (18, 26), (28, 8), (33, 26)],
                849: [(8, 8), (30, 8), (12, 16), (30, 24)], 851: [(6, 8), (30, 8), (30, 24), (10, 24)],
                853: [(6, 8), (20, 26), (33, 8)], 855: [(6, 8), (20, 26), (33, 8)],
                857: [(6, 8), (16, 26), (24, 8), (33, 26)], 859: [(6, 26), (16, 8), (26, 26), (33, 14)],
                861: [(6, 8), (33, 17), (6, 26)], 863: [(6, 8), (14, 26), (22, 8), (30, 26)],
                865: [(6, 17), (14, 8), (26, 8), (33, 17)]}
    modes = {829: 9, 831: 10, 841: 11, 843: 12, 845: 0, 847: 4, 849: 5, 851: 6, 853: 15, 855: 15, 857: 13,
             859: 14, 861: 1, 863: 7, 865: 8}
    c.fill(x + 1, y + 1, x + w - 1, y + h - 1, WHITE)
    points = profiles.get(rid, [(6, 17), (33, 17)])
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        c.line(x + ax, y + ay, x + bx, y + by, NAVY)
        c.line(x + ax, y + ay + 1, x + bx, y + by + 1, NAVY)
    if modes.get(rid):
        c.text(x + 2, y + h - 7, str(modes[rid]), RED)
    if rid == 855:
        c.line(x + w - 5, y + 4, x + w - 5, y + h - 4, RED)  # the trimmed edge


def _panel_centre_staple(c, x, y, w, h, rid):
    _panel_sheet(c, x + 6, y + 4, w - 12, h - 8)
    c.line(x + w // 2, y + 4, x + w // 2, y + h - 5, GREY)
    if rid in (837, 839):
        for sy in (y + 10, y + h - 12):
            c.fill(x + w // 2 - 1, sy, x + w // 2 + 2, sy + 3, BLACK)
    if rid == 839:
        c.line(x + w - 7, y + 4, x + w - 7, y + h - 5, RED)


def _panel_people(c, x, y, w, h, colour):
    c.disc(x + 13, y + 10, 5, OLIVE)
    c.disc(x + 13, y + 30, 10, colour)


def draw_panel(c, x, y, w, h, n=0):
    """The picture of resource id n; a shared mask (898, 906) is the outline all its pictures fill."""
    rid = n
    if rid == 801:                                  # creating an overlay form
        _panel_page(c, x, y, w, h, RED)
        c.frame(x + 13, y + 5, x + 26, y + 29, RED)
    elif rid in (803, 805, 807, 809, 1086):         # output method on the printer
        _panel_printer(c, x, y, w, h)
        if rid == 805:                               # hold: two pause bars
            c.fill(x + 16, y + 16, x + 18, y + 24, NAVY)
            c.fill(x + 21, y + 16, x + 23, y + 24, NAVY)
        elif rid == 807:                             # sample: one proof copy
            c.text(x + 18, y + 15, "1", NAVY, 2)
        elif rid == 809:                             # locked: a padlock
            c.frame(x + 16, y + 14, x + 23, y + 19, NAVY)
            c.fill(x + 15, y + 18, x + 24, y + 25, YELLOW)
            c.frame(x + 15, y + 18, x + 24, y + 25, BLACK)
        elif rid == 1086:                            # proof and print: a check mark
            draw_check(c, x + 12, y + 13, 14, 12)
    elif rid in (811, 815):                          # a document box, over the printer
        c.fill(x + w - 16, y + 1, x + w - 1, y + 12, OLIVE)
        c.frame(x + w - 16, y + 1, x + w - 1, y + 12, BLACK)
        c.line(x + w - 16, y + 5, x + w - 2, y + 5, BLACK)
        if rid == 815:
            c.fill(x + w - 6, y + 7, x + w - 3, y + 10, GREEN)
    elif rid == 813:                                 # tandem: a second printer behind
        c.fill(x + 1, y + 8, x + 12, y + h - 10, GREY)
        c.frame(x + 1, y + 8, x + 12, y + h - 10, BLACK)
    elif rid in (817, 819):                          # image shift
        _panel_sheet(c, x + 11, y + 3, 17, 28)
        dx = 4 if rid == 819 else 0
        c.fill(x + 14 + dx, y + 8, x + 25 + dx, y + 26, BLUE if rid == 819 else GREY)
        if rid == 819:
            draw_arrow(c, x + 1, y + 12, 9, 10, 0)
        else:
            _panel_off(c, x, y, w, h)
    elif rid in (821, 823):                          # chapters: sheets with a divider
        for k in range(3):
            _panel_sheet(c, x + 8 + k * 4, y + 4 + k * 3, 17, 24)
        if rid == 823:
            c.fill(x + 26, y + 12, x + 33, y + 16, RED)
        else:
            _panel_off(c, x, y, w, h)
    elif rid in (825, 827):                          # divided output: two stacks
        for k in range(2):
            for j in range(3):
                _panel_sheet(c, x + 4 + k * 17 + j, y + 8 + j * 3, 13, 18)
        if rid == 825:
            _panel_off(c, x, y, w, h)
        else:
            c.text(x + 8, y + 2, "1", RED)
            c.text(x + 25, y + 2, "2", RED)
    elif rid in (829, 831, 841, 843, 845, 847, 849, 851, 853, 855, 857, 859, 861, 863, 865):
        _panel_folding(c, x, y, w, h, rid)
    elif rid in (833, 837, 839):
        _panel_centre_staple(c, x, y, w, h, rid)
        if rid == 833:
            _panel_off(c, x, y, w, h)
    elif rid in (871, 873, 875):                     # the cover cell's base: the document
        _panel_sheet(c, x + 12, y + 6, 16, 22)
        _panel_sheet(c, x + 10, y + 8, 16, 22)
        if rid == 875:
            for ly in range(y + 12, y + 28, 4):
                c.line(x + 12, ly, x + 23, ly, TEAL)
        elif rid == 871:
            _panel_off(c, x, y, w, h)
    elif rid in (867, 869):                          # back cover: behind, coloured
        c.fill(x + 14, y + 4, x + 30, y + 26, BLUE if rid == 867 else CYAN)
        c.frame(x + 14, y + 4, x + 30, y + 26, BLACK)
    elif rid in (877, 879):                          # front cover: in front, coloured
        c.fill(x + 8, y + 10, x + 24, y + 32, BLUE if rid == 877 else CYAN)
        c.frame(x + 8, y + 10, x + 24, y + 32, BLACK)
        if rid == 877:
            c.line(x + 11, y + 15, x + 20, y + 15, WHITE)
    elif rid in (881, 883):                          # post-inserter covers: a tray edge
        yy = y + 1 if rid == 881 else y + h - 4
        c.fill(x + 2, yy, x + w - 2, yy + 3, YELLOW)
        c.frame(x + 2, yy, x + w - 2, yy + 3, BLACK)
    elif rid in (897, 898, 899, 900):                # transparencies with interleaved sheets
        _panel_sheet(c, x + 6, y + 4, w - 12, h - 8, CYAN)
        if rid in (897, 900):
            c.fill(x + 9, y + 14, x + w - 9, y + 19, WHITE)
            c.frame(x + 9, y + 14, x + w - 9, y + 19, BLACK)
            if rid == 900:
                c.line(x + 11, y + 16, x + w - 12, y + 16, BLUE)
        elif rid == 899:                             # inside the outline of the shared mask
            c.line(x + 8, y + h - 6, x + w - 9, y + 5, RED)
    elif rid in (906, 907, 908, 909):                # watermark
        _panel_sheet(c, x + 9, y + 2, 21, 30)
        if rid != 906:
            colour = GREY if rid == 907 else (SILVER if rid == 909 else NAVY)
            c.text(x + 14, y + 10, "A", colour, 3)
            if rid == 907:                           # inside the outline of the shared mask
                c.line(x + 10, y + 30, x + 28, y + 4, RED)
    elif rid in (948, 950):                          # user authentication
        _panel_people(c, x, y, w, h, NAVY)
        c.disc(x + 28, y + 22, 4, OLIVE)
        c.fill(x + 28, y + 21, x + 36, y + 24, OLIVE)
        if rid == 948:
            _panel_off(c, x, y, w, h)
    elif rid in (952, 954):                          # account tracking
        _panel_people(c, x, y, w, h, TEAL)
        _panel_sheet(c, x + 24, y + 8, 12, 16)
        for ly in (y + 12, y + 16, y + 20):
            c.line(x + 26, ly, x + 33, ly, BLACK)
        if rid == 952:
            _panel_off(c, x, y, w, h)
    elif rid in (956, 11108, 11110):                 # copy protection: a hidden pattern
        _panel_sheet(c, x + 9, y + 2, 21, 30)
        if rid != 956:
            for py in range(y + 5, y + 30, 3):
                for px in range(x + 12 + (py // 3) % 2, x + 28, 3):
                    c.put(px, py, GREY)
            c.text(x + 14, y + 11, "A", MAGENTA if rid == 11110 else RED, 3)
        else:
            _panel_off(c, x, y, w, h)
    elif 11112 <= rid <= 11122:                      # overlay: off, creating or on; with a watermark
        kind = (rid - 11112) // 2                    # 0 off, 1 on, 2 creating, then the same with a watermark
        _panel_sheet(c, x + 9, y + 2, 21, 30)
        if kind >= 3:
            c.text(x + 15, y + 12, "A", SILVER, 3)
        state = kind % 3
        if state != 0:
            c.frame(x + 12, y + 5, x + 27, y + 29, RED if state == 1 else MAGENTA)
            c.frame(x + 13, y + 6, x + 26, y + 28, RED if state == 1 else MAGENTA)
        if state == 2:
            c.line(x + 28, y + 26, x + 36, y + 18, DARK_RED)  # the pen that draws the form
        if state == 0:
            _panel_off(c, x, y, w, h)
    elif 11124 <= rid <= 11131:                      # date/time and page-number stamps
        _panel_sheet(c, x + 9, y + 2, 21, 30)
        date = rid in (11128, 11130)
        page = rid in (11124, 11128)
        if date:
            c.disc(x + 15, y + 9, 4, NAVY)
            c.line(x + 15, y + 9, x + 15, y + 6, WHITE)
            c.line(x + 15, y + 9, x + 17, y + 9, WHITE)
        if page:
            c.text(x + 22, y + 24, "1", RED)
        if not date and not page:
            _panel_off(c, x, y, w, h)
    elif 11132 <= rid <= 11139:                      # header and footer bars
        _panel_sheet(c, x + 9, y + 2, 21, 30)
        for ly in range(y + 11, y + 24, 3):
            c.line(x + 12, ly, x + 26, ly, GREY)
        if rid in (11136, 11138):
            c.fill(x + 11, y + 4, x + 28, y + 8, BLUE)
        if rid in (11134, 11138):
            c.fill(x + 11, y + 26, x + 28, y + 30, BLUE)
        if rid == 11132:
            _panel_off(c, x, y, w, h)
    else:
        draw_summary(c, x, y, w, h, rid)


# The panel's masks: every picture's own mask is the id after it, except the shared ones.
PANEL_SHARED_MASKS = {898: 897, 906: 908}


def panel_role(rid):
    """'mask' or 'image' for an id of a panel run, and the id whose drawing a mask outlines."""
    if rid in PANEL_SHARED_MASKS:
        return "mask", PANEL_SHARED_MASKS[rid]
    if rid in (900, 908):
        return "image", rid
    first = 948 if 948 <= rid <= 957 else (801 if rid < 1000 else rid - rid % 2)
    if 1086 <= rid <= 1087:
        first = 1086
    return ("mask", rid - 1) if (rid - first) % 2 else ("image", rid)
# ---- the paper view's pictures: each learns what it shows from its id (canvas.picture_id) ----
def _grid(nup, landscape):
    """Columns and rows of an N-up arrangement (1 2-up .. 5 16-up) on a landscape or portrait area."""
    return {1: (2, 1) if landscape else (1, 2), 2: (2, 2), 3: (3, 2) if landscape else (2, 3),
            4: (3, 3), 5: (4, 4)}.get(nup, (1, 1))


def _mini_page(c, x0, y0, x1, y1, zoom, turned):
    """One document page: a header bar, a picture and lines of text; zoom 1 enlarged, 2 reduced."""
    c.fill(x0, y0, x1, y1, WHITE)
    c.frame(x0, y0, x1, y1, GREY)
    w, h = x1 - x0, y1 - y0
    if w < 6 or h < 6:
        return
    if zoom == 2:  # reduced: the contents take the upper-left part of the page
        cw, ch = w * 3 // 5, h * 3 // 5
    elif zoom == 1:  # enlarged: the contents run over the page's edges
        cw, ch = w * 3 // 2, h * 3 // 2
    else:
        cw, ch = w, h
    m = max(1, min(w, h) // 8)
    inner = []
    for y in range(ch):
        yy = (y1 - 1 - y) if turned else (y0 + y)
        inner.append(yy)
    def put_row(dy, xa, xb, colour):
        yy = (y1 - 1 - dy) if turned else (y0 + dy)
        if y0 < yy < y1 - 1:
            for dx in range(xa, xb):
                xx = (x1 - 1 - dx) if turned else (x0 + dx)
                if x0 < xx < x1 - 1:
                    c.put(xx, yy, colour)
    bar = max(1, ch // 8)
    for dy in range(m, m + bar):
        put_row(dy, m, cw - m, NAVY)
    pic_w, pic_h = max(1, cw // 3), max(1, ch // 5)
    for dy in range(m + bar + 2, m + bar + 2 + pic_h):
        put_row(dy, m, m + pic_w, TEAL)
    step = 3 if ch > 30 else 2
    for dy in range(m + bar + 2, ch - m, step):
        start = m + pic_w + 2 if dy < m + bar + 2 + pic_h else m
        put_row(dy, start, cw - m, BLACK if zoom == 1 else GREY)


def _content_of(pid):
    """(nup, row, zoom column) of a page-content picture."""
    if 259 <= pid <= 294:
        base = 259 if pid < 271 else 271 if pid < 283 else 283
        column = {259: 0, 271: 2, 283: 1}[base]
        return (pid - base) // 2, (pid - base) % 2, column
    off = pid - 659
    return off // 18, off % 18 // 3 + 2, off % 3


def draw_content(c, x, y, w, h, n=0):
    nup, row, zoom = _content_of(c.picture_id)
    c.fill(x, y, x + w, y + h, WHITE)
    fx, fy, fw, fh = x + 4, y + 4, w - 8, h - 8
    landscape = w > h
    if row <= 1:
        halves = [(fx, fy, fw, fh, False)]
    else:
        turned_half = {4: 0, 5: 1, 6: 0, 7: 1}.get(row, -1)
        if landscape:
            halves = [(fx, fy, fw // 2, fh, turned_half == 0), (fx + fw // 2, fy, fw - fw // 2, fh, turned_half == 1)]
        else:
            halves = [(fx, fy, fw, fh // 2, turned_half == 0), (fx, fy + fh // 2, fw, fh - fh // 2, turned_half == 1)]
    for hx, hy, hw, hh, turned in halves:
        cols, rows = _grid(nup, hw > hh)
        for j in range(rows):
            for i in range(cols):
                x0, x1 = hx + hw * i // cols, hx + hw * (i + 1) // cols
                y0, y1 = hy + hh * j // rows, hy + hh * (j + 1) // rows
                _mini_page(c, x0 + 1, y0 + 1, x1 - 1, y1 - 1, zoom, turned)


def draw_sheetpic(c, x, y, w, h, n=0):
    """A sheet of paper with its shadow of 4 pixels at the right and bottom."""
    c.fill(x + 4, y + 4, x + w, y + h, GREY)
    c.fill(x, y, x + w - 4, y + h - 4, WHITE)
    c.frame(x, y, x + w - 4, y + h - 4, BLACK)


def draw_poster(c, x, y, w, h, n=0):
    """A sheet divided into the tiles of a poster; the margin-line kind shows each tile's margin."""
    pid = c.picture_id
    tiles = {9977: 2, 9979: 3, 9981: 4, 9983: 2, 9985: 3, 9987: 4, 530: 2, 532: 3, 534: 4, 536: 2, 538: 3, 540: 4}.get(pid, 2)
    margins = pid < 1000
    draw_sheetpic(c, x, y, w, h)
    pw, ph = w - 4, h - 4
    for k in range(1, tiles):
        tx, ty = x + pw * k // tiles, y + ph * k // tiles
        for yy in range(y + 1, y + ph - 1):
            if yy % 4 < 2:
                c.put(tx, yy, RED)
        for xx in range(x + 1, x + pw - 1):
            if xx % 4 < 2:
                c.put(xx, ty, RED)
    if margins:
        for j in range(tiles):
            for i in range(tiles):
                x0, x1 = x + pw * i // tiles, x + pw * (i + 1) // tiles
                y0, y1 = y + ph * j // tiles, y + ph * (j + 1) // tiles
                c.frame(x0 + 3, y0 + 3, x1 - 3, y1 - 3, SILVER)


def draw_book(c, x, y, w, h, n=0):
    """A sheet with the cover of an adhesive-bound book beside or below it."""
    pid = c.picture_id
    dx, dy = {9968: (30, 0), 9972: (0, 30), 9974: (10, 30)}.get(pid, (0, 30))
    if dx:
        c.fill(x + w - dx, y, x + w, y + h, DARK_RED)
        c.frame(x + w - dx, y, x + w, y + h, BLACK)
        c.line(x + w - dx + 3, y + 2, x + w - dx + 3, y + h - 3, YELLOW)
    if dy:
        c.fill(x, y + h - dy, x + w, y + h, DARK_RED)
        c.frame(x, y + h - dy, x + w, y + h, BLACK)
        c.line(x + 2, y + h - dy + 3, x + w - 3, y + h - dy + 3, YELLOW)
    c.fill(x, y, x + w - dx, y + h - dy, WHITE)
    c.frame(x, y, x + w - dx, y + h - dy, BLACK)


def draw_frame(c, x, y, w, h, n=0):
    """The frame the pages are laid into; the kinds of a two-part layout show the split too."""
    c.frame(x, y, x + w, y + h, BLACK)
    if c.picture_id == 348:
        c.line(x + w // 2, y, x + w // 2, y + h - 1, BLACK)
    elif c.picture_id == 350:
        c.line(x, y + h // 2, x + w - 1, y + h // 2, BLACK)


def _lines_of(pid):
    """(nup, landscape sheet, split into halves) of a page-divider picture."""
    if pid in (297, 298):
        return 1, pid == 297, False
    if 299 <= pid <= 306:
        return (pid - 297) // 2 + 1, pid % 2 == 1, False
    if pid == 334:
        return 1, True, True
    if pid == 337:
        return 1, False, True
    return (pid - 337) // 2 + 1, pid % 2 == 1, True


def draw_lines_nup(c, x, y, w, h, n=0):
    """The lines between the pages of an N-up arrangement (of each half of a layout)."""
    nup, landscape, split = _lines_of(c.picture_id)
    if w == 1 or h == 1:
        c.fill(x, y, x + w, y + h, BLACK)
        return
    if split:
        halves = [(x, y, w // 2, h), (x + w // 2, y, w - w // 2, h)] if landscape else \
                 [(x, y, w, h // 2), (x, y + h // 2, w, h - h // 2)]
    else:
        halves = [(x, y, w, h)]
    for hx, hy, hw, hh in halves:
        cols, rows = _grid(nup, hw > hh)
        for i in range(1, cols):
            c.line(hx + hw * i // cols, hy + 1, hx + hw * i // cols, hy + hh - 2, BLACK)
        for j in range(1, rows):
            c.line(hx + 1, hy + hh * j // rows, hx + hw - 2, hy + hh * j // rows, BLACK)


def draw_form(c, x, y, w, h, n=0):
    """An overlay form: a dashed border, a logo box and ruled lines."""
    colour = PURPLE
    for xx in range(x + 2, x + w - 2):
        if xx % 4 < 2:
            c.put(xx, y + 2, colour)
            c.put(xx, y + h - 3, colour)
    for yy in range(y + 2, y + h - 2):
        if yy % 4 < 2:
            c.put(x + 2, yy, colour)
            c.put(x + w - 3, yy, colour)
    bw, bh = max(4, w // 4), max(4, h // 6)
    c.fill(x + 5, y + 5, x + 5 + bw, y + 5 + bh, colour)
    c.disc(x + 5 + bw // 2, y + 5 + bh // 2, min(bw, bh) / 3, WHITE)
    for k in (1, 2):
        ly = y + h - 4 - k * max(3, h // 10)
        c.line(x + w // 2, ly, x + w - 6, ly, colour)


_UPRIGHT = {307: 1, 309: 2, 311: 3, 313: 4, 315: 5, 317: 6, 319: 7, 321: 9, 323: 13, 325: 16, 491: 8, 493: 10,
            495: 11, 497: 12, 499: 17, 501: 18, 503: 20, 505: 29, 507: 32}
_UPSIDE = {509: 1, 511: 2, 513: 3, 515: 4, 517: 5, 519: 6, 521: 7, 523: 9, 525: 13, 527: 16}


def draw_badge(c, x, y, w, h, n=0):
    """A page-number badge: white digits on a navy box, turned upside down for a turned half."""
    pid = c.picture_id
    number = _UPRIGHT.get(pid) or _UPSIDE.get(pid, 0)
    c.fill(x, y, x + w, y + h, NAVY)
    digits = Canvas(w, h)
    text = str(number)
    width = 4 * 2 * len(text) - 2
    digits.text((w - width) // 2, (h - 10) // 2, text, WHITE, 2)
    for yy in range(h):
        for xx in range(w):
            p = digits.pixels[yy][xx]
            if p is not None:
                if pid in _UPSIDE:
                    c.put(x + w - 1 - xx, y + h - 1 - yy, p)
                else:
                    c.put(x + xx, y + yy, p)


def draw_bindstrip(c, x, y, w, h, n=0):
    """The binding edge: a dark band along the edge that is bound."""
    c.fill(x, y, x + w, y + h, OLIVE)
    if w > h:
        c.line(x, y, x + w - 1, y, BLACK)
    else:
        c.line(x, y, x, y + h - 1, BLACK)


def draw_punch(c, x, y, w, h, n=0):
    """Punch holes along an edge: two, three, four or many, by the strip's group."""
    pid = c.picture_id
    groups = {10008: 2, 10010: 2, 10020: 2, 10022: 2, 10012: 3, 10014: 3, 10024: 3, 10026: 3,
              10016: 4, 10018: 4, 10028: 4, 10030: 4}
    holes = groups.get(pid, 0)
    length = max(w, h)
    if holes == 0:  # many small holes along the whole edge
        positions = list(range(6, length - 5, 7))
        radius = 1.6
    else:
        span = length * (holes - 1) // (holes + 2)
        positions = [length // 2 - span // 2 + span * k // max(1, holes - 1) for k in range(holes)] if holes > 1 else [length // 2]
        radius = 2.6
    for p in positions:
        cx, cy = (x + p, y + h / 2 - 0.5) if w > h else (x + w / 2 - 0.5, y + p)
        c.disc(cx, cy, radius, BLACK)
        c.disc(cx, cy, radius - 1.2, GREY)


def _staple(c, x0, y0, x1, y1):
    c.line(x0, y0, x1, y1, BLACK)
    if abs(x1 - x0) >= abs(y1 - y0):
        c.line(x0, y0 + 1, x1, y1 + 1, GREY)
    else:
        c.line(x0 + 1, y0, x1 + 1, y1, GREY)


def draw_staple(c, x, y, w, h, n=0):
    """Staples: one across a corner, or two along an edge (or across the middle for a fold)."""
    pid = c.picture_id
    if pid in (9988, 9990):  # one staple at the top-left corner
        _staple(c, x + 3, y + 10, x + 10, y + 3)
        _staple(c, x + 4, y + 10, x + 11, y + 3)
    elif pid in (9992, 9994):  # one staple at the top-right corner
        _staple(c, x + w - 11, y + 3, x + w - 4, y + 10)
        _staple(c, x + w - 12, y + 3, x + w - 5, y + 10)
    elif w > h:  # two staples along a horizontal line
        for k in (1, 2):
            cx = x + w * k // 3
            _staple(c, cx - 5, y + h // 2 - 1, cx + 5, y + h // 2 - 1)
    else:  # two staples along a vertical line
        for k in (1, 2):
            cy = y + h * k // 3
            _staple(c, x + w // 2 - 1, cy - 5, x + w // 2 - 1, cy + 5)


def draw_duplex(c, x, y, w, h, n=0):
    """The edge a two-sided sheet turns over: a dotted line with a turning arrow in its middle."""
    if w > h:
        for xx in range(x + 2, x + w - 2):
            if xx % 3 == 0:
                c.put(xx, y + h // 2, TEAL)
        cx = x + w // 2
        for k in range(-4, 5):
            c.put(cx + k, y + h // 2 - 3 + (k * k) // 6, TEAL)
        c.triangle([(cx + 3, y + h // 2 - 3), (cx + 7, y + h // 2 - 1), (cx + 4, y + h // 2 + 2)], TEAL)
    else:
        for yy in range(y + 2, y + h - 2):
            if yy % 3 == 0:
                c.put(x + w // 2, yy, TEAL)
        cy = y + h // 2
        for k in range(-4, 5):
            c.put(x + w // 2 - 3 + (k * k) // 6, cy + k, TEAL)
        c.triangle([(x + w // 2 - 3, cy + 3), (x + w // 2 - 1, cy + 7), (x + w // 2 + 2, cy + 4)], TEAL)


def draw_hatch(c, x, y, w, h, n=0):
    """Diagonal hatching over the half of a booklet sheet that is printed on."""
    for d in range(-h, w, 5):
        c.line(x + d, y + h - 1, x + d + h - 1, y, SILVER)


def draw_fold(c, x, y, w, h, n=0):
    """A dashed fold line."""
    if w >= h:
        for xx in range(x, x + w):
            if xx % 6 < 4:
                c.line(xx, y, xx, y + h - 1, BLACK)
    else:
        for yy in range(y, y + h):
            if yy % 6 < 4:
                c.line(x, yy, x + w - 1, yy, BLACK)


def draw_bookicon(c, x, y, w, h, n=0):
    """A small booklet with its spine at one side, with staples, a fold, or both."""
    pid = c.picture_id
    for first, direction in ((11032, 0), (11040, 1), (11024, 2), (11054, 3)):
        if first <= pid < first + 8:
            state = (pid - first) // 2
            break
    else:
        direction, state = 0, 0
    c.fill(x + 3, y + 3, x + w - 3, y + h - 3, WHITE)
    c.frame(x + 3, y + 3, x + w - 3, y + h - 3, BLACK)
    spine = {0: ((x + 3, y + 3), (x + 3, y + h - 4)), 1: ((x + w - 4, y + 3), (x + w - 4, y + h - 4)),
             2: ((x + 3, y + 3), (x + w - 4, y + 3)), 3: ((x + 3, y + h - 4), (x + w - 4, y + h - 4))}[direction]
    (ax, ay), (bx, by) = spine
    c.line(ax, ay, bx, by, NAVY)
    c.line(ax + (1 if direction == 0 else -1 if direction == 1 else 0), ay + (1 if direction == 2 else -1 if direction == 3 else 0),
           bx + (1 if direction == 0 else -1 if direction == 1 else 0), by + (1 if direction == 2 else -1 if direction == 3 else 0), NAVY)
    for ly in range(y + 9, y + h - 7, 4):
        c.line(x + 8, ly, x + w - 9, ly, GREY)
    if state in (1, 3):  # staples on the spine
        for k in (1, 2):
            if direction in (0, 1):
                sy = y + h * k // 3
                c.fill(ax - 1, sy - 3, ax + 2, sy + 4, RED)
            else:
                sx = x + w * k // 3
                c.fill(sx - 3, ay - 1, sx + 4, ay + 2, RED)
    if state in (2, 3):  # a fold: a dashed line across the middle and an arrow
        if direction in (0, 1):
            for yy in range(y + 4, y + h - 4, 3):
                c.put(x + w // 2, yy, RED)
        else:
            for xx in range(x + 4, x + w - 4, 3):
                c.put(xx, y + h // 2, RED)
        c.triangle([(x + w - 10, y + h - 10), (x + w - 4, y + h - 10), (x + w - 7, y + h - 5)], RED)


def draw_twocolor(c, x, y, w, h, n=0):
    """The colour pair of two-colour printing: black and the second colour."""
    second = {9956: RED, 9958: BLUE, 9960: GREEN, 9962: MAGENTA, 9964: CYAN, 9966: YELLOW}.get(c.picture_id, RED)
    c.fill(x + 1, y + 1, x + w // 2, y + h - 1, BLACK)
    c.fill(x + w // 2, y + 1, x + w - 1, y + h - 1, second)
    c.frame(x + 1, y + 1, x + w - 1, y + h - 1, GREY)



# ---- pictures of the settings, each drawn as what it names ----

def _page(c, x0, y0, x1, y1, digit=None, lines=True):
    """A small white page with a black edge, text lines and an optional red page number."""
    c.fill(x0, y0, x1, y1, WHITE)
    c.frame(x0, y0, x1, y1, BLACK)
    if lines and x1 - x0 > 6 and y1 - y0 > 8:
        for ly in range(y0 + 2, y1 - 2, 2):
            c.line(x0 + 2, ly, x1 - 3, ly, GREY)
    if digit is not None:
        gx = (x0 + x1) // 2 - 1
        gy = (y0 + y1) // 2 - 2
        c.fill(gx - 1, gy - 1, gx + 4, gy + 6, WHITE)
        c.text(gx, gy, str(digit), RED)


def draw_portrait_landscape(c, x, y, w, h, n=0):
    """The orientation picture: a page with "A" upright (portrait, 192) or a page lying on its
    side with "A" turned with it (landscape, 408)."""
    scale = max(1, min(w, h) // 10)
    if c.picture_id != 408:
        draw_letter(c, x, y, w, h, n)
        return
    ph = h * 2 // 3
    top = y + (h - ph) // 2
    c.fill(x + 1, top, x + w - 1, top + ph, WHITE)
    c.frame(x + 1, top, x + w - 1, top + ph, NAVY)
    # "A" turned a quarter to the left: its top points to the page's left edge.
    glyph = GLYPHS["A"]
    gx0 = x + (w - 5 * scale) // 2
    gy0 = top + (ph - 3 * scale) // 2
    for k, bit in enumerate(glyph):
        if bit == "1":
            col, row = k % 3, k // 3
            px, py = gx0 + row * scale, gy0 + (2 - col) * scale
            c.fill(px, py, px + scale, py + scale, BLACK)


def draw_collate(c, x, y, w, h, n=0):
    """Copies of a three-page document: collated (194) in sets 1 2 3 | 1 2 3, not collated (196)
    page by page 1 1 | 2 2 | 3 3."""
    order = [1, 2, 3, 1, 2, 3] if c.picture_id == 194 else [1, 1, 2, 2, 3, 3]
    pw = (w - 3) // 6
    gap_at = 3 if c.picture_id == 194 else None
    px = x + 1
    for k, digit in enumerate(order):
        if c.picture_id == 194 and k == 3:
            px += 3
        elif c.picture_id != 194 and k in (2, 4):
            px += 1
        _page(c, px, y + h // 4, px + pw, y + h * 3 // 4 + 1, digit, lines=False)
        px += pw


def draw_offset(c, x, y, w, h, n=0):
    """Output sets stacked on the tray: shifted sideways from each other when offset is on (6073),
    squarely on one another when it is off (6075)."""
    on = c.picture_id == 6073
    c.fill(x + 2, y + h - 5, x + w - 2, y + h - 3, GREY)  # the tray
    for k in range(3):
        dx = (k % 2) * 10 if on else 5
        top = y + h - 7 - k * 8
        c.fill(x + 2 + dx, top - 6, x + 2 + dx + w // 2, top, WHITE)
        c.frame(x + 2 + dx, top - 6, x + 2 + dx + w // 2, top, BLACK)
        c.fill(x + 4 + dx, top - 4, x + dx + w // 2, top - 3, BLUE if on else GREY)
    if on:
        c.triangle([(x + w - 8, y + 4), (x + w - 3, y + 7), (x + w - 8, y + 10)], NAVY)
        c.line(x + w - 14, y + 7, x + w - 8, y + 7, NAVY)


def draw_outputmethod(c, x, y, w, h, n=0):
    """The output methods of the Basics page: print (767), secure print (769, a padlock), store in
    a box (771), store and print (773), secure store (775), proof and print (777, a checked first
    copy), wait for release (781 and 11141), hold (11143, a pause sign); 779 is the red cross laid
    over a method that is not available."""
    pid = c.picture_id
    if pid == 779:
        for d in range(-2, 3):
            c.line(x + 3 + d, y + 3, x + w - 4 + d, y + h - 4, RED)
            c.line(x + w - 4 + d, y + 3, x + 3 + d, y + h - 4, RED)
        return
    def printer():
        c.fill(x + 3, y + h // 2, x + w - 3, y + h - 4, SILVER)
        c.frame(x + 3, y + h // 2, x + w - 3, y + h - 4, BLACK)
        c.fill(x + w - 9, y + h - 8, x + w - 6, y + h - 6, GREEN)
    def page(x0, y0):
        _page(c, x0, y0, x0 + 12, y0 + 15)
    def box(x0, y0):
        c.fill(x0, y0 + 4, x0 + 14, y0 + 13, OLIVE)
        c.frame(x0, y0 + 4, x0 + 14, y0 + 13, BLACK)
        c.fill(x0 + 1, y0 + 1, x0 + 7, y0 + 4, OLIVE)
        c.frame(x0 + 1, y0 + 1, x0 + 7, y0 + 5, BLACK)
    def padlock(x0, y0):
        c.frame(x0 + 2, y0, x0 + 8, y0 + 6, BLACK)
        c.fill(x0, y0 + 4, x0 + 10, y0 + 11, YELLOW)
        c.frame(x0, y0 + 4, x0 + 10, y0 + 11, BLACK)
        c.fill(x0 + 4, y0 + 6, x0 + 6, y0 + 9, BLACK)
    if pid in (767, 773, 777):
        printer()
        page(x + w // 2 - 6, y + 3)
    if pid == 769:
        page(x + 4, y + 3)
        padlock(x + w - 14, y + h - 14)
    if pid == 771:
        page(x + 4, y + 2)
        box(x + w - 17, y + h - 15)
    if pid == 773:
        box(x + w - 16, y + 2)
    if pid == 775:
        box(x + 3, y + h - 15)
        padlock(x + w - 13, y + h - 14)
    if pid == 777:
        c.line(x + w // 2 - 3, y + 10, x + w // 2 - 1, y + 13, DARK_GREEN)
        c.line(x + w // 2 - 1, y + 13, x + w // 2 + 4, y + 7, DARK_GREEN)
    if pid in (781, 11141):
        page(x + 3, y + 3)
        c.disc(x + w - 9, y + h - 9, 7, WHITE)
        c.frame(x + w - 16, y + h - 16, x + w - 1, y + h - 1, BLACK)
        c.line(x + w - 9, y + h - 9, x + w - 9, y + h - 14, BLACK)
        c.line(x + w - 9, y + h - 9, x + w - 5, y + h - 9, BLACK)
    if pid == 11143:
        page(x + 3, y + 3)
        c.fill(x + w - 14, y + h - 15, x + w - 10, y + h - 3, NAVY)
        c.fill(x + w - 7, y + h - 15, x + w - 3, y + h - 3, NAVY)


def draw_bindmargin(c, x, y, w, h, n=0):
    """The binding margin dialog's pictures: a portrait or landscape sheet bound along one edge
    (a grey band with the binding marks) and its page moved away from that edge: shifted whole
    ("Shift Image", 1024 to 1029, 1074, 1076) or made smaller to fit ("Reduce Image", 1030 to 1035,
    1078, 1080)."""
    pid = c.picture_id
    edges = {0: "left", 1: "right", 2: "top"}
    if pid >= 1074:
        k = (pid - 1074) // 2  # 1074, 1076, 1078, 1080
        edge, landscape, reduce = "bottom", k % 2 == 1, k >= 2
    else:
        k = pid - 1024
        reduce, k = k >= 6, k % 6
        landscape, edge = k >= 3, edges[k % 3]
    if landscape:
        sw = w - 2
        sh = min(h - 2, sw * 2 // 3)
    else:
        sh = h - 2
        sw = min(w - 2, sh * 2 // 3)
    sx, sy = x + (w - sw) // 2, y + (h - sh) // 2
    c.fill(sx, sy, sx + sw, sy + sh, WHITE)
    c.frame(sx, sy, sx + sw, sy + sh, BLACK)
    band = 6
    bx0, by0, bx1, by1 = {"left": (sx, sy, sx + band, sy + sh), "right": (sx + sw - band, sy, sx + sw, sy + sh),
                          "top": (sx, sy, sx + sw, sy + band), "bottom": (sx, sy + sh - band, sx + sw, sy + sh)}[edge]
    c.fill(bx0 + 1, by0 + 1, bx1 - 1, by1 - 1, SILVER)
    horizontal = edge in ("top", "bottom")
    for k in range(1, 4):
        if horizontal:
            mx = bx0 + (bx1 - bx0) * k // 4
            c.fill(mx - 1, by0 + 2, mx + 1, by1 - 2, BLACK)
        else:
            my = by0 + (by1 - by0) * k // 4
            c.fill(bx0 + 2, my - 1, bx1 - 2, my + 1, BLACK)
    # The page image: the whole sheet's content, moved off the bound edge.
    m = 4
    px0, py0, px1, py1 = sx + m, sy + m, sx + sw - m, sy + sh - m
    if reduce:
        if edge == "left": px0 += band
        if edge == "right": px1 -= band
        if edge == "top": py0 += band
        if edge == "bottom": py1 -= band
    else:
        dx = band if edge == "left" else -band if edge == "right" else 0
        dy = band if edge == "top" else -band if edge == "bottom" else 0
        px0, px1, py0, py1 = px0 + dx, px1 + dx, py0 + dy, py1 + dy
    # Drawn clipped to the sheet: a shifted page runs off its far edge.
    def fill(x0, y0, x1, y1, colour):
        c.fill(max(x0, sx + 1), max(y0, sy + 1), min(x1, sx + sw - 1), min(y1, sy + sh - 1), colour)
    fill(px0, py0, px1, py0 + max(3, (py1 - py0) // 6), NAVY)
    for ly in range(py0 + max(3, (py1 - py0) // 6) + 3, py1, 3):
        fill(px0, ly, px1, ly + 1, GREY)
    if reduce:
        c.frame(max(px0 - 1, sx), max(py0 - 1, sy), min(px1 + 1, sx + sw), min(py1 + 1, sy + sh), TEAL)


def draw_pageorder(c, x, y, w, h, n=0):
    """The page-order pictures of the N-up dialog (strip 5191 over 5190): numbered pages in the
    order they are laid out. 1 left to right, 3 right to left, 2 top to bottom; for four pages,
    rows from the left (4) or right (5), columns from the left (6) or right (7) on an upright sheet,
    and the same on a sheet lying down (8 to 11); 0 a single page."""
    k = n - 5190
    def cells(cols, rows, order):
        cw, ch = (w - 4) // cols, (h - 4) // rows
        for i, (col, row) in enumerate(order):
            x0, y0 = x + 2 + col * cw, y + 2 + row * ch
            _page(c, x0, y0, x0 + cw - 1, y0 + ch - 1, i + 1, lines=False)
    if k == 1: cells(2, 1, [(0, 0), (1, 0)])
    elif k == 3: cells(2, 1, [(1, 0), (0, 0)])
    elif k == 2: cells(1, 2, [(0, 0), (0, 1)])
    elif k in (4, 5, 6, 7, 8, 9, 10, 11):
        rows_first = k in (4, 5, 8, 9)
        from_right = k in (5, 7, 9, 11)
        order = []
        for a in range(2):
            for b in range(2):
                col, row = (b, a) if rows_first else (a, b)
                order.append((1 - col if from_right else col, row))
        cells(2, 2, order)
    else:
        _page(c, x + 6, y + 3, x + w - 6, y + h - 3, 1, lines=False)


def draw_border(c, x, y, w, h, n=0):
    """The border-line pictures of the N-up dialog (strip 1008 over 1007): two pages on an upright
    (0, 2) or lying (1, 3) sheet, with a frame round each page (0, 1) or without (2, 3)."""
    k = n - 1007
    landscape, framed = k % 2 == 1, k < 2
    if landscape:
        sx0, sy0, sx1, sy1 = x + 2, y + 7, x + w - 2, y + h - 7
    else:
        sx0, sy0, sx1, sy1 = x + 7, y + 2, x + w - 7, y + h - 2
    c.fill(sx0, sy0, sx1, sy1, WHITE)
    c.frame(sx0, sy0, sx1, sy1, GREY)
    for i in range(2):
        if landscape:
            half = (sx1 - sx0) // 2
            px0, py0, px1, py1 = sx0 + 2 + i * half, sy0 + 2, sx0 + (i + 1) * half - 1, sy1 - 2
        else:
            half = (sy1 - sy0) // 2
            px0, py0, px1, py1 = sx0 + 2, sy0 + 2 + i * half, sx1 - 2, sy0 + (i + 1) * half - 1
        for ly in range(py0 + 2, py1 - 1, 2):
            c.line(px0 + 2, ly, px1 - 3, ly, BLUE)
        if framed:
            c.frame(px0, py0, px1, py1, BLACK)


# The Easy Set icons: pictograms a set is told apart by, in eight colours each.
_EASYSET_SHAPES = ["page", "pages", "twoup", "booklet", "staple", "star", "folder", "envelope", "printer", "heart"]
_EASYSET_COLOURS = [NAVY, DARK_RED, DARK_GREEN, PURPLE, TEAL, OLIVE, BLUE, RED]


def draw_easyset(c, x, y, w, h, n=0):
    """Easy Set icon k of the strip (480 over 481): one of ten pictograms (a page, a pile, two
    pages on a sheet, a booklet, a stapled page, a star, a folder, an envelope, a printer, a
    heart) in one of eight colours."""
    k = (n - 480) % 80
    shape = _EASYSET_SHAPES[k % 10]
    ink = _EASYSET_COLOURS[k // 10]
    if shape == "page":
        _page(c, x + 3, y + 1, x + 13, y + 15)
        c.fill(x + 5, y + 3, x + 11, y + 5, ink)
    elif shape == "pages":
        _page(c, x + 5, y + 1, x + 14, y + 12, lines=False)
        _page(c, x + 2, y + 4, x + 11, y + 15)
        c.fill(x + 4, y + 6, x + 9, y + 8, ink)
    elif shape == "twoup":
        c.fill(x + 1, y + 3, x + 15, y + 13, WHITE)
        c.frame(x + 1, y + 3, x + 15, y + 13, BLACK)
        c.fill(x + 3, y + 5, x + 7, y + 11, ink)
        c.fill(x + 9, y + 5, x + 13, y + 11, ink)
    elif shape == "booklet":
        c.triangle([(x + 1, y + 4), (x + 8, y + 2), (x + 8, y + 14)], ink)
        c.triangle([(x + 15, y + 4), (x + 8, y + 2), (x + 8, y + 14)], ink)
        c.line(x + 8, y + 2, x + 8, y + 14, BLACK)
    elif shape == "staple":
        _page(c, x + 3, y + 1, x + 13, y + 15)
        c.line(x + 4, y + 5, x + 8, y + 1, ink)
        c.line(x + 5, y + 5, x + 9, y + 1, ink)
    elif shape == "star":
        c.triangle([(x + 8, y + 1), (x + 3, y + 14), (x + 13, y + 14)], ink)
        c.triangle([(x + 1, y + 6), (x + 15, y + 6), (x + 8, y + 11)], ink)
    elif shape == "folder":
        c.fill(x + 1, y + 5, x + 15, y + 14, ink)
        c.fill(x + 1, y + 3, x + 7, y + 5, ink)
        c.frame(x + 1, y + 5, x + 15, y + 14, BLACK)
    elif shape == "envelope":
        c.fill(x + 1, y + 4, x + 15, y + 13, WHITE)
        c.frame(x + 1, y + 4, x + 15, y + 13, ink)
        c.line(x + 1, y + 4, x + 8, y + 9, ink)
        c.line(x + 14, y + 4, x + 8, y + 9, ink)
    elif shape == "printer":
        c.fill(x + 4, y + 2, x + 12, y + 7, WHITE)
        c.frame(x + 4, y + 2, x + 12, y + 7, BLACK)
        c.fill(x + 1, y + 7, x + 15, y + 13, ink)
        c.frame(x + 1, y + 7, x + 15, y + 13, BLACK)
    else:
        c.disc(x + 5.5, y + 6, 3.5, ink)
        c.disc(x + 10.5, y + 6, 3.5, ink)
        c.triangle([(x + 2, y + 7), (x + 14, y + 7), (x + 8, y + 14)], ink)


DRAWINGS = {name[5:]: f for name, f in globals().items() if name.startswith("draw_")}


class ListError(Exception):
    pass


def draw(drawing, width, height, where, index=0, picture_id=0):
    """A canvas with the drawing; a strip (height a multiple of width > 1) holds square pictures."""
    if drawing not in DRAWINGS:
        raise ListError(f"{where}: expected a drawing ({', '.join(sorted(DRAWINGS))}), not {drawing}")
    canvas = Canvas(width, height, picture_id)
    f = DRAWINGS[drawing]
    if height > width > 1 and height % width == 0 and height // width >= 2 and width >= 16:
        for k in range(height // width):
            f(canvas, 0, k * width, width, width, index + k)
    else:
        f(canvas, 0, 0, width, height, index)
    return canvas


def nearest(colour, palette):
    return min(range(len(palette)), key=lambda i: sum((a - b) ** 2 for a, b in zip(colour, palette[i])))


def palette_for(bits):
    if bits == 1:
        return [BLACK, WHITE]
    if bits == 4:
        return PALETTE16
    if bits == 8:
        extra = [(r, g, b) for r in range(0, 256, 51) for g in range(0, 256, 51) for b in range(0, 256, 51)]
        return (PALETTE16 + extra + [(0, 0, 0)] * 256)[:256]
    return []


def dib_rows(rows, width, bits, palette):
    """Bottom-up packed rows of a DIB from rows of colours (top first)."""
    out = bytearray()
    stride = (width * bits + 31) // 32 * 4
    cache = {}
    for row in reversed(rows):
        line = bytearray()
        if bits >= 24:
            for colour in row:
                line += bytes([colour[2], colour[1], colour[0]]) + (b"\xff" if bits == 32 else b"")
        else:
            acc, count = 0, 0
            for colour in row:
                if colour not in cache:
                    cache[colour] = nearest(colour, palette)
                acc = (acc << bits) | cache[colour]
                count += bits
                if count == 8:
                    line.append(acc)
                    acc, count = 0, 0
            if count:
                line.append(acc << (8 - count))
        out += line + b"\0" * (stride - len(line))
    return bytes(out)


def info_header(width, height, bits, image_size, colours):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_size, 2835, 2835, colours, 0)


# Drawings whose 8-bit pictures carry only the colours they use in their colour table.
COMPACT_PALETTE = {"colorsample"}


def bmp_file(width, height, bits, rows, compact=False):
    palette = palette_for(bits)
    if compact and bits == 8:
        palette = []
        for row in rows:
            for colour in row:
                if colour not in palette:
                    palette.append(colour)
    pixels = dib_rows(rows, width, bits, palette)
    table = b"".join(bytes([b, g, r, 0]) for r, g, b in palette)
    dib = info_header(width, height, bits, len(pixels), len(palette)) + table + pixels
    return b"BM" + struct.pack("<IHHI", 14 + len(dib), 0, 0, 14 + 40 + len(table)) + dib


def picture_rows(canvas, role):
    """Colour rows of an image (role 'image' of a pair, 'plain') or of a mask."""
    rows = []
    for row in canvas.pixels:
        if role == "mask":
            rows.append([BLACK if p is not None else WHITE for p in row])
        elif role == "image":
            rows.append([p if p is not None else BLACK for p in row])
        elif role == "ink":
            rows.append([BLACK if p is not None else WHITE for p in row])
        else:
            rows.append([p if p is not None else SILVER for p in row])
    return rows


def icon_image(canvas, bits):
    """An icon or cursor image: header with doubled height, colours, XOR pixels, AND mask."""
    width, height = canvas.width, canvas.height
    palette = palette_for(bits)
    xor = dib_rows(picture_rows(canvas, "image"), width, bits, palette)
    mask = dib_rows(picture_rows(canvas, "mask"), width, 1, [BLACK, WHITE])
    table = b"".join(bytes([b, g, r, 0]) for r, g, b in palette)
    return info_header(width, height * 2, bits, len(xor) + len(mask), 0) + table + xor + mask, len(palette)


def directory_file(kind, images):
    """An .ico (kind 1) or .cur (kind 2) file; images are (width, height, colours, planes_or_x,
    bits_or_y, bytes)."""
    out = struct.pack("<HHH", 0, kind, len(images))
    offset = 6 + 16 * len(images)
    for width, height, colours, a, b, data in images:
        out += struct.pack("<BBBBHHII", width % 256, height % 256, colours % 256, 0, a, b, len(data), offset)
        offset += len(data)
    return out + b"".join(image[5] for image in images)


def parse_ids(text, where):
    try:
        if "-" in text:
            first, last = (int(v) for v in text.split("-"))
        else:
            first = last = int(text)
    except ValueError:
        raise ListError(f"{where}: expected an id or a range FIRST-LAST, not {text}") from None
    if not 1 <= first <= last <= 0xFFFF:
        raise ListError(f"{where}: expected ids from 1 to 65535 in ascending order")
    return range(first, last + 1)


def parse_size(text, where):
    try:
        width, height = (int(v) for v in text.lower().split("x"))
    except ValueError:
        raise ListError(f"{where}: expected a size WIDTHxHEIGHT, not {text}") from None
    if not (1 <= width <= 1024 and 1 <= height <= 2048):
        raise ListError(f"{where}: expected a size up to 1024 x 2048")
    return width, height


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: pictures.py LIST OUTDIR")
    list_path, out_dir = sys.argv[1], sys.argv[2]
    pictures_dir = os.path.join(out_dir, "pictures")
    os.makedirs(pictures_dir, exist_ok=True)
    statements = []
    seen = {}
    try:
        with open(list_path, encoding="utf-8") as f:
            lines = f.readlines()
        for number, line in enumerate(lines, 1):
            where = f"{list_path}:{number}"
            fields = line.split("#", 1)[0].split()
            if not fields:
                continue
            kind = fields[0]
            if kind == "bitmap":
                if len(fields) not in (5, 6):
                    raise ListError(f"{where}: expected bitmap IDS SIZE BITS DRAWING [pairs | masks]")
                ids = parse_ids(fields[1], where)
                sizes = [parse_size(size, where) for size in fields[2].split(",")]
                bits = int(fields[3]) if fields[3] in ("1", "4", "8", "24") else None
                if bits is None:
                    raise ListError(f"{where}: expected 1, 4, 8 or 24 bits, not {fields[3]}")
                layout = fields[5] if len(fields) == 6 else "plain"
                mask_of = None
                if layout.startswith("mask:"):
                    if not layout[5:].isdigit():
                        raise ListError(f"{where}: expected mask:ID, not {layout}")
                    layout, mask_of = "mask", int(layout[5:])
                if layout not in ("plain", "pairs", "mpairs", "masks", "ink", "panel", "image", "mask"):
                    raise ListError(f"{where}: expected pairs, mpairs, image, mask:ID, masks, ink or panel, not {layout}")
                for n, rid in enumerate(ids):
                    if ("bitmap", rid) in seen:
                        raise ListError(f"{where}: expected a new id, bitmap {rid} is at {seen[('bitmap', rid)]}")
                    seen[("bitmap", rid)] = where
                    width, height = sizes[n % len(sizes)]
                    if layout == "panel":
                        role, picture_id = panel_role(rid)
                        canvas = draw(fields[4], width, height, where, picture_id, picture_id)
                    else:
                        if layout == "mpairs":
                            role, picture_id = ("mask", rid + 1) if n % 2 == 0 else ("image", rid)
                        elif layout == "pairs":
                            role, picture_id = ("image", rid) if n % 2 == 0 else ("mask", rid - 1)
                        elif layout == "mask":
                            role, picture_id = "mask", mask_of + n
                        else:
                            role, picture_id = {"plain": "plain", "masks": "mask", "ink": "ink", "image": "image"}[layout], rid
                        # Both halves of a pair draw the same picture, so that the mask outlines its image.
                        if layout in ("pairs", "mpairs"):
                            index = ids[0] + n // 2
                        else:
                            index = picture_id
                        canvas = draw(fields[4], width, height, where, index, picture_id)
                    file_bits = 1 if role in ("mask", "ink") else bits
                    name = f"bitmap_{rid}.bmp"
                    with open(os.path.join(pictures_dir, name), "wb") as out:
                        out.write(bmp_file(width, height, file_bits, picture_rows(canvas, role),
                                           fields[4] in COMPACT_PALETTE))
                    statements.append(f"{rid} BITMAP \"pictures/{name}\"")
            elif kind == "icon":
                if len(fields) < 4:
                    raise ListError(f"{where}: expected icon ID DRAWING SIZE/BITS ...")
                (rid,) = parse_ids(fields[1], where)
                images = []
                for spec in fields[3:]:
                    size, _, bits_text = spec.partition("/")
                    width, height = parse_size(size, where)
                    if bits_text not in ("4", "8", "32"):
                        raise ListError(f"{where}: expected icon bits 4, 8 or 32, not {bits_text}")
                    bits = int(bits_text)
                    data, colours = icon_image(draw(fields[2], width, height, where, rid), bits)
                    images.append((width, height, colours if colours < 256 else 0, 1, bits, data))
                name = f"icon_{rid}.ico"
                with open(os.path.join(pictures_dir, name), "wb") as out:
                    out.write(directory_file(1, images))
                statements.append(f"{rid} ICON \"pictures/{name}\"")
            elif kind == "cursor":
                if len(fields) != 3:
                    raise ListError(f"{where}: expected cursor ID DRAWING")
                (rid,) = parse_ids(fields[1], where)
                data, _ = icon_image(draw(fields[2], 32, 32, where, rid), 1)
                name = f"cursor_{rid}.cur"
                with open(os.path.join(pictures_dir, name), "wb") as out:
                    out.write(directory_file(2, [(32, 32, 2, 8, 4, data)]))  # hot spot at the finger tip
                statements.append(f"{rid} CURSOR \"pictures/{name}\"")
            else:
                raise ListError(f"{where}: expected bitmap, icon or cursor, not {kind}")
    except ListError as error:
        sys.exit(str(error))
    with open(os.path.join(out_dir, "pictures.rc"), "w") as out:
        out.write("// Generated by pictures.py from " + os.path.basename(list_path) + ".\n")
        out.write("\n".join(statements) + "\n")


if __name__ == "__main__":
    main()
