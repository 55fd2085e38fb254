// The printer's custom paper dialog, opened from the Settings page: the unit conversions and their
// rounding, the name checks, the nine-paper limit, the column of the sizes and the order in which
// the list and the spooler's forms are written; the device's custom papers as the Settings page
// reads them.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cst/cst_tables.h"
#include "devmode/paper_list.h"
#include "dialog_picture.h"
#include "gdi32/surface_dc.h"
#include "page_fixture.h"
#include "printer/custom_paper_dialog.h"
#include "printer/page_settings.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "win/advapi32.h"
#include "win/commctrl.h"
#include "win/platform_control.h"
#include "win/ui_control.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace {

using cst_test::Sheet;

constexpr int kCustomPaperButton = 1232, kAdd = 1549, kName = 1553, kWidth = 1555, kLength = 1559, kStop = 1548;

TEST(CustomPaperUnits, TypedAndShownSizesRoundAsTheDisplayUnitSays)
{
    // A width range of 100.4 to 431.8 mm (tenths of a millimetre).
    constexpr LONG kMin = 1004, kMax = 4318;
    const struct {
        const char16_t* typed;
        int code;
        LONG stored;  // thousandths of a millimetre
    } typed[] = {
        {u"100", 1, 100400},   {u"432", 1, 431800},  {u"200", 1, 200000},
        {u"210.5", 2, 210500}, {u"8.27", 3, 210058}, {u"8.268", 4, 210007},
    };
    for (const auto& t : typed)
        EXPECT_EQ(Prn_CustomPaperTypedValue(t.typed, t.code, kMin, kMax), t.stored)
            << wstr::ToUtf8(t.typed) << " code " << t.code;
    const struct {
        LONG value;
        int code;
        LONG shown;
    } shown[] = {
        {210000, 3, 827},                      // 210 mm in hundredths of an inch
        {210000, 1, 210},                      // and back in whole millimetres
        {210000, 4, 8268},                     // thousandths of an inch
        {210000, 2, 2100},                     // tenths of a millimetre
        {100400, 3, 396},                      // the minimum rounds up: 3.96 in is not below 100.4 mm
        {100400, 4, 3953}, {431800, 3, 1700},  // the maximum rounds down
    };
    for (const auto& s : shown)
        EXPECT_EQ(Prn_CustomPaperShownValue(s.value, s.code, kMin, kMax), s.shown) << s.value << " code " << s.code;
}

class CustomPaperTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        LoadRules("");
    }
    void TearDown() override
    {
        platform::SetModalScript({});
        platform::SetMessageBoxScript({});
        for (HANDLE printer : printers_) ClosePrinter(printer);
        PageTest::TearDown();
    }
    // A printer with the custom papers `papers` and a spooler form for each; opened with `access`.
    HANDLE Install(const std::u16string& name, const std::vector<CustomPaperEntry>& papers, DWORD access)
    {
        platform::PrinterInstall install;
        install.name = name;
        install.port = u"FILE:";
        install.driverName = u"Custom Paper Driver";
        install.driverFile = u"QELMAR_G.DLL";
        install.dataFile = u"QELMAR_D.XPD";
        install.configFile = u"QELMAR_C.DLL";
        DWORD error = 0;
        EXPECT_TRUE(platform::InstallPrinter(install, &error)) << error;
        std::u16string text = name;
        HANDLE full = nullptr;
        PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
        EXPECT_TRUE(OpenPrinterW(text.data(), &full, &administer));
        CustomPaperData data{};
        data.count = static_cast<SHORT>(papers.size());
        for (size_t i = 0; i < papers.size(); ++i) {
            data.entry[i] = papers[i];
            FORM_INFO_1W form{};
            form.pName = data.entry[i].name;
            form.Size = {papers[i].width, papers[i].length};
            form.ImageableArea = {0, 0, papers[i].width, papers[i].length};
            AddFormW(full, 1, reinterpret_cast<BYTE*>(&form));
        }
        WCHAR value[] = u"CustomPaperData";
        SetPrinterDataW(full, value, REG_BINARY, reinterpret_cast<BYTE*>(&data), sizeof data);
        ClosePrinter(full);
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        HANDLE printer = nullptr;
        EXPECT_TRUE(OpenPrinterW(text.data(), &printer, &defaults));
        printers_.push_back(printer);
        return printer;
    }
    // The printer data "M-CustomPaperData" of printer `name`: one device paper `paper`, A4 sized.
    static void WriteDevicePaper(const std::u16string& name, const char* paper)
    {
        DeviceCustomPaperData block{};
        block.count = block.count2 = 1;
        block.entry[0].used = 1;
        std::strncpy(block.entry[0].name, paper, sizeof block.entry[0].name - 1);
        block.entry[0].width = 2100;
        block.entry[0].length = 2970;
        block.entry[0].paperId = 521;
        HANDLE full = nullptr;
        PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
        std::u16string text = name;
        ASSERT_TRUE(OpenPrinterW(text.data(), &full, &administer));
        WCHAR value[] = u"M-CustomPaperData";
        SetPrinterDataW(full, value, REG_BINARY, reinterpret_cast<BYTE*>(&block), sizeof block);
        ClosePrinter(full);
    }
    static CustomPaperEntry Paper(const char16_t* name, LONG width, LONG length, SHORT code)
    {
        CustomPaperEntry e{};
        for (int i = 0; name[i] && i < 19; ++i) e.name[i] = name[i];
        e.width = width;
        e.length = length;
        e.margins[2] = width;
        e.margins[3] = length;
        e.paperCode = code;
        return e;
    }
    static bool HasForm(HANDLE printer, const char16_t* name)
    {
        std::u16string text = name;
        DWORD needed = 0;
        GetFormW(printer, text.data(), 1, nullptr, 0, &needed);
        return needed > 0;
    }
    // Opens the dialog from the Settings page, lets `act` work on it and presses OK; whether the
    // dialog closed.
    bool RunDialog(Sheet& sheet, HANDLE printer, const std::function<void(HWND)>& act)
    {
        std::memcpy(sheet.bytes.data() + sheet_context::kPrinter, &printer, sizeof printer);
        HWND page = OpenPage(208, Prc_PrnSettingsProc, sheet);
        EXPECT_NE(page, nullptr);
        bool acted = false, closed = true;
        platform::SetModalScript([&](HWND dialog, int) {
            if (acted) {
                closed = false;
                return false;
            }
            acted = true;
            act(dialog);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        });
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(kCustomPaperButton, BN_CLICKED), 0);
        platform::SetModalScript({});
        Close();
        return acted && closed;
    }
    static void Type(HWND dialog, int id, const char16_t* text)
    {
        SetDlgItemTextW(dialog, id, text);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    static void Millimetres(HWND dialog)
    {
        CheckRadioButton(dialog, 1240, 1241, 1240);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1240, BN_CLICKED), 0);
    }
    std::vector<HANDLE> printers_;
};

TEST_F(CustomPaperTest, AnAddedPaperIsStoredAndRegisteredAsAForm)
{
    HANDLE printer = Install(u"Paper Printer A", {Paper(u"Old Stock", 200000, 300000, 512)}, PRINTER_ALL_ACCESS);
    Sheet sheet(true);
    EXPECT_TRUE(RunDialog(sheet, printer, [&](HWND dialog) {
        EXPECT_EQ(SendDlgItemMessageW(dialog, 1547, LB_GETCOUNT, 0, 0), 1) << "the stored paper";
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kAdd, BN_CLICKED), 0);
        Millimetres(dialog);
        Type(dialog, kName, u"Tab Stock");
        Type(dialog, kWidth, u"223");
        Type(dialog, kLength, u"297");
    }));
    CustomPaperData data{};
    ASSERT_TRUE(Prn_ReadCustomPaperData(printer, &data));
    ASSERT_EQ(data.count, 2);
    EXPECT_EQ(std::u16string(wstr::View(data.entry[1].name)), u"Tab Stock");
    EXPECT_EQ(data.entry[1].width, 223000);
    EXPECT_EQ(data.entry[1].length, 297000);
    EXPECT_EQ(data.entry[1].paperCode, 513) << "the smallest free code";
    EXPECT_EQ(data.entry[1].flag, 0);
    EXPECT_TRUE(HasForm(printer, u"Tab Stock"));
    EXPECT_TRUE(HasForm(printer, u"Old Stock"));
}

