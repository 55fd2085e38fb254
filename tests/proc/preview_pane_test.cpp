// The preview pane: the request for the printer picture field by field, the printer view's scroll
// bars shared by the pages of a sheet, the view button, the picture drawn through the device
// library with the scroll offset, and the addresses "Printer Info" opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "cst_fixture.h"
#include "gdi32/surface_dc.h"
#include "model.h"
#include "preview/preview_overrides.h"
#include "preview/preview_pane.h"
#include "stand_in_capture.h"
#include "win/commctrl.h"
#include "win/wstr.h"

namespace {

using cst_test::Sheet;

constexpr int kBasics = 100, kLayout = 101;
constexpr int kPreview = 1235;

class PreviewPaneTest : public cst_test::CstTest {
protected:
    // A sheet that outlives the test's pages (they are destroyed at tear-down).
    Sheet& NewSheet()
    {
        sheets_.push_back(std::make_unique<Sheet>());
        return *sheets_.back();
    }
    std::vector<std::unique_ptr<Sheet>> sheets_;

    void SetUp() override
    {
        cst_test::CstTest::SetUp();
        LoadRules("");
    }
    // A document page of `sheet` that has had its WM_INITDIALOG, its preview control `width` wide.
    HWND OpenPage(Sheet& sheet, int pageKey, int width = 220)
    {
        HWND page = Page(200, sheet);
        if (!page) return nullptr;
        MoveWindow(GetDlgItem(page, kPreview), 10, 10, width, 300, FALSE);
        Ui_PreviewMsgHandler(pageKey, page, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&sheet.page));
        return page;
    }
    static void Click(int pageKey, HWND page, int id) { Ui_PreviewMsgHandler(pageKey, page, WM_COMMAND, id, 0); }
    static void Activate(int pageKey, HWND page)
    {
        NMHDR header{page, 0, static_cast<UINT>(PSN_SETACTIVE)};
        Ui_PreviewMsgHandler(pageKey, page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    }
    static SCROLLINFO Bar(HWND control, int bar)
    {
        SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(control, bar, &info);
        return info;
    }
    static std::u16string Text(HWND page, int id)
    {
        WCHAR text[64] = {};
        GetDlgItemTextW(page, id, text, 64);
        return std::u16string(wstr::View(text));
    }
};

// The request's bytes at their fixed places.
std::array<unsigned char, 149> Bytes(const PrinterViewRequest& request)
{
    std::array<unsigned char, 149> bytes{};
    std::memcpy(bytes.data(), &request, bytes.size());
    return bytes;
}
int32_t FlagAt(const std::array<unsigned char, 149>& bytes, size_t offset)
{
    int32_t value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

TEST_F(PreviewPaneTest, RequestCarriesTheOptionsAndTheChosenTrayOutputCoversAndFoldingFieldByField)
{
    struct Case {
        const char* name;
        std::function<void(OEMDEV&)> set;
        std::vector<size_t> flags;  // byte offsets of the int32 flags set to 1; every other flag 0
        const char* trayKey;
    };
    const Case cases[] = {
        {"output 260", [](OEMDEV& o) { o.nOutBin = 260; }, {53}, ""},
        {"output 271 marks as 260", [](OEMDEV& o) { o.nOutBin = 271; }, {53}, ""},
        {"output 257 marks none", [](OEMDEV& o) { o.nOutBin = 257; }, {}, ""},
        {"output 282 is the last mark", [](OEMDEV& o) { o.nOutBin = 282; }, {97}, ""},
        {"tray 259", [](OEMDEV& o) { o.nDefaultSource = 259; }, {}, "InTray3"},
        {"unknown tray", [](OEMDEV& o) { o.nDefaultSource = 9999; }, {}, ""},
        {"centre staple and trim",
         [](OEMDEV& o) {
             o.bCenterStapleFold = 1;
             o.bTrim = 1;
         },
         {101, 133},
         ""},
        {"post-inserter covers 1002 and 1005",
         [](OEMDEV& o) {
             o.CoverMFP.bPIFCover = 1;
             o.CoverMFP.nPIFCoverTray = 1002;
             o.CoverMFP.bPIBCover = 1;
             o.CoverMFP.nPIBCoverTray = 1005;
         },
         {109, 121},
         ""},
        {"cover tray off or not a post-inserter tray",
         [](OEMDEV& o) {
             o.CoverMFP.nPIFCoverTray = 1001;
             o.CoverMFP.bPIBCover = 1;
             o.CoverMFP.nPIBCoverTray = 257;
         },
         {},
         ""},
        {"folding 3",
         [](OEMDEV& o) {
             o.bFolding = 1;
             o.nFoldingMode = 3;
         },
         {125},
         ""},
        {"folding 5",
         [](OEMDEV& o) {
             o.bFolding = 1;
             o.nFoldingMode = 5;
         },
         {129},
         ""},
        {"folding 15",
         [](OEMDEV& o) {
             o.bFolding = 1;
             o.nFoldingMode = 15;
         },
         {137},
         ""},
        {"folding 13",
         [](OEMDEV& o) {
             o.bFolding = 1;
             o.nFoldingMode = 13;
         },
         {141},
         ""},
        {"folding 14",
         [](OEMDEV& o) {
             o.bFolding = 1;
             o.nFoldingMode = 14;
         },
         {145},
         ""},
        {"folding mode without folding",
         [](OEMDEV& o) {
             o.bFolding = 0;
             o.nFoldingMode = 15;
         },
         {},
         ""},
    };
    for (const Case& c : cases) {
        Sheet& sheet = NewSheet();
        OEMDEV& oem = sheet.oem();
        oem.nOutBin = 0;
        oem.nDefaultSource = 0;
        oem.bCenterStapleFold = oem.bTrim = oem.bFolding = 0;
        oem.CoverMFP.bPIFCover = oem.CoverMFP.bPIBCover = 0;
        c.set(oem);
        PrinterViewRequest request{};
        Ui_BuildPrinterViewRequest(1, &sheet.page, &request);
        const auto bytes = Bytes(request);
        EXPECT_EQ(bytes[0], 1) << c.name;
        const void* table = nullptr;
        const void* devOption = nullptr;
        std::memcpy(&table, bytes.data() + 1, sizeof table);
        std::memcpy(&devOption, bytes.data() + 9, sizeof devOption);
        EXPECT_EQ(table, g_deviceOptionTable) << c.name;
        EXPECT_EQ(devOption, &sheet.devOption()) << c.name;
        EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 17), c.trayKey) << c.name;
        for (size_t offset = 49; offset < 149; offset += 4) {
            const bool set = std::find(c.flags.begin(), c.flags.end(), offset) != c.flags.end();
            EXPECT_EQ(FlagAt(bytes, offset), set ? 1 : 0) << c.name << ", flag at " << offset;
        }
    }
}

