// The checks of watermark records: the font face a display can show, and the entries of the
// watermark display order.
#include "ui/ui_common.h"

#include <cstring>

#include "model/truetype_lookup.h"
#include "win/gdi32.h"
#include "win/wstr.h"

void Ui_CheckWatermarkFont(WatermarkInfo* info)
{
    if (!info) return;
    bool found = false;
    if (HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr)) {
        WCHAR face[LF_FACESIZE + 1] = {};
        for (size_t i = 0; i < LF_FACESIZE && info->szFontName[i]; ++i) face[i] = info->szFontName[i];
        LOGFONTW font{};
        found = face[0] != 0 && Mdl_FindTrueTypeFont(dc, nullptr, face, 0, &font);
        DeleteDC(dc);
    }
    if (found) return;
    std::memset(info->szFontName, 0, sizeof info->szFontName);
    std::memcpy(info->szFontName, u"Arial", 5 * sizeof(WCHAR));
}

BOOL Ui_WatermarkOrderMatches(const WatermarkOrderEntry* entry, const WatermarkInfo* info)
{
    if (!entry || !info) return FALSE;
    char entryKey[33] = {}, infoKey[33] = {};
    std::memcpy(entryKey, entry->key, 32);
    std::memcpy(infoKey, info->szKey, 32);
    if (entryKey[0]) return infoKey[0] && std::strcmp(entryKey, infoKey) == 0;
    if (infoKey[0]) return FALSE;
    for (int i = 0; i < 32; ++i) {
        if (entry->name[i] != info->szWmkTitle[i]) return FALSE;
        if (!entry->name[i]) break;
    }
    return TRUE;
}

void Ui_MakeWatermarkOrderEntry(WatermarkOrderEntry* out, const WatermarkInfo* info, LONG shared)
{
    if (!out || !info) return;
    std::memset(out, 0, sizeof *out);
    std::memcpy(out->key, info->szKey, sizeof out->key);
    out->key[31] = 0;
    std::memcpy(out->name, info->szWmkTitle, sizeof out->name);
    out->name[31] = 0;
    out->shared = shared;
}
