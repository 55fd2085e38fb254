// Reading the printer's configuration from the device on the Configure page: automatic
// acquisition at activation, the Refresh command with its two questions, the acquisition settings
// dialog, the consumables dialog and the web-shop address.
#include <cstring>
#include <string>
#include <vector>

#include "model/media_lists.h"
#include "docpages/page_basics.h"
#include "page_fixture.h"
#include "printer/device_acquire.h"
#include "printer/page_configure.h"
#include "printer/printer_dialogs.h"
#include "proc/proc_messages.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "win/commctrl.h"
#include "win/platform_control.h"
#include "win/ui_control.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace {

using cst_test::Sheet;

// Control ids on the Configure page, sent through Command as button clicks: Refresh, the
// acquisition settings dialog and the consumables dialog. The ids inside those dialogs are written
// as plain numbers where the scripts use them.
constexpr int kRefresh = 1062, kAcquisition = 1858, kConsumables = 1101;

// Fixture with an installed printer, its open handle and a scripted device library. A test sets
// the library's answers through setOption_ and setTray_, puts the handle into a sheet, opens a
// page and sends it commands. Message boxes are answered from answers_ and recorded in boxes_, so
// a test can check both what the user was asked and what the record became.
class AcquireTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // The scripted library has to be loaded before the Bound calls below, because they look up
        // their names in whatever module Mdl_DeviceLibrary() returns at that moment.
        LoadRules("", proc_test::DeviceLibrary::ScriptedRules);
        platform::PrinterInstall install;
        install.name = u"Acquire Printer";
        install.port = u"IP_192.0.2.7";
        install.driverName = u"Acquire Driver";
        install.driverFile = u"QELMAR_G.DLL";
        install.dataFile = u"QELMAR_D.XPD";
        install.configFile = u"QELMAR_C.DLL";
        DWORD error = 0;
        ASSERT_TRUE(platform::InstallPrinter(install, &error)) << error;
        // OpenPrinterW takes a writable string, so the name is copied instead of passing the
        // literal.
        std::u16string name = install.name;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
        setOption_ = Bound<void (*)(const char*, const char*)>("StandIn_SetOptionAnswer");
        setTray_ = Bound<void (*)(const char*, const char* const*)>("StandIn_SetTrayAnswer");
        calls_ = Bound<int (*)()>("StandIn_ConfigurationCalls");
        ASSERT_NE(setOption_, nullptr);
        ASSERT_NE(setTray_, nullptr);
        // The answers are kept in the library and not in the fixture, so null arguments start each
        // test without those of the test before.
        setOption_(nullptr, nullptr);
        setTray_(nullptr, nullptr);
        // The box is recorded before its answer is chosen, so boxes_ also counts boxes nobody
        // queued an answer for. With answers_ empty the reply is IDOK, which is neither IDYES nor
        // IDNO: a test that has to get past a yes/no question must queue its answer.
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            return answers_.empty() ? IDOK : Next();
        });
    }
    void TearDown() override
    {
        // Both scripts go first. The box script captures this fixture, and a modal script captures
        // locals of the test by reference; a test left early by a failed ASSERT never reaches its
        // own reset, so this one keeps a script from outliving what it refers to.
        platform::SetModalScript({});
        platform::SetMessageBoxScript({});
        // TearDown also runs after a failed ASSERT in SetUp, when the handle may still be null.
        if (printer_) ClosePrinter(printer_);
        PageTest::TearDown();
    }
    // Looks up an export of the device library and casts it to the type the caller names. The type
    // must match the export's real signature, since nothing checks it; an unknown name gives null,
    // hence the ASSERT_NE on results before they are called.
    template <typename Function>
    static Function Bound(const char* name)
    {
        return reinterpret_cast<Function>(GetProcAddress(Mdl_DeviceLibrary(), name));
    }
    // Takes the oldest queued answer. The queue must not be empty, which the box script checks
    // before calling.
    int Next()
    {
        const int answer = answers_.front();
        answers_.erase(answers_.begin());
        return answer;
    }
    // Writes the handle into the sheet's raw bytes at the printer offset; memcpy avoids any
    // assumption about alignment there. Only the handle value is copied, so the fixture still owns
    // it and closes it in TearDown. It is called before OpenPage, so that activation already finds
    // the printer.
    void UsePrinter(Sheet& sheet)
    {
        std::memcpy(sheet.bytes.data() + sheet_context::kPrinter, &printer_, sizeof printer_);
    }
    // Finds an option's id by its keyword. The table ends at the entry with an empty key, and a
    // null table counts as empty. An unknown keyword gives -1, which must not be used as an index
    // into Option.
    static LONG OptionId(const char* key)
    {
        for (const DeviceOptionEntry* o = g_deviceOptionTable; o && o->key[0]; ++o)
            if (std::strcmp(o->key, key) == 0) return o->id;
        return -1;
    }
    // Returns the position of a value within its option's value list, which is what the record's
    // Option array is compared with, and not an id. If "OpPunchKit1" stood second in its list, the
    // result would be 1. An unknown option or value gives -1.
    static LONG ValueIndex(const char* option, const char* value)
    {
        for (const DeviceOptionEntry* o = g_deviceOptionTable; o && o->key[0]; ++o)
            if (std::strcmp(o->key, option) == 0)
                for (int i = 0; o->values[i].key[0]; ++i)
                    if (std::strcmp(o->values[i].key, value) == 0) return i;
        return -1;
    }
    // Reads the record's current choice, indexing Option by the id from the table. The keyword
    // must exist: OptionId's -1 would index before the array.
    LONG Selected(Sheet& sheet, const char* option) { return sheet.devOption().Option[OptionId(option)]; }
    // The second media type of the model's list, as a device names it, and its id.
    static std::pair<std::string, SHORT> SomeMediaType()
    {
        // Both leading entries are tested because an empty key ends the list: if the first were
        // the end, the second would lie beyond it. A list that is too short gives an empty
        // keyword, which the caller asserts against.
        const MediaListColumns* lists = Ui_MediaListColumns();
        if (!lists || !lists->mediaTypes || !lists->mediaTypes[0].key[0] || !lists->mediaTypes[1].key[0])
            return {"", 0};
        return {lists->mediaTypes[1].key, static_cast<SHORT>(lists->mediaTypes[1].id)};
    }
    HANDLE printer_ = nullptr;
    void (*setOption_)(const char*, const char*) = nullptr;
    // Takes a tray keyword and six keywords for it. The tests use index 2 for the media type, 3
    // for the weight, 4 for the colour and 5 for the punching; an empty string is an answer the
    // printer does not know.
    void (*setTray_)(const char*, const char* const*) = nullptr;
    // Number of configuration reads the library has been asked for; it shows whether the device
    // was read even where no field changed.
    int (*calls_)() = nullptr;
    std::vector<platform::MessageBoxRecord> boxes_;
    // Replies for the coming message boxes, first one first; used up as boxes appear.
    std::vector<int> answers_;
};

