// The middle-server login dialog built at run time from a cached form, opened at print time
// through its export and from the Basics page's authentication button, against the QELMAR_O
// stand-in: where the controls of the items go, which typed answers OK refuses, what is stored
// as the working answers, the public user, and Verify's test with the working copy put back.
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "auth/auth_cache.h"
#include "auth/auth_settings.h"
#include "auth/dvcx_messages.h"
#include "auth/middle_server_dialog.h"
#include "auth/secure_print_dialog.h"
#include "key_file.h"
#include "key_store.h"
#include "page_fixture.h"
#include "docpages/page_basics.h"
#include "password.h"
#include "proc/proc_messages.h"
#include "sheet_context.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace {

namespace fs = std::filesystem;
using cst_test::Sheet;

// Plays a user at the dialog by sending window messages and then reads back what was stored. A
// test usually builds a form with Form, hands it to Cache, which must run before the dialog opens,
// and passes Popup a callback that types and clicks while the dialog is up. The outcome shows in
// four places: the result (1 after an accepted OK, 2 after Cancel), the message boxes recorded in
// boxes_, the answers Working reads back, and oem_.bNamedUser. Stored answers are encrypted, so
// they are compared through Plain, while unchanged records are compared byte for byte.
constexpr DWORD kRenewal = 7;
constexpr int kAuthButton = 2170;

// Short recipe for one form item, expanded by Form. The cases with inputMode 3 are the ones that
// expect an empty answer to be refused; modes 0 and 1 serve as the optional ones. The pointers are
// not copied here, so the strings must outlive the vector; the tests use literals.
struct ItemSpec {
    BYTE kind;
    BYTE inputMode;
    const char* key;
    const char* label;
};

