// The property sheets of QELMAR_C: the pages each sheet adds by My Tab mode and rights, the
// DEVMODE queries without a sheet, the write-back of an accepted sheet into the caller's DEVMODE
// and into the printer, the checks of the sheet context, and whole sheets run by the platform's
// property-sheet host.
#include <algorithm>
#include <cstring>
#include <vector>

#include "devmode/user_registry.h"
#include "oemdev_checksum.h"
#include "uicore_fixture.h"
#include "uicore_sheets.h"
#include "win/advapi32.h"
#include "win/commctrl.h"
#include "win/platform_control.h"
#include "win/ui_control.h"
#include "win/user32.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace {

using uicore_test::UicoreInProcessTest;
using uicore_test::UicoreTest;

// A stand-in for the property-sheet host: records the pages a callback adds (the page records as
// the driver filled them, read back through CreatePropertySheetPageW's copy) and passes
// CPSFUNC_SET_RESULT on to the callback as the host does.
struct FakeHost {
    // The driver's sheet function under test. Call sends it every reason, so one FakeHost stands
    // for one sheet from INIT to DESTROY.
    PFNPROPSHEETUI callback = nullptr;
    // One record serves all calls of a sheet: the driver leaves its context in UserData at INIT
    // and its answer in Result at SET_RESULT, and finds the former again at the next reason. A
    // fresh record for each call would lose the context.
    PROPSHEETUI_INFO info{};
    std::vector<PROPSHEETPAGEW> pages;
    // Runs parallel to pages. The text is copied when the page is added, so later comparisons do
    // not depend on how long the buffer behind pszTitle lives.
    std::vector<std::u16string> titles;
    // When set, each add is answered with 0, which the driver has to take as a failed page.
    bool refuseAdd = false;

    // Static because PROPSHEETUI_INFO takes a plain function pointer; the object comes back
    // through the handle, which the constructor set to this. Functions other than the two handled
    // here are answered with 0.
    static LONG_PTR ComPropSheet(HANDLE handle, UINT function, LPARAM lParam1, LPARAM lParam2)
    {
        auto* host = static_cast<FakeHost*>(handle);
        if (function == CPSFUNC_ADD_HPROPSHEETPAGE) {
            if (host->refuseAdd) return 0;
            // The page handle's first member is the copied record.
            const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam1);
            host->pages.push_back(*page);
            // pszTitle counts only when PSP_USETITLE is set. A page without it adds an empty
            // title, so that titles and pages keep the same index.
            host->titles.emplace_back(page->dwFlags & PSP_USETITLE ? page->pszTitle : u"");
            // The answer only has to be nonzero for success; the count after the push is 1 for the
            // first page and so can never be mistaken for a refusal.
            return static_cast<LONG_PTR>(host->pages.size());
        }
        if (function == CPSFUNC_SET_RESULT) {
            // lParam1 is the page that reports and lParam2 its result. The callback is entered
            // again here through Call, so info.Reason stays at SET_RESULT when this returns.
            SETRESULT_INFO result{sizeof(SETRESULT_INFO), 0, reinterpret_cast<HANDLE>(lParam1), lParam2};
            return host->Call(PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&result));
        }
        return 0;
    }

    // The record keeps a pointer to this object and the caller's header, not copies. The host must
    // therefore stay where it was built, and the header must live as long as the sheet reads it.
    FakeHost(PFNPROPSHEETUI sheet, LPARAM header) : callback(sheet)
    {
        info.cbSize = sizeof info;
        info.Version = PROPSHEETUI_INFO_VERSION;
        info.hComPropSheet = this;
        info.pfnComPropSheet = &ComPropSheet;
        info.lParamInit = header;
    }
    LONG Call(WORD reason, LPARAM lParam = 0)
    {
        // Only the reason changes between calls; whatever the driver wrote into info before is
        // passed back to it untouched.
        info.Reason = reason;
        return callback(&info, lParam);
    }
    LONG SetResult(LONG_PTR result)
    {
        // Plays the end of a sheet, with CPSUI_OK or CPSUI_CANCEL as the result. The page handle
        // is null because no single page reports here.
        SETRESULT_INFO record{sizeof(SETRESULT_INFO), 0, nullptr, result};
        return Call(PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&record));
    }
    // Null until INIT has succeeded, since info starts zeroed. The pointer is good only up to a
    // successful DESTROY, so tests read or edit the context before that call.
    SheetContext* Context() const { return reinterpret_cast<SheetContext*>(info.UserData); }
    std::vector<LONG> Templates() const
    {
        std::vector<LONG> ids;
        // pszTemplate holds a resource number in the pointer itself, as MAKEINTRESOURCE makes it,
        // and is turned back into that number; it must not be read as a string.
        for (const PROPSHEETPAGEW& page : pages)
            ids.push_back(static_cast<LONG>(reinterpret_cast<uintptr_t>(page.pszTemplate)));
        return ids;
    }
};

// The Stamp/Composition page is template 204, as tall as its siblings, for every overlay kind.
const std::vector<LONG> kDocumentPages = {200, 201, 202, 203, 204, 205, 206};
// Same order and length as kDocumentPages. My Tab is not in the list, so with My Tab in front the
// title of page i is entry i - 1.
const std::vector<std::u16string> kDocumentTitles = {u"Basics",           u"Layout",  u"Finishing", u"Cover Page",
                                                     u"Watermarks/Forms", u"Quality", u"Other"};