TEST_F(CustomPaperTest, ANameAlreadyUsedIsRefusedAndNothingIsWritten)
{
    const struct {
        const char16_t* name;
    } cases[] = {{u"a4"}, {u"old stock"}, {u""}};
    int n = 0;
    for (const auto& c : cases) {
        const std::u16string printerName = u"Paper Printer B" + std::u16string(1, static_cast<char16_t>(u'0' + n++));
        HANDLE printer = Install(printerName, {Paper(u"Old Stock", 200000, 300000, 512)}, PRINTER_ALL_ACCESS);
        std::vector<platform::MessageBoxRecord> boxes;
        platform::SetMessageBoxScript([&](const platform::MessageBoxRecord& box) {
            boxes.push_back(box);
            return IDOK;
        });
        Sheet sheet(true);
        EXPECT_FALSE(RunDialog(sheet, printer, [&](HWND dialog) {
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kAdd, BN_CLICKED), 0);
            Type(dialog, kName, c.name);
        })) << wstr::ToUtf8(c.name);
        ASSERT_EQ(boxes.size(), 1u) << wstr::ToUtf8(c.name);
        EXPECT_NE(boxes[0].text.find(u"already used"), std::u16string::npos) << wstr::ToUtf8(boxes[0].text);
        CustomPaperData data{};
        ASSERT_TRUE(Prn_ReadCustomPaperData(printer, &data));
        EXPECT_EQ(data.count, 1) << wstr::ToUtf8(c.name);
    }
}

TEST_F(CustomPaperTest, NinePapersAreTheMostAndTheStopIconSaysSo)
{
    std::vector<CustomPaperEntry> nine;
    for (int i = 0; i < 9; ++i) {
        const std::u16string name = u"Paper " + std::u16string(1, static_cast<char16_t>(u'1' + i));
        nine.push_back(Paper(name.c_str(), 200000, 300000, static_cast<SHORT>(512 + i)));
    }
    HANDLE printer = Install(u"Paper Printer C", nine, PRINTER_ALL_ACCESS);
    Sheet sheet(true);
    bool addEnabled = true, stopShown = false;
    int rows = 0;
    RunDialog(sheet, printer, [&](HWND dialog) {
        addEnabled = IsWindowEnabled(GetDlgItem(dialog, kAdd)) != FALSE;
        stopShown = (GetWindowLongW(GetDlgItem(dialog, kStop), GWL_STYLE) & WS_VISIBLE) != 0;
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kAdd, BN_CLICKED), 0);
        rows = static_cast<int>(SendDlgItemMessageW(dialog, 1547, LB_GETCOUNT, 0, 0));
    });
    EXPECT_FALSE(addEnabled);
    EXPECT_TRUE(stopShown);
    EXPECT_EQ(rows, 9);
}

