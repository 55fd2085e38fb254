// QELMAR_F's own parts: its resource table (device-font metrics and glyph set, generated from
// data/fonts), the enable list read from QELMAR_D.XPD, and the family list behind the exports.
#pragma once

#include "win/types.h"

#include <cstdint>

// Resource types of the device fonts.
constexpr ULONG kResourceTypePfm = 258;       // XlFontPfm, ids 1-128
constexpr ULONG kResourceTypeMetrics = 259;   // XlFontMetrics, ids 1-128
constexpr ULONG kResourceTypeGlyphSet = 260;  // XlGlyphSet, id 1: the renderer's numeric lookup

// One listed family, as GetXLFontData hands it out.
#pragma pack(push, 1)
struct XlFontEntry {
    uint16_t fontNumber;  // family number n (1-32), also when families before it are left out
    uint8_t name[64];     // ANSI face name (at most 32 bytes) or UTF-16 family name (at most 32 units)
    uint16_t charset;     // 0, 2 or 128
};
#pragma pack(pop)
PIN_FIELD(XlFontEntry, name, 2, 64);
PIN_FIELD(XlFontEntry, charset, 66, 2);
static_assert(sizeof(XlFontEntry) == 68);

// One item of the entry "XLUserDeviceFont" of QELMAR_D.XPD.
#pragma pack(push, 1)
struct XlFontSwitch {
    char faceName[32];  // ANSI, zero-padded
    int32_t enabled;    // 0: the family is left out of the list
};
#pragma pack(pop)
PIN_FIELD(XlFontSwitch, enabled, 32, 4);
static_assert(sizeof(XlFontSwitch) == 36);

// The data of one of QELMAR_F's own resources, or nullptr; `size` receives its length.
const BYTE* Res_FindOwnResource(ULONG type, ULONG id, DWORD* size);

// Loads the enable list once (kept until Res_FreeFontSwitches). FALSE when QELMAR_D.XPD beside
// the library cannot be opened or memory runs out; an absent entry succeeds with no list.
BOOL Res_LoadFontSwitches();
void Res_FreeFontSwitches();
// TRUE unless the list names the family (case ignored) with enabled 0. `name` is ANSI when
// `nameIsAnsi` (NUL-terminated), else 64 bytes of UTF-16 (converted with the ANSI code page for
// the comparison).
BOOL Res_IsFontEnabled(BOOL nameIsAnsi, const void* name);