TEST_F(AcquireTest, ActivationReadsTheDeviceOnlyWithAutomaticAcquisition)
{
    const auto [mediaKey, mediaId] = SomeMediaType();
    ASSERT_FALSE(mediaKey.empty());
    // The device has the same answers in both passes, so only the automatic setting can explain a
    // difference. The second pass expects 0 reads after the first saw 1, so the count has to begin
    // again between them.
    for (SHORT automatic : {1, 0}) {
        setOption_(nullptr, nullptr);
        setTray_(nullptr, nullptr);
        setOption_("OpInTrayUnit", "OpInTrayUnit2");
        setOption_("OpPunchKit", "OpPunchKit1");
        const char* const fields[6] = {"", "", mediaKey.c_str(), "", "", ""};
        setTray_("InTray1", fields);
        Sheet sheet(true);
        UsePrinter(sheet);
        sheet.devOption().AutoAcquisition = automatic;
        // Copied before the page opens, because activation happens inside OpenPage and is the step
        // that may change the record.
        const DevOption before = sheet.devOption();
        HWND page = OpenPage(207, Prc_PrnDeviceOptionProc, sheet);
        ASSERT_NE(page, nullptr);
        if (automatic) {
            EXPECT_EQ(calls_(), 1);
            EXPECT_EQ(Selected(sheet, "OpInTrayUnit"), ValueIndex("OpInTrayUnit", "OpInTrayUnit2"));
            EXPECT_EQ(Selected(sheet, "OpPunchKit"), ValueIndex("OpPunchKit", "OpPunchKit1"));
            // Tray keywords count from 1 and the array from 0, so "InTray1" lands in TrayMedia[0].
            // Its media keyword has to come back as the id from the model's media list.
            EXPECT_EQ(sheet.devOption().TrayMedia[0].mediaTypeId, mediaId) << "tray 1's media by its keyword";
            EXPECT_EQ(sheet.devOption().TrayMedia[0].paperDirection, -1) << "an empty keyword is the unknown entry";
        } else {
            EXPECT_EQ(calls_(), 0) << "only the address is looked up";
            EXPECT_EQ(std::memcmp(before.Option, sheet.devOption().Option, sizeof before.Option), 0);
            EXPECT_EQ(sheet.devOption().TrayMedia[0].mediaTypeId, before.TrayMedia[0].mediaTypeId);
        }
        EXPECT_TRUE(boxes_.empty()) << "activation shows no message";
        Close();
    }
}