// Tests on this fixture call the driver's functions directly and edit g_modelRecord and the sheet
// context in place. The two tests on UicoreTest at the end go through the library's exports and
// the platform's own calls instead.
class SheetTest : public UicoreInProcessTest {
protected:
    DOCUMENTPROPERTYHEADER DocumentHeader(HANDLE printer, DEVMODEW* in, DEVMODEW* out, DWORD fMode)
    {
        // The name points into the fixture's printerName_, so the header must not outlive the
        // test. cbOut starts at 0, which lets a test see that the driver filled it.
        return DOCUMENTPROPERTYHEADER{
            sizeof(DOCUMENTPROPERTYHEADER), 0, printer, printerName_.data(), in, out, 0, fMode};
    }
    // A printer that the user may use but not administer.
    HANDLE UserOnlyPrinter()
    {
        platform::PrinterInstall install;
        install.name = u"Shared Hall Printer";
        install.port = u"IP_192.0.2.11";
        install.driverName = spool_test::kDriver;
        install.driverFile = u"QELMAR_G.DLL";
        install.dataFile = u"QELMAR_D.XPD";
        install.configFile = u"QELMAR_C.DLL";
        // PRINTER_ACCESS_ADMINISTER is left out, and that is what makes the driver treat the
        // caller as an ordinary user.
        install.allowedAccess = PRINTER_ACCESS_USE | 0x00020000;
        DWORD error = 0;
        // A test may ask for this printer more than once, as the loops over rights do, so it is
        // installed only when its name is not there yet. Each call still opens a new handle.
        if (!platform::PrinterExists(install.name)) {
            EXPECT_TRUE(platform::InstallPrinter(install, &error)) << error;
        }
        return Open(PRINTER_ACCESS_USE, u"Shared Hall Printer");
    }
};

TEST_F(SheetTest, DocumentPagesFollowTheMyTabModeOfTheUsersRights)
{
    ASSERT_NE(g_modelRecord, nullptr);
    // My Tab, template 800, comes before the seven document pages whenever both are shown.
    std::vector<LONG> withMyTab = {800};
    withMyTab.insert(withMyTab.end(), kDocumentPages.begin(), kDocumentPages.end());
    // The cases show the three modes: 0 leaves My Tab out, 1 puts it before the other pages and 2
    // shows it alone. With open 1 and openUser 2, an administrator would get eight pages, but the
    // user of the fourth case gets only template 800.
    struct Case {
        const char* name;
        BYTE open, openUser;  // "MyTab_Open" for administrators, "MyTab_Open_User" for the others
        bool administrator;
        std::vector<LONG> templates;
    } cases[] = {
        {"on for an administrator", 1, 0, true, withMyTab},
        {"only for an administrator", 2, 0, true, {800}},
        {"off for an administrator", 0, 2, true, kDocumentPages},
        {"a user gets the user's value", 1, 2, false, {800}},
        {"a user's off", 2, 0, false, kDocumentPages},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_modelRecord->MyTab_Open = c.open;
        g_modelRecord->MyTab_Open_User = c.openUser;
        HANDLE printer = c.administrator ? Open() : UserOnlyPrinter();
        // The name has to match the printer behind the handle, and it is a named variable because
        // the header keeps a pointer into it for the whole sheet.
        std::u16string name = c.administrator ? printerName_ : u"Shared Hall Printer";
        DOCUMENTPROPERTYHEADER header{sizeof header, 0, printer, name.data(), nullptr, nullptr, 0, 0};
        FakeHost host(&DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header));
        ASSERT_EQ(host.Call(PROPSHEETUI_REASON_INIT), 1);
        EXPECT_EQ(host.Templates(), c.templates);
        SheetContext* context = host.Context();
        ASSERT_NE(context, nullptr);
        const BYTE* work = context->workArea;
        LONG hasMyTab = 0, myTabOnly = 0;
        // The work area is plain bytes addressed by offsets, so the two flags are copied out
        // rather than read through a cast pointer.
        std::memcpy(&hasMyTab, work + sheet_context::kWorkAreaHasMyTab, 4);
        std::memcpy(&myTabOnly, work + sheet_context::kWorkAreaMyTabOnly, 4);
        // The flag is a LONG compared with a bool, so it must be exactly 0 or 1; another nonzero
        // value fails here.
        EXPECT_EQ(hasMyTab, c.templates.front() == 800);
        EXPECT_EQ(myTabOnly, c.templates.size() == 1);
        for (size_t i = 0; i < host.pages.size(); ++i) {
            const PROPSHEETPAGEW& page = host.pages[i];
            const bool myTab = c.templates[i] == 800;
            EXPECT_EQ(page.dwSize, 96u);
            // Only My Tab carries an icon, so PSP_USEHICON and a non-null hIcon must appear
            // together on that page and on no other.
            EXPECT_EQ(page.dwFlags, PSP_HASHELP | PSP_USETITLE | (myTab ? PSP_USEHICON : 0)) << i;
            EXPECT_EQ(myTab, page.hIcon != nullptr) << i;
            EXPECT_NE(page.hInstance, nullptr) << i;
            // This link is how a page finds its sheet: the modal scripts further down follow the
            // page record's lParam to the SheetContext in the same way.
            EXPECT_EQ(page.lParam, reinterpret_cast<LPARAM>(context));
            // With My Tab in front, page 1 is template 200 and takes title 1 - 1 = 0, "Basics";
            // without it nothing is subtracted. Page 0 of the first kind takes the My Tab branch,
            // so the index never becomes -1.
            EXPECT_EQ(host.titles[i], myTab ? u"My Tab" : kDocumentTitles[i - (c.templates.front() == 800)]) << i;
        }
        EXPECT_EQ(context->permission, 1u);  // using is enough to change one's own document settings
        EXPECT_EQ(host.Call(PROPSHEETUI_REASON_DESTROY), 1);
    }
}

