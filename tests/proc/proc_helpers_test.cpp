// The common helpers of QELMAR_U's pages: system classes, the help call, controls, numbers and
// page-number samples from data texts, warning boxes and the Windows-1252 conversion.
#include <cstring>
#include <string>

#include "dib_palette.h"
#include "model/device_options.h"
#include "model/sheet_helpers.h"
#include "printer_facts.h"
#include "proc_fixture.h"
#include "proc/proc_helpers.h"
#include "win/commctrl.h"
#include "win/platform_control.h"
#include "win/user32_paint.h"
#include "win/ui_control.h"

namespace {

using proc_test::ProcTest;

void SetVersion(DWORD major, DWORD minor, DWORD platformId = 2)
{
    platform::SystemVersion version;
    version.major = major;
    version.minor = minor;
    version.platformId = platformId;
    platform::SetSystemVersion(version);
}

TEST_F(ProcTest, OsVersionClassesAndTheNt6Test)
{
    const struct {
        DWORD major, minor, platformId;
        int expected;
        BOOL nt6;
    } cases[] = {
        {4, 0, 2, 0, FALSE}, {4, 0, 1, -1, FALSE}, {5, 0, 2, 1, FALSE}, {5, 1, 2, 2, FALSE},
        {5, 2, 2, 3, FALSE}, {6, 1, 2, 4, TRUE},   {10, 0, 2, 4, TRUE}, {3, 51, 2, -1, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " platform " << c.platformId);
        SetVersion(c.major, c.minor, c.platformId);
        EXPECT_EQ(Mdl_GetOsVersionClass(), c.expected);
        EXPECT_EQ(Mdl_IsNT6OrLater(), c.nt6);
    }
}

TEST_F(ProcTest, HelpOpensTheHelpFileBesideTheLibraryForContextCommandsOnly)
{
    Install({});
    platform::TakeHelpCalls();
    using Kind = platform::HelpCall::Kind;
    const struct {
        DWORD major, minor;
        UINT command;
        bool called;
        Kind kind;
        const char16_t* file;
        UINT sentCommand;
    } cases[] = {
        {6, 1, HELP_CONTEXT, true, Kind::HtmlHelp, u"C:\\drv\\QELMAR__.CHM", 15},
        {6, 1, 15, true, Kind::HtmlHelp, u"C:\\drv\\QELMAR__.CHM", 15},
        {6, 1, HELP_CONTEXTMENU, false, Kind::HtmlHelp, u"", 0},
        {6, 1, HELP_WM_HELP, false, Kind::HtmlHelp, u"", 0},
        {5, 1, HELP_CONTEXTMENU, true, Kind::WinHelp, u"C:\\drv\\QELMAR__.HLP", HELP_CONTEXTMENU},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " command " << c.command);
        SetVersion(c.major, c.minor);
        Mdl_ShowHelp(nullptr, c.command, 1234);
        const std::vector<platform::HelpCall> calls = platform::TakeHelpCalls();
        ASSERT_EQ(calls.size(), c.called ? 1u : 0u);
        if (!c.called) continue;
        EXPECT_EQ(calls[0].kind, c.kind);
        EXPECT_EQ(calls[0].file, c.file);
        EXPECT_EQ(calls[0].command, c.sentCommand);
        EXPECT_EQ(calls[0].data, 1234u);
    }
}

TEST_F(ProcTest, EnableIfVisibleNeverShowsAHiddenWindow)
{
    HWND shown = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE | WS_DISABLED, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    HWND hidden =
        CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_DISABLED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    Mdl_EnableIfVisible(hidden, TRUE);
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_FALSE(IsWindowEnabled(hidden));
    Mdl_EnableIfVisible(shown, TRUE);
    EXPECT_TRUE(IsWindowVisible(shown));
    EXPECT_TRUE(IsWindowEnabled(shown));
    Mdl_EnableIfVisible(shown, FALSE);
    EXPECT_TRUE(IsWindowVisible(shown));
    EXPECT_FALSE(IsWindowEnabled(shown));
    DestroyWindow(shown);
    DestroyWindow(hidden);
}