// Holds the settings records the dialog edits, the printer handle and the recorded message boxes.
// It also changes process-wide state (model record, environment variable, cipher keys, dialog
// scripts), which TearDown has to undo for the tests that follow.
class MiddleServerDialogTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the paths below are built from sandbox_.
        PageTest::SetUp();
        scenario_ = (fs::path(sandbox_) / "scenario.txt").string();
        setenv("QELMAR_O_SCENARIO", scenario_.c_str(), 1);
        Install(proc_test::DriverFolder{});
        // Install may already have put a file of this name in the folder, and without
        // overwrite_existing the copy would then throw.
        fs::copy_file(fs::path(QELMAR_O_STAND_IN_DIR) / "qelmar_o_all" / "QELMAR_O.DLL",
                      fs::path(sandbox_) / "drive_c" / folderName_ / "QELMAR_O.DLL",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(fs::path(testing_support::DriverDirectory()) / "QELMAR_K.DAT",
                      fs::path(sandbox_) / "drive_c" / folderName_ / "QELMAR_K.DAT",
                      fs::copy_options::overwrite_existing);
        // The key file is named by its Windows path here, so it has to be copied into the sandbox
        // drive before this point.
        const std::u16string keyFile = std::u16string(platform::kPrinterDriverDirectory) + u"\\" + kCipherKeyFileName;
        ASSERT_TRUE(Auth_UseCipherKeyFile(keyFile.c_str()));
        UiEncryptionItem item{};
        std::strcpy(item.name, "Encryption");
        std::strcpy(item.value, "AES");
        Auth_ReadUiEncryption(&item, 1);
        printer_ = Open();
        // Copied before the two switches below are changed, so that TearDown puts back the
        // original values and not the test's.
        kept_ = *g_modelRecord;
        g_modelRecord->InterimAuthenticSetting = 1;
        g_modelRecord->AuthenticationVerify = 1;
        // Answers each message box with OK at once, so no test waits for a user, and keeps the
        // record so that tests can check text, icon and count.
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            return IDOK;
        });
        // The renewal number here is the same 7 as kRenewal, under which Cache files the form;
        // change them together.
        Scenario("[*]\nauth = MiddleServer\naccount = None\nrenewal = 7\nanswers_ok = 1\n");
        devices_.AutoAcquisition = 1;
        oem_.bNamedUser = 1;
    }
    void TearDown() override
    {
        std::memcpy(static_cast<void*>(g_modelRecord), &kept_, sizeof kept_);
        // The scripts capture this fixture, so they must be gone before it is destroyed.
        platform::SetModalScript({});
        platform::SetMessageBoxScript({});
        unsetenv("QELMAR_O_SCENARIO");
        Auth_ForgetCipherKeys();
        PageTest::TearDown();
    }
    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // text is on disk when the method returns.
    void Scenario(const std::string& text) { std::ofstream(scenario_) << text; }

    // A form of the given items (display mode 1, text items with a normal edit) as the device
    // would hand it out.
    std::unique_ptr<MiddleServerSetting> Form(const std::vector<ItemSpec>& specs)
    {
        auto form = std::make_unique<MiddleServerSetting>();
        std::memset(form.get(), 0, sizeof *form);
        std::strcpy(form->serverName, "ms");
        std::strcpy(form->trailingText, "screen");
        form->itemCount = static_cast<SHORT>(specs.size());
        // There is no bounds check: specs must not hold more entries than form->items has room
        // for. The longest form used here has ten.
        for (size_t i = 0; i < specs.size(); ++i) {
            MiddleServerItem& item = form->items[i];
            item.kind = specs[i].kind;
            item.inputMode = specs[i].inputMode;
            item.displayMode = 1;
            std::strcpy(item.key, specs[i].key);
            std::strcpy(item.label, specs[i].label);
            // The text, number and date settings are filled whatever the item's kind, so a test
            // only has to alter the one setting it examines.
            item.text.editStyle = 1;
            item.number.editStyle = 1;
            item.date.dateKind = 4;
            item.date.noDefaults = 1;
        }
        return form;
    }
    // The form cached with its renewal flag and its default answers as the working copy.
    void Cache(const MiddleServerSetting& form)
    {
        // Form and flag are written with the same renewal number, and the default answers are
        // derived from the same form, so the three stay consistent. A failing ASSERT_TRUE leaves
        // only this method; the calling test carries on.
        Auth_WriteControlInfo(printer_, kRenewal, &form);
        Auth_WriteRenewalFlag(printer_, kRenewal);
        ASSERT_TRUE(Auth_StoreDefaultAnswers(printer_, nullptr, &form));
    }
    // The print-time dialog; `act` sees it and leaves it to be cancelled when it is still open.
    int Popup(const std::function<void(HWND)>& act)
    {
        // Nothing is done until the dialog is visible. If it is still visible after act, for
        // instance because OK refused an answer, it is cancelled. A refused OK therefore ends as
        // result 2, an accepted one as 1.
        platform::SetModalScript([&](HWND dialog, int) {
            if (!IsWindowVisible(dialog)) return false;
            act(dialog);
            if (IsWindowVisible(dialog)) Click(dialog, IDCANCEL);
            return true;
        });
        HANDLE printer = printer_;
        // The record points at the fixture's own oem_ and devices_, so what the dialog changes
        // there, such as bNamedUser, can be checked after the call.
        PrintDialogRecord record{&oem_, &devices_, &printer};
        const int result = Popup_MiddleServerAuthenticDlg(&record);
        platform::SetModalScript({});
        return result;
    }
    // Sends just the notification and returns once the dialog has handled it. The button itself is
    // not pressed, so a check box does not toggle: set its state with CheckDlgButton first.
    void Click(HWND dialog, int id) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    void Choose(HWND dialog, int id, int index)
    {
        // CB_SETCURSEL does not notify the parent, so the dialog would not learn of the new choice
        // without the CBN_SELENDOK sent next.
        SendDlgItemMessageW(dialog, id, CB_SETCURSEL, index, 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), 0);
    }
    RECT Place(HWND dialog, int id)
    {
        RECT place{};
        GetWindowRect(GetDlgItem(dialog, id), &place);
        // Passing a count of 2 converts both corners of the rectangle from screen to client
        // coordinates of the dialog.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
        return place;
    }
    // The plain text of a stored answer field.
    std::string Plain(const char* bytes, size_t size, SHORT length)
    {
        // An answer with no length counts as empty and is not decrypted.
        if (length <= 0) return "";
        // Decryption works in a copy of the whole field, so the stored record stays as it was. The
        // length is that of the stored bytes, the size the room in the field (401 for text, 17 for
        // numbers and date parts).
        std::vector<char> work(bytes, bytes + size);
        const int32_t n =
            Auth_DecryptCacheText(printer_, work.data(), static_cast<uint32_t>(length), static_cast<uint32_t>(size));
        return n > 0 ? std::string(work.data(), std::strlen(work.data())) : "";
    }
    InterimUI Working()
    {
        InterimUI answers{};
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(Auth_ReadInterimUITmp(printer_, &answers));
        return answers;
    }
    // Builds the text expected when OK refuses an item: message 432, a line break and the label in
    // brackets, so "When" ends the text with "[When]". Characters are widened one by one, which is
    // right for ASCII labels only.
    std::u16string AnswerError(const char* label)
    {
        WCHAR text[kMessageBoxChars] = {};
        Ui_GetMessageStr(432, text, kMessageBoxChars);
        std::u16string message = text;
        message += u"\n[";
        for (const char* c = label; *c; ++c) message += static_cast<char16_t>(*c);
        return message + u"]";
    }

    std::string scenario_;
    HANDLE printer_ = nullptr;
    OEMDEV oem_{};
    DevOption devices_{};
    // A deque keeps references to its elements valid when more are added at the end, and an open
    // page goes on using its sheet.
    std::deque<Sheet> sheets_;
    std::vector<platform::MessageBoxRecord> boxes_;
    ModelRecord kept_{};
};