TEST_F(AcquireTest, RefreshAsksAndAnotherMachineIsTakenOnlyAfterYes)
{
    // Each row lists the replies and how many boxes they lead to. A No to the first question ends
    // the command after one box; the second question comes only after a Yes, because the device
    // reports "OpMachine2". Both must be Yes for the record to change.
    const struct {
        const char* what;
        std::vector<int> answers;  // question 155, then question 438
        bool taken;
        size_t questions;
    } cases[] = {
        {"refresh refused", {IDNO}, false, 1},
        {"machine refused", {IDYES, IDNO}, false, 2},
        {"machine accepted", {IDYES, IDYES}, true, 2},
    };
    for (const auto& c : cases) {
        setOption_(nullptr, nullptr);
        setOption_("OpMachine", "OpMachine2");
        setOption_("OpPunchKit", "OpPunchKit1");
        Sheet sheet(true);
        UsePrinter(sheet);
        // Without automatic acquisition, opening the page leaves the options unread, so what
        // changes later comes from the Refresh command.
        sheet.devOption().AutoAcquisition = 0;
        // A marker set by hand: after an accepted refresh it must equal the model's default, and
        // after a refused one it must still be there.
        sheet.devOption().EncryptionKey = 1;
        HWND page = OpenPage(207, Prc_PrnDeviceOptionProc, sheet);
        ASSERT_NE(page, nullptr);
        // Taken after the page has opened, so anything activation itself writes is not mistaken
        // for an effect of the refresh.
        const DevOption before = sheet.devOption();
        boxes_.clear();
        answers_ = c.answers;
        Command(page, kRefresh, BN_CLICKED);
        EXPECT_EQ(boxes_.size(), c.questions) << c.what;
        if (c.taken) {
            EXPECT_EQ(Selected(sheet, "OpMachine"), ValueIndex("OpMachine", "OpMachine2")) << c.what;
            EXPECT_EQ(Selected(sheet, "OpPunchKit"), ValueIndex("OpPunchKit", "OpPunchKit1")) << c.what;
            EXPECT_EQ(sheet.devOption().EncryptionKey, Mdl_DefaultDevOption()->EncryptionKey)
                << "the record was reset to the model's defaults first";
        } else {
            // Compares the bytes from the start of the record up to EMFSpool; that field and
            // whatever follows it are outside this check.
            EXPECT_EQ(std::memcmp(&before, &sheet.devOption(), offsetof(DevOption, EMFSpool)), 0)
                << c.what << ": every field kept";
        }
        // Drops replies that were not used, so they cannot answer a box of the next case.
        answers_.clear();
        Close();
    }
}