// The stop icon of Add stands at its own place, beside Add, as large as the template makes it and
// with its tip ("ToolChipStr" 292) once nine papers are listed.
TEST_F(CustomPaperTest, TheStopIconOfNinePapersStandsBesideAddWithItsTip)
{
    std::vector<CustomPaperEntry> nine;
    for (int i = 0; i < 9; ++i) {
        const std::u16string name = u"Sheet " + std::u16string(1, static_cast<char16_t>(u'1' + i));
        nine.push_back(Paper(name.c_str(), 200000, 300000, static_cast<SHORT>(512 + i)));
    }
    HANDLE printer = Install(u"Paper Printer F", nine, PRINTER_ALL_ACCESS);
    Sheet sheet(true);
    RECT icon{}, add{}, size{0, 0, 14, 14};
    std::u16string tip;
    RunDialog(sheet, printer, [&](HWND dialog) {
        platform::RunUntilIdle();
        GetWindowRect(GetDlgItem(dialog, kStop), &icon);
        GetWindowRect(GetDlgItem(dialog, kAdd), &add);
        MapDialogRect(dialog, &size);
        tip = cst_test::StopIconTip(kStop);
    });
    EXPECT_NEAR(icon.right - icon.left, size.right, 1) << "14 dialog units, as the place rounds";
    EXPECT_NEAR(icon.bottom - icon.top, size.bottom, 1);
    EXPECT_LE(icon.right, add.left) << "left of Add";
    EXPECT_LT(icon.top, add.bottom);
    EXPECT_GT(icon.bottom, add.top);
    ASSERT_FALSE(cst_test::ToolTipMessage(292).empty());
    EXPECT_NE(tip.find(cst_test::ToolTipMessage(292)), std::u16string::npos) << wstr::ToUtf8(tip);
}

// Nine user papers fill the list also beside the device's own papers, which the device keeps
// and which do not count: Add is off and the stop icon beside it gives its tip ("ToolChipStr" 292).
TEST_F(CustomPaperTest, NineUserPapersBesideADevicePaperFillTheList)
{
    std::vector<CustomPaperEntry> nine;
    for (int i = 0; i < 9; ++i) {
        const std::u16string name = u"Card " + std::u16string(1, static_cast<char16_t>(u'1' + i));
        nine.push_back(Paper(name.c_str(), 200000, 300000, static_cast<SHORT>(512 + i)));
    }
    HANDLE printer = Install(u"Paper Printer I", nine, PRINTER_ALL_ACCESS);
    WriteDevicePaper(u"Paper Printer I", "DEVICE CARD");
    Sheet sheet(true);
    int rows = 0;
    bool addEnabled = true;
    std::u16string tip;
    RunDialog(sheet, printer, [&](HWND dialog) {
        platform::RunUntilIdle();
        rows = static_cast<int>(SendDlgItemMessageW(dialog, 1547, LB_GETCOUNT, 0, 0));
        addEnabled = IsWindowEnabled(GetDlgItem(dialog, kAdd)) != FALSE;
        tip = cst_test::StopIconTip(kStop);
    });
    EXPECT_EQ(rows, 10) << "nine user papers and the device's";
    EXPECT_FALSE(addEnabled);
    ASSERT_FALSE(cst_test::ToolTipMessage(292).empty());
    EXPECT_NE(tip.find(cst_test::ToolTipMessage(292)), std::u16string::npos) << wstr::ToUtf8(tip);
}