TEST_F(ProcTest, NumbersAreFormattedWithTheDataTextAsADeclaredFormat)
{
    HWND parent = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND field = CreateWindowExW(0, u"STATIC", u"", WS_CHILD, 0, 0, 50, 10, parent, reinterpret_cast<HMENU>(500),
                                 nullptr, nullptr);
    ASSERT_NE(field, nullptr);
    const struct {
        const char16_t* text;
        BOOL noSign;
        const char16_t* expected;
    } cases[] = {
        {u"%d mm", FALSE, u"-5 mm"},
        {u"", FALSE, u"-5"},                  // a signed value without a text of its own: its sign once
        {u"%s and %n", FALSE, u"%s and %n"},  // a text conversion in the data cannot read an argument
        {u"%s %d", TRUE, u"%s -5"},
    };
    for (const auto& c : cases) {
        DlgDispStringRow table[2] = {};
        table[0].ids[0] = 500;
        std::memcpy(table[0].text, c.text, (std::char_traits<char16_t>::length(c.text) + 1) * sizeof(WCHAR));
        std::strcpy(table[0].key, "ShiftValue");
        Mdl_SetDlgItemNumber(parent, nullptr, "ShiftValue", 10, table, -5, 500, c.noSign);
        WCHAR text[64] = {};
        GetWindowTextW(field, text, 64);
        EXPECT_EQ(std::u16string(text), c.expected)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
    DestroyWindow(parent);
}

TEST_F(ProcTest, PageNumberSamplesAndNupOrderKinds)
{
    Install({});  // the shipped data's preview text is "n"
    auto record = std::make_unique<OEMDEV>();
    std::memset(record.get(), 0, sizeof(OEMDEV));
    record->DateTimePageNo.nPN_StartNum = 5;
    record->DateTimePageNo.nPN_ChapterNum = 2;
    const struct {
        BYTE format;
        const char16_t* expected;
    } formats[] = {{1, u"5/n"}, {2, u"5"}, {3, u"-5-"}, {4, u"2-5"}, {0, u"P5"}, {9, u"P5"}};
    for (const auto& f : formats) {
        record->DateTimePageNo.bPN_PageNumFormat = f.format;
        WCHAR text[MAX_PATH];
        Mdl_FormatPageNumberText(record.get(), text, MAX_PATH);
        EXPECT_EQ(std::u16string(text), f.expected) << "format " << +f.format;
    }

    const struct {
        BYTE on, nup, orientation;
        int expected;
    } kinds[] = {{1, 1, 1, 0}, {1, 1, 2, 1}, {1, 2, 1, 2}, {1, 5, 2, 2}, {1, 8, 1, -1}, {0, 2, 1, -1}, {1, 6, 1, -1}};
    for (const auto& k : kinds) {
        record->bNup = k.on;
        record->nNup = k.nup;
        record->nOrientation = k.orientation;
        EXPECT_EQ(Mdl_GetNupOrderKind(record.get()), k.expected) << +k.on << " " << +k.nup << " " << +k.orientation;
    }
}

TEST_F(ProcTest, WarningBoxesTakeTheirTextsFromTheMessageTable)
{
    Install({});
    platform::TakeMessageBoxes();
    EXPECT_TRUE(Mdl_ShowWarningMessage(nullptr, 1 * kMessageChars, 220 * kMessageChars, nullptr));
    EXPECT_FALSE(Mdl_ShowWarningMessage(nullptr, 1 * kMessageChars, 9 * kMessageChars, nullptr));  // no text 9
    EXPECT_FALSE(Mdl_ShowWarningMessage(nullptr, 1 * kMessageChars + 3, 220 * kMessageChars, nullptr));
    const std::vector<platform::MessageBoxRecord> boxes = platform::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Printer Driver");
    EXPECT_EQ(boxes[0].text, u"The paper length must not be smaller than the paper width.");
    EXPECT_EQ(boxes[0].type, MB_ICONWARNING);
}

TEST_F(ProcTest, Cp1252ToUtf8KeepsTheTerminatorAndWholeCharactersInTheOutput)
{
    const struct {
        const char* source;
        int outSize;
        BOOL result;
        std::string expected;
    } cases[] = {
        {"abcd", 4, TRUE, "abc"},
        {"\xE9\xE9"
         "ab",
         4, TRUE, "\xC3\xA9"},  // a second e-acute would not fit whole
        {"\x80\xE9", 16, TRUE, "\xE2\x82\xAC\xC3\xA9"},
        {"x", 0, FALSE, ""},
    };
    for (const auto& c : cases) {
        char out[16];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(Mdl_Cp1252ToUtf8(static_cast<int>(std::strlen(c.source)), out, c.outSize, c.source), c.result)
            << c.source;
        if (c.result) {
            EXPECT_EQ(std::string(out), c.expected) << c.source;
        }
    }
    char untouched[4] = "zz";
    EXPECT_TRUE(Mdl_Cp1252ToUtf8(0, untouched, 4, ""));
    EXPECT_STREQ(untouched, "zz");
}

TEST_F(ProcTest, CountryCodeOfTheUserLocale)
{
    const struct {
        DWORD locale;
        int expected;
    } cases[] = {
        {0x0409, 1}, {0x0809, 44}, {0x0411, 81}, {0x0407, 49}, {0x0C0A, 0} /* a locale the system cannot read */};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.locale);
        platform::SetUserLocale(c.locale);
        EXPECT_EQ(Mdl_GetUserCountryCode(), c.expected);
    }
}