TEST_F(PreviewPaneTest, RequestWithoutSelectionOrDeviceOptionsCarriesNoChoices)
{
    Sheet& sheet = NewSheet();
    sheet.oem().nOutBin = 260;
    sheet.oem().nDefaultSource = 257;
    PrinterViewRequest request{};
    Ui_BuildPrinterViewRequest(0, &sheet.page, &request);
    auto bytes = Bytes(request);
    EXPECT_EQ(bytes[0], 0);
    const void* devOption = nullptr;
    std::memcpy(&devOption, bytes.data() + 9, sizeof devOption);
    EXPECT_EQ(devOption, &sheet.devOption());
    EXPECT_TRUE(std::all_of(bytes.begin() + 17, bytes.end(), [](unsigned char b) { return b == 0; }));

    PrinterViewRequest none{};
    Ui_BuildPrinterViewRequest(1, nullptr, &none);
    bytes = Bytes(none);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; }));
}

TEST_F(PreviewPaneTest, HeldValuesShowThePreviousTrayAndOutputUntilReleased)
{
    Sheet& sheet = NewSheet();
    OEMDEV& oem = sheet.oem();
    oem.nDefaultSource = 257;
    oem.nOutBin = 260;
    Ui_HoldPreviewValue(&sheet.page, PrinterViewSlot::DefaultSource);
    Ui_HoldPreviewValue(&sheet.page, PrinterViewSlot::OutBin);
    oem.nDefaultSource = 258;  // the new values being checked
    oem.nOutBin = 262;
    PrinterViewRequest held{};
    Ui_BuildPrinterViewRequest(1, &sheet.page, &held);
    EXPECT_STREQ(reinterpret_cast<const char*>(Bytes(held).data() + 17), "InTray1");
    EXPECT_EQ(FlagAt(Bytes(held), 53), 1);
    EXPECT_EQ(FlagAt(Bytes(held), 61), 0);
    EXPECT_EQ(oem.nDefaultSource, 258) << "the working record is left as it is";

    Ui_ReleasePreviewValue(&sheet.page, PrinterViewSlot::DefaultSource);
    Ui_ReleasePreviewValue(&sheet.page, PrinterViewSlot::OutBin);
    EXPECT_FALSE(Ui_IsPreviewValueHeld(&sheet.page, PrinterViewSlot::OutBin));
    PrinterViewRequest released{};
    Ui_BuildPrinterViewRequest(1, &sheet.page, &released);
    EXPECT_STREQ(reinterpret_cast<const char*>(Bytes(released).data() + 17), "InTray2");
    EXPECT_EQ(FlagAt(Bytes(released), 53), 0);
    EXPECT_EQ(FlagAt(Bytes(released), 61), 1);
}