// The hint area: at opening it tells that up to nine papers can be registered ("HintStr" 290,
// while fewer are), and after every change it asks for the name of a selected paper that has none
// ("HintStr" 291) and is gone once the paper has a name.
TEST_F(CustomPaperTest, TheHintAsksForTheNameOfAPaperThatHasNone)
{
    auto hint = [](int number) {
        WCHAR text[kMessageChars] = {};
        Ui_GetMessageText(MessageTable::Hint, number, text, kMessageChars);
        return std::u16string(wstr::View(text));
    };
    ASSERT_FALSE(hint(290).empty());
    ASSERT_FALSE(hint(291).empty());
    // The hint text as shown, or empty while the hint area is put away.
    auto shown = [](HWND dialog) {
        HWND text = GetDlgItem(dialog, 1016);
        RECT place{};
        GetWindowRect(text, &place);
        if (place.right - place.left <= 0) return std::u16string();
        WCHAR buffer[600] = {};
        GetWindowTextW(text, buffer, 600);
        return std::u16string(wstr::View(buffer));
    };
    HANDLE printer = Install(u"Paper Printer J", {Paper(u"Old Stock", 200000, 300000, 512)}, PRINTER_ALL_ACCESS);
    Sheet sheet(true);
    std::vector<std::u16string> hints;
    EXPECT_TRUE(RunDialog(sheet, printer, [&](HWND dialog) {
        hints.push_back(shown(dialog));
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kAdd, BN_CLICKED), 0);
        hints.push_back(shown(dialog));
        Type(dialog, kName, u"New Stock");
        hints.push_back(shown(dialog));
    }));
    ASSERT_EQ(hints.size(), 3u);
    EXPECT_EQ(hints[0], hint(290)) << "at opening";
    EXPECT_EQ(hints[1], hint(291)) << "after Add";
    EXPECT_EQ(hints[2], u"") << "with a name";

    // Nine papers: nothing more can be registered, and the opening shows no hint.
    std::vector<CustomPaperEntry> nine;
    for (int i = 0; i < 9; ++i) {
        const std::u16string name = u"Stock " + std::u16string(1, static_cast<char16_t>(u'1' + i));
        nine.push_back(Paper(name.c_str(), 200000, 300000, static_cast<SHORT>(512 + i)));
    }
    HANDLE full = Install(u"Paper Printer K", nine, PRINTER_ALL_ACCESS);
    Sheet another(true);
    std::u16string atOpening = u"-";
    LONG openingWidth = -1;
    RunDialog(another, full, [&](HWND dialog) {
        atOpening = shown(dialog);
        RECT place{};
        GetWindowRect(GetDlgItem(dialog, 1016), &place);
        openingWidth = place.right - place.left;
    });
    EXPECT_EQ(atOpening, u"");
    EXPECT_EQ(openingWidth, 0) << "the hint area is put away, not left standing empty";
}

// A rule on the size of a custom paper sees the paper selected in the list: leaving a paper
// checks the rules with its width and length in tenths of a millimetre.
TEST_F(CustomPaperTest, TheRulesSeeTheSizeOfThePaperBeingLeft)
{
    LoadRules("rule hint { target \"Paper_Width\" when \"Paper_Width\" > \"3000\" evaluate 121 }\n");
    HANDLE printer = Install(u"Paper Printer L",
                             {Paper(u"Wide Stock", 320000, 400000, 512), Paper(u"Narrow Stock", 200000, 300000, 513)},
                             PRINTER_ALL_ACCESS);
    WCHAR wide[kMessageChars] = {};
    Ui_GetMessageText(MessageTable::Hint, 121, wide, kMessageChars);
    ASSERT_TRUE(wide[0]);
    Sheet sheet(true);
    std::u16string afterLeavingWide;
    EXPECT_TRUE(RunDialog(sheet, printer, [&](HWND dialog) {
        SendDlgItemMessageW(dialog, 1547, LB_SETCURSEL, 1, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1547, LBN_SELCHANGE), 0);
        WCHAR text[600] = {};
        GetDlgItemTextW(dialog, 1016, text, 600);
        afterLeavingWide = text;
    }));
    EXPECT_NE(afterLeavingWide.find(wstr::View(wide)), std::u16string::npos) << wstr::ToUtf8(afterLeavingWide);
}

// On a model whose papers must be at least as long as they are wide, a paper shorter than its
// width is refused with "MessageStr" 220 under caption 1, and nothing is written.
TEST_F(CustomPaperTest, APaperShorterThanItsWidthIsRefusedWhereTheModelSaysSo)
{
    const LONG shipped = g_modelRecord->Paper_L_LargerThan_W;
    g_modelRecord->Paper_L_LargerThan_W = 1;
    HANDLE printer = Install(u"Paper Printer M", {Paper(u"Wide Card", 300000, 200000, 512)}, PRINTER_ALL_ACCESS);
    std::vector<platform::MessageBoxRecord> boxes;
    platform::SetMessageBoxScript([&](const platform::MessageBoxRecord& box) {
        boxes.push_back(box);
        return IDOK;
    });
    Sheet sheet(true);
    const bool closed = RunDialog(sheet, printer, [](HWND) {});
    g_modelRecord->Paper_L_LargerThan_W = shipped;
    EXPECT_FALSE(closed) << "the dialog stays open";
    WCHAR caption[kMessageChars] = {}, text[kMessageChars] = {};
    Ui_GetMessageText(MessageTable::Message, 1, caption, kMessageChars);
    Ui_GetMessageText(MessageTable::Message, 220, text, kMessageChars);
    ASSERT_TRUE(text[0]);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, std::u16string(wstr::View(text)));
    EXPECT_EQ(boxes[0].caption, std::u16string(wstr::View(caption)));
    CustomPaperData data{};
    ASSERT_TRUE(Prn_ReadCustomPaperData(printer, &data));
    EXPECT_EQ(data.entry[0].width, 300000) << "the stored paper is as it was";
}

