#!/usr/bin/env python3
"""Resource compiler: reads a resource script (.rc) and writes the library's resource table.

The script language is the usual one of resource scripts, as far as the driver's libraries need
it: LANGUAGE, DIALOG and DIALOGEX with their controls, STRINGTABLE, MENU, BITMAP, ICON and CURSOR
files, comments, and the preprocessor lines #include "file", #define NAME value and #pragma. The
resources are stored in the Windows binary formats (dialog templates, menus, string blocks of 16,
DIBs without their file header, icon and cursor images with their group directories), so that the
platform's readers and other resource compilers see the same bytes.

Output: a blob of all resource bytes (each 8-byte aligned), an assembler file that embeds it, and
a C++ fragment defining kModuleResources, the MODULE_RESOURCE table over the blob.

    rescomp.py SCRIPT --symbol NAME --blob OUT.bin --asm OUT.S --table OUT.inc [-I DIR]...

Errors are reported as "file:line: expected ..." and the run fails.
"""

import argparse
import os
import struct
import sys

RT_CURSOR, RT_BITMAP, RT_ICON, RT_MENU, RT_DIALOG, RT_STRING = 1, 2, 3, 4, 5, 6
RT_GROUP_CURSOR, RT_GROUP_ICON = 12, 14

WS_CHILD_VISIBLE = 0x50000000
WS_CAPTION = 0x00C00000
DS_SETFONT = 0x00000040
DEFAULT_DIALOG_STYLE = 0x80880000  # WS_POPUP | WS_BORDER | WS_SYSMENU

# Predefined window classes, stored as ordinals.
CLASS_ORDINALS = {"BUTTON": 0x80, "EDIT": 0x81, "STATIC": 0x82, "LISTBOX": 0x83, "SCROLLBAR": 0x84,
                  "COMBOBOX": 0x85}

# Control keywords: class, whether a text comes first, the style without a style argument, and the
# style that a given style argument is combined with (both before WS_CHILD | WS_VISIBLE).
CONTROL_KEYWORDS = {
    "LTEXT": ("STATIC", True, 0x00020000, 0x0),
    "RTEXT": ("STATIC", True, 0x00020002, 0x2),
    "CTEXT": ("STATIC", True, 0x00020001, 0x1),
    "PUSHBUTTON": ("BUTTON", True, 0x00010000, 0x00010000),
    "DEFPUSHBUTTON": ("BUTTON", True, 0x00010001, 0x00010001),
    "GROUPBOX": ("BUTTON", True, 0x7, 0x7),
    "AUTOCHECKBOX": ("BUTTON", True, 0x00010003, 0x00010003),
    "CHECKBOX": ("BUTTON", True, 0x00010002, 0x00010002),
    "AUTORADIOBUTTON": ("BUTTON", True, 0x00010009, 0x9),
    "RADIOBUTTON": ("BUTTON", True, 0x00010004, 0x4),
    "EDITTEXT": ("EDIT", False, 0x00810000, 0x00810000),
    "COMBOBOX": ("COMBOBOX", False, 0x00010000, 0x0),
    "LISTBOX": ("LISTBOX", False, 0x00800001, 0x00800001),
    "SCROLLBAR": ("SCROLLBAR", False, 0x0, 0x0),
}

MF_POPUP, MF_END, MF_GRAYED, MF_CHECKED = 0x10, 0x80, 0x01, 0x08


class ScriptError(Exception):
    pass


class Token:
    def __init__(self, kind, value, where):
        self.kind, self.value, self.where = kind, value, where  # kind: num, str, word, punct

    def __repr__(self):
        return f"{self.kind}:{self.value!r}"


def unescape(body, where):
    """A quoted text's characters: "" is a quote, backslash escapes \\n \\t \\r \\\\ \\" and \\0."""
    out, i = [], 0
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body):
            n = body[i + 1]
            mapped = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", "\"": "\"", "0": "\0"}.get(n)
            if mapped is None:
                raise ScriptError(f"{where}: expected an escape \\n \\t \\r \\\\ \\\" or \\0")
            out.append(mapped)
            i += 2
        elif c == "\"":  # the second of a doubled quote
            out.append("\"")
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