// The Stamp/Composition page is template 204 (440 x 311, as its siblings) for every overlay kind:
// it holds both the overlay check box and the device-overlay controls. Its title is the same.
TEST_F(SheetTest, StampPageTemplateIsTheSameForEveryOverlayKind)
{
    ASSERT_NE(g_modelRecord, nullptr);
    // The model record outlives the loop, so the kind found here is put back on the test's last
    // line.
    const LONG shippedKind = g_modelRecord->Overlay_DlgType;
    // Open() gives an administrator's handle, for which MyTab_Open decides. With 0 the page list
    // is kDocumentPages alone and can be compared whole.
    g_modelRecord->MyTab_Open = 0;
    const struct {
        LONG kind;
        LONG stampTemplate;
    } cases[] = {{0, 204}, {1, 204}, {2, 204}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        g_modelRecord->Overlay_DlgType = c.kind;
        DOCUMENTPROPERTYHEADER header{sizeof header, 0, Open(), printerName_.data(), nullptr, nullptr, 0, 0};
        FakeHost host(&DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header));
        ASSERT_EQ(host.Call(PROPSHEETUI_REASON_INIT), 1);
        std::vector<LONG> expected = kDocumentPages;
        // While a case expects 204 this replaces the number with itself. It lets the table name
        // another template for a kind without touching the comparison.
        std::replace(expected.begin(), expected.end(), LONG{204}, c.stampTemplate);
        EXPECT_EQ(host.Templates(), expected);
        EXPECT_EQ(host.titles, kDocumentTitles);
        EXPECT_EQ(host.Call(PROPSHEETUI_REASON_DESTROY), 1);
    }
    g_modelRecord->Overlay_DlgType = shippedKind;
}

TEST_F(SheetTest, MyTabPageShowsIcon920OfTheTemplateLibrary)
{
    // Mode 2 leaves My Tab as the only page, so pages[0] is sure to be the one with the icon.
    g_modelRecord->MyTab_Open = 2;
    DOCUMENTPROPERTYHEADER header = DocumentHeader(Open(), nullptr, nullptr, 0);
    FakeHost host(&DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header));
    ASSERT_EQ(host.Call(PROPSHEETUI_REASON_INIT), 1);
    ASSERT_EQ(host.pages.size(), 1u);
    // LoadIconW hands out a shared icon: loading the same resource of the same module again gives
    // the same handle, so equal handles prove the right icon.
    EXPECT_EQ(host.pages[0].hIcon, LoadIconW(host.pages[0].hInstance, MAKEINTRESOURCEW(920)));
    host.Call(PROPSHEETUI_REASON_DESTROY);
}

// The sheet's per-page lists are the Cover Page's to free; a sheet closed without that page ever
// shown frees them with its context (the sanitizer build's leak check fails otherwise).
TEST_F(SheetTest, ASheetClosedWithoutItsCoverPageShownFreesThePerPageLists)
{
    DOCUMENTPROPERTYHEADER header = DocumentHeader(Open(), nullptr, nullptr, 0);
    FakeHost host(&DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header));
    ASSERT_EQ(host.Call(PROPSHEETUI_REASON_INIT), 1);
    SheetContext* context = host.Context();
    ASSERT_NE(context, nullptr);
    ISPerPage entries[3]{};
    InterSheetList list{};
    list.pageCount = 3;
    list.pages = entries;
    for (int i = 0; i < kInterSheetLists; i += 3) {  // lists 1, 4, 7 and 10; the others never loaded
        // The copy is a separate allocation, while entries and list live on the stack and serve
        // only as its source. Once its pointer is in the work area, the context owns it and the
        // test must not free it.
        InterSheetList* copy = Mdl_CopyInterSheetList(&list);
        ASSERT_NE(copy, nullptr);
        // Each slot holds a pointer, so sizeof copy is the pointer's size and not that of the
        // list. Index 3 lands three pointers into the table, and the slots between stay empty,
        // which the cleanup has to cope with.
        std::memcpy(context->workArea + sheet_context::kWorkAreaSheetLists + i * sizeof copy, &copy, sizeof copy);
    }
    EXPECT_EQ(host.Call(PROPSHEETUI_REASON_DESTROY), 1);
}

TEST_F(SheetTest, PrinterSheetHasTheTwoPrinterPagesAndItsHeader)
{
    // The header's name is null on purpose: the driver has to find the printer's name from the
    // handle, as the check on printerName below shows.
    DEVICEPROPERTYHEADER header{sizeof header, 0, Open(), nullptr};
    FakeHost host(&DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&header));
    ASSERT_EQ(host.Call(PROPSHEETUI_REASON_INIT), 1);
    EXPECT_EQ(host.Templates(), (std::vector<LONG>{207, 208}));
    EXPECT_EQ(host.titles, (std::vector<std::u16string>{u"Configure", u"Settings"}));
    SheetContext* context = host.Context();
    EXPECT_EQ(context->kind, kSheetKindPrinter);
    EXPECT_EQ(context->mode, kSheetModePrinter);
    EXPECT_EQ(std::u16string(context->printerName), printerName_);  // from the handle: the header has no name
    // A DWORD of 1 in little-endian byte order. It is read before any result is set, so INIT alone
    // must have written it.
    EXPECT_EQ(PrinterData(u"InitializeData"), (std::vector<BYTE>{1, 0, 0, 0}));  // set up at its first sheet

    PROPSHEETUI_INFO_HEADER info{};
    ASSERT_EQ(host.Call(PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&info)), 1);
    EXPECT_EQ(info.Flags, PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE);
    // The host adds " Properties": the sheet's caption names the printer.
    EXPECT_EQ(std::u16string(info.pTitle), printerName_);
    EXPECT_EQ(info.IconID, 64062u);
    EXPECT_EQ(info.hInst, library_);
    EXPECT_EQ(host.Call(PROPSHEETUI_REASON_DESTROY), 1);
}