// A refresh the device answers with its options but without its authentication modes and key
// (no device-API library) checks the page's rules again: the device-information-acquired flag is
// cleared, and the selected user-authentication option, which this local printer takes, gets no
// stop icon calling it unavailable ("ToolChipStr" 315 belongs to connections).
TEST_F(AcquireTest, ARefreshWithoutModesOrKeyKeepsTheStopIconTipOfThePage)
{
    setOption_(nullptr, nullptr);
    setOption_("OpPunchKit", "OpPunchKit1");
    Sheet sheet(true);
    UsePrinter(sheet);
    sheet.devOption().AutoAcquisition = 0;
    HWND page = OpenPage(207, Prc_PrnDeviceOptionProc, sheet);
    ASSERT_NE(page, nullptr);
    const LONG authentication = OptionId("DevUserAuthentication");
    ASSERT_GE(authentication, 0);
    HWND list = GetDlgItem(page, 1078);
    // The row of an option is not fixed, so the list is searched by item data, which holds the
    // option id. LB_SETCURSEL sends no notification to the parent; the selection change has to be
    // sent separately for the page to react to it.
    for (LRESULT row = 0; row < SendMessageW(list, LB_GETCOUNT, 0, 0); ++row)
        if (SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0) == authentication) {
            SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
            Command(page, 1078, LBN_SELCHANGE);
        }
    // One reply is enough here: no machine is scripted, so the question about another machine is
    // not expected.
    answers_ = {IDYES};
    Command(page, kRefresh, BN_CLICKED);
    EXPECT_EQ(Selected(sheet, "OpPunchKit"), ValueIndex("OpPunchKit", "OpPunchKit1")) << "the options were answered";
    // Starts at -1, so that the 0 checked below must have been read from the work area. The flag
    // is copied out with memcpy because the area is raw bytes.
    LONG acquired = -1;
    std::memcpy(&acquired, sheet.workArea() + sheet_context::kWorkAreaDeviceInfoAcquired, sizeof acquired);
    EXPECT_EQ(acquired, 0) << "the modes were not answered";
    // An empty message would be found at position 0 of whatever tip there is, so the search below
    // only means something when the message has text.
    ASSERT_FALSE(cst_test::ToolTipMessage(315).empty());
    const std::u16string tip = cst_test::StopIconTip(2502);
    EXPECT_EQ(tip.find(cst_test::ToolTipMessage(315)), std::u16string::npos) << wstr::ToUtf8(tip);
    const StopIconEntry* icon = Cst_FindStopIcon(2502);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->shown, 0);
    Close();
}