TEST_F(ProcTest, ShellOpenAsksTheShellToOpenTheTarget)
{
    platform::TakeHelpCalls();
    EXPECT_TRUE(Mdl_ShellOpen(nullptr, u"https://example.invalid/shop"));
    const std::vector<platform::HelpCall> calls = platform::TakeHelpCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, platform::HelpCall::Kind::ShellExecute);
    EXPECT_EQ(calls[0].operation, u"open");
    EXPECT_EQ(calls[0].file, u"https://example.invalid/shop");
    EXPECT_EQ(calls[0].parameters, u"");
    EXPECT_EQ(calls[0].command, static_cast<UINT>(SW_SHOW));
}

TEST_F(ProcTest, DibPaletteTakesTheColourTableOfItsDepth)
{
    // A header with room for a full 256-colour table; entry i is (i, 255 - i, i / 2).
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } dib{};
    for (int i = 0; i < 256; ++i)
        dib.colours[i] = RGBQUAD{static_cast<BYTE>(i / 2), static_cast<BYTE>(255 - i), static_cast<BYTE>(i), 9};
    const struct {
        WORD depth;
        DWORD declared;
        UINT entries;
    } cases[] = {{1, 0, 2}, {4, 0, 16}, {8, 0, 256}, {8, 3, 3}, {8, 300, 256}, {24, 0, 0}, {32, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << "-bit, " << c.declared << " declared");
        dib.header.biSize = sizeof dib.header;
        dib.header.biBitCount = c.depth;
        dib.header.biClrUsed = c.declared;
        HPALETTE palette = Mdl_CreateDibPalette(reinterpret_cast<const BITMAPINFO*>(&dib));
        ASSERT_NE(palette, nullptr);
        ASSERT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), c.entries);
        std::vector<PALETTEENTRY> entries(c.entries + 1);
        GetPaletteEntries(palette, 0, c.entries, entries.data());
        for (UINT i = 0; i < c.entries; ++i) {
            EXPECT_EQ(entries[i].peRed, i);
            EXPECT_EQ(entries[i].peGreen, 255 - i);
            EXPECT_EQ(entries[i].peBlue, i / 2);
            EXPECT_EQ(entries[i].peFlags, 0);
        }
        DeleteObject(palette);
    }
    EXPECT_EQ(Mdl_CreateDibPalette(nullptr), nullptr);
}

