// Helpers of the pages that reach beyond the dialog: the device address of a printer by the
// address source of its device options, the custom paper row the user-paper page keeps, the font
// tests of the watermark pages and the items drawn with pictures of QELMAR_R's strips.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devmode_block.h"
#include "model/device_options.h"
#include "port_address.h"
#include "proc_fixture.h"
#include "proc/proc_helpers.h"
#include "sheet_context.h"
#include "template_builder.h"
#include "win/advapi32.h"
#include "win/platform_control.h"
#include "win/user32_paint.h"

namespace {

using proc_test::ProcTest;

HANDLE InstallPrinterOnPort(const std::u16string& name, const std::u16string& port, DWORD attributes)
{
    platform::PrinterInstall install;
    install.name = name;
    install.port = port;
    install.driverName = u"Address Test Driver";
    install.driverFile = u"QELMAR_G.DLL";
    install.dataFile = u"QELMAR_D.XPD";
    install.configFile = u"QELMAR_C.DLL";
    install.attributes = attributes;
    DWORD error = 0;
    EXPECT_TRUE(platform::InstallPrinter(install, &error)) << error;
    std::u16string text = name;
    HANDLE printer = nullptr;
    EXPECT_TRUE(OpenPrinterW(text.data(), &printer, nullptr));
    return printer;
}

void SetRegistryText(const std::u16string& path, const char16_t* name, const std::u16string& value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
}

constexpr DWORD kLocal = 0x40;
constexpr DWORD kNetwork = 0x40 | PRINTER_ATTRIBUTE_NETWORK;

TEST_F(ProcTest, DeviceAddressComesFromThePortOrTheManualEntryByTheAddressSource)
{
    SetRegistryText(u"System\\CurrentControlSet\\Control\\Print\\Monitors\\LPR Port\\Ports\\LPRQ1", u"Server Name",
                    u"lpr-host");
    SetRegistryText(u"System\\CurrentControlSet\\Control\\Print\\Monitors\\Corlan Port\\Ports\\CORLAN1", u"IPAddress",
                    u"10.9.8.7");
    const std::u16string longManual(70, u'7');
    const std::u16string longPort = u"IP_" + std::u16string(70, u'a');
    const struct {
        const char* name;
        const char16_t* port;  // nullptr: the fixture's printer
        DWORD attributes;
        BYTE source;
        const char16_t* manual;
        std::string expected;  // "unchanged": the buffer keeps what it held
    } cases[] = {
        {"port monitor", u"IP_10.1.2.3", kLocal, kAddressFromPort, u"", "10.1.2.3"},
        {"monitor registry", u"LPRQ1", kLocal, kAddressFromPort, u"", "lpr-host"},
        {"first monitor that knows the port", u"CORLAN1", kLocal, kAddressFromPort, u"", "10.9.8.7"},
        {"printing URL of a network queue", u"http://print-host:631/ipp/port1", kNetwork, kAddressFromPort, u"",
         "print-host"},
        {"URL that is no printing path", u"http://print-host/web", kNetwork, kAddressFromPort, u"", ""},
        {"printing URL with user and password", u"http://alice:s3cret@print-host:631/ipp/port1", kNetwork,
         kAddressFromPort, u"", "print-host"},
        {"printing URL with an IPv6 literal and a port", u"https://[fe80::1]:443/ipp/print", kNetwork, kAddressFromPort,
         u"", "fe80::1"},
        {"printing URL with an IPv6 literal", u"http://[::1]/ipp", kNetwork, kAddressFromPort, u"", "::1"},
        {"printing URL with a port and no host", u"http://:631/ipp/print", kNetwork, kAddressFromPort, u"", ""},
        {"printing URL with a user and no host", u"http://alice@/ipp/print", kNetwork, kAddressFromPort, u"", ""},
        {"printing URL with a user", u"https://alice@print-host/ipp", kNetwork, kAddressFromPort, u"", "print-host"},
        {"printing URL with an \"@\" in the password", u"http://alice:p@ss@print-host/ipp/port1", kNetwork,
         kAddressFromPort, u"", "print-host"},
        {"printing URL with a \"/\" in the password", u"http://alice:pa/ss@print-host:631/ipp/port1", kNetwork,
         kAddressFromPort, u"", "print-host"},
        {"printing URL with an \"@\" in its path", u"http://print-host/ipp/queue@floor2", kNetwork, kAddressFromPort,
         u"", "print-host"},
        {"printing URL with a port and an \"@\" in its path", u"http://host:631/ipp/print@x", kNetwork,
         kAddressFromPort, u"", "host"},
        {"UNC name of a network queue", u"\\\\spool-host\\queue", kNetwork, kAddressFromPort, u"", "spool-host"},
        {"UNC name of a local queue", u"\\\\spool-host\\queue2", kLocal, kAddressFromPort, u"", ""},
        {"port without an address", u"LPT1:", kLocal, kAddressFromPort, u"", ""},
        {"port address too long for the field", longPort.c_str(), kLocal, kAddressFromPort, u"", ""},
        {"manual address", u"LPT1:", kLocal, kAddressManual, u"192.168.0.9", "192.168.0.9"},
        {"long manual address", u"LPT1:", kLocal, kAddressManual, longManual.c_str(), std::string(63, '7')},
        {"manual URL with user and password", u"LPT1:", kLocal, kAddressManual,
         u"http://bob:s3cretPW2@printer.example/", "printer.example"},
        {"manual URL with a \"/\" in the password", u"LPT1:", kLocal, kAddressManual,
         u"http://bob:pa/ss@printer.example/", "printer.example"},
        {"manual address with a user part and a port", u"LPT1:", kLocal, kAddressManual, u"bob:pw@192.168.0.9:161",
         "192.168.0.9"},
        {"manual URL with a port and an \"@\" in its path", u"LPT1:", kLocal, kAddressManual,
         u"http://10.0.0.5:80/print@floor2", "10.0.0.5"},
        {"manual IPv6 literal", u"LPT1:", kLocal, kAddressManual, u"fe80::1", "fe80::1"},
        {"manual IPv6 literal in brackets", u"LPT1:", kLocal, kAddressManual, u"[2001:db8::7]", "2001:db8::7"},
        {"manual URL without a host", u"LPT1:", kLocal, kAddressManual, u"http://:631/", ""},
        {"other source", u"IP_10.1.2.3", kLocal, 1, u"192.168.0.9", "unchanged"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE printer = InstallPrinterOnPort(u"Address " + std::u16string(1, static_cast<char16_t>(u'A' + n++)),
                                              c.port, c.attributes);
        ASSERT_NE(printer, nullptr);
        auto devOption = std::make_unique<DevOption>();
        std::memset(devOption.get(), 0, sizeof(DevOption));
        devOption->CustomAcquisition = c.source;
        std::u16string manual = c.manual;
        std::memcpy(devOption->IPAddress, manual.c_str(), std::min<size_t>(manual.size(), 63) * sizeof(char16_t));
        char out[kDeviceAddressBytes];
        std::memset(out, 'x', sizeof out);
        Mdl_GetDeviceAddress(nullptr, printer, devOption.get(), out);
        if (c.expected == "unchanged") {
            EXPECT_EQ(std::string(out, sizeof out), std::string(kDeviceAddressBytes, 'x'));
        } else {
            EXPECT_EQ(std::string(out), c.expected);
            // Nothing of what the buffer held is left behind the address.
            EXPECT_EQ(std::string(out + c.expected.size(), sizeof out - c.expected.size()).find('x'),
                      std::string::npos);
        }
        ClosePrinter(printer);
    }
}

TEST_F(ProcTest, PortAddressTooLongForTheBufferIsReportedWithTheSizeItNeeds)
{
    HANDLE printer = InstallPrinterOnPort(u"Address Short", u"IP_10.11.12.13", kLocal);
    ClosePrinter(printer);
    char out[8];
    std::memset(out, 'x', sizeof out);
    int length = 0;
    SetLastError(0);
    EXPECT_TRUE(Prn_GetPrinterPortAddress(u"Address Short", out, sizeof out, &length));
    EXPECT_EQ(length, 12);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(out, sizeof out), std::string(8, 'x'));
    EXPECT_FALSE(Prn_GetPrinterPortAddress(u"No Such Printer", out, sizeof out, &length));

    // Through a sheet: the address lands in the work area's field, from the working DevOption.
    std::vector<BYTE> sheet(sheet_context::kSize);
    auto block = std::make_unique<DModeBlock>();
    std::memset(block.get(), 0, sizeof(DModeBlock));
    DModeBlock* pointer = block.get();
    std::u16string name = u"Address Short";
    HANDLE sheetPrinter = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &sheetPrinter, nullptr));
    std::memcpy(sheet.data() + sheet_context::kDModeBlock, &pointer, sizeof pointer);
    std::memcpy(sheet.data() + sheet_context::kPrinter, &sheetPrinter, sizeof sheetPrinter);
    PageContext context{};
    context.dwSize = sizeof context;
    context.lParam = reinterpret_cast<LPARAM>(sheet.data());
    Mdl_RefreshDeviceAddress(nullptr, &context);
    EXPECT_STREQ(reinterpret_cast<const char*>(sheet.data() + sheet_context::kPageWorkArea +
                                               sheet_context::kWorkAreaDeviceAddress),
                 "10.11.12.13");
    Mdl_RefreshDeviceAddress(nullptr, nullptr);
    ClosePrinter(sheetPrinter);
}

