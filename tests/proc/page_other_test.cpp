// The Other page driven through its procedure on template 206, and the version dialog it opens:
// the e-mail address rules of both pages (with quotes and line breaks, and double-byte text), the
// leave check that keeps the user on the page, Default outside the shell's process, the two
// office job-control boxes that stay disabled but still take a click by message, the version box
// built from the rows of its table, and the labels shortened inside My Tab.
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "model.h"
#include "page_fixture.h"
#include "auth/device_header_footers.h"
#include "docpages/page_initialize.h"
#include "docpages/page_other.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "ui/ui_common.h"
#include "win/kernel32.h"
#include "win/prsht.h"
#include "win/ui_control.h"
#include "win/wstr.h"
#include "xpd/xpd_version.h"

namespace {

using cst_test::Sheet;
using namespace other;

// The buffer starts zeroed and takes at most 511 characters plus the terminator. If the control is
// missing and nothing is written, the result is an empty string.
std::u16string Text(HWND window, int id)
{
    WCHAR buffer[512] = {};
    GetDlgItemTextW(window, id, buffer, 512);
    return std::u16string(buffer);
}

bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != 0; }

// The fixture owns the sheets and the record of message boxes. A test takes a sheet from NewSheet,
// passes it to Open, then drives the page with Click, Type and Notify. Both members belong to the
// fixture object, so they still exist while TearDown runs.
class OtherTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        Install(proc_test::DriverFolder{});
        // Answering each box with IDOK lets the page procedure carry on without a user, and the
        // stored record lets a test check the text afterwards. The script captures this, so it
        // must be removed before the fixture goes away.
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // Both scripts go before the base class tears down. The message box script refers to this
        // object, and a modal script may hold references to locals of a test body that has already
        // returned.
        platform::SetMessageBoxScript({});
        platform::SetModalScript({});
        PageTest::TearDown();
    }
    HWND Open(Sheet& sheet) { return OpenPage(206, Prc_DocOtherProc, sheet); }
    Sheet& NewSheet() { return sheets_.emplace_back(); }
    void Click(HWND page, int id) { Command(page, id, BN_CLICKED); }
    // The text is set first and the EN_UPDATE command sent after it, so the page's handler reads
    // the new text from the control.
    void Type(HWND page, int id, const char16_t* text)
    {
        SetDlgItemTextW(page, id, text);
        Command(page, id, EN_UPDATE);
    }
    // A deque keeps references to its elements valid when more are added at the end, so a Sheet&
    // from NewSheet survives later calls. A vector could move its sheets while a page still points
    // at one.
    std::deque<Sheet> sheets_;
    std::vector<platform::MessageBoxRecord> boxes_;
};

TEST_F(OtherTest, AddressRulesOfBothPagesRefuseQuotesAndControlCharacters)
{
    // The empty address counts as valid here; whether an address is required at all is decided by
    // the leave check. The quote and line break rows matter because such characters could end a
    // quoted value and start a new line in job data.
    const struct {
        const char16_t* address;
        bool valid;
    } cases[] = {
        {u"", true},
        {u"user@example.com", true},
        {u"o'neil@example.com", true},
        {u"@example.com", false},
        {u"user@", false},
        {u"user@@example.com", false},
        {u"a@b@c", false},
        {u"user.example.com", false},
        {u"us\"er@example.com", false},
        {u"user@example.com\"\r\n@PJL SET X=1", false},
        {u"user@example.com\n", false},
        {u"user@exa\tmple.com", false},
    };
    // Each address goes through both validators, and the trailing text tells which of the two
    // disagreed with the table.
    for (const auto& c : cases) {
        EXPECT_EQ(Page_IsValidMailAddress(c.address) != 0, c.valid) << "Other page";
        EXPECT_EQ(Page_IsValidEmailAddress(c.address) != 0, c.valid) << "Initialize dialog";
    }
}