TEST_F(ProcTest, TextIsMeasurableWithTheSelectedOutlineFont)
{
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTW logical{};
    logical.lfHeight = -20;
    std::memcpy(logical.lfFaceName, u"Arial", sizeof u"Arial");
    HFONT font = CreateFontIndirectW(&logical);
    HGDIOBJ old = SelectObject(dc, font);
    EXPECT_TRUE(Mdl_CanMeasureText(dc, u"CONFIDENTIAL \u7528\u7D19", nullptr, nullptr));
    EXPECT_TRUE(Mdl_CanMeasureText(dc, u"", nullptr, nullptr));
    EXPECT_FALSE(Mdl_CanMeasureText(dc, nullptr, nullptr, nullptr));
    EXPECT_FALSE(Mdl_CanMeasureText(nullptr, u"DRAFT", nullptr, nullptr));
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
}

TEST_F(ProcTest, SliderZeroLabelIsCentredUnderTheThumbAtZero)
{
    constexpr int kBar = 1201, kLabel = 1202;
    HWND dialog = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 100, 100, 400, 200, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND bar = CreateWindowExW(0, TRACKBAR_CLASSW, u"", WS_CHILD | WS_VISIBLE, 40, 30, 216, 24, dialog,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(kBar)), nullptr, nullptr);
    SendMessageW(bar, TBM_SETRANGE, FALSE, MAKELPARAM(static_cast<WORD>(-10), static_cast<WORD>(30)));
    SendMessageW(bar, TBM_SETPOS, TRUE, 25);
    const struct {
        int width;
        LONG left;
    } cases[] = {{30, 84}, {31, 83}, {11, 93}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        HWND label = CreateWindowExW(0, u"STATIC", u"0", WS_CHILD | WS_VISIBLE, 5, 60, c.width, 12, dialog,
                                     reinterpret_cast<HMENU>(static_cast<intptr_t>(kLabel)), nullptr, nullptr);
        Mdl_AlignSliderZeroLabel(dialog, nullptr, kBar, kLabel);
        EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 0);
        // Zero is a quarter along the 200-pixel channel from 8: the thumb spans 40 + 53 to 40 + 64.
        RECT box{};
        GetWindowRect(label, &box);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
        EXPECT_EQ(box.left, c.left);
        EXPECT_EQ(box.top, 60);
        EXPECT_EQ(box.right - box.left, c.width);
        EXPECT_EQ(box.bottom - box.top, 12);
        DestroyWindow(label);
    }
    Mdl_AlignSliderZeroLabel(dialog, nullptr, kBar, 9999);  // no label: nothing moves, nothing breaks
    DestroyWindow(dialog);
}

