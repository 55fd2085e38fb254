// The result-code texts are read once when the library loads and live until it is unloaded.
#include "easyset/easyset_sprinst_texts.h"

#include <cctype>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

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
    {"ERMSG_00", nullptr}, {"ERMSG_01", nullptr}, {"ERMSG_02", nullptr},   {"ERMSG_03", nullptr}, {"ERMSG_04", nullptr},
    {"ERMSG_05", nullptr}, {"ERMSG_06", nullptr}, {"ERMSG_07", nullptr},   {"ERMSG_08", nullptr}, {"ERMSG_09", nullptr},
    {"ERMSG_10", nullptr}, {"ERMSG_11", nullptr}, {"ERMSG_12", nullptr},   {"ERMSG_13", nullptr}, {"ERMSG_14", nullptr},
    {"ERMSG_15", nullptr}, {"ERMSG_XX", nullptr}, {"ERMSG_LINE", nullptr},
};
constexpr int kOtherCode = 16;
// The text that names a refused value, with a %s for the line and one for the setting.
constexpr int kRefusedValue = 17;

// What the thread's last call refused, and the text last composed from it.
struct Refusal {
    int code = -1;
    std::string line, setting;
    std::string told;
};
thread_local Refusal t_refusal;

// `format` with each "%s" replaced by the next of `values`.
std::string Filled(const char* format, std::initializer_list<std::string_view> values)
{
    std::string out;
    auto next = values.begin();
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's' && next != values.end()) {
            out += *next++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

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
    const char* text = "";
    if (code >= 0 && code < kOtherCode && g_texts[code].text) text = g_texts[code].text;
    else if (g_texts[kOtherCode].text) text = g_texts[kOtherCode].text;
    const Refusal& refusal = t_refusal;
    if (refusal.code != code || refusal.setting.empty() || !g_texts[kRefusedValue].text) return text;
    t_refusal.told = std::string(text) + " " + Filled(g_texts[kRefusedValue].text, {refusal.line, refusal.setting});
    return t_refusal.told.c_str();
}

void Es_SetSprinstRefusal(int code, std::string_view line, std::string_view setting)
{
    t_refusal.code = code;
    t_refusal.line = line;
    t_refusal.setting = setting;
}

const char* Es_SprinstRefusal(int* code)
{
    if (code) *code = t_refusal.code;
    if (t_refusal.setting.empty()) return "";
    t_refusal.told = t_refusal.line + "\t" + t_refusal.setting;
    return t_refusal.told.c_str();
}