TEST_F(OtherTest, DoubleByteTextIsRefusedOnTheOtherPageAndSteppedOverInTheDialog)
{
    // The code page is shared state, so it is set back to 1252 at the end. The checks after this
    // line use EXPECT, which does not return early, so that the reset is reached.
    ASSERT_TRUE(platform::SetAnsiCodePage(932));
    // U+3000 is 0x81 0x40 in code page 932: its second byte is the code of "@".
    EXPECT_FALSE(Page_IsValidMailAddress(u"\u65e5\u672c@example.com"));
    EXPECT_TRUE(Page_IsValidEmailAddress(u"\u65e5\u672c@example.com"));
    // The bytes are 61 81 40 62 40 and so on. A scan byte by byte would count two at signs and
    // refuse the address; stepping over the pair 81 40 leaves one.
    EXPECT_TRUE(Page_IsValidEmailAddress(u"a\u3000b@example.com")) << "the pair's second byte is not an at sign";
    // The opposite case: the bytes 61 81 40 62 would look like one at sign between two letters if
    // the pair were not skipped.
    EXPECT_FALSE(Page_IsValidEmailAddress(u"a\u3000b")) << "no at sign at all";
    platform::SetAnsiCodePage(1252);
}

TEST_F(OtherTest, LeavingKeepsTheUserOnThePageForAMissingOrInvalidAddress)
{
    // With notification off, an empty address lets the user leave, but a malformed one still holds
    // the page. A null message means that no box may appear.
    const struct {
        bool notify;
        const char16_t* address;
        bool stays;
        const char16_t* message;  // the start of the box's text
    } cases[] = {
        {true, u"", true, u"Nothing has been entered. \nEnter the e-mail address for the notification."},
        {true, u"user@", true, u"The e-mail address is not valid."},
        {true, u"\"x\"@example.com", true, u"The e-mail address is not valid."},
        {false, u"user@", true, u"The e-mail address is not valid."},
        {false, u"", false, nullptr},
        {true, u"user@example.com", false, nullptr},
    };
    for (const auto& c : cases) {
        // A fresh sheet for each case keeps the fields stored by one case from reaching the next.
        Sheet& sheet = NewSheet();
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        // CheckDlgButton changes the box without sending a click, so the page has to pick up its
        // state when it handles the leave notice.
        CheckDlgButton(page, kEmailNotify, c.notify ? BST_CHECKED : BST_UNCHECKED);
        SetDlgItemTextW(page, kEmailAddress, c.address);
        boxes_.clear();
        EXPECT_EQ(Notify(page, PSN_KILLACTIVE) != 0, c.stays) << wstr::ToUtf8(c.address);
        // The fields are expected to hold the control values in the refused cases too: refusing to
        // leave does not undo the store.
        EXPECT_EQ(sheet.oem().bEmailNotify, c.notify ? 1 : 0);
        EXPECT_EQ(std::u16string(sheet.oem().szEmailAddress), c.address);
        // This is an ASSERT because the next block indexes boxes_[0], which must exist. The box
        // text is then compared as a prefix: rfind with position 0 matches at the start or not at
        // all.
        ASSERT_EQ(boxes_.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(boxes_[0].text.rfind(c.message, 0), 0u) << wstr::ToUtf8(boxes_[0].text);
        }
        Close();
    }
}

TEST_F(OtherTest, AnAddressLongerThan128AnsiBytesIsCutAndStored)
{
    Sheet& sheet = NewSheet();
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    CheckDlgButton(page, kEmailNotify, BST_CHECKED);
    // Checking the box alone sends no notification. The click command makes the page react, and
    // the address field must be enabled before the text is typed.
    Click(page, kEmailNotify);
    ASSERT_TRUE(Enabled(page, kEmailAddress));
    ASSERT_TRUE(platform::SetAnsiCodePage(932));
    // 127 single bytes and a double-byte character: the character would end at byte 129.
    std::u16string text(127, u'a');
    // In code page 932 this character takes two bytes, so the text is 127 + 2 = 129 bytes, one
    // over the limit. The whole character has to go, leaving 127 letters, as half a pair would not
    // be valid text.
    text += u"\u65e5";
    Type(page, kEmailAddress, text.c_str());
    EXPECT_EQ(Text(page, kEmailAddress), std::u16string(127, u'a'));
    EXPECT_EQ(std::u16string(sheet.oem().szEmailAddress), std::u16string(127, u'a'));
    platform::SetAnsiCodePage(1252);
}