TEST_F(SheetTest, DocumentSheetAsksThePagesToReloadEntryPaperNames)
{
    // No input or output DEVMODE is needed here: the flag is read while the sheet is still open,
    // so opening it must be what sets the flag.
    DOCUMENTPROPERTYHEADER header = DocumentHeader(Open(), nullptr, nullptr, DM_PROMPT);
    FakeHost host(&DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header));
    ASSERT_EQ(host.Call(PROPSHEETUI_REASON_INIT), 1);
    // The value is kept per user and per printer, under the vendor word, the driver name and the
    // printer name, so another printer's sheet has a flag of its own.
    const std::u16string path =
        u"Software\\" + std::u16string(Udc_VendorWord()) + u"\\" + spool_test::kDriver + u"\\" + printerName_;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, path.c_str(), &key), ERROR_SUCCESS);
    // size goes in as the room in value and comes back as the bytes stored. value starts at 0, so
    // the 1 checked below can only come from the registry.
    DWORD value = 0, size = sizeof value, type = 0;
    EXPECT_EQ(
        RegQueryValueExW(key, u"EntryPaperNameUpdateFlag", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size),
        ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value, 1u);
    host.Call(PROPSHEETUI_REASON_DESTROY);
}

TEST_F(SheetTest, PrinterWithoutADevModeGetsTheSheetsOwn)
{
    // The install record sets no DEVMODE, and the level 8 check before the sheet opens makes sure
    // that the printer really starts without one.
    platform::PrinterInstall install;
    install.name = u"Bare Printer";
    install.port = u"IP_192.0.2.12";
    install.driverName = spool_test::kDriver;
    install.driverFile = u"QELMAR_G.DLL";
    install.dataFile = u"QELMAR_D.XPD";
    install.configFile = u"QELMAR_C.DLL";
    DWORD error = 0;
    ASSERT_TRUE(platform::InstallPrinter(install, &error)) << error;
    HANDLE printer = Open(PRINTER_ALL_ACCESS, u"Bare Printer");
    // Each call fetches the level afresh. The buffer holds both the PRINTER_INFO_8W and the
    // DEVMODE it points to, so a caller that follows pDevMode must keep the returned vector alive.
    auto level8 = [&] {
        return spool_test::Fetch([&](LPBYTE b, DWORD n, LPDWORD need) { return GetPrinterW(printer, 8, b, n, need); });
    };
    ASSERT_EQ(reinterpret_cast<const PRINTER_INFO_8W*>(level8().data())->pDevMode, nullptr);

    DEVICEPROPERTYHEADER header{sizeof header, 0, printer, nullptr};
    FakeHost host(&DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&header));
    ASSERT_EQ(host.Call(PROPSHEETUI_REASON_INIT), 1);
    // Held in a named variable because devmode points into it. No result has been set yet, so the
    // DEVMODE found here was stored by INIT and not by accepting the sheet.
    const auto stored = level8();
    const auto* devmode = reinterpret_cast<const PRINTER_INFO_8W*>(stored.data())->pDevMode;
    ASSERT_NE(devmode, nullptr);
    // The size of the private part and the stamp together tell the driver's full block from a bare
    // public DEVMODE.
    EXPECT_EQ(devmode->dmDriverExtra, kDevModeDriverExtra);
    EXPECT_EQ(reinterpret_cast<const DModeBlock*>(devmode)->stamp, kDevModeBlockStamp);
    host.Call(PROPSHEETUI_REASON_DESTROY);
}

// PrinterProperties tests the right to change the printer by writing printer data; the pages
// see the answer in the sheet context they reach through their page record.
TEST_F(SheetTest, PrinterPropertiesGiveThePagesTheUsersRight)
{
    for (bool administrator : {true, false}) {
        SCOPED_TRACE(administrator);
        HANDLE printer = administrator ? Open() : UserOnlyPrinter();
        const SheetContext* seen = nullptr;
        // Neither 0 nor 1, so a script that never reached the page cannot pass for either right.
        DWORD permission = 99;
        std::u16string name;
        // The script runs while the sheet is open. Permission and name are copied out there
        // because the context goes away with the sheet; afterwards seen is only compared with
        // null. No button is pressed, so the sheet ends as cancelled.
        platform::SetModalScript([&](HWND sheet, int) {
            HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            // DWLP_USER holds the page's own PROPSHEETPAGEW record, and its lParam the sheet
            // context. A page without a record is passed over, and the check on seen then fails
            // the test.
            const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(GetWindowLongPtrW(page, DWLP_USER));
            if (record) {
                seen = reinterpret_cast<const SheetContext*>(record->lParam);
                permission = seen->permission;
                name = seen->printerName;
            }
            return false;
        });
        EXPECT_FALSE(PrinterProperties(nullptr, printer));  // cancelled
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(permission, administrator ? 1u : 0u);
        EXPECT_EQ(name, administrator ? printerName_ : u"Shared Hall Printer");
    }
}