class Lexer:
    """Tokens of a script and the files it includes, with #define names replaced."""

    def __init__(self, path, include_dirs):
        self.include_dirs = include_dirs
        self.defines = {}
        self.tokens = []
        self.read_file(path)
        self.pos = 0

    def find_include(self, name, base, where):
        for folder in [os.path.dirname(base)] + self.include_dirs:
            candidate = os.path.join(folder, name)
            if os.path.exists(candidate):
                return candidate
        raise ScriptError(f"{where}: expected an existing file, not \"{name}\"")

    def read_file(self, path):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        text = text.replace("\r\n", "\n")
        lines = text.split("\n")
        in_comment = False
        for number, line in enumerate(lines, 1):
            where = f"{path}:{number}"
            stripped = line.strip()
            if not in_comment and stripped.startswith("#"):
                self.directive(stripped, path, where)
                continue
            in_comment = self.scan_line(line, where, in_comment)

    def directive(self, line, path, where):
        words = line[1:].split(None, 1)
        name = words[0] if words else ""
        rest = words[1].strip() if len(words) > 1 else ""
        if name == "include":
            if not (rest.startswith("\"") and rest.endswith("\"")):
                raise ScriptError(f"{where}: expected #include \"file\"")
            self.read_file(self.find_include(rest[1:-1], path, where))
        elif name == "define":
            parts = rest.split(None, 1)
            if not parts:
                raise ScriptError(f"{where}: expected #define NAME value")
            saved = self.tokens
            self.tokens = []
            self.scan_line(parts[1] if len(parts) > 1 else "", where, False)
            self.defines[parts[0]] = self.tokens
            self.tokens = saved
        elif name == "pragma":
            pass  # code_page: scripts are read as UTF-8
        else:
            raise ScriptError(f"{where}: expected #include, #define or #pragma")

    def scan_line(self, line, where, in_comment):
        i, n = 0, len(line)
        while i < n:
            if in_comment:
                end = line.find("*/", i)
                if end < 0:
                    return True
                i, in_comment = end + 2, False
                continue
            c = line[i]
            if c.isspace():
                i += 1
            elif line.startswith("//", i):
                break
            elif line.startswith("/*", i):
                in_comment, i = True, i + 2
            elif c == "\"":
                j = i + 1
                while True:
                    if j >= n:
                        raise ScriptError(f"{where}: expected a closing quote")
                    if line[j] == "\\":
                        j += 2
                        continue
                    if line[j] == "\"":
                        if j + 1 < n and line[j + 1] == "\"":
                            j += 2
                            continue
                        break
                    j += 1
                self.tokens.append(Token("str", unescape(line[i + 1:j], where), where))
                i = j + 1
            elif c.isdigit():
                j = i
                while j < n and (line[j].isalnum()):
                    j += 1
                word = line[i:j]
                digits = word.rstrip("lLuU")
                try:
                    value = int(digits, 16) if digits.lower().startswith("0x") else int(digits, 10)
                except ValueError:
                    raise ScriptError(f"{where}: expected a number, not {word}") from None
                self.tokens.append(Token("num", value, where))
                i = j
            elif c.isalpha() or c == "_":
                j = i
                while j < n and (line[j].isalnum() or line[j] == "_"):
                    j += 1
                word = line[i:j]
                if word in self.defines:
                    self.tokens.extend(Token(t.kind, t.value, where) for t in self.defines[word])
                else:
                    self.tokens.append(Token("word", word, where))
                i = j
            elif c in ",|&()+-~{}":
                self.tokens.append(Token("punct", c, where))
                i += 1
            else:
                raise ScriptError(f"{where}: expected a word, number, text or punctuation, not {c!r}")
        return in_comment

    # ---- reading tokens ----
    def peek(self, offset=0):
        p = self.pos + offset
        return self.tokens[p] if p < len(self.tokens) else None

    def where(self):
        t = self.peek()
        return t.where if t else (self.tokens[-1].where if self.tokens else "script")

    def next(self, what):
        t = self.peek()
        if t is None:
            raise ScriptError(f"{self.where()}: expected {what}, not the end of the script")
        self.pos += 1
        return t

    def is_word(self, *words):
        t = self.peek()
        return t is not None and t.kind == "word" and t.value.upper() in words

    def is_punct(self, c):
        t = self.peek()
        return t is not None and t.kind == "punct" and t.value == c

    def expect_word(self, *words):
        t = self.next(" or ".join(words))
        if t.kind != "word" or t.value.upper() not in words:
            raise ScriptError(f"{t.where}: expected {' or '.join(words)}, not {t.value}")
        return t.value.upper()

    def expect_string(self, what="a quoted text"):
        t = self.next(what)
        if t.kind != "str":
            raise ScriptError(f"{t.where}: expected {what}, not {t.value}")
        return t.value

    def skip_comma(self):
        if self.is_punct(","):
            self.pos += 1

    def comma(self):
        t = self.next("a comma")
        if t.kind != "punct" or t.value != ",":
            raise ScriptError(f"{t.where}: expected a comma, not {t.value}")

    # ---- numeric expressions: | & + - ~ NOT and parentheses over numbers ----
    def primary(self):
        t = self.next("a number")
        if t.kind == "num":
            return t.value
        if t.kind == "punct" and t.value == "(":
            value = self.expression()
            close = self.next("')'")
            if close.value != ")":
                raise ScriptError(f"{close.where}: expected ')'")
            return value
        if t.kind == "punct" and t.value == "~":
            return ~self.primary() & 0xFFFFFFFF
        if t.kind == "punct" and t.value == "-":
            return -self.primary()
        raise ScriptError(f"{t.where}: expected a number, not {t.value}")

    def expression(self):
        value = self.primary()
        while self.peek() is not None and self.peek().kind == "punct" and self.peek().value in "|&+-":
            op = self.next("an operator").value
            rhs = self.primary()
            value = {"|": value | rhs, "&": value & rhs, "+": value + rhs, "-": value - rhs}[op]
        return value

    def style(self, base):
        """A style argument: terms joined by |, each a number or NOT number (which clears bits)."""
        value = base
        while True:
            if self.is_word("NOT"):
                self.pos += 1
                value &= ~self.primary() & 0xFFFFFFFF
            else:
                value |= self.primary() & 0xFFFFFFFF
            if not self.is_punct("|"):
                return value
            self.pos += 1

    def at_end(self):
        return self.pos >= len(self.tokens)