TEST_F(MiddleServerDialogTest, TenDateItemsFillTwoColumns)
{
    std::vector<ItemSpec> specs;
    static const char* const kKeys[] = {"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9"};
    for (const char* key : kKeys) specs.push_back({kFormItemDateTime, 1, key, "Date"});
    auto form = Form(specs);
    Cache(*form);
    std::vector<RECT> groups;
    int frame = 0;
    Popup([&](HWND d) {
        RECT window{};
        GetWindowRect(d, &window);
        POINT origin{0, 0};
        ClientToScreen(d, &origin);
        // Height of the caption and upper border: the distance from the window's top edge to the
        // top of its client area.
        frame = origin.y - window.top;
        // Each date item's group box is its tenth label id.
        for (int i = 0; i < 10; ++i) groups.push_back(Place(d, kMsFirstLabel + 10 * i + kMsDateGroup));
    });
    ASSERT_EQ(groups.size(), 10u);
    // 77 pixels per item from y = 57: the seventh would end below 600 - frame - 36.
    ASSERT_LE(frame, 45) << "the frame decides the column break";
    // Six slots of 77 from 57 end at 57 + 6 * 77 = 519, and with a frame of 45 the limit is 600 -
    // 45 - 36 = 519, so the sixth item still fits. A seventh slot would reach 596, past the limit
    // even without a frame.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(groups[i].left, 18) << i;
        EXPECT_EQ(groups[i].top, 57 + 77 * i) << i;
        EXPECT_EQ(groups[i].bottom - groups[i].top, 72) << i;
        EXPECT_EQ(groups[i].right, 18 + 480) << i;
    }
    // The second column starts 20 pixels right of the first and again at the top: item 6 is at y =
    // 57, item 9 at 57 + 3 * 77 = 288.
    for (int i = 6; i < 10; ++i) {
        EXPECT_EQ(groups[i].left, 18 + 480 + 20) << i;
        EXPECT_EQ(groups[i].top, 57 + 77 * (i - 6)) << i;
    }
}