// Leaving a page makes the public DEVMODE follow the private settings the page changed.
TEST_F(SheetTest, LeavingAPageRefreshesThePublicSettings)
{
    short before = 0, after = 0;
    platform::SetModalScript([&](HWND sheet, int) {
        // The Quality page shows no copies of its own (My Tab, the first page, may show them).
        SendMessageW(sheet, PSM_SETCURSELID, 0, 205);
        HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(GetWindowLongPtrW(page, DWLP_USER));
        if (!record) return false;
        // This is the sheet's live working block, not a copy, so the edit below is what the driver
        // finds when the page is left.
        DModeBlock* working = reinterpret_cast<SheetContext*>(record->lParam)->working;
        working->oem.nCopies = 7;  // as a page edits the record: the checksum is left behind
        // Read after the private edit but before the page is left. That it is still 1 shows the
        // public field does not follow by itself.
        before = working->devmode.dmCopies;
        // Selecting another page makes the host tell the current one that it is losing the
        // selection; it is this step that has to carry nCopies 7 over into dmCopies.
        SendMessageW(sheet, PSM_SETCURSEL, 2, 0);
        after = working->devmode.dmCopies;
        return false;
    });
    std::vector<BYTE> out(kFullDevModeSize);
    EXPECT_EQ(DrvDocumentProperties(nullptr, Open(), printerName_.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                    nullptr, DM_PROMPT | DM_OUT_BUFFER),
              CPSUI_CANCEL);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 7);
}

// A change made on a real page survives leaving the page and reaches the caller's DEVMODE when
// the sheet is accepted: the pages edit the working record without its checksum, and nothing on the
// way may take that record for a damaged one.
TEST_F(SheetTest, AChangeOnAPageReachesTheCallerWhenTheSheetIsAccepted)
{
    constexpr int kLandscape = 1023, kPortrait = 1020;
    struct Case {
        const char* name;
        int button;
        // Both orientations are run because one of them may already be the default: whichever it
        // is, the other case needs the click to change something.
        short orientation;
    } cases[] = {{"landscape", kLandscape, DMORIENT_LANDSCAPE}, {"portrait", kPortrait, DMORIENT_PORTRAIT}};
    for (const Case& c : cases) {
        bool clicked = false;
        platform::SetModalScript([&](HWND sheet, int) {
            // PSM_SETCURSEL answers 0 for an index past the last page, which ends the search when
            // no page has the button. Walking the pages this way makes the test independent of
            // whether My Tab comes first.
            for (WPARAM index = 0; !clicked && SendMessageW(sheet, PSM_SETCURSEL, index, 0); ++index) {
                HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
                if (HWND button = GetDlgItem(page, c.button)) {
                    SendMessageW(button, BM_CLICK, 0, 0);
                    clicked = true;
                }
            }
            // Pressed even when the button was not found, so the sheet always closes; the check on
            // clicked then tells that case apart.
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
            return false;
        });
        std::vector<BYTE> out(kFullDevModeSize);
        EXPECT_EQ(DrvDocumentProperties(nullptr, Open(), printerName_.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                        nullptr, DM_PROMPT | DM_OUT_BUFFER),
                  CPSUI_OK)
            << c.name;
        // The script holds references to clicked and c, which end with this pass of the loop, so
        // it must not stay installed.
        platform::SetModalScript(nullptr);
        EXPECT_TRUE(clicked) << c.name;
        const auto* block = reinterpret_cast<const DModeBlock*>(out.data());
        // The public field and the private record have to agree, and the checksum that the page's
        // edit left behind has to fit again by the time the caller gets the block.
        EXPECT_EQ(block->devmode.dmOrientation, c.orientation) << c.name;
        EXPECT_EQ(block->oem.nOrientation, c.orientation) << c.name;
        EXPECT_TRUE(Oem_IsValidRecord(block->oem)) << c.name;
    }
}