# ---- binary writers ----
def u16(v):
    return struct.pack("<H", v & 0xFFFF)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def s16(v, where):
    if not -32768 <= v <= 32767:
        raise ScriptError(f"{where}: expected a coordinate from -32768 to 32767, not {v}")
    return struct.pack("<h", v)


def wide(text):
    return text.encode("utf-16-le") + b"\0\0"


def name_or_ordinal(value):
    """An ordinal (0xFFFF then the number) or a terminated UTF-16 text."""
    if isinstance(value, int):
        return u16(0xFFFF) + u16(value)
    return wide(value)


def align4(data):
    return data + b"\0" * (-len(data) % 4)


class Dialog:
    def __init__(self, extended):
        self.extended = extended
        self.style = None
        self.exstyle = 0
        self.help_id = 0
        self.caption = None
        self.font = None  # (points, face, weight, italic, charset)
        self.menu = 0
        self.window_class = 0
        self.controls = []


def class_value(name):
    return CLASS_ORDINALS.get(name.upper(), name) if isinstance(name, str) else name


def write_dialog(d, rect, where):
    style = DEFAULT_DIALOG_STYLE if d.style is None else d.style
    if d.caption is not None:
        style |= WS_CAPTION
    if d.font is not None:
        style |= DS_SETFONT
    x, y, cx, cy = rect
    if d.extended:
        out = u16(1) + u16(0xFFFF) + u32(d.help_id) + u32(d.exstyle) + u32(style)
    else:
        out = u32(style) + u32(d.exstyle)
    out += u16(len(d.controls)) + s16(x, where) + s16(y, where) + s16(cx, where) + s16(cy, where)
    out += name_or_ordinal(d.menu) if d.menu else u16(0)
    out += name_or_ordinal(d.window_class) if d.window_class else u16(0)
    out += wide(d.caption or "")
    if d.font is not None:
        points, face, weight, italic, charset = d.font
        out += u16(points)
        if d.extended:
            out += u16(weight) + bytes([italic & 0xFF, charset & 0xFF])
        out += wide(face)
    for c in d.controls:
        out = align4(out)
        cx_, cy_ = c["rect"][2], c["rect"][3]
        geometry = b"".join(s16(v, c["where"]) for v in (c["rect"][0], c["rect"][1], cx_, cy_))
        if d.extended:
            out += u32(c["help"]) + u32(c["exstyle"]) + u32(c["style"]) + geometry + u32(c["id"])
        else:
            out += u32(c["style"]) + u32(c["exstyle"]) + geometry + u16(c["id"])
        out += name_or_ordinal(class_value(c["class"]))
        out += name_or_ordinal(c["text"])
        out += u16(0)  # no creation data
    return out