TEST_F(OtherTest, TheOfficeJobControlBoxesStayDisabledButTheirClicksStillWrite)
{
    Sheet& sheet = NewSheet();
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    for (int id : {kExcelJob, kPresentationJob}) EXPECT_FALSE(Enabled(page, id)) << id;
    // The starting value is read and then inverted, so the click must produce a visible change
    // whichever value the sheet begins with.
    const LONG before = Ui_WorkAreaField<LONG>(&sheet.page, sheet_context::kWorkAreaExcelJobCtrl);
    CheckDlgButton(page, kExcelJob, before ? BST_UNCHECKED : BST_CHECKED);
    Click(page, kExcelJob);
    EXPECT_EQ(Ui_WorkAreaField<LONG>(&sheet.page, sheet_context::kWorkAreaExcelJobCtrl), before ? 0 : 1);
    CheckDlgButton(page, kPresentationJob, BST_CHECKED);
    Click(page, kPresentationJob);
    EXPECT_EQ(sheet.oem().bPPTRmvWhiteBkg, 1u);
    // Checked again because a click handler that refreshes the enable states could switch the
    // boxes on.
    for (int id : {kExcelJob, kPresentationJob}) EXPECT_FALSE(Enabled(page, id)) << "after a click, " << id;
}

TEST_F(OtherTest, DefaultOutsideTheShellKeepsTheExcelFlagAndResetsTheRest)
{
    // The match ignores case and looks past the folder, so "Explorer.EXE" with a full path counts.
    EXPECT_TRUE(Page_IsExplorerFileName(u"C:\\WINDOWS\\Explorer.EXE"));
    EXPECT_FALSE(Page_IsExplorerFileName(u"C:\\Program Files\\Office\\EXCEL.EXE"));
    EXPECT_FALSE(Page_IsExplorerProcess()) << "the tests run in a process of their own";
    Sheet& sheet = NewSheet();
    // This is a copy, taken before the fields are altered below; a reference would follow the
    // changes and make the later comparisons meaningless.
    const OEMDEV defaults = sheet.oem();
    sheet.oem().bPPTRmvWhiteBkg = defaults.bPPTRmvWhiteBkg ? 0 : 1;
    sheet.oem().bEmailNotify = 1;
    wstr::Copy(sheet.oem().szEmailAddress, 129, u"user@example.com");
    // The Excel flag is set to 1 before Default is clicked, so that finding 1 afterwards shows it
    // was left alone.
    Ui_SetWorkAreaField<LONG>(&sheet.page, sheet_context::kWorkAreaExcelJobCtrl, 1);
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    size_t notices = 0;
    // Counts change notices sent to the frame. The observer holds a reference to the local
    // counter, so it is removed before the test ends.
    platform::SetMessageObserver([&](const platform::MessageEvent& e) {
        if (e.message == PSM_CHANGED && e.window == frame_) ++notices;
    });
    Click(page, kDefault);
    // The count after the first click is kept apart, so the second click can be shown to add
    // nothing: 1 notice, then still 1.
    const size_t first = notices;
    Click(page, kDefault);
    platform::SetMessageObserver({});
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(notices, first) << "nothing differs the second time";
    EXPECT_EQ(Ui_WorkAreaField<LONG>(&sheet.page, sheet_context::kWorkAreaExcelJobCtrl), 1);
    EXPECT_EQ(sheet.oem().bPPTRmvWhiteBkg, defaults.bPPTRmvWhiteBkg);
    EXPECT_EQ(sheet.oem().bEmailNotify, defaults.bEmailNotify);
    EXPECT_EQ(Text(page, kEmailAddress), std::u16string(defaults.szEmailAddress));
    EXPECT_EQ(IsDlgButtonChecked(page, kEmailNotify), defaults.bEmailNotify ? BST_CHECKED : BST_UNCHECKED);
}

// Renames a row of a text table for the test's life, so that the table lacks its key.
class RowRename {
public:
    // Walks the table up to its empty key and changes the first letter of the matching key, so
    // "Version_Sub" becomes "Xersion_Sub". The key must not be emptied, since an empty key ends
    // the table and would hide the rows after it. With no table or no match, row_ stays null and
    // nothing is changed.
    RowRename(const char* table, const char* key)
    {
        for (DlgDispStringRow* r = Ui_DlgTextTable(table); r && r->key[0]; ++r)
            if (std::strcmp(r->key, key) == 0) row_ = r;
        if (row_) row_->key[0] = 'X';
    }
    // Puts back a fixed 'V', so this class suits keys that begin with that letter.
    ~RowRename()
    {
        if (row_) row_->key[0] = 'V';
    }

private:
    // Points into the shared table and is not owned; the row must outlive this object.
    DlgDispStringRow* row_ = nullptr;
};