// Every row shows its size from the list's one tab stop of 140 dialog units (quarters of the
// list font's average character width), whatever the length of the name before it.
TEST_F(CustomPaperTest, TheSizeOfEveryRowStartsAtTheListsTabStop)
{
    HANDLE printer = Install(u"Paper Printer G",
                             {Paper(u"First", 210000, 297000, 512), Paper(u"Short", 210000, 297000, 513),
                              Paper(u"Much Longer Name", 210000, 297000, 514)},
                             PRINTER_ALL_ACCESS);
    Sheet sheet(true);
    std::vector<LONG> ends, expected;
    RunDialog(sheet, printer, [&](HWND dialog) {
        platform::RunUntilIdle();
        const auto picture = qeldialog::ShownWindowPicture(dialog);
        ASSERT_NE(picture, nullptr);
        HWND list = GetDlgItem(dialog, 1547);
        HDC dc = GetDC(list);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        // The size text of a 210 x 297 mm paper in tenths of a millimetre (the model shows them).
        const std::u16string sizeText = u"(210.0 x 297.0mm)";
        SIZE extent{};
        GetTextExtentPoint32W(dc, sizeText.c_str(), static_cast<int>(sizeText.size()), &extent);
        SelectObject(dc, old);
        ReleaseDC(list, dc);
        RECT window{};
        GetWindowRect(dialog, &window);
        POINT origin{0, 0};
        ClientToScreen(list, &origin);
        for (int row : {1, 2}) {  // row 0 is selected
            RECT item{};
            SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
            LONG end = -1;
            for (LONG x = item.right - 1; x >= item.left && end < 0; --x)
                for (LONG y = item.top; y < item.bottom && end < 0; ++y) {
                    const COLORREF c =
                        platform::gdi::SurfacePixel(*picture, origin.x + x - window.left, origin.y + y - window.top);
                    if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) end = x;
                }
            ends.push_back(end);
            expected.push_back(item.left + 2 + 140 * metrics.tmAveCharWidth / 4 + extent.cx - 1);
        }
    });
    ASSERT_EQ(ends.size(), 2u);
    for (size_t i = 0; i < ends.size(); ++i) EXPECT_NEAR(ends[i], expected[i], 3) << "row " << i + 1;
    EXPECT_NEAR(ends[0], ends[1], 1) << "one column for both rows";
}

// The Settings page reads the device's custom papers from the printer's data once for its sheet
// (a second page of the sheet, or activating the page again, keeps what was read and what was
// changed since) and forgets that it read them when it goes, so the next sheet reads them again.
TEST_F(CustomPaperTest, TheSettingsPageReadsTheDevicesPapersOncePerSheet)
{
    HANDLE printer = Install(u"Paper Printer H", {}, PRINTER_ALL_ACCESS);
    auto held = [] { return std::string(Mdl_DeviceCustomPaperData()->entry[0].name); };
    WriteDevicePaper(u"Paper Printer H", "DEVICE A");
    Sheet sheet(true);
    std::memcpy(sheet.bytes.data() + sheet_context::kPrinter, &printer, sizeof printer);
    HWND page = OpenPage(208, Prc_PrnSettingsProc, sheet);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(held(), "DEVICE A");
    EXPECT_EQ(Ui_WorkAreaField<LONG>(&sheet.page, sheet_context::kWorkAreaDeviceCustomPapersRead), 1);
    WriteDevicePaper(u"Paper Printer H", "DEVICE B");
    Notify(page, PSN_SETACTIVE);
    HWND second = CreateDialogParamW(Ui_DialogLibrary(), MAKEINTRESOURCEW(208), frame_, Prc_PrnSettingsProc,
                                     reinterpret_cast<LPARAM>(&sheet.page));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(held(), "DEVICE A") << "read once for the sheet";
    Close();
    EXPECT_EQ(Ui_WorkAreaField<LONG>(&sheet.page, sheet_context::kWorkAreaDeviceCustomPapersRead), 0);
    ASSERT_NE(OpenPage(208, Prc_PrnSettingsProc, sheet), nullptr);
    EXPECT_EQ(held(), "DEVICE B");
    Close();
}