class Compiler:
    def __init__(self, lexer):
        self.lx = lexer
        self.language = 0
        self.resources = []  # (type, id, language, bytes, where)
        self.next_icon = 1
        self.next_cursor = 1
        self.strings = {}  # (language, block) -> {index: text}

    def add(self, rtype, rid, data, where):
        for t, i, lang, _, first in self.resources:
            if (t, i, lang) == (rtype, rid, self.language):
                raise ScriptError(f"{where}: expected a new resource, type {rtype} id {rid} is at {first}")
        self.resources.append((rtype, rid, self.language, data, where))

    def run(self):
        lx = self.lx
        while not lx.at_end():
            if lx.is_word("LANGUAGE"):
                lx.pos += 1
                primary = lx.expression()
                lx.comma()
                sub = lx.expression()
                self.language = (sub << 10) | primary
            elif lx.is_word("STRINGTABLE"):
                lx.pos += 1
                self.string_table()
            else:
                t = lx.next("a resource id")
                if t.kind != "num":
                    raise ScriptError(f"{t.where}: expected a resource id, LANGUAGE or STRINGTABLE, not {t.value}")
                if not 1 <= t.value <= 0xFFFF:
                    raise ScriptError(f"{t.where}: expected a resource id from 1 to 65535")
                kind = lx.expect_word("DIALOG", "DIALOGEX", "MENU", "BITMAP", "ICON", "CURSOR")
                if kind in ("DIALOG", "DIALOGEX"):
                    self.dialog(t.value, kind == "DIALOGEX", t.where)
                elif kind == "MENU":
                    self.add(RT_MENU, t.value, u16(0) + u16(0) + self.menu_items(t.where), t.where)
                else:
                    path = lx.find_include(lx.expect_string("a file name"), t.where.rsplit(":", 1)[0], t.where)
                    with open(path, "rb") as f:
                        data = f.read()
                    {"BITMAP": self.bitmap, "ICON": self.icon, "CURSOR": self.cursor}[kind](t.value, data, t.where)
        self.flush_strings()

    # ---- dialogs ----
    def dialog(self, rid, extended, where):
        lx = self.lx
        d = Dialog(extended)
        rect = [lx.expression()]
        for _ in range(3):
            lx.comma()
            rect.append(lx.expression())
        if extended and lx.is_punct(","):
            lx.pos += 1
            d.help_id = lx.expression()
        while not lx.is_word("BEGIN") and not lx.is_punct("{"):
            option = lx.expect_word("STYLE", "EXSTYLE", "CAPTION", "FONT", "MENU", "CLASS", "LANGUAGE", "BEGIN")
            if option == "STYLE":
                d.style = lx.style(0)
            elif option == "EXSTYLE":
                d.exstyle = lx.expression()
            elif option == "CAPTION":
                d.caption = lx.expect_string()
            elif option == "FONT":
                points = lx.expression()
                lx.comma()
                face = lx.expect_string("a font name")
                extra = []
                while extended and lx.is_punct(",") and len(extra) < 3:
                    lx.pos += 1
                    extra.append(lx.expression())
                extra += [0] * (3 - len(extra))
                d.font = (points, face, extra[0], extra[1], extra[2])
            elif option == "MENU":
                d.menu = self.ordinal_or_name()
            elif option == "CLASS":
                d.window_class = self.ordinal_or_name()
            elif option == "LANGUAGE":
                primary = lx.expression()
                lx.comma()
                self.language = (lx.expression() << 10) | primary
        lx.pos += 1
        while not (lx.is_word("END") or lx.is_punct("}")):
            d.controls.append(self.control(extended))
        lx.pos += 1
        if len(d.controls) > 0xFFFF:
            raise ScriptError(f"{where}: expected at most 65535 controls")
        self.add(RT_DIALOG, rid, write_dialog(d, rect, where), where)

    def ordinal_or_name(self):
        t = self.lx.next("a number or a name")
        if t.kind == "num":
            return t.value
        return t.value if t.kind == "str" else t.value.upper()

    def control(self, extended):
        lx = self.lx
        t = lx.next("a control")
        if t.kind != "word":
            raise ScriptError(f"{t.where}: expected a control keyword, not {t.value}")
        keyword = t.value.upper()
        c = {"where": t.where, "exstyle": 0, "help": 0}
        if keyword == "CONTROL":
            c["text"] = self.control_text()
            lx.comma()
            c["id"] = lx.expression()
            lx.comma()
            cls = lx.next("a window class")
            c["class"] = cls.value if cls.kind in ("str", "word") else cls.value
            lx.comma()
            c["style"] = lx.style(WS_CHILD_VISIBLE)
            lx.comma()
            c["rect"] = self.rect()
            self.control_tail(c, extended)
            return c
        if keyword not in CONTROL_KEYWORDS:
            raise ScriptError(f"{t.where}: expected a control keyword (LTEXT, PUSHBUTTON, CONTROL, ...), not {t.value}")
        cls, has_text, default_style, base_style = CONTROL_KEYWORDS[keyword]
        c["class"] = cls
        c["text"] = ""
        if has_text:
            c["text"] = self.control_text()
            lx.comma()
        c["id"] = lx.expression()
        lx.comma()
        c["rect"] = self.rect()
        if lx.is_punct(","):
            lx.pos += 1
            c["style"] = lx.style(base_style | WS_CHILD_VISIBLE)
            self.control_tail(c, extended)
        else:
            c["style"] = default_style | WS_CHILD_VISIBLE
        return c

    def control_text(self):
        t = self.lx.next("a control text")
        if t.kind == "str":
            return t.value
        if t.kind == "num":
            return t.value
        raise ScriptError(f"{t.where}: expected a quoted text or a number, not {t.value}")

    def rect(self):
        lx = self.lx
        values = [lx.expression()]
        for _ in range(3):
            lx.comma()
            values.append(lx.expression())
        return values

    def control_tail(self, c, extended):
        lx = self.lx
        if lx.is_punct(","):
            lx.pos += 1
            c["exstyle"] = lx.expression()
            if extended and lx.is_punct(","):
                lx.pos += 1
                c["help"] = lx.expression()

    # ---- menus ----
    def menu_items(self, where):
        lx = self.lx
        if not (lx.is_word("BEGIN") or lx.is_punct("{")):
            raise ScriptError(f"{lx.where()}: expected BEGIN")
        lx.pos += 1
        items = []
        while not (lx.is_word("END") or lx.is_punct("}")):
            kind = lx.expect_word("POPUP", "MENUITEM")
            if kind == "MENUITEM" and lx.is_word("SEPARATOR"):
                lx.pos += 1
                items.append(("item", 0, 0, ""))
                continue
            text = lx.expect_string("a menu text")
            if kind == "POPUP":
                flags = self.menu_options()
                items.append(("popup", flags | MF_POPUP, None, text, self.menu_items(where)))
            else:
                lx.comma()
                item_id = lx.expression()
                items.append(("item", self.menu_options(), item_id, text))
        lx.pos += 1
        if not items:
            raise ScriptError(f"{where}: expected at least one menu item")
        out = b""
        for n, item in enumerate(items):
            flags = item[1] | (MF_END if n == len(items) - 1 else 0)
            if item[0] == "popup":
                out += u16(flags) + wide(item[3]) + item[4]
            else:
                out += u16(flags) + u16(item[2]) + wide(item[3])
        return out

    def menu_options(self):
        flags = 0
        while self.lx.is_punct(","):
            self.lx.pos += 1
            option = self.lx.expect_word("GRAYED", "CHECKED")
            flags |= MF_GRAYED if option == "GRAYED" else MF_CHECKED
        return flags

    # ---- strings ----
    def string_table(self):
        lx = self.lx
        if not (lx.is_word("BEGIN") or lx.is_punct("{")):
            raise ScriptError(f"{lx.where()}: expected BEGIN")
        lx.pos += 1
        while not (lx.is_word("END") or lx.is_punct("}")):
            where = lx.where()
            sid = lx.expression()
            if not 0 <= sid <= 0xFFFF:
                raise ScriptError(f"{where}: expected a string id from 0 to 65535")
            lx.skip_comma()
            text = lx.expect_string()
            block = self.strings.setdefault((self.language, sid // 16 + 1), {})
            if sid % 16 in block:
                raise ScriptError(f"{where}: expected a new string id, {sid} is given twice")
            block[sid % 16] = text
        lx.pos += 1

    def flush_strings(self):
        for (language, block), texts in sorted(self.strings.items()):
            data = b""
            for index in range(16):
                text = texts.get(index, "")
                encoded = text.encode("utf-16-le")
                data += u16(len(encoded) // 2) + encoded
            saved, self.language = self.language, language
            self.add(RT_STRING, block, data, f"string block {block}")
            self.language = saved

    # ---- pictures ----
    def bitmap(self, rid, data, where):
        if len(data) < 14 + 40 or data[:2] != b"BM":
            raise ScriptError(f"{where}: expected a bitmap file")
        self.add(RT_BITMAP, rid, data[14:], where)

    def directory(self, data, kind, where):
        if len(data) < 6:
            raise ScriptError(f"{where}: expected an icon or cursor file")
        reserved, file_kind, count = struct.unpack_from("<HHH", data, 0)
        if reserved != 0 or file_kind != kind or count == 0 or len(data) < 6 + 16 * count:
            raise ScriptError(f"{where}: expected an {'icon' if kind == 1 else 'cursor'} file")
        entries = []
        for n in range(count):
            w, h, colors, res, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * n)
            if offset + size > len(data) or size < 40:
                raise ScriptError(f"{where}: expected image {n} inside the file")
            entries.append((w, h, colors, res, planes, bits, data[offset:offset + size]))
        return entries

    def icon(self, rid, data, where):
        group = u16(0) + u16(1)
        entries = self.directory(data, 1, where)
        group += u16(len(entries))
        for w, h, colors, res, planes, bits, image in entries:
            self.add(RT_ICON, self.next_icon, image, where)
            group += bytes([w, h, colors, res]) + u16(planes) + u16(bits) + u32(len(image)) + u16(self.next_icon)
            self.next_icon += 1
        self.add(RT_GROUP_ICON, rid, group, where)

    def cursor(self, rid, data, where):
        group = u16(0) + u16(2)
        entries = self.directory(data, 2, where)
        group += u16(len(entries))
        for w, h, colors, res, hot_x, hot_y, image in entries:
            _, dib_w, dib_h, dib_planes, dib_bits = struct.unpack_from("<IiiHH", image, 0)
            self.add(RT_CURSOR, self.next_cursor, u16(hot_x) + u16(hot_y) + image, where)
            group += u16(dib_w) + u16(dib_h) + u16(dib_planes) + u16(dib_bits) + u32(len(image) + 4)
            group += u16(self.next_cursor)
            self.next_cursor += 1
        self.add(RT_GROUP_CURSOR, rid, group, where)


def write_outputs(resources, symbol, blob_path, asm_path, table_path):
    blob = bytearray()
    rows = []
    for rtype, rid, language, data, _ in sorted(resources, key=lambda r: (r[0], r[1], r[2])):
        blob += b"\0" * (-len(blob) % 8)
        rows.append(f"    {{{rtype}, {rid}, {symbol} + {len(blob)}, {len(data)}, {language}}},")
        blob += data
    with open(blob_path, "wb") as f:
        f.write(blob)
    with open(asm_path, "w") as f:
        f.write(f"// Generated by rescomp.py: the resource bytes, read-only.\n"
                f"    .section .rodata\n    .balign 16\n    .globl {symbol}\n    .hidden {symbol}\n"
                f"    .type {symbol}, @object\n{symbol}:\n    .incbin \"{os.path.abspath(blob_path)}\"\n"
                f"    .size {symbol}, . - {symbol}\n    .section .note.GNU-stack,\"\",@progbits\n")
    with open(table_path, "w") as f:
        f.write("// Generated by rescomp.py from the resource script: {type, id, data, size, language}.\n")
        f.write(f"extern \"C\" const unsigned char {symbol}[];\n")
        f.write("const MODULE_RESOURCE kModuleResources[] = {\n")
        f.write("\n".join(rows))
        f.write("\n};\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("script")
    parser.add_argument("--symbol", required=True)
    parser.add_argument("--blob", required=True)
    parser.add_argument("--asm", required=True)
    parser.add_argument("--table", required=True)
    parser.add_argument("-I", dest="include_dirs", action="append", default=[])
    args = parser.parse_args()
    try:
        compiler = Compiler(Lexer(args.script, args.include_dirs))
        compiler.run()
    except ScriptError as error:
        sys.exit(str(error))
    write_outputs(compiler.resources, args.symbol, args.blob, args.asm, args.table)


if __name__ == "__main__":
    main()
