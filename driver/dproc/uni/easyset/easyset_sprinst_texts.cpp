// The result-code texts are read once when the library loads and live until it is unloaded.
#include "easyset/easyset_sprinst_texts.h"

#include <cctype>
#include <cstring>

#include "win/kernel32.h"
#include "xpd/xpd_file.h"
#include "xpd/xpd_records.h"

namespace {

constexpr DWORD kTextBytes = 290;

struct SprinstErrorText {
    const char* name;
    char* text;
};

SprinstErrorText g_texts[] = {
    {"ERMSG_00", nullptr}, {"ERMSG_01", nullptr}, {"ERMSG_02", nullptr}, {"ERMSG_03", nullptr}, {"ERMSG_04", nullptr},
    {"ERMSG_05", nullptr}, {"ERMSG_06", nullptr}, {"ERMSG_07", nullptr}, {"ERMSG_08", nullptr}, {"ERMSG_09", nullptr},
    {"ERMSG_10", nullptr}, {"ERMSG_11", nullptr}, {"ERMSG_12", nullptr}, {"ERMSG_13", nullptr}, {"ERMSG_14", nullptr},
    {"ERMSG_15", nullptr}, {"ERMSG_XX", nullptr},
};
constexpr int kOtherCode = 16;

bool SameName(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
        if (!*a) return true;
    }
}

}  // namespace

void Es_LoadSprinstErrorTexts(XpdFile* file)
{
    if (!file) return;
    Xpd_VisitTextItems(file, "DDFUM_ErrMsg", [&](const char* key, const XpdTextItem& item) {
        for (SprinstErrorText& row : g_texts) {
            if (!SameName(row.name, key) || row.text) continue;
            auto* text = static_cast<char*>(LocalAlloc(LPTR, kTextBytes));
            if (!text) return false;
            Xpd_ReadString(file, item.value, text, kTextBytes);
            row.text = text;
        }
        return true;
    });
}

void Es_FreeSprinstErrorTexts()
{
    for (SprinstErrorText& row : g_texts) {
        LocalFree(row.text);
        row.text = nullptr;
    }
}

const char* SPRINST_GetErrorMsg(int code)
{
    if (code >= 0 && code < kOtherCode && g_texts[code].text) return g_texts[code].text;
    return g_texts[kOtherCode].text ? g_texts[kOtherCode].text : "";
}