// "Copy from Printer" of the Paper Setting dialog reads the trays from the printer now and takes,
// for every tray, the media the printer reports where the document may set them; a weight or
// punching the printer does not know (an empty answer) leaves the tray's own. A printer that does
// not answer is told, as every read of it is, and every tray keeps its media.
TEST_F(AcquireTest, CopyFromPrinterTakesTheTraysMediaThePrinterReportsNow)
{
    constexpr int kPaperSettingButton = 1287, kCopyFromPrinter = 1899;
    constexpr SHORT kTray1 = 257;
    const MediaListColumns* lists = Ui_MediaListColumns();
    ASSERT_TRUE(lists && lists->mediaTypes && lists->weights && lists->colors && lists->prePunched);
    const OptionListItem &media = lists->mediaTypes[1], &weight = lists->weights[1], &colour = lists->colors[1],
                         &punch = lists->prePunched[1];
    // The cases need keywords that differ from the empty "unknown" answer, so each of the four
    // second entries must really exist.
    for (const OptionListItem* item : {&media, &weight, &colour, &punch}) ASSERT_TRUE(item->key[0]);
    const auto setEntryPapers_ = Bound<void (*)(const unsigned char*, int, int, int)>("StandIn_SetEntryPapers");
    ASSERT_NE(setEntryPapers_, nullptr);
    // The model record is global and outlives this test; the old value is kept here and put back
    // at the end.
    const LONG shownColumns = g_modelRecord->Dlg_MediaType;
    g_modelRecord->Dlg_MediaType = 1;  // every column of the tray media may be set
    // The tray starts with type 256, colour 4, weight 11 and punching 5. With every keyword
    // answered all four become the list ids; with empty weight and punching, type and colour
    // change while 11 and 5 stay; with no answer the result is 256, 4, 11, 5 again.
    const struct {
        const char* what;
        bool answers;
        const char* weightKey;
        const char* punchKey;
        SHORT type, color, weightId;
        BYTE punched;
    } cases[] = {
        {"every field answered", true, weight.key, punch.key, static_cast<SHORT>(media.id),
         static_cast<SHORT>(colour.id), static_cast<SHORT>(weight.id), static_cast<BYTE>(punch.id)},
        {"weight and punching unknown", true, "", "", static_cast<SHORT>(media.id), static_cast<SHORT>(colour.id), 11,
         5},
        {"no printer answers", false, weight.key, punch.key, 256, 4, 11, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setTray_(nullptr, nullptr);
        const char* const fields[6] = {"", "", media.key, c.weightKey, colour.key, c.punchKey};
        setTray_("InTray2", fields);
        // The device library answers for the printer, or leaves every request unanswered.
        setEntryPapers_(nullptr, 0, c.answers ? 1 : 0, 1);
        Sheet sheet;
        UsePrinter(sheet);
        // Makes tray 1 the document's source, while the answers are for "InTray2": the copy must
        // reach trays other than the selected one.
        sheet.oem().nDefaultSource = kTray1;
        // Index 1 is the second tray, matching "InTray2". The reference points into the sheet,
        // which outlives the page, so the fields can still be read after Close().
        PTInfo& info = sheet.oem().PTInfoEach[1];
        info.nPaperType2 = 256;
        info.nPaperWeight = 11;
        info.nPaperColor = 4;
        info.nPaperPrePunched = 5;
        boxes_.clear();
        HWND page = OpenPage(200, Prc_DocPaper1Proc, sheet);
        ASSERT_NE(page, nullptr);
        bool acted = false;
        // The script may be called more than once while the dialog runs; the flag lets only the
        // first call act. Copy is sent before OK, so the values checked later are those the dialog
        // handed back when it was accepted.
        platform::SetModalScript([&](HWND dialog, int) {
            if (acted) return false;
            acted = true;
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kCopyFromPrinter, BN_CLICKED), 0);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        });
        Command(page, kPaperSettingButton, BN_CLICKED);
        platform::SetModalScript({});
        Close();
        ASSERT_TRUE(acted);
        // The tray record is packed: its fields are read as values, never bound by reference.
        EXPECT_EQ(+info.nPaperType2, c.type);
        EXPECT_EQ(+info.nPaperColor, c.color);
        EXPECT_EQ(+info.nPaperWeight, c.weightId);
        EXPECT_EQ(+info.nPaperPrePunched, c.punched);
        // A printer that answers is copied without any message; a silent one gives exactly one
        // box.
        ASSERT_EQ(boxes_.size(), c.answers ? 0u : 1u);
        if (!c.answers) {
            EXPECT_NE(boxes_[0].text.find(u"The printer did not answer."), std::u16string::npos)
                << wstr::ToUtf8(boxes_[0].text);
        }
    }
    // Lets the library answer again, since the last case left it silent for later tests.
    setEntryPapers_(nullptr, 0, 1, 1);
    g_modelRecord->Dlg_MediaType = shownColumns;
}