TEST_F(ProcTest, SelectedUserPaperIsTheItemDataOfTheRowThePageKeeps)
{
    ui_test::TemplateBuilder builder(false, WS_POPUP, 0, 0, 100, 100, u"Papers");
    builder.Add({WS_CHILD | WS_VISIBLE, 5, 5, 80, 60, 1547, 0x83, u"", u""});
    const std::vector<BYTE> bytes = builder.Bytes();
    auto procedure = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
    HWND dialog =
        CreateDialogIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), nullptr, procedure, 0);
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, 1547);
    for (LPARAM data : {LPARAM{1111}, LPARAM{2222}}) {
        const LRESULT row = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"paper"));
        SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(row), data);
    }
    const ui_test::TemplateBuilder other(false, WS_POPUP, 0, 0, 50, 50, u"No list");
    const std::vector<BYTE> otherBytes = other.Bytes();
    HWND withoutList = CreateDialogIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(otherBytes.data()),
                                                  nullptr, procedure, 0);
    const struct {
        int row;
        HWND dialog;
        LRESULT expected;
    } cases[] = {{1, dialog, 2222}, {0, dialog, 1111}, {-1, dialog, 0}, {5, dialog, 0}, {0, withoutList, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        Ui_SetSelectedUserPaperRow(c.row);
        EXPECT_EQ(Mdl_GetSelectedUserPaper(c.dialog), c.expected);
    }
    Ui_SetSelectedUserPaperRow(-1);
    DestroyWindow(withoutList);
    DestroyWindow(dialog);
}

