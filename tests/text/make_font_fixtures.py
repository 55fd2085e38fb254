#!/usr/bin/env python3
"""Makes the small font fixtures of the text tests and the fuzz seed corpus from the Debian fonts
(fonts-dejavu-core, fonts-ipafont-gothic), with fontTools' subsetter. Run once from the
repository root with the system Python; the outputs are committed:
    /usr/bin/python3 tests/text/make_font_fixtures.py

- tests/data/fonts/latin_subset.ttf: DejaVu Sans for "AÁBé -" with its hinting tables; "Á" and
  "é" are composite glyphs (base letter and accent).
- tests/data/fonts/japanese_subset.ttf: IPAGothic for "あア日本語", long 'loca' format.
- tests/data/fonts/pair.ttc: a collection of the two.
"""
import shutil

from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.ttLib.ttCollection import TTCollection

SOURCES = [
    ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "AÁBé -", "tests/data/fonts/latin_subset.ttf"),
    ("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", "あア日本語", "tests/data/fonts/japanese_subset.ttf"),
]


def make_subset(source, text, output):
    options = subset.Options()
    options.hinting = True
    options.layout_features = []
    options.name_IDs = [1, 2]
    options.name_languages = [0x0409, 0x0411]
    options.notdef_outline = True
    options.recalc_bounds = False
    font = TTFont(source)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    for tag in ("GSUB", "GPOS", "GDEF", "kern", "MATH", "FFTM", "vhea", "vmtx"):
        if tag in font:
            del font[tag]
    font.save(output)


def main():
    for source, text, output in SOURCES:
        make_subset(source, text, output)
    collection = TTCollection()
    collection.fonts = [TTFont(output) for _, _, output in SOURCES]
    collection.save("tests/data/fonts/pair.ttc")
    for _, _, output in SOURCES:
        shutil.copy(output, "fuzz/corpus/truetype_reader/")
    shutil.copy("tests/data/fonts/pair.ttc", "fuzz/corpus/truetype_reader/")


if __name__ == "__main__":
    main()
