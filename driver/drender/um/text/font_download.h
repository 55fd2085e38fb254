// Downloaded fonts of a job: their names, the list of fonts with the characters already sent, the
// font headers, TrueType and bitmap characters, and the download of one string's glyphs under
// the printer's font-memory budget. Everything is written through the job's PCL XL writer.
#pragma once

#include "pclxl/xl_font.h"
#include "truetype_font.h"
#include "win/winddi.h"

#include <vector>

constexpr WORD kDownloadedFontLimit = 200;   // fonts alive at once; then slots are reused
constexpr WORD kDownloadedFontInitial = 20;  // entries made at job start
constexpr size_t kDownloadedNameLength = 64;

// Characters sent under one font key (bitmap font) or one style and glyph-index form (TrueType).
struct DownloadedCharSet {
    DWORD key;         // font key of a bitmap font; 0 for a TrueType font
    DWORD style;       // style code of a TrueType font (0, 1, 2 or 4)
    DWORD glyphIndex;  // TrueType: the codes are glyph indexes
    DWORD bits[2048];  // one bit per code: code c is bit 0x80000000 >> (c % 32) of word c / 32
};
static_assert(sizeof(DownloadedCharSet) == 8204);

struct DownloadedFont {
    char name[kDownloadedNameLength];
    WORD recordCount;
    DownloadedCharSet** records;
};
static_assert(sizeof(DownloadedFont) == 80);

// The job's list (kept in the RenderPdev). Zero-filled means "no list yet".
struct TrueTypeFiles;  // the job's checked TrueType files (render_text_out.cpp)

struct DownloadedFontList {
    DownloadedFont* fonts;
    WORD capacity;
    WORD count;
    WORD nextSlot;
    SHORT currentFont;    // -1 when none
    SHORT currentRecord;  // -1 when none
    WORD reserved;
    DWORD currentFontKey;                         // key of the last SetFont, 0 for none
    char currentFontName[kDownloadedNameLength];  // name of the last SetFont, zero-padded
    TrueTypeFiles* trueTypeFiles;                 // owned by the renderer, freed before the list
};

// What a realization of a downloaded font is: its key, style, glyph-index form and kind.
struct DownloadFontIdentity {
    DWORD key;
    DWORD style;
    bool glyphIndex;
    bool bitmap;
    const char* familyName;  // 8-bit family name, at most 64 bytes
};

// Makes the list with room for the initial entries (job start); false when memory runs out.
bool Xl_CreateDownloadedFontList(DownloadedFontList& list);
// Sends RemoveFont for every downloaded font and empties the list; clears the current font and
// the cached character angle.
void Xl_RemoveDownloadedFonts(XlWriter& xl, DownloadedFontList& list);
// Frees the list without writing anything (job end).
void Xl_FreeDownloadedFontList(DownloadedFontList& list);

// "BP", the key in 8 digits, a style digit and a form digit (0 character codes, 1 glyph indexes,
// 2 bitmap), then the family name; cut to 63 characters. Style and form are part of the name so
// that two realizations that differ only in them never define the same font name twice in a job.
void Xl_MakeDownloadFontName(const DownloadFontIdentity& font, char (&out)[kDownloadedNameLength]);
bool Xl_IsFontDownloaded(const DownloadedFontList& list, const DownloadFontIdentity& font);
// True when found (it becomes the current font); false when it was added (or could not be).
bool Xl_FindOrAddDownloadedFont(XlWriter& xl, DownloadedFontList& list, const DownloadFontIdentity& font);
// True when the code was already marked in the current record; otherwise marks it (unless
// `testOnly`) and answers false. Without a current record: false, nothing marked.
bool Xl_TestAndMarkChar(DownloadedFontList& list, WORD code, bool testOnly);

// Font header of a downloaded font. `trueType` is the font's checked image, or null (no 'GT'
// segment, or a bitmap font). With `sizeOnly` nothing is written and the byte estimate returned.
DWORD Xl_WriteFontHeader(XlWriter& xl, const char* name, const TrueTypeFont* trueType, bool bitmap, WORD resolutionX,
                         WORD resolutionY, bool sizeOnly);

// One TrueType character and, for a composite glyph, its components; returns the glyph bytes.
// Glyph id: the code itself in glyph-index form, else the font's cmap, else `engineGlyph`.
DWORD Xl_DownloadTrueTypeChar(XlWriter& xl, const TrueTypeFont& font, const char* name, WORD code, HGLYPH engineGlyph,
                              bool defaultCharacter, bool glyphIndex, bool sizeOnly);
// The glyph id a TrueType character is sent with (0: none).
uint16_t Xl_TrueTypeGlyphId(const TrueTypeFont& font, WORD code, HGLYPH engineGlyph, bool glyphIndex);
// True when every glyph of the string fits the 16-bit size field of a class 1 character.
bool Xl_TrueTypeGlyphsFit(const TrueTypeFont& font, const WORD* codes, const GLYPHPOS* glyphs, ULONG count,
                          bool glyphIndex);

// One bitmap character from the engine's rendered glyph; returns the bitmap's data bytes.
DWORD Xl_DownloadBitmapChar(XlWriter& xl, FONTOBJ* fo, GLYPHPOS& glyph, const char* name, WORD code, bool sizeOnly);

// Everything the download of one string needs.
struct StringDownload {
    FONTOBJ* fo;
    DownloadFontIdentity font;
    const TrueTypeFont* trueType;  // the checked image of a TrueType font, null in bitmap form
    WCHAR defaultCharacter;        // IFIMETRICS.wcDefaultChar
    DWORD budget;                  // printer font memory in bytes, 0 for none
    WORD resolutionX, resolutionY;
};

// Downloads the font (once) and the string's new characters, and fills `codes` with the codes
// the Text operator prints and `name` with the font name. `characters` are the string's codes
// (the wide characters, or glyph indexes in glyph-index form).
void Xl_DownloadString(XlWriter& xl, DownloadedFontList& list, const StringDownload& download, const WORD* characters,
                       GLYPHPOS* glyphs, ULONG count, std::vector<WORD>& codes, char (&name)[kDownloadedNameLength]);