TEST_F(ProcTest, IconTextItemsDrawTheIconAndTheTextInTheColourOfTheirState)
{
    const struct {
        const char* name;
        int icon;
        UINT state;
        const char16_t* text;
        int textColour;
        LONG firstInk;  // the first column that is not background, from the item's left
        LONG textFrom;  // the first column of the text's ink is at least this
    } cases[] = {
        {"icon and text", 32515, 0, u"Hg", COLOR_WINDOWTEXT, 0, 20},
        {"selected", 32516, ODS_SELECTED, u"Hg", COLOR_HIGHLIGHTTEXT, 0, 20},
        {"disabled, no icon", 0, ODS_DISABLED, u"Hg", COLOR_GRAYTEXT, 20, 20},
        {"combo edit without icon", 0, ODS_COMBOBOXEDIT, u"Hg", COLOR_WINDOWTEXT, 4, 4},
        {"combo edit with icon", 32515, ODS_COMBOBOXEDIT, u"Hg", COLOR_WINDOWTEXT, 0, 20},
        {"icon alone", 32515, 0, nullptr, -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HDC dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 240, -40, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all{0, 0, 240, 40};
        // As the list does before it asks: a selected row is filled with the highlight first.
        const COLORREF ground = (c.state & ODS_SELECTED) ? GetSysColor(COLOR_HIGHLIGHT) : RGB(255, 255, 255);
        HBRUSH groundBrush = CreateSolidBrush(ground);
        FillRect(dc, &all, groundBrush);
        DeleteObject(groundBrush);
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, RGB(255, 0, 0));  // an opaque background would show as red
        SetTextColor(dc, RGB(1, 2, 3));
        DRAWITEMSTRUCT item{};
        item.hDC = dc;
        item.itemState = c.state;
        item.rcItem = RECT{10, 5, 210, 25};
        EXPECT_TRUE(Mdl_DrawIconTextItemEx(&item, c.icon, c.text));

        EXPECT_EQ(GetBkMode(dc), OPAQUE);
        EXPECT_EQ(GetTextColor(dc), c.textColour < 0 ? RGB(1, 2, 3) : GetSysColor(c.textColour));
        LONG firstInk = -1, firstText = -1;
        bool red = false;
        for (LONG x = 0; x < 240; ++x)
            for (LONG y = 0; y < 40; ++y) {
                const COLORREF pixel = GetPixel(dc, x, y);
                red = red || pixel == RGB(255, 0, 0);
                if (pixel == ground) continue;
                EXPECT_TRUE(x >= 10 && x < 210 && y >= 5 && y < 25) << x << "," << y << " " << std::hex << pixel;
                if (firstInk < 0) firstInk = x - 10;
                if (x >= 30 || c.icon == 0) firstText = firstText < 0 ? x - 10 : firstText;
            }
        EXPECT_FALSE(red);
        EXPECT_EQ(firstInk >= c.firstInk && firstInk <= c.firstInk + 2, true) << firstInk;
        if (c.text) {
            EXPECT_GE(firstText, c.textFrom);
            EXPECT_LE(firstText, c.textFrom + 3);
        } else {
            EXPECT_EQ(firstText, -1);
        }
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    EXPECT_FALSE(Mdl_DrawIconTextItemEx(nullptr, 0, u"x"));
}

TEST_F(ProcTest, AuthenticationRowsOfTheDeviceOptionListAreRecognised)
{
    // Ids need not follow the table order: the row's item data is compared with each option's id.
    DeviceOptionEntry table[5]{};
    const struct {
        const char* key;
        LONG id;
    } options[] = {{"OpMachine", 0}, {"devuserauthentication", 7}, {"DevAccountTrack", 3}, {"OpFixSecurePrint", 4}};
    for (size_t i = 0; i < 4; ++i) {
        std::strcpy(table[i].key, options[i].key);
        table[i].id = options[i].id;
    }
    DeviceOptionEntry* const saved = g_deviceOptionTable;
    g_deviceOptionTable = table;
    HWND page = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    HWND list = CreateWindowExW(0, u"LISTBOX", u"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 150, page,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(1078)), nullptr, nullptr);
    for (LONG data : {0, 7, 3, 4, 9}) {
        const LRESULT row = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"option"));
        SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(row), data);
    }
    EXPECT_FALSE(Mdl_IsAuthOptionSelected(page));  // no current row
    const BOOL expected[] = {FALSE, TRUE, TRUE, FALSE, FALSE};
    for (int row = 0; row < 5; ++row) {
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
        EXPECT_EQ(Mdl_IsAuthOptionSelected(page), expected[row]) << row;
    }
    g_deviceOptionTable = nullptr;
    EXPECT_FALSE(Mdl_IsAuthOptionSelected(page));
    g_deviceOptionTable = saved;
    DestroyWindow(page);
}

}  // namespace