TEST_F(MiddleServerDialogTest, OkRefusesAnswersThatBreakTheirRules)
{
    // One typed answer and its verdict: shape adjusts the single item before it is cached, type
    // fills the open dialog, and accepted says whether OK should close it.
    struct Case {
        const char* what;
        ItemSpec item;
        std::function<void(MiddleServerItem&)> shape;
        std::function<void(HWND, int id)> type;  // id: the item's first control
        bool accepted;
    } cases[] = {
        {"required date with an empty day",
         {kFormItemDateTime, 3, "when", "When"},
         [](MiddleServerItem& i) { i.date.dateKind = 2; },
         [](HWND d, int id) {
             // The day is never typed; the case counts on that field starting empty.
             SetDlgItemTextW(d, id + kMsYear, u"2024");
             SetDlgItemTextW(d, id + kMsMonth, u"5");
         },
         false},
        {"date of input mode 0 with an empty day",
         {kFormItemDateTime, 0, "when", "When"},
         [](MiddleServerItem& i) { i.date.dateKind = 2; },
         [](HWND d, int id) {
             // The same incomplete date as in the case before, now let through because the input
             // mode is 0.
             SetDlgItemTextW(d, id + kMsYear, u"2024");
             SetDlgItemTextW(d, id + kMsMonth, u"5");
         },
         true},
        {"minimum 5 and maximum 5 is no range",
         {kFormItemNumber, 1, "n", "Count"},
         [](MiddleServerItem& i) { i.number.minimum = i.number.maximum = 5; },
         [](HWND d, int id) { SetDlgItemTextW(d, id, u"11"); },
         true},
        {"11 outside 1 to 10",
         {kFormItemNumber, 1, "n", "Count"},
         [](MiddleServerItem& i) {
             // With differing bounds the range applies, so the 11 that passed with equal bounds is
             // refused here.
             i.number.minimum = 1;
             i.number.maximum = 10;
         },
         [](HWND d, int id) { SetDlgItemTextW(d, id, u"11"); },
         false},
        {"a hyphen in class 3",
         {kFormItemText, 1, "t", "Code"},
         [](MiddleServerItem& i) { i.text.charClass = 3; },
         [](HWND d, int id) { SetDlgItemTextW(d, id, u"ab-12"); },
         false},
        {"letters and digits in class 3",
         {kFormItemText, 1, "t", "Code"},
         [](MiddleServerItem& i) { i.text.charClass = 3; },
         [](HWND d, int id) { SetDlgItemTextW(d, id, u"ab12"); },
         true},
        {"a letter outside ASCII in class 2",
         {kFormItemText, 1, "t", "Code"},
         [](MiddleServerItem& i) { i.text.charClass = 2; },
         [](HWND d, int id) { SetDlgItemTextW(d, id, u"caf\u00e9"); },
         false},
        {"65 characters, even past the field's limit",
         {kFormItemText, 1, "t", "Code"},
         [](MiddleServerItem&) {},
         [](HWND d, int id) {
             // The edit's own limit is raised so that all 65 characters are certain to arrive,
             // which leaves the refusal to the check made by OK.
             SendDlgItemMessageW(d, id, EM_LIMITTEXT, 100, 0);
             SetDlgItemTextW(d, id, std::u16string(65, u'a').c_str());
         },
         false},
        {"a required text left empty",
         {kFormItemText, 3, "t", "Code"},
         [](MiddleServerItem&) {},
         [](HWND d, int id) { SetDlgItemTextW(d, id, u""); },
         false},
    };
    for (const Case& c : cases) {
        auto form = Form({c.item});
        c.shape(form->items[0]);
        Cache(*form);
        // Emptied for each case, because the check below expects exactly one box from a refusal.
        boxes_.clear();
        // Control ids are numbered separately for each kind of item, so the form's only item has
        // the first id of its kind.
        const int first = c.item.kind == kFormItemDateTime ? kMsFirstDate
                          : c.item.kind == kFormItemNumber ? kMsFirstNumber
                                                           : kMsFirstText;
        const int result = Popup([&](HWND d) {
            c.type(d, first);
            Click(d, IDOK);
        });
        EXPECT_EQ(result, c.accepted ? 1 : 2) << c.what;
        if (c.accepted) {
            EXPECT_TRUE(boxes_.empty()) << c.what;
        } else {
            ASSERT_EQ(boxes_.size(), 1u) << c.what;
            EXPECT_EQ(boxes_[0].text, AnswerError(c.item.label)) << c.what;
            EXPECT_NE(boxes_[0].type & MB_ICONWARNING, 0u) << c.what;
        }
    }
}