TEST_F(PreviewPaneTest, PaperViewSlotsHoldEachFieldInItsOwnWidth)
{
    Sheet& sheet = NewSheet();
    OEMDEV& oem = sheet.oem();
    oem.nOrientation = 1;
    oem.nPaperSize = 9;
    oem.sizInUserDefPaperIN = {85000, 110000};
    Ui_HoldPreviewValue(&sheet.page, PaperViewSlot::Orientation);
    Ui_HoldPreviewValue(&sheet.page, PaperViewSlot::PaperSize);
    Ui_HoldPreviewValue(&sheet.page, PaperViewSlot::InUserPaperIN);
    oem.nOrientation = 2;
    oem.nPaperSize = 8;
    oem.sizInUserDefPaperIN = {1, 2};
    oem.nDuplex = 3;  // a field whose slot is not held
    auto copy = std::make_unique<OEMDEV>(oem);
    Ui_ApplyPaperViewOverrides(&sheet.page, copy.get());
    EXPECT_EQ(copy->nOrientation, 1);
    EXPECT_EQ(copy->nPaperSize, 9);
    EXPECT_EQ(copy->sizInUserDefPaperIN.cx, 85000);
    EXPECT_EQ(copy->sizInUserDefPaperIN.cy, 110000);
    EXPECT_EQ(copy->nDuplex, 3);
    EXPECT_EQ(std::memcmp(reinterpret_cast<BYTE*>(copy.get()) + offsetof(OEMDEV, nPaperSize) + 2,
                          reinterpret_cast<BYTE*>(&oem) + offsetof(OEMDEV, nPaperSize) + 2, 1),
              0)
        << "the byte after a 16-bit field is not written";
}