TEST_F(AcquireTest, AcquisitionDialogCancelRestoresAndAnEmptyManualAddressStays)
{
    struct Case {
        const char* what;
        bool cancel;
        const char16_t* typed;
        bool closed;
    } cases[] = {
        {"cancel after changes", true, u"10.1.2.3", true},
        {"empty manual address", false, u"", false},
        {"manual address that names no host", false, u"http://:631/", false},
        {"manual address", false, u"printer.example.test", true},
        {"manual URL with a port and an \"@\" in its path", false, u"http://10.0.0.5:80/print@floor2", true},
        {"manual URL with a \"/\" in its password", false, u"http://bob:pa/ss@printer.example/", false},
    };
    for (const Case& c : cases) {
        Sheet sheet(true);
        UsePrinter(sheet);
        sheet.devOption().AutoAcquisition = 0;
        sheet.devOption().CustomAcquisition = 0;
        const char16_t kept[] = u"192.0.2.99";
        // Clearing the whole field first leaves zeros behind the address, whose copy includes its
        // terminator.
        std::memset(sheet.devOption().IPAddress, 0, sizeof sheet.devOption().IPAddress);
        std::memcpy(sheet.devOption().IPAddress, kept, sizeof kept);
        HWND page = OpenPage(207, Prc_PrnDeviceOptionProc, sheet);
        ASSERT_NE(page, nullptr);
        const DevOption before = sheet.devOption();
        int opened = 0;
        bool stayed = false;
        platform::SetModalScript([&](HWND dialog, int) {
            if (++opened > 1) return false;
            // CheckDlgButton changes the mark but sends no BN_CLICKED, so the click is sent as
            // well to make the dialog act on the choice. The address is typed last, after manual
            // entry has been chosen.
            CheckDlgButton(dialog, 1851, BST_CHECKED);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1851, BN_CLICKED), 0);
            CheckDlgButton(dialog, 1852, BST_UNCHECKED);
            CheckDlgButton(dialog, 1855, BST_CHECKED);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1855, BN_CLICKED), 0);
            SetDlgItemTextW(dialog, 1857, c.typed);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(c.cancel ? IDCANCEL : IDOK, BN_CLICKED), 0);
            // A refused address must leave the dialog visible and have shown one box. The script
            // then cancels it, because the modal loop would otherwise go on; this is why a refused
            // case expects the old settings, just as a cancelled one does.
            stayed = IsWindow(dialog) && IsWindowVisible(dialog) && !c.cancel && boxes_.size() == 1;
            if (stayed) SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return true;
        });
        boxes_.clear();
        Command(page, kAcquisition, BN_CLICKED);
        platform::SetModalScript({});
        if (c.cancel || !c.closed) {
            EXPECT_EQ(sheet.devOption().AutoAcquisition, before.AutoAcquisition) << c.what;
            EXPECT_EQ(sheet.devOption().CustomAcquisition, before.CustomAcquisition) << c.what;
            EXPECT_EQ(std::memcmp(sheet.devOption().IPAddress, before.IPAddress, sizeof before.IPAddress), 0) << c.what;
        } else {
            // The record began with 0 for both settings, so 1 and 2 can only come from the choices
            // made in the dialog, and the address must be stored exactly as typed.
            EXPECT_EQ(sheet.devOption().AutoAcquisition, 1) << c.what;
            EXPECT_EQ(sheet.devOption().CustomAcquisition, 2) << c.what;
            EXPECT_EQ(std::u16string(wstr::View(sheet.devOption().IPAddress)), c.typed) << c.what;
        }
        EXPECT_EQ(!c.closed, stayed) << c.what << ": the empty address keeps the dialog open with a message";
        Close();
    }
}