TEST_F(MiddleServerDialogTest, TheChosenZoneIsStoredAsTwoTexts)
{
    // Expected texts per zone: no plus sign and no leading zeros, so +0900 gives "9" and "0". For
    // -0030 the hours are "-0", since the sign would otherwise be lost: the minutes are just "30".
    struct Case {
        const char* zone;
        const char* hours;
        const char* minutes;
    } cases[] = {
        {"InterimDATCTZNone", "", ""},
        {"InterimDATCTZ-0030", "-0", "30"},
        {"InterimDATCTZ-0530", "-5", "30"},
        {"InterimDATCTZ+0900", "9", "0"},
    };
    for (const Case& c : cases) {
        auto form = Form({{kFormItemDateTime, 1, "when", "When"}});
        Cache(*form);
        const int result = Popup([&](HWND d) {
            HWND combo = GetDlgItem(d, kMsFirstDate + kMsZone);
            const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
            for (int at = 0; at < count; ++at) {
                // A combo row carries its index into Auth_ZoneRows as item data, so the zone is
                // looked up through that and not by its position in the list.
                const LRESULT row = SendMessageW(combo, CB_GETITEMDATA, at, 0);
                if (std::strcmp(Auth_ZoneRows()[row].key, c.zone) == 0) Choose(d, kMsFirstDate + kMsZone, at);
            }
            Click(d, IDOK);
        });
        ASSERT_EQ(result, 1) << c.zone;
        const InterimUI answers = Working();
        const AnswerDate& date = answers.answers[0].u.date;
        EXPECT_EQ(Plain(date.slots[4].bytes, 17, date.slots[4].length), c.hours) << c.zone;
        EXPECT_EQ(Plain(date.slots[5].bytes, 17, date.slots[5].length), c.minutes) << c.zone;
    }
}

TEST_F(MiddleServerDialogTest, OkStoresTheTypedAnswersAndCancelKeepsTheOldOnes)
{
    auto form = Form({{kFormItemText, 1, "user", "User"},
                      {kFormItemNumber, 1, "count", "Count"},
                      {kFormItemChoice, 1, "mono", "Mono"}});
    std::strcpy(form->items[2].choice.first, "Yes");
    std::strcpy(form->items[2].choice.second, "No");
    // The first choice is preselected, so the click on the second one further down really changes
    // the answer.
    form->items[2].choice.defaultFirst = 1;
    Cache(*form);
    // These are the form's default answers, put there by Cache; Cancel has to leave them byte for
    // byte the same.
    const InterimUI before = Working();
    EXPECT_EQ(Popup([&](HWND d) {
                  SetDlgItemTextW(d, kMsFirstText, u"carla");
                  SetDlgItemTextW(d, kMsFirstNumber, u"42");
                  Click(d, IDCANCEL);
              }),
              2);
    const InterimUI kept = Working();
    EXPECT_EQ(std::memcmp(&kept, &before, sizeof kept), 0) << "Cancel stores nothing";
    EXPECT_EQ(oem_.bNamedUser, 1);

    EXPECT_EQ(Popup([&](HWND d) {
                  SetDlgItemTextW(d, kMsFirstText, u"carla");
                  SetDlgItemTextW(d, kMsFirstNumber, u"42");
                  Click(d, kMsFirstChoice + 1);
                  Click(d, IDOK);
              }),
              1);
    const InterimUI stored = Working();
    EXPECT_EQ(stored.answerCount, 3);
    EXPECT_EQ(stored.renewalFlag, kRenewal);
    EXPECT_STREQ(stored.serverName, "ms");
    EXPECT_STREQ(stored.answers[0].key, "user");
    EXPECT_EQ(Plain(stored.answers[0].u.text.bytes, 401, stored.answers[0].u.text.length), "carla");
    EXPECT_EQ(Plain(stored.answers[1].u.number.bytes, 17, stored.answers[1].u.number.length), "42");
    // A choice is stored as encrypted text in the number field; picking the second option gives
    // "0".
    EXPECT_EQ(Plain(stored.answers[2].u.number.bytes, 17, stored.answers[2].u.number.length), "0");
    EXPECT_EQ(oem_.bNamedUser, 1) << "answers given: a recorded user";
}

TEST_F(MiddleServerDialogTest, PublicUserStoresTypeZeroWithoutChecks)
{
    // Input mode 3 with an empty text is what OK refuses for a named user, so passing here shows
    // that the public user skips the check.
    auto form = Form({{kFormItemText, 3, "user", "User"}});
    Cache(*form);
    EXPECT_EQ(Popup([&](HWND d) {
                  SetDlgItemTextW(d, kMsFirstText, u"");
                  // The box is checked by hand first, because Click only delivers the notification
                  // and the dialog reads the state for itself.
                  CheckDlgButton(d, kMsPublicUser, BST_CHECKED);
                  Click(d, kMsPublicUser);
                  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kMsFirstText)));
                  Click(d, IDOK);
              }),
              1);
    EXPECT_TRUE(boxes_.empty()) << "the required empty answer is not checked";
    EXPECT_EQ(oem_.bNamedUser, 0);
    EXPECT_EQ(Working().answers[0].u.text.length, 0);
}