TEST_F(PreviewPaneTest, ViewButtonShowsThePrinterViewOnEveryPageWithOneSharedScrollPosition)
{
    Sheet& sheet = NewSheet();
    HWND basics = OpenPage(sheet, kBasics);
    HWND layout = OpenPage(sheet, kLayout);
    ASSERT_NE(basics, nullptr);
    ASSERT_NE(layout, nullptr);
    HWND control = GetDlgItem(basics, kPreview);
    EXPECT_FALSE(IsWindowEnabled(control)) << "every sheet opens on the paper view";

    Click(kBasics, basics, kViewButton);
    SCROLLINFO bar = Bar(control, SB_HORZ);
    EXPECT_EQ(bar.nMin, 0);
    EXPECT_EQ(bar.nMax, 600);
    EXPECT_EQ(bar.nPage, 218u);
    EXPECT_EQ(bar.nPos, 191) << "(600 - 218) / 2";
    EXPECT_TRUE(IsWindowEnabled(control));
    EXPECT_EQ(Text(basics, kViewButton), u"Paper View");

    struct Step {
        WORD code;
        int position;
    };
    const Step steps[] = {{SB_LINERIGHT, 201}, {SB_PAGELEFT, 0}, {SB_RIGHT, 382}, {SB_PAGERIGHT, 382},
                          {SB_LINELEFT, 372},  {SB_LEFT, 0},     {SB_LINELEFT, 0}};
    for (const Step& step : steps) {
        SendMessageW(control, WM_HSCROLL, step.code, 0);
        EXPECT_EQ(Bar(control, SB_HORZ).nPos, step.position) << step.code;
    }
    SendMessageW(control, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 150), 0);

    // The other page follows the sheet when it becomes active.
    Activate(kLayout, layout);
    HWND other = GetDlgItem(layout, kPreview);
    EXPECT_EQ(Bar(other, SB_HORZ).nPos, 150);
    EXPECT_TRUE(IsWindowEnabled(other));
    EXPECT_EQ(Text(layout, kViewButton), u"Paper View");

    Click(kLayout, layout, kViewButton);
    EXPECT_EQ(Bar(other, SB_HORZ).nMax, 0);
    EXPECT_FALSE(IsWindowEnabled(other));
    EXPECT_EQ(Text(layout, kViewButton), u"Printer View");
}