TEST_F(AcquireTest, ConsumableRowsShowWhatTheirKindSays)
{
    // Index 0 turns the device's answer on or off as a whole; the higher indexes are rows of the
    // dialog. The second argument is the kind: 1 is a level with a bar, 2 a state shown as text
    // and 3 a supply that is not asked for. The third is the level or the state.
    auto set = Bound<void (*)(int, int, int, unsigned)>("StandIn_SetConsumable");
    ASSERT_NE(set, nullptr);
    set(0, 1, 0, 0);
    set(2, 1, 40, 0x0000FFFF);  // level 40 %
    set(6, 3, 0, 0);            // not asked on this model
    set(11, 2, 4, 0);           // state 4: "Full"
    set(12, 2, 9, 0);           // no such state
    Sheet sheet(true);
    UsePrinter(sheet);
    sheet.devOption().AutoAcquisition = 0;
    HWND page = OpenPage(207, Prc_PrnDeviceOptionProc, sheet);
    ASSERT_NE(page, nullptr);
    const char address[] = "192.0.2.7";
    const auto cursorAtRequest = Bound<HCURSOR (*)()>("StandIn_ConsumablesCursor");
    ASSERT_NE(cursorAtRequest, nullptr);
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW), wait = LoadCursorW(nullptr, IDC_WAIT);
    // A known cursor is set beforehand, so the last check can tell that the wait cursor was
    // replaced by the one in use before.
    SetCursor(arrow);
    WCHAR noAnswer[kMessageBoxChars] = {};
    Ui_GetMessageStr(154, noAnswer, kMessageBoxChars);
    ASSERT_NE(noAnswer[0], 0);
    struct Row {
        int row;
        bool label, status, bar;
        const char16_t* text;  // status or percent text
    };
    // Each row has four ids from 1780 + 4 * row: label, status, bar and percent text. Row 2
    // therefore uses 1788, 1789, 1790 and 1791. Rows begin at 1, which keeps them clear of 1782
    // and 1783, the dialog's refresh and web-shop buttons. The unknown state 9 in row 12 still
    // shows its status field, but with no text.
    const Row rows[] = {
        {1, true, false, false, nullptr}, {2, true, false, true, u"40%"}, {6, false, false, false, nullptr},
        {11, true, true, false, u"Full"}, {12, true, true, false, u""},
    };
    // Reads the control's own style bit. IsWindowVisible would also depend on its parents being
    // visible.
    auto visible = [](HWND dialog, int id) {
        return (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
    };
    bool checked = false;
    std::u16string indented;
    platform::SetModalScript([&](HWND dialog, int) {
        if (checked) return false;
        checked = true;
        for (const Row& r : rows) {
            EXPECT_EQ(visible(dialog, 1780 + 4 * r.row), r.label) << r.row;
            EXPECT_EQ(visible(dialog, 1781 + 4 * r.row), r.status) << r.row;
            EXPECT_EQ(visible(dialog, 1782 + 4 * r.row), r.bar) << r.row;
            if (!r.text) continue;
            WCHAR text[64] = {};
            GetDlgItemTextW(dialog, r.bar ? 1783 + 4 * r.row : 1781 + 4 * r.row, text, 64);
            EXPECT_EQ(std::u16string(wstr::View(text)), r.text) << r.row;
        }
        EXPECT_EQ(SendDlgItemMessageW(dialog, 1790, PBM_GETPOS, 0, 0), 40);
        // With levels shown the hint area says which supply needs replacing (row 11 is full), not
        // that the printer did not answer.
        RECT hint{};
        GetWindowRect(GetDlgItem(dialog, 1016), &hint);
        EXPECT_GT(hint.right - hint.left, 0) << "the hint area shows";
        WCHAR hintText[256] = {};
        GetDlgItemTextW(dialog, 1016, hintText, 256);
        EXPECT_TRUE(std::u16string(wstr::View(hintText)).ends_with(u"is full: replace it.")) << wstr::ToUtf8(hintText);
        WCHAR label[64] = {};
        // 1788 is the label of row 2; its text is kept because the dialog's controls are gone when
        // the indentation is checked.
        GetDlgItemTextW(dialog, 1788, label, 64);
        indented = wstr::View(label);
        EXPECT_EQ(cursorAtRequest(), wait) << "the wait cursor shows while the printer is asked";
        EXPECT_TRUE(boxes_.empty());
        // The device is gone: the levels on screen stay, and the user is told as for a silent
        // printer, with the address asked.
        set(0, 0, 0, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1782, BN_CLICKED), 0);
        EXPECT_TRUE(visible(dialog, 1790));
        EXPECT_EQ(boxes_.size(), 1u);
        if (!boxes_.empty()) {
            EXPECT_EQ(boxes_[0].text, std::u16string(wstr::View(noAnswer)) + u"\n\n192.0.2.7");
            EXPECT_EQ(boxes_[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
        }
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
    });
    // Written after the page has opened, since activation looks up the address even without
    // automatic acquisition and could replace it. The box about a silent printer has to quote this
    // text.
    std::memcpy(sheet.workArea() + sheet_context::kWorkAreaDeviceAddress, address, sizeof address);
    boxes_.clear();
    Command(page, kConsumables, BN_CLICKED);
    platform::SetModalScript({});
    EXPECT_TRUE(checked);
    EXPECT_EQ(GetCursor(), arrow) << "the cursor of before is back";
    EXPECT_EQ(indented.substr(0, 4), u"    ") << "a part of a group stands indented";
    Close();
}

// A printer that cannot be asked when the dialog opens is named in a box; the rows keep their labels,
// except those the device library lists as not asked on the model.
TEST_F(AcquireTest, ConsumablesOfAPrinterThatCannotBeAskedKeepTheirLabelsAndTheUserIsTold)
{
    // The answer is switched off in the shared library and has to be switched on again once the
    // dialog has closed.
    auto set = Bound<void (*)(int, int, int, unsigned)>("StandIn_SetConsumable");
    ASSERT_NE(set, nullptr);
    set(0, 0, 0, 0);  // no answer
    Sheet sheet(true);
    UsePrinter(sheet);
    sheet.devOption().AutoAcquisition = 0;
    HWND page = OpenPage(207, Prc_PrnDeviceOptionProc, sheet);
    ASSERT_NE(page, nullptr);
    const char address[] = "192.0.2.9";
    std::memcpy(sheet.workArea() + sheet_context::kWorkAreaDeviceAddress, address, sizeof address);
    WCHAR noAnswer[kMessageBoxChars] = {};
    Ui_GetMessageStr(154, noAnswer, kMessageBoxChars);
    bool opened = false;
    platform::SetModalScript([&](HWND dialog, int) {
        if (opened) return false;
        opened = true;
        auto visible = [&](int id) { return (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0; };
        // With no answer, labels are the only controls of a row that may show. Row 7 lacks even
        // that, its label being 1808: here the library's list for the model hides it, with no
        // answer from the device involved.
        for (int row = 1; row <= 12; ++row) {
            EXPECT_EQ(visible(1780 + 4 * row), row != 7) << "label of row " << row;
            for (int id : {1781 + 4 * row, 1782 + 4 * row, 1783 + 4 * row}) EXPECT_FALSE(visible(id)) << id;
        }
        // The hint area says why no row shows a level.
        WCHAR hint[256] = {};
        GetDlgItemTextW(dialog, 1016, hint, 256);
        EXPECT_EQ(std::u16string(wstr::View(hint)),
                  u"The printer did not answer: the levels are not known. Refresh asks it again.");
        RECT area{};
        GetWindowRect(GetDlgItem(dialog, 1016), &area);
        EXPECT_GT(area.right - area.left, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
    });
    boxes_.clear();
    Command(page, kConsumables, BN_CLICKED);
    platform::SetModalScript({});
    set(0, 1, 0, 0);
    EXPECT_TRUE(opened);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, std::u16string(wstr::View(noAnswer)) + u"\n\n192.0.2.9");
    Close();
}

// "Order Online" whose web shop the shell cannot open (no program takes the address) says so
// with the address, for the person to open it in a browser.
TEST_F(AcquireTest, OrderOnlineThatCannotOpenTheShopGivesItsAddress)
{
    Sheet sheet(true);
    UsePrinter(sheet);
    sheet.devOption().AutoAcquisition = 0;
    HWND page = OpenPage(207, Prc_PrnDeviceOptionProc, sheet);
    ASSERT_NE(page, nullptr);
    // A program path that does not exist makes opening the address fail. The handler is set
    // outside the fixture, so it is reset after the dialog.
    platform::SetUrlHandler("/nonexistent/browser");
    bool opened = false;
    platform::SetModalScript([&](HWND dialog, int) {
        if (opened) return false;
        opened = true;
        // Cleared inside the script, once the dialog is open, so a box shown while it was opening
        // does not count and the single box expected below belongs to the web-shop button.
        boxes_.clear();
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1783, BN_CLICKED), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
    });
    Command(page, kConsumables, BN_CLICKED);
    platform::SetModalScript({});
    platform::SetUrlHandler("");
    ASSERT_TRUE(opened);
    ASSERT_EQ(boxes_.size(), 1u);
    const std::string text = wstr::ToUtf8(boxes_[0].text);
    EXPECT_NE(text.find("The web shop could not be opened."), std::string::npos) << text;
    EXPECT_NE(text.find("https://"), std::string::npos) << "the address it tried: " << text;
    Close();
}

// Calls the address check directly, so it needs neither a page nor a printer.
TEST(WebShopAddress, OnlyAnHttpOrHttpsUrlIsOpened)
{
    const struct {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://shop.example.test/toner", true},
        {"http://shop.example.test/", true},
        {"HTTPS://shop.example.test", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"shop.example.test", false},
        {"https://shop.example.test/a b", false},
        {"https://", false},
        {"https://x\"y", false},
    };
    for (const auto& c : cases) {
        // The buffer starts without a value and is read only for accepted addresses.
        WCHAR url[260];
        EXPECT_EQ(Prn_WebShopUrl(c.address, url) != FALSE, c.opened) << c.address;
        if (c.opened) {
            EXPECT_EQ(wstr::ToUtf8(wstr::View(url)), c.address);
        }
    }
}

}  // namespace