TEST_F(MiddleServerDialogTest, VerifyTestsTheTypedAnswersAndLeavesTheWorkingCopy)
{
    auto form = Form({{kFormItemText, 1, "user", "User"}});
    Cache(*form);
    const InterimUI before = Working();
    int result = 0;
    result = Popup([&](HWND d) {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kMsVerify)));
        SetDlgItemTextW(d, kMsFirstText, u"dora");
        Click(d, kMsVerify);
    });
    // Verify leaves the dialog open, so Popup cancels it and the result is 2.
    EXPECT_EQ(result, 2);
    ASSERT_EQ(boxes_.size(), 1u);
    // The box shows the message for result 0, with the information icon and not the warning used
    // for refused answers.
    EXPECT_EQ(boxes_[0].text, std::u16string(Dvcx_GetResultMessage(0, nullptr)));
    EXPECT_NE(boxes_[0].type & MB_ICONINFORMATION, 0u);
    const InterimUI after = Working();
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
}

TEST_F(MiddleServerDialogTest, NoCacheShowsTheMessageAndCancelPutsTheUserTypeBack)
{
    int result = 0;
    // Starts as true so that the test fails if the callback never runs.
    bool publicEnabled = true;
    result = Popup([&](HWND d) { publicEnabled = IsWindowEnabled(GetDlgItem(d, kMsPublicUser)) != 0; });
    EXPECT_EQ(result, 2);
    // The first box is the one that matters; further ones are tolerated. Cache is not called in
    // this test, so there is no form to show.
    ASSERT_GE(boxes_.size(), 1u);
    WCHAR text[kMessageBoxChars] = {};
    Ui_GetMessageStr(439, text, kMessageBoxChars);
    EXPECT_EQ(boxes_[0].text, std::u16string(text));
    EXPECT_FALSE(publicEnabled);
    EXPECT_EQ(oem_.bNamedUser, 1);
}

TEST_F(MiddleServerDialogTest, TheBasicsButtonOpensTheMiddleServerDialog)
{
    auto form = Form({{kFormItemText, 1, "user", "User"}});
    Cache(*form);
    Sheet& sheet = sheets_.emplace_back();
    // The sheet is a raw byte block with fields at fixed offsets, so the handle is copied in as
    // bytes.
    std::memcpy(sheet.bytes.data() + sheet_context::kPrinter, &printer_, sizeof printer_);
    // The page works on the sheet's own settings, not on the fixture's oem_ and devices_, so the
    // values from SetUp have to be given again here.
    sheet.devOption().AutoAcquisition = 1;
    sheet.devOption().CustomAcquisition = 0;
    sheet.oem().bNamedUser = 1;
    HWND page = OpenPage(200, Prc_DocPaper1Proc, sheet);
    ASSERT_NE(page, nullptr);
    bool middleServer = false;
    // Popup cannot be used because the page opens the dialog itself; this script confirms with OK
    // in its place.
    platform::SetModalScript([&](HWND dialog, int) {
        if (!IsWindowVisible(dialog)) return false;
        // Finding both the public user box and a text field shows that the dialog was built from
        // the cached form.
        middleServer = GetDlgItem(dialog, kMsPublicUser) != nullptr && GetDlgItem(dialog, kMsFirstText) != nullptr;
        SetDlgItemTextW(dialog, kMsFirstText, u"emil");
        Click(dialog, IDOK);
        return true;
    });
    Click(page, kAuthButton);
    platform::SetModalScript({});
    EXPECT_TRUE(middleServer);
    const InterimUI stored = Working();
    EXPECT_EQ(Plain(stored.answers[0].u.text.bytes, 401, stored.answers[0].u.text.length), "emil");
    // The sheet's copy of the answers is the one the dialog edited.
    InterimUI sheetCopy{};
    std::memcpy(&sheetCopy, sheet.bytes.data() + sheet_context::kPageWorkArea + sheet_context::kWorkAreaInterimAnswers,
                sizeof sheetCopy);
    EXPECT_EQ(std::memcmp(&sheetCopy, &stored, sizeof stored), 0);
    Close();
}

}  // namespace