TEST_F(OtherTest, TheVersionDialogShowsTheDriverAndTheLinesOfItsTable)
{
    Sheet& sheet = NewSheet();
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    std::u16string driverLine, box, notice;
    std::vector<INT_PTR> results;
    // Must be made before the dialog opens, as the box text is built from the table. It stays in
    // force to the end of the test.
    RowRename noSub("Dlg_VersionInfo", "Version_Sub");
    // Runs while the dialog is open. The texts are copied out before the close command is sent,
    // because the controls cannot be read once the dialog is gone.
    platform::SetModalScript([&](HWND dialog, int) {
        driverLine = Text(dialog, version::kDriverVersion);
        box = Text(dialog, version::kVersionBox);
        notice = Text(dialog, version::kNotice1);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(version::kClose, BN_CLICKED), 0);
        return true;
    });
    Click(page, kVersion);
    const DriverVersionTexts* v = Mdl_VersionTexts();
    EXPECT_EQ(driverLine, u"Version " + std::u16string(v->driver));
    // The shipped version data names the driver version the job header also carries.
    EXPECT_EQ(driverLine, u"Version 1.2.6");
    const std::u16string xpd =
        std::u16string(v->basic) + u"." + v->uiSetup + u"." + v->localize + u"." + v->command + u"." + v->constraint;
    // The two remaining rows are joined by one line break, with a tab between each label and its
    // value.
    EXPECT_EQ(box, u"Core\t: 2.03.79-0.18b-0.02\r\nDescription Data\t: " + xpd) << "no empty line for the missing row";
    EXPECT_EQ(notice, std::u16string(Ui_TextSettings().noticeLines[0]));
    // Without this, the comparison above would also pass if both the control and the setting were
    // empty.
    EXPECT_FALSE(notice.empty());
    EXPECT_EQ(Mdl_IsSubDialogOpen(&sheet.page), 0);
}

// The Version page, as an application's property sheet shows it (template 106 with the exported
// procedure): the driver line and the notice lines of the dialog, from the page's own table.
TEST_F(OtherTest, TheVersionPageShowsTheVersionTextsInAPropertySheet)
{
    Sheet& sheet = NewSheet();
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.hInstance = Ui_DialogLibrary();
    page.pszTemplate = MAKEINTRESOURCEW(106);
    page.pfnDlgProc = Prc_DocVersionProc;
    // The procedure receives the sheet's page data through lParam, so the sheet has to outlive the
    // property sheet.
    page.lParam = reinterpret_cast<LPARAM>(&sheet.page);
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    // This flag makes ppsp an array of page structures; without it the header would be read as
    // holding page handles.
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.nPages = 1;
    header.ppsp = &page;
    std::u16string driverLine, notice;
    platform::SetModalScript([&](HWND frame, int) {
        // The version controls are children of the page, not of the frame, so the current page
        // window is fetched first.
        HWND shown = reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
        driverLine = Text(shown, version::kDriverVersion);
        notice = Text(shown, version::kNotice1);
        return false;
    });
    PropertySheetW(&header);
    platform::SetModalScript({});
    const DriverVersionTexts* v = Mdl_VersionTexts();
    EXPECT_EQ(driverLine, u"Version " + std::u16string(v->driver));
    EXPECT_EQ(notice, std::u16string(Ui_TextSettings().noticeLines[0]));
    EXPECT_FALSE(driverLine.empty());
}

TEST_F(OtherTest, LabelsInsideMyTabAreCutKeepingAParenthesisedAccelerator)
{
    // Each character measures one unit, so the widths in the table are plain character counts. For
    // width 10, three units go to the dots and seven to "Rect Ou". For width 14, the dots take
    // three and "(N)" three, leaving eight for "Email No".
    const auto oneUnitEach = [](const std::u16string& text) { return static_cast<int>(text.size()); };
    const struct {
        const char16_t* label;
        int width;
        const char16_t* shown;
    } cases[] = {
        {u"Rect Out Mode Control", 40, u"Rect Out Mode Control"},
        {u"Rect Out Mode Control", 10, u"Rect Ou..."},
        {u"Email Notification(&N)", 14, u"Email No...(&N)"},  // "&" is not counted
        {u"MS-&Excel Job Control", 11, u"MS-&Excel..."},
        {u"MS-&Excel Job Control", 7, u"MS-&E..."},
        {u"MS-&Excel Job Control", 5, u"M...(&E)"},  // the accelerator was cut off: it follows the dots
    };
    for (const auto& c : cases) {
        const std::u16string shown = ShortenLabel(c.label, c.width, oneUnitEach);
        EXPECT_EQ(shown, c.shown) << wstr::ToUtf8(c.label) << " in " << c.width;
    }
}

}  // namespace

