#!/usr/bin/env python3
"""Prints, one hex UTF-16 unit a line, the Shift_JIS repertoire as Python's cp932 codec gives it:
every unit that encodes and decodes back to itself, without the controls U+0000-U+001F, U+007F,
U+0080 and the private-use area U+E000-U+F8FF."""
for unit in range(0x10000):
    if 0xD800 <= unit <= 0xDFFF or 0xE000 <= unit <= 0xF8FF or unit < 0x20 or unit in (0x7F, 0x80):
        continue
    try:
        data = chr(unit).encode("cp932")
    except UnicodeEncodeError:
        continue
    if data.decode("cp932") == chr(unit):
        print(f"{unit:04X}")