TEST_F(PreviewPaneTest, PrinterViewIsDrawnByTheDeviceLibraryOverTheScrolledCanvas)
{
    auto capture =
        reinterpret_cast<CapturePrinterViewFunction>(GetProcAddress(Mdl_DeviceLibrary(), "StandIn_CapturePrinterView"));
    ASSERT_NE(capture, nullptr);
    PrinterViewCapture seen;
    capture(&seen);
    Sheet& sheet = NewSheet();
    sheet.oem().nOutBin = 271;
    HWND page = OpenPage(sheet, kBasics);
    Click(kBasics, page, kViewButton);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(220, 300, 1, 32, nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    const RECT item{0, 0, 220, 300};
    Ui_DrawPreview(kBasics, page, dc, &item, &sheet.page, 0);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.rect.left, 2);
    EXPECT_EQ(seen.rect.top, 2);
    EXPECT_EQ(seen.rect.right, 602) << "at least 600 wide";
    EXPECT_EQ(seen.rect.bottom, 298);
    EXPECT_EQ(seen.viewport.x, -191);
    EXPECT_EQ(seen.viewport.y, 0);
    EXPECT_EQ(seen.request[0], 1);
    EXPECT_EQ(seen.request[53], 1) << "output 271 marks as 260";
    POINT origin{};
    GetViewportOrgEx(dc, &origin);
    EXPECT_EQ(origin.x, 0) << "the origin is put back";

    // The printer sheet's pages draw the printer view always, without the document's choices.
    Ui_DrawPreview(156, page, dc, &item, &sheet.page, 0);
    EXPECT_EQ(seen.calls, 2);
    EXPECT_EQ(seen.request[0], 0);
    EXPECT_EQ(seen.request[53], 0);

    // With the paper view on a document page the device library is not called.
    Click(kBasics, page, kViewButton);
    Ui_DrawPreview(kBasics, page, dc, &item, &sheet.page, 0);
    EXPECT_EQ(seen.calls, 2);
    capture(nullptr);
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// The printer view's bar, shown on the control's lower edge once the view is on, is worked with the
// mouse as a person would: the thumb dragged to either end shows that end of the canvas (the
// right end at 600 less the page of 218), an arrow moves ten pixels, a press beside the thumb a
// page, a notch of the wheel three arrow steps; the sheet keeps where the view was left.
TEST_F(PreviewPaneTest, PrinterViewScrolledWithTheMouseReachesBothEndsOfTheCanvas)
{
    Sheet& sheet = NewSheet();
    HWND page = OpenPage(sheet, kBasics);
    HWND layout = OpenPage(sheet, kLayout);
    HWND control = GetDlgItem(page, kPreview);
    EXPECT_EQ(GetWindowLongW(control, GWL_STYLE) & WS_HSCROLL, 0) << "no bar over the paper view";
    Click(kBasics, page, kViewButton);
    ASSERT_NE(GetWindowLongW(control, GWL_STYLE) & WS_HSCROLL, 0) << "the bar shows with the printer view";
    EXPECT_EQ(GetWindowLongW(control, GWL_STYLE) & WS_VSCROLL, 0) << "nothing to scroll up or down";
    RECT client{};
    GetClientRect(control, &client);
    EXPECT_EQ(client.bottom, 300 - GetSystemMetrics(SM_CYHSCROLL)) << "the picture stands above the bar";
    const int y = client.bottom + GetSystemMetrics(SM_CYHSCROLL) / 2;  // on the bar
    const int middle = 110;  // a view near the canvas's centre has its thumb in the middle of the bar
    struct Step {
        const char* name;
        std::function<void()> act;
        int position;
    };
    const Step steps[] = {
        {"thumb dragged to the right end",
         [&] {
             platform::DragMouse(control, {middle, y}, {400, y});
         },
         382},
        {"left arrow", [&] { platform::ClickWindow(control, 5, y); }, 372},
        {"left of the thumb", [&] { platform::ClickWindow(control, 20, y); }, 154},
        {"a notch of the wheel towards the person", [&] { platform::TurnWheel(control, -1); }, 184},
        {"right arrow", [&] { platform::ClickWindow(control, client.right - 5, y); }, 194},
        {"thumb dragged to the left end",
         [&] {
             platform::DragMouse(control, {middle, y}, {-100, y});
         },
         0},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(Bar(control, SB_HORZ).nPos, step.position) << step.name;
    }
    Activate(kLayout, layout);
    EXPECT_EQ(Bar(GetDlgItem(layout, kPreview), SB_HORZ).nPos, 0) << "the sheet keeps the left end";
}

// A control drawn into its parent's picture (WM_PRINT of the page) gets a context whose origin is
// the control's place on the page: the printer view scrolls from that origin and leaves it as found.
TEST_F(PreviewPaneTest, PrinterViewScrollsFromTheOriginInForceAndPutsItBack)
{
    auto capture =
        reinterpret_cast<CapturePrinterViewFunction>(GetProcAddress(Mdl_DeviceLibrary(), "StandIn_CapturePrinterView"));
    ASSERT_NE(capture, nullptr);
    PrinterViewCapture seen;
    capture(&seen);
    Sheet& sheet = NewSheet();
    HWND page = OpenPage(sheet, kBasics);
    Click(kBasics, page, kViewButton);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(400, 400, 1, 32, nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    const RECT item{0, 0, 220, 300};
    for (POINT place : {POINT{0, 0}, POINT{10, 10}, POINT{287, 54}}) {
        SCOPED_TRACE(std::to_string(place.x) + "," + std::to_string(place.y));
        SetViewportOrgEx(dc, place.x, place.y, nullptr);
        Ui_DrawPreview(kBasics, page, dc, &item, &sheet.page, 0);
        EXPECT_EQ(seen.viewport.x, place.x - 191) << "the scroll position (600 - 218) / 2 from the control's place";
        EXPECT_EQ(seen.viewport.y, place.y);
        POINT origin{};
        GetViewportOrgEx(dc, &origin);
        EXPECT_EQ(origin.x, place.x);
        EXPECT_EQ(origin.y, place.y);
    }
    capture(nullptr);
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(PreviewPaneTest, PrinterInfoOpensOnlyAHostAddress)
{
    struct Case {
        const char* address;
        const char16_t* opened;  // nullptr: nothing opens
    };
    const Case cases[] = {
        {"192.0.2.10", u"http://192.0.2.10/"},
        {"printer-7.office.example", u"http://printer-7.office.example/"},
        {"NORVIK8840", u"http://NORVIK8840/"},
        {"fe80::1", u"http://[fe80::1]/"},
        {"2001:db8:0:0:0:0:0:1", u"http://[2001:db8:0:0:0:0:0:1]/"},
        {"::ffff:192.0.2.1", u"http://[::ffff:192.0.2.1]/"},
        {"", nullptr},
        {"192.0.2.10/admin", nullptr},
        {"user@printer", nullptr},
        {"printer?page=1", nullptr},
        {"printer name", nullptr},
        {"printer;reboot", nullptr},
        {"printer:8080", nullptr},
        {"256.0.2.10", nullptr},
        {"192.0.2", nullptr},
        {"-printer", nullptr},
        {"printer..local", nullptr},
        {"1::2::3", nullptr},
        {"1:2:3", nullptr},
    };
    Sheet& sheet = NewSheet();
    HWND page = OpenPage(sheet, kBasics);
    HWND button = GetDlgItem(page, kPrinterInfoButton);
    ShowWindow(button, SW_SHOW);
    platform::TakeHelpCalls();
    for (const Case& c : cases) {
        std::memset(sheet.workArea() + sheet_context::kWorkAreaDeviceAddress, 0, 64);
        std::strcpy(reinterpret_cast<char*>(sheet.workArea() + sheet_context::kWorkAreaDeviceAddress), c.address);
        Ui_EnablePrinterInfoButton(page, &sheet.page);
        EXPECT_EQ(IsWindowEnabled(button) != FALSE, c.address[0] != 0) << c.address;
        Click(kBasics, page, kPrinterInfoButton);
        const std::vector<platform::HelpCall> calls = platform::TakeHelpCalls();
        if (!c.opened) {
            EXPECT_TRUE(calls.empty()) << c.address;
            continue;
        }
        ASSERT_EQ(calls.size(), 1u) << c.address;
        EXPECT_EQ(calls[0].kind, platform::HelpCall::Kind::ShellExecute);
        EXPECT_EQ(calls[0].operation, u"open");
        EXPECT_EQ(calls[0].file, c.opened) << c.address;
    }
}

// The quality view's picture by colour matching: an unknown value shows the picture of 7; each
// known value its own. With QELMAR_PREVIEW_PNG_DIR set the views are written there as PNGs.
TEST_F(PreviewPaneTest, QualityViewShowsTheColourMatchingPicture)
{
    const RECT item{0, 0, 220, 200};
    auto paint = [&](int colorMatch) {
        Sheet& sheet = NewSheet();
        sheet.oem().nColorMatch = static_cast<BYTE>(colorMatch);
        HWND page = OpenPage(sheet, 196);
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateBitmap(item.right, item.bottom, 1, 32, nullptr);
        HGDIOBJ previous = SelectObject(dc, bitmap);
        Ui_DrawPreview(196, page, dc, &item, &sheet.page, 0);
        std::vector<uint32_t> pixels = platform::gdi::SurfacePixels(*platform::gdi::SurfaceOfDC(dc));
        if (const char* folder = std::getenv("QELMAR_PREVIEW_PNG_DIR"))
            platform::gdi::WriteSurfacePng(*platform::gdi::SurfaceOfDC(dc),
                                           std::string(folder) + "/quality-" + std::to_string(colorMatch) + ".png");
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return pixels;
    };
    const std::vector<uint32_t> seven = paint(7);
    EXPECT_NE(std::count(seven.begin(), seven.end(), 0xFFFFFFu), static_cast<long>(seven.size()))
        << "a picture is drawn";
    EXPECT_EQ(paint(0), seven) << "an unknown value shows 371/372";
    EXPECT_EQ(paint(200), seven);
    EXPECT_NE(paint(2), seven) << "389/390";
}

}  // namespace