// Every tab of the document sheet is as wide as its caption in the font the strip draws it in,
// no two tabs share pixels, none reaches past the strip (a full row wraps), and the pages sit
// below the last row of tabs.
TEST_F(SheetTest, TabCaptionsHaveTheRoomOfTheirTextOnTheStrip)
{
    // Counted inside the script, so a script that returns early or never runs fails the final
    // check instead of passing without a single tab measured.
    int checked = 0;
    platform::SetModalScript([&](HWND sheet, int) {
        HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
        if (!tab) return false;
        RECT strip{};
        GetClientRect(tab, &strip);
        HDC dc = GetDC(tab);
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(tab, WM_GETFONT, 0, 0));
        // WM_GETFONT answers null when no font was set, so the sheet's font is tried next. The
        // text must be measured in the font the tabs use, or the widths compared below mean
        // nothing.
        if (!font) font = reinterpret_cast<HFONT>(SendMessageW(sheet, WM_GETFONT, 0, 0));
        if (font) SelectObject(dc, font);
        std::vector<RECT> tabs;
        LONG lowest = 0;
        const int count = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            WCHAR caption[64] = {};
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = caption;
            item.cchTextMax = 64;
            SendMessageW(tab, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
            RECT r{};
            SendMessageW(tab, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
            SIZE text{};
            GetTextExtentPoint32W(dc, caption, static_cast<int>(std::u16string_view(caption).size()), &text);
            const std::string name = wstr::ToUtf8(caption);
            EXPECT_GE(r.right - r.left, text.cx + 8) << name << ": the caption and some room either side";
            EXPECT_GE(r.left, strip.left) << name;
            EXPECT_LE(r.right, strip.right) << name;
            for (const RECT& other : tabs) {
                // Right and bottom edges lie outside a rectangle, so touching tabs count as apart:
                // 0 to 50 and 50 to 110 in one row pass because 50 <= 50. Tabs in different rows
                // pass by their top and bottom edges even when they share columns.
                const bool apart =
                    r.right <= other.left || other.right <= r.left || r.bottom <= other.top || other.bottom <= r.top;
                EXPECT_TRUE(apart) << name << " overlaps another tab";
            }
            tabs.push_back(r);
            lowest = std::max(lowest, r.bottom);
            ++checked;
        }
        ReleaseDC(tab, dc);
        // The page's top edge in the strip's terms lies below every tab.
        HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        RECT pageBox{};
        GetWindowRect(page, &pageBox);
        // GetWindowRect answers in screen coordinates and the tab rectangles are in the strip's
        // own. A RECT is two POINTs in a row, hence the 2.
        MapWindowPoints(nullptr, tab, reinterpret_cast<POINT*>(&pageBox), 2);
        EXPECT_GE(pageBox.top, lowest);
        return false;
    });
    std::vector<BYTE> out(kFullDevModeSize);
    DrvDocumentProperties(nullptr, Open(), printerName_.data(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                          DM_PROMPT | DM_OUT_BUFFER);
    platform::SetModalScript(nullptr);
    EXPECT_GE(checked, 8) << "My Tab and the seven document pages";
}

TEST_F(SheetTest, PageTitlesAreCutToFortySevenWholeCharacters)
{
    // The limit is 47 UTF-16 units, not characters. In the last case 45 letters and the two units
    // of the pair make exactly 47, so the pair stays and only the d is cut.
    struct Case {
        std::u16string text, title;
    } cases[] = {
        {u"Basics", u"Basics"},
        {std::u16string(47, u'a'), std::u16string(47, u'a')},
        {std::u16string(60, u'b'), std::u16string(47, u'b')},
        // A character outside the basic plane whose low half would be the 48th unit is dropped whole.
        {std::u16string(46, u'c') + u"\U0001F5A8" + u"d", std::u16string(46, u'c')},
        {std::u16string(45, u'c') + u"\U0001F5A8" + u"d", std::u16string(45, u'c') + u"\U0001F5A8"},
    };
    for (const Case& c : cases) {
        WCHAR title[kPageTitleUnits];
        // Leaves no zero unit in the buffer, so the terminator that ends the string below must
        // come from the function itself.
        std::memset(title, 0x55, sizeof title);
        Udc_CopyPageTitle(title, c.text.c_str());
        EXPECT_EQ(std::u16string(title), c.title) << c.text.size();
    }
}

TEST_F(SheetTest, QueriesWithoutASheet)
{
    // The fill pattern shows whether a query wrote to the buffer: a mode of 0 only asks for the
    // size and must leave every byte at 0xAB.
    std::vector<BYTE> out(kFullDevModeSize, 0xAB);
    auto* devmode = reinterpret_cast<DEVMODEW*>(out.data());
    HANDLE printer = Open();
    // Cleared before each failing group, so the error code read afterwards cannot be left over
    // from an earlier call.
    SetLastError(0);
    EXPECT_EQ(DrvDocumentProperties(nullptr, printer, printerName_.data(), devmode, nullptr, 0), 9216);
    EXPECT_EQ(out, std::vector<BYTE>(kFullDevModeSize, 0xAB));
    // The output pointer comes before the input pointer in this call, so it is the missing input
    // DEVMODE that is refused here; the next call has a null output instead.
    EXPECT_EQ(
        DrvDocumentProperties(nullptr, printer, printerName_.data(), devmode, nullptr, DM_IN_BUFFER | DM_OUT_BUFFER),
        -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_EQ(DrvDocumentProperties(nullptr, printer, printerName_.data(), nullptr, nullptr, DM_OUT_BUFFER), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // DM_COPY is the same bit as DM_OUT_BUFFER. Asked through the sheet function with a null info
    // record, a missing output buffer is no error: the size comes back as the answer and in cbOut.
    DOCUMENTPROPERTYHEADER header = DocumentHeader(printer, nullptr, nullptr, DM_COPY);
    EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header)), 9216);
    EXPECT_EQ(header.cbOut, 9216u);
    EXPECT_EQ(DrvDocumentPropertySheets(nullptr, 0), -1);

    EXPECT_EQ(DrvDocumentProperties(nullptr, printer, printerName_.data(), devmode, nullptr, DM_OUT_BUFFER), 1);
    EXPECT_TRUE(Udc_ValidateDModeBlock(reinterpret_cast<DModeBlock*>(out.data())));
}

// The caller's DEVMODE after SET_RESULT: the public part, the private record at 224 with a fresh
// checksum and the 8 bytes at 9,208 come from the sheet; bytes 220 to 223 stay the caller's.
TEST_F(SheetTest, AcceptedDocumentSheetWritesItsSettingsBack)
{
    const std::vector<BYTE> before(kFullDevModeSize, 0xAB);
    struct Case {
        const char* name;
        DWORD fMode;
        LONG_PTR result;
        // An accepted sheet is written only when the mode names an output, DM_COPY or DM_UPDATE;
        // otherwise the caller's buffer must stay as it was, byte for byte.
        bool written;
    } cases[] = {
        {"OK with DM_COPY", DM_PROMPT | DM_COPY, CPSUI_OK, true},
        {"OK with DM_UPDATE", DM_PROMPT | DM_UPDATE, CPSUI_OK, true},
        {"cancelled", DM_PROMPT | DM_COPY, CPSUI_CANCEL, false},
        {"OK without an output mode", DM_PROMPT, CPSUI_OK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> out = before;
        DOCUMENTPROPERTYHEADER header =
            DocumentHeader(Open(), nullptr, reinterpret_cast<DEVMODEW*>(out.data()), c.fMode);
        FakeHost host(&DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header));
        ASSERT_EQ(host.Call(PROPSHEETUI_REASON_INIT), 1);
        // Points into the open sheet's context. The comparisons below read it again after
        // SET_RESULT, so DESTROY has to come last.
        DModeBlock* working = host.Context()->working;
        working->oem.nCopies = 7;  // an edit of a page
        Oem_StoreChecksum(working->oem);
        // The callback answers 1 for a cancelled sheet too: the answer says the reason was
        // handled, while info.Result carries OK or cancel.
        EXPECT_EQ(host.SetResult(c.result), 1);
        EXPECT_EQ(host.info.Result, static_cast<ULONG_PTR>(c.result));
        if (!c.written) {
            EXPECT_EQ(out, before);
        } else {
            const auto* sheet = reinterpret_cast<const BYTE*>(working);
            EXPECT_EQ(0, std::memcmp(out.data(), sheet, 220));
            // The public part ends at byte 220 and the private record starts at 224; the gap
            // between must keep the caller's 0xAB.
            EXPECT_EQ(std::vector<BYTE>(out.begin() + 220, out.begin() + 224), std::vector<BYTE>(4, 0xAB));
            const auto& record = *reinterpret_cast<const OEMDEV*>(out.data() + 224);
            EXPECT_EQ(record.nCopies, 7);
            EXPECT_EQ(record.dwChecksum, Es_OEMDevChecksum(record));
            EXPECT_EQ(0, std::memcmp(out.data() + 9208, sheet + 9208, 8));
        }
        EXPECT_EQ(host.Call(PROPSHEETUI_REASON_DESTROY), 1);
    }
}