TEST_F(ProcTest, WatermarkFontTestsMeasureTheTextUnlessThePageHoldsNoTile)
{
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTW face{};
    face.lfHeight = -24;
    std::memcpy(face.lfFaceName, u"Arial", sizeof(u"Arial"));
    HFONT font = CreateFontIndirectW(&face);
    HGDIOBJ old = SelectObject(dc, font);
    const struct {
        const char* name;
        WatermarkTiling tiling;
        LPCWSTR text;
        BOOL single, tiled;
    } cases[] = {
        {"tiles, measurable text", {{0, 0, 1000, 1400}, {300, 200}}, u"DRAFT", TRUE, TRUE},
        {"tiles, no text", {{0, 0, 1000, 1400}, {300, 200}}, nullptr, FALSE, FALSE},
        {"no tile, no text", {{0, 0, 1000, 1400}, {0, 200}}, nullptr, FALSE, TRUE},
        {"empty page, no text", {{0, 0, 0, 0}, {300, 200}}, nullptr, FALSE, TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Mdl_TestWatermarkTile(dc, c.tiling, c.text), c.single);
        EXPECT_EQ(Mdl_TestWatermarkTiling(dc, c.tiling, c.text), c.tiled);
    }
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
}

// A white 32-bit canvas of 200 x 48 selected into a memory context.
struct Canvas {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    Canvas(LONG width = 200, LONG height = 48)
    {
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, width, height};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// Picture `index` of a QELMAR_R strip pair as it shows on white: the mask ANDed, the image XORed.
void DrawReference(HDC dc, int imageId, int maskId, int index)
{
    for (auto [id, rop] : {std::pair{maskId, SRCAND}, std::pair{imageId, SRCINVERT}}) {
        HBITMAP strip = LoadBitmapW(Ui_ResourceLibrary(), MAKEINTRESOURCEW(id));
        ASSERT_NE(strip, nullptr);
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(source, strip);
        BitBlt(dc, 0, 0, 32, 32, source, 0, index * 32, rop);
        SelectObject(source, previous);
        DeleteDC(source);
        DeleteObject(strip);
    }
}

TEST_F(ProcTest, StripItemsDrawTheirPictureOfTheStripAtItsPlaceAndTheTextBesideIt)
{
    Install({});
    ASSERT_NE(Ui_ResourceLibrary(), nullptr);
    const int unit = LOWORD(GetDialogBaseUnits());
    const RECT box{10, 4, 190, 44};  // 40 high: a 32-pixel picture sits 4 pixels down
    const struct {
        const char* name;
        int index;
        bool overlay;
    } cases[] = {{"strip item, picture 2", 2, false},
                 {"strip item, picture 4", 4, false},
                 {"overlay item without overlay", 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas reference(32, 32);
        DrawReference(reference.dc, 180, 181, c.index);
        Canvas canvas;
        DRAWITEMSTRUCT item{};
        item.hDC = canvas.dc;
        item.rcItem = box;
        if (c.overlay) Mdl_DrawStripBitmapOverlayItem(&item, 180, 181, c.index, u"Hg", 0, 0);
        else Mdl_DrawStripBitmapItem(&item, 180, 181, c.index, u"Hg", 32, 32);
        const LONG left = box.left + unit / 2, top = box.top + 4;
        int differing = 0, ink = 0;
        for (LONG y = 0; y < 32; ++y)
            for (LONG x = 0; x < 32; ++x) {
                const COLORREF want = GetPixel(reference.dc, x, y);
                differing += GetPixel(canvas.dc, left + x, top + y) != want;
                ink += want != RGB(255, 255, 255);
            }
        EXPECT_GT(ink, 0);
        EXPECT_EQ(differing, 0);
        // The text starts one base unit and the picture's width in; nothing lies between.
        LONG firstText = -1;
        for (LONG x = left + 32; x < 200 && firstText < 0; ++x)
            for (LONG y = 0; y < 48; ++y)
                if (GetPixel(canvas.dc, x, y) != RGB(255, 255, 255)) {
                    firstText = x;
                    break;
                }
        EXPECT_GE(firstText, box.left + unit + 32);
        EXPECT_LE(firstText, box.left + unit + 32 + 3);
        EXPECT_EQ(GetTextColor(canvas.dc), GetSysColor(COLOR_WINDOWTEXT));
    }

    // An overlay item without its mask draws no picture, only its text.
    Canvas canvas;
    DRAWITEMSTRUCT item{};
    item.hDC = canvas.dc;
    item.rcItem = box;
    Mdl_DrawStripBitmapOverlayItem(&item, 180, 0, 1, nullptr, 0, 0);
    for (LONG y = 0; y < 48; ++y)
        for (LONG x = 0; x < 200; ++x) ASSERT_EQ(GetPixel(canvas.dc, x, y), RGB(255, 255, 255)) << x << "," << y;
}

}  // namespace