namespace {

using cst_test::Sheet;

// A page of a model that prints the device's header/footer presets takes the list fetched from
// the device into the presets as soon as its preview starts; other models leave the presets alone.
TEST_F(OtherTest, APageOfAHeaderFooterModelTakesTheDevicesPresetsAtItsStart)
{
    // The model record is shared by the tests, so the shipped value is kept here and written back
    // after the loop.
    const LONG shipped = g_modelRecord->HeaderFooterNumberIsHeaderFooter;
    auto list = std::make_unique<DeviceHeaderFooterList>();
    // Zeroing leaves entry 0 with an empty registered text, which makes it the unregistered entry
    // checked below. The count of 2 covers it and entry 1.
    std::memset(list.get(), 0, sizeof(DeviceHeaderFooterList));
    list->count = 2;
    std::strcpy(list->entries[1].registered, "On");
    std::strcpy(list->entries[1].name, "Sales");
    std::strcpy(list->entries[1].dateFormat, "Date3");
    for (const bool headerFooterModel : {true, false}) {
        SCOPED_TRACE(headerFooterModel ? "header/footer model" : "numbering model");
        g_modelRecord->HeaderFooterNumberIsHeaderFooter = headerFooterModel ? 1 : 0;
        // The settings are shared, so they are cleared for each pass; otherwise "Sales" from the
        // first model would still be there for the second.
        std::memset(Prn_DeviceHeaderFooterSettings(), 0, sizeof(DeviceHeaderFooterSetting) * kMaxDeviceHeaderFooters);
        Sheet& sheet = NewSheet();
        const DeviceHeaderFooterList* pointer = list.get();
        const DWORD size = sizeof(DeviceHeaderFooterList);
        // The no-presets flag starts at 1, so a pass that takes the list must turn it to 0 and the
        // other must leave it at 1.
        const LONG received = 1, noPresets = 1;
        BYTE* area = sheet.workArea();
        // The work area is raw bytes addressed by offset, so values go in and out by memcpy, which
        // needs no alignment. What is stored is the pointer to the list, not the list itself.
        std::memcpy(area + sheet_context::kWorkAreaHeaderFooterList, &pointer, sizeof pointer);
        std::memcpy(area + sheet_context::kWorkAreaHeaderFooterListSize, &size, sizeof size);
        std::memcpy(area + sheet_context::kWorkAreaHeaderFooterListReceived, &received, sizeof received);
        std::memcpy(area + sheet_context::kWorkAreaHeaderFooterNoPresets, &noPresets, sizeof noPresets);
        ASSERT_NE(Open(sheet), nullptr);
        const DeviceHeaderFooterSetting* settings = Prn_DeviceHeaderFooterSettings();
        EXPECT_EQ(settings[0].present, 0) << "an entry the device has not registered";
        EXPECT_EQ(settings[1].present, headerFooterModel ? 1 : 0);
        WCHAR name[32];
        std::memcpy(name, settings[1].name, sizeof name);
        EXPECT_EQ(std::u16string(wstr::View(name)), headerFooterModel ? u"Sales" : u"");
        SHORT date;
        std::memcpy(&date, &settings[1].dateFormat, sizeof date);
        // The text "Date3" in the list is expected as the number 2 in the settings; 0 is what the
        // clearing left for the other model.
        EXPECT_EQ(date, headerFooterModel ? 2 : 0);
        LONG offered;
        std::memcpy(&offered, area + sheet_context::kWorkAreaHeaderFooterNoPresets, sizeof offered);
        EXPECT_EQ(offered, headerFooterModel ? 0 : 1);
        pointer = nullptr;  // the list is the test's own
        // Done before Close, so that closing finds no pointer to memory the unique_ptr will free.
        std::memcpy(area + sheet_context::kWorkAreaHeaderFooterList, &pointer, sizeof pointer);
        Close();
    }
    g_modelRecord->HeaderFooterNumberIsHeaderFooter = shipped;
}

}  // namespace