TEST_F(SheetTest, AcceptedPrinterSheetStoresBroadcastsAndPublishes)
{
    HANDLE printer = Open();
    // Cancel runs first, so its checks see a printer that no accepted sheet has touched yet.
    for (LONG_PTR result : {CPSUI_CANCEL, CPSUI_OK}) {
        SCOPED_TRACE(result);
        DEVICEPROPERTYHEADER header{sizeof header, 0, printer, nullptr};
        FakeHost host(&DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&header));
        ASSERT_EQ(host.Call(PROPSHEETUI_REASON_INIT), 1);
        // Empties the queue after INIT, so that the messages counted below come from the result
        // and not from opening the sheet.
        platform::TakeBroadcastMessages();
        // Gives the directory state a known start that both outcomes can be told from: OK has to
        // turn it into DSPRINT_UPDATE, while cancel has to leave DSPRINT_UNPUBLISH.
        PRINTER_INFO_7W unpublished{nullptr, DSPRINT_UNPUBLISH};
        ASSERT_TRUE(SetPrinterW(printer, 7, reinterpret_cast<LPBYTE>(&unpublished), 0));
        host.Context()->working->devDMode.devOption.AutoAcquisition = 0;  // an edit of the configuration page

        EXPECT_EQ(host.SetResult(result), 1);
        EXPECT_EQ(host.info.Result, static_cast<ULONG_PTR>(result));
        const auto broadcasts = platform::TakeBroadcastMessages();
        const auto level7 =
            spool_test::Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterW(printer, 7, b, s, n); });
        const DWORD action = reinterpret_cast<const PRINTER_INFO_7W*>(level7.data())->dwAction;
        const std::vector<BYTE> stored = PrinterData(u"Private DevMode04");
        if (result == CPSUI_OK) {
            // Must stop the test on failure, because the checks after it index the first message.
            ASSERT_EQ(broadcasts.size(), 1u);
            EXPECT_EQ(broadcasts[0].message, WM_DEVMODECHANGE);
            EXPECT_EQ(broadcasts[0].text, printerName_);
            EXPECT_EQ(broadcasts[0].flags, SMTO_ABORTIFHUNG);
            EXPECT_EQ(broadcasts[0].timeout, 5000u);
            EXPECT_EQ(action, DSPRINT_UPDATE);
            SHORT autoAcquisition = -1;
            // This printer data value begins 3,072 bytes into DevDMode, so the field's offset in
            // the whole structure less 3,072 is its place in the stored bytes.
            std::memcpy(&autoAcquisition,
                        stored.data() + offsetof(DevDMode, devOption) + offsetof(DevOption, AutoAcquisition) - 3072,
                        sizeof autoAcquisition);
            EXPECT_EQ(autoAcquisition, 0);
        } else {
            EXPECT_TRUE(broadcasts.empty());
            EXPECT_EQ(action, DSPRINT_UNPUBLISH);
        }
        EXPECT_EQ(host.Call(PROPSHEETUI_REASON_DESTROY), 1);
    }
}

TEST_F(SheetTest, ContextThatFailsItsChecksAnswersMinusOne)
{
    DOCUMENTPROPERTYHEADER header = DocumentHeader(Open(), nullptr, nullptr, DM_PROMPT);
    FakeHost host(&DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header));
    ASSERT_EQ(host.Call(PROPSHEETUI_REASON_INIT), 1);
    SheetContext* context = host.Context();
    EXPECT_EQ(context->size, 235000u);
    EXPECT_EQ(host.Call(7), -1);  // an unknown reason

    // One byte off is enough to be refused. All three reasons have to answer -1, and the refused
    // DESTROY must not free the context, since the test goes on using it.
    context->size = 234999;
    PROPSHEETUI_INFO_HEADER info{};
    EXPECT_EQ(host.Call(PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&info)), -1);
    EXPECT_EQ(host.SetResult(CPSUI_OK), -1);
    EXPECT_EQ(host.Call(PROPSHEETUI_REASON_DESTROY), -1);
    context->size = 235000;
    // The context also holds its own address. With the size right again, only this mismatch can
    // cause the refusal.
    context->lastSelf = nullptr;
    EXPECT_EQ(host.Call(PROPSHEETUI_REASON_DESTROY), -1);
    // With both marks restored, the last DESTROY succeeds and really frees the context; without
    // this step it would leak.
    context->lastSelf = context;
    EXPECT_EQ(host.Call(PROPSHEETUI_REASON_DESTROY), 1);

    // Covers a record with no context at all, as it is before INIT. The callback has to answer -1
    // without following the null pointer.
    host.info.UserData = 0;
    EXPECT_EQ(host.Call(PROPSHEETUI_REASON_SET_RESULT), -1);
    EXPECT_EQ(DrvDevicePropertySheets(nullptr, 0), -1);
}

