// Tab tooltips: captions and tips read from the description data, and the tools the first page of
// a sheet adds to the sheet's tab control, matched by caption.
#include <string>
#include <vector>

#include "proc_fixture.h"
#include "template_builder.h"
#include "ui/ui_tab_tips.h"
#include "win/commctrl.h"
#include "win/prsht.h"
#include "win/ui_control.h"

namespace {

using proc_test::DriverFolder;
using proc_test::ProcTest;

constexpr char kTipSource[] = R"(layout description
entry "Property_1" text { item "Prop_Other_Thing" "Wrong" item "PROP_BASIC" "Basics" }
entry "Property_2" text { item "Prop_Layout" "Layout" }
entry "Tab_Prop_Basic" text {
  item "Tip1" "Paper and copies."
  item "Tip2" ""
  item "Tip3" 'Secure print.\nAnd more.'
}
entry "Tab_Prop_Layout" text { item "Tip1" "Both sides." }
)";

const TabTipRow& Row(const char* section)
{
    for (const TabTipRow* row = Ui_TabTipRows(); row->section[0]; ++row)
        if (std::string(row->section) == section) return *row;
    static TabTipRow none{};
    return none;
}

TEST_F(ProcTest, TabTipsJoinTheItemsOfTheirEntryLineByLine)
{
    DriverFolder folder;
    folder.dataSource = kTipSource;
    Install(folder);
    EXPECT_EQ(std::u16string(Row("Property_1").caption), u"Basics");  // the key, letter case ignored
    EXPECT_EQ(std::u16string(Row("Property_1").tip), u"Paper and copies.\r\nSecure print.\r\nAnd more.");
    EXPECT_EQ(std::u16string(Row("Property_2").tip), u"Both sides.");
    EXPECT_EQ(std::u16string(Row("Property_3").caption), u"");  // missing entries
    EXPECT_EQ(std::u16string(Row("Property_3").tip), u"");
    Detach();

    // The shipped data has a caption and a tip for every row.
    Install({});
    for (const TabTipRow* row = Ui_TabTipRows(); row->section[0]; ++row) {
        EXPECT_NE(row->caption[0], 0) << row->section;
        EXPECT_NE(row->tip[0], 0) << row->tipEntry;
    }
}

INT_PTR CALLBACK TipPage(HWND page, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG) Ui_InitSheetTabTips(page);
    return message == WM_INITDIALOG;
}

TEST_F(ProcTest, TheFirstPageGivesEveryTabWithAKnownCaptionItsTip)
{
    DriverFolder folder;
    folder.dataSource = kTipSource;
    Install(folder);
    ui_test::TemplateBuilder b(false, WS_CHILD | DS_SETFONT, 0, 0, 200, 120, u"Page");
    std::vector<BYTE> bytes = b.Bytes();
    const char16_t* titles[] = {u"Basics", u"Layout Page", u"Layout"};
    PROPSHEETPAGEW pages[3]{};
    for (int i = 0; i < 3; ++i) {
        pages[i].dwSize = sizeof(PROPSHEETPAGEW);
        pages[i].dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
        pages[i].pResource = reinterpret_cast<const DLGTEMPLATE*>(bytes.data());
        pages[i].pszTitle = titles[i];
        pages[i].pfnDlgProc = TipPage;
    }
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.nPages = 3;
    header.ppsp = pages;
    std::vector<std::pair<UINT_PTR, std::u16string>> tools;
    HWND tipAfterSecondPage = nullptr, firstTip = nullptr;
    int step = 0;
    platform::SetModalScript([&](HWND sheet, int) {
        HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
        HWND tip = reinterpret_cast<HWND>(SendMessageW(tab, TCM_GETTOOLTIPS, 0, 0));
        if (step++ == 0) {
            firstTip = tip;
            const int count = static_cast<int>(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                WCHAR text[600] = {};
                TTTOOLINFOW tool{};
                tool.cbSize = sizeof tool;
                tool.lpszText = text;
                SendMessageW(tip, TTM_ENUMTOOLSW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tool));
                tool.lpszText = text;
                SendMessageW(tip, TTM_GETTEXTW, 600, reinterpret_cast<LPARAM>(&tool));
                tools.emplace_back(tool.uId, text);
            }
            SendMessageW(sheet, PSM_SETCURSEL, 2, 0);  // another page starts: no second tooltip
            return true;
        }
        tipAfterSecondPage = tip;
        return false;
    });
    PropertySheetW(&header);
    platform::SetModalScript({});
    ASSERT_NE(firstTip, nullptr);
    EXPECT_EQ(tipAfterSecondPage, firstTip);
    ASSERT_EQ(tools.size(), 2u);  // "Layout Page" differs from the data's caption: no tool
    EXPECT_EQ(tools[0].first, 0u);
    EXPECT_EQ(tools[0].second, u"Paper and copies.\r\nSecure print.\r\nAnd more.");
    EXPECT_EQ(tools[1].first, 2u);
    EXPECT_EQ(tools[1].second, u"Both sides.");
}

}  // namespace
