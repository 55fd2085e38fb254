// The tab tooltips of the printing-preferences sheet, matched to the tabs by caption text.
#include "ui/ui_tab_tips.h"

#include <strings.h>

#include <cstring>

#include "win/commctrl.h"
#include "win/prsht.h"
#include "win/wstr.h"

namespace {

TabTipRow g_rows[kTabTipRows + 1] = {
    {"Property_MT1", "Prop_MyTab1", {}, "Tab_Prop_MyTab", {}},
    {"Property_1", "Prop_Basic", {}, "Tab_Prop_Basic", {}},
    {"Property_2", "Prop_Layout", {}, "Tab_Prop_Layout", {}},
    {"Property_12", "Prop_Finisher", {}, "Tab_Prop_FinishingPage", {}},
    {"Property_3", "Prop_CoverPage", {}, "Tab_Prop_CoverPage", {}},
    {"Property_4", "Prop_WatermarksForms", {}, "Tab_Prop_WatermarksForms", {}},
    {"Property_6", "Prop_Quality", {}, "Tab_Prop_Quality", {}},
    {"Property_Other", "Prop_Other", {}, "Tab_Prop_Other", {}},
    {"Property_13", "Prop_Initialize", {}, "Tab_Prop_Initialize", {}},
    {"", "", {}, "", {}},
};

constexpr size_t kCaptionChars = 47, kTipChars = 511, kTipItemChars = 255;

// Appends `text` to `tip` within its 511 characters.
void Append(WCHAR* tip, std::u16string_view text)
{
    size_t at = wstr::Length(tip);
    for (WCHAR c : text) {
        if (at >= kTipChars) break;
        tip[at++] = c;
    }
    tip[at] = 0;
}

}  // namespace

const TabTipRow* Ui_TabTipRows() { return g_rows; }

void Ui_LoadSheetTabTips(XpdFile* file)
{
    for (TabTipRow* row = g_rows; row->section[0]; ++row) {
        std::memset(row->caption, 0, sizeof row->caption);
        std::memset(row->tip, 0, sizeof row->tip);
        if (!file) continue;
        Xpd_VisitTextItems(file, row->section, [&](const char* key, const XpdTextItem& item) {
            if (strncasecmp(key, row->captionKey, 31) != 0) return true;
            WCHAR text[kCaptionChars + 1] = {};
            Xpd_ReadWString(file, item.text, text, kCaptionChars + 1);
            std::memcpy(row->caption, text, sizeof text);
            return false;
        });
        Xpd_VisitTextItems(file, row->tipEntry, [&](const char*, const XpdTextItem& item) {
            WCHAR text[kTipItemChars + 1] = {};
            Xpd_ReadWString(file, item.text, text, kTipItemChars + 1);
            std::u16string line;
            for (size_t i = 0; text[i]; ++i) {
                if (text[i] == u'\\' && text[i + 1] == u'n') {
                    line += u"\r\n";
                    ++i;
                } else {
                    line += text[i];
                }
            }
            if (line.empty()) return true;
            if (row->tip[0]) Append(row->tip, u"\r\n");
            Append(row->tip, line);
            return true;
        });
    }
}

void Ui_InitSheetTabTips(HWND page)
{
    HWND sheet = GetParent(page);
    HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    InitCommonControls();
    if (!tab || SendMessageW(tab, TCM_GETTOOLTIPS, 0, 0)) return;  // another page did it
    HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, sheet, nullptr, nullptr, nullptr);
    if (!tip) return;
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 1024);
    SendMessageW(tab, TCM_SETTOOLTIPS, reinterpret_cast<WPARAM>(tip), 0);
    Ui_AddSheetTabTools(tab);
}

void Ui_AddSheetTabTools(HWND tab)
{
    HWND tip = reinterpret_cast<HWND>(SendMessageW(tab, TCM_GETTOOLTIPS, 0, 0));
    const int count = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        RECT box{};
        if (!SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&box))) continue;
        WCHAR text[256] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 256;
        SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        for (TabTipRow* row = g_rows; row->section[0]; ++row) {
            if (!row->caption[0] || wstr::View(row->caption) != wstr::View(text)) continue;
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.hwnd = tab;
            tool.uId = static_cast<UINT_PTR>(i);
            tool.rect = box;
            tool.lpszText = row->tip;
            SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
            break;
        }
    }
}