// A refused page makes INIT fail as a whole. UserData must be 0 afterwards, so no context is left
// for the host to destroy, and the test sends no DESTROY.
TEST_F(SheetTest, RefusedPageEndsTheSheet)
{
    DOCUMENTPROPERTYHEADER header = DocumentHeader(Open(), nullptr, nullptr, DM_PROMPT);
    FakeHost host(&DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header));
    host.refuseAdd = true;
    EXPECT_EQ(host.Call(PROPSHEETUI_REASON_INIT), -1);
    EXPECT_EQ(host.info.UserData, 0u);
}

// Whole sheets through the platform's host, as an application and the printers folder open them.
TEST_F(UicoreTest, SheetsRunThroughThePropertySheetHost)
{
    using DocumentPropertiesProc = LONG (*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
    auto documentProperties = Export<DocumentPropertiesProc>("DrvDocumentProperties");
    auto printerProperties = Export<BOOL (*)(HWND, HANDLE)>("PrinterProperties");
    ASSERT_TRUE(documentProperties && printerProperties);
    struct Seen {
        std::u16string caption;
        std::vector<std::u16string> tabs;
        LRESULT pageBrush = 0;
    } seen;
    // The same script serves both sheets run below. It records what the sheet shows first and
    // presses OK last, because the windows it reads belong to the open sheet.
    platform::SetModalScript([&](HWND sheet, int) {
        WCHAR text[128] = {};
        GetWindowTextW(sheet, text, 128);
        seen.caption = text;
        HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
        const auto count = SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0);
        // Starts the list afresh on each run, so tabs from an earlier run are never counted twice.
        seen.tabs.clear();
        for (LRESULT i = 0; i < count; ++i) {
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = 128;
            SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            seen.tabs.emplace_back(text);
        }
        // A page whose procedure QELMAR_U lacks is painted by the dialog manager: its colour
        // answer is a brush, not the 1 of a procedure claiming every message.
        HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        HDC dc = GetDC(page);
        seen.pageBrush =
            SendMessageW(page, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(page));
        ReleaseDC(page, dc);
        SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
        return true;
    });
    std::vector<BYTE> out(kFullDevModeSize);
    const LONG answer = documentProperties(nullptr, Open(), printerName_.data(),
                                           reinterpret_cast<DEVMODEW*>(out.data()), nullptr, DM_PROMPT | DM_OUT_BUFFER);
    // OK accepts the sheet: the settings come back whole, with the stamp and a sound checksum.
    EXPECT_EQ(answer, CPSUI_OK);
    const DModeBlock& accepted = *reinterpret_cast<const DModeBlock*>(out.data());
    EXPECT_EQ(accepted.devmode.dmDriverExtra, kDevModeDriverExtra);
    EXPECT_EQ(accepted.stamp, kDevModeBlockStamp);
    EXPECT_EQ(accepted.oem.dwChecksum, Es_OEMDevChecksum(accepted.oem));
    std::vector<std::u16string> expected = {u"My Tab"};
    expected.insert(expected.end(), kDocumentTitles.begin(), kDocumentTitles.end());
    EXPECT_EQ(seen.tabs, expected);
    EXPECT_EQ(seen.caption, printerName_ + u" Printing Preferences");
    EXPECT_NE(seen.pageBrush, 0);
    EXPECT_NE(seen.pageBrush, 1);

    // Drops whatever the document sheet broadcast, so the single message expected later belongs to
    // the accepted printer sheet.
    platform::TakeBroadcastMessages();
    // Clears what the first sheet left, so its caption and tabs cannot stand in for those of the
    // second.
    seen = {};
    EXPECT_TRUE(printerProperties(nullptr, Open()));
    EXPECT_EQ(seen.caption, printerName_ + u" Properties");
    EXPECT_EQ(platform::TakeBroadcastMessages().size(), 1u);
    EXPECT_EQ(seen.tabs, (std::vector<std::u16string>{u"Configure", u"Settings"}));
    // A little-endian DWORD of 1, the printer data left behind when the right to change the
    // printer is tested with an administrator's handle.
    EXPECT_EQ(PrinterData(u"Permission"), (std::vector<BYTE>{1, 0, 0, 0}));
}

// An application's DocumentPropertiesW reaches the printer's own QELMAR_C.
TEST_F(UicoreTest, DocumentPropertiesWAnswersThroughThePrintersLibrary)
{
    std::vector<BYTE> out(kFullDevModeSize);
    auto* devmode = reinterpret_cast<DEVMODEW*>(out.data());
    // The name alone is enough for a size query: the printer handle is null here and the full size
    // still comes back.
    EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, printerName_.data(), nullptr, nullptr, 0), 9216);
    EXPECT_EQ(DocumentPropertiesW(nullptr, Open(), printerName_.data(), devmode, nullptr, DM_OUT_BUFFER), 1);
    EXPECT_EQ(devmode->dmDriverExtra, kDevModeDriverExtra);
    EXPECT_EQ(reinterpret_cast<const DModeBlock*>(out.data())->stamp, kDevModeBlockStamp);

    // A variable rather than a literal because the call takes a writable name. No library can be
    // found for this printer, so the answer must be -1 even though a buffer is given.
    std::u16string unknown = u"No Such Printer";
    EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, unknown.data(), devmode, nullptr, DM_OUT_BUFFER), -1);
}

}  // namespace