TEST_F(CustomPaperTest, AnUpDownStepWritesTheNextNumberAndTheEntryTakesIt)
{
    HANDLE printer = Install(u"Paper Printer E", {Paper(u"Old Stock", 200000, 300000, 512)}, PRINTER_ALL_ACCESS);
    Sheet sheet(true);
    const struct {
        int spin, edit;
        int delta;
        const char16_t* shown;
    } steps[] = {{1556, kWidth, 1, u"200.1"}, {1560, kLength, -1, u"299.9"}};  // the model shows tenths of a millimetre
    std::vector<std::u16string> texts;
    EXPECT_TRUE(RunDialog(sheet, printer, [&](HWND dialog) {
        Millimetres(dialog);
        for (const auto& s : steps) {
            NMUPDOWN change{};
            change.hdr.hwndFrom = GetDlgItem(dialog, s.spin);
            change.hdr.idFrom = static_cast<UINT_PTR>(s.spin);
            change.hdr.code = UDN_DELTAPOS;
            change.iPos = static_cast<int>(SendDlgItemMessageW(dialog, s.spin, UDM_GETPOS32, 0, 0));
            change.iDelta = s.delta;
            SendMessageW(dialog, WM_NOTIFY, static_cast<WPARAM>(s.spin), reinterpret_cast<LPARAM>(&change));
            WCHAR text[32] = {};
            GetDlgItemTextW(dialog, s.edit, text, 32);
            texts.emplace_back(wstr::View(text));
        }
    }));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], steps[0].shown);
    EXPECT_EQ(texts[1], steps[1].shown);
    CustomPaperData data{};
    ASSERT_TRUE(Prn_ReadCustomPaperData(printer, &data));
    EXPECT_EQ(data.entry[0].width, 200100);
    EXPECT_EQ(data.entry[0].length, 299900);
}

// A printer opened for printing only refuses the list: the person is told that the papers were not
// stored (not that the printer did not answer), and the dialog stays with what they typed.
TEST_F(CustomPaperTest, AListThatCannotBeWrittenKeepsTheOldForms)
{
    HANDLE printer = Install(u"Paper Printer D", {Paper(u"Old Stock", 200000, 300000, 512)}, PRINTER_ACCESS_USE);
    Sheet sheet(true);
    std::vector<platform::MessageBoxRecord> boxes;
    platform::SetMessageBoxScript([&](const platform::MessageBoxRecord& box) {
        boxes.push_back(box);
        return IDOK;
    });
    EXPECT_FALSE(RunDialog(sheet, printer, [](HWND dialog) { Type(dialog, kName, u"Renamed Stock"); }))
        << "the dialog stays open";
    platform::SetMessageBoxScript({});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(wstr::ToUtf8(boxes[0].text),
              "The custom papers could not be stored. \nThe printer keeps the papers it had.");
    EXPECT_TRUE(HasForm(printer, u"Old Stock"));
    EXPECT_FALSE(HasForm(printer, u"Renamed Stock"));
    CustomPaperData data{};
    ASSERT_TRUE(Prn_ReadCustomPaperData(printer, &data));
    EXPECT_EQ(std::u16string(wstr::View(data.entry[0].name)), u"Old Stock");
}

}  // namespace
