// The checks a sheet runs when its first page starts: dialog 132 for a forced secure print without
// an ID and the warning (message 281) about an incomplete user for device authentication, each
// once per sheet, whichever page starts first.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "model/device_options.h"
#include "page_fixture.h"
#include "docpages/page_basics.h"
#include "docpages/page_layout.h"
#include "win/ui_control.h"

namespace {

using cst_test::Sheet;

// Each row of a test is run on two fresh sheets, and on each sheet the Basics page and then the
// Layout page are opened and closed. Scripts replace message boxes and modal dialogs and record
// what would have appeared. A count of one after two pages shows that the second page does not
// repeat the check, and the same count on the second sheet shows that the check starts anew with
// each sheet. The model fields the tests change are saved in SetUp and restored in TearDown.
class PageInitChecksTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        Install(proc_test::DriverFolder{});
        // Saved before any test writes to the model record, which other tests share. TearDown uses
        // the same order of indexes.
        kept_[0] = g_modelRecord->PopupUserSettingDlg;
        kept_[1] = g_modelRecord->FixSecurePrint;
        kept_[2] = g_modelRecord->InterimAuthenticSetting;
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            return IDOK;
        });
        platform::SetModalScript([this](HWND dialog, int) {
            // The script is handed only a window, so the dialog is recognised by two of its
            // controls. Any other dialog is recorded as 0, which still raises the count and fails
            // the comparison with 132.
            dialogs_.push_back(GetDlgItem(dialog, 1424) && GetDlgItem(dialog, 1421) ? 132 : 0);
            return false;  // cancelled
        });
    }
    void TearDown() override
    {
        g_modelRecord->PopupUserSettingDlg = kept_[0];
        g_modelRecord->FixSecurePrint = kept_[1];
        g_modelRecord->InterimAuthenticSetting = kept_[2];
        // Both scripts hold a pointer to this fixture, so they are removed before it is destroyed.
        platform::SetModalScript({});
        platform::SetMessageBoxScript({});
        PageTest::TearDown();
    }
    Sheet& NewSheet() { return sheets_.emplace_back(); }
    // Turns a readable option and value into the index the device options store. It returns void
    // because the ASSERT macros need that; a failed assertion leaves only this helper, not the
    // calling test.
    void Select(Sheet& sheet, const char* option, const char* value)
    {
        const DeviceOptionEntry* entry = Mdl_FindItemByKey(g_deviceOptionTable, option);
        ASSERT_NE(entry, nullptr) << option;
        // The values end at an empty key. A match in third place stores 2; without a match nothing
        // is written, and the check after the loop reports a value that is not in effect.
        for (LONG i = 0; entry->values[i].key[0] != '\0'; ++i)
            if (std::strcmp(entry->values[i].key, value) == 0) sheet.devOption().Option[entry->id] = i;
        ASSERT_TRUE(Mdl_IsDevOptionValue(&sheet.devOption(), g_deviceOptionTable, option, value)) << value;
    }
    // The Basics page, then the Layout page of the same sheet; each closed again.
    void OpenTwoPages(Sheet& sheet)
    {
        ASSERT_NE(OpenPage(200, Prc_DocPaper1Proc, sheet), nullptr);
        // The first page's frame is destroyed before the second opens, while the sheet lives on
        // and carries what the first page has already done.
        Close();
        ASSERT_NE(OpenPage(201, Prc_DocPaper2Proc, sheet), nullptr);
        Close();
    }
    // Counts only boxes whose text contains "incomplete", so another message shown while a page
    // starts does not disturb the result.
    size_t Warnings() const
    {
        size_t n = 0;
        for (const auto& box : boxes_)
            if (box.text.find(u"incomplete") != std::u16string::npos) ++n;
        return n;
    }

    std::deque<Sheet> sheets_;
    std::vector<platform::MessageBoxRecord> boxes_;
    std::vector<int> dialogs_;
    LONG kept_[3]{};
};

// The first row meets all the conditions for the dialog; each of the others changes one of them
// and expects none. The dialog is cancelled by the script, so the ID is still empty when the
// second page opens, and it must not be asked for again.
TEST_F(PageInitChecksTest, ForcedSecurePrintAsksForTheIdOncePerSheet)
{
    struct Case {
        const char* what;
        LONG popupModel;
        SHORT printTimePrompt;
        const char16_t* id;
        size_t dialogsPerSheet;
    } cases[] = {
        {"forced, no ID", 1, 0, u"", 1},
        {"the printer asks at print time", 1, 1, u"", 0},
        {"an ID already set", 1, 0, u"77", 0},
        {"a model without the print-time dialog", 0, 0, u"", 0},
    };
    g_modelRecord->FixSecurePrint = 1;
    for (const Case& c : cases) {
        g_modelRecord->PopupUserSettingDlg = c.popupModel;
        for (int sheetNumber = 0; sheetNumber < 2; ++sheetNumber) {
            // Cleared for each sheet, so the count covers its two pages only.
            dialogs_.clear();
            Sheet& sheet = NewSheet();
            sheet.devOption().FixSecurePrint = 1;
            sheet.devOption().PopupUserSettingDlg = c.printTimePrompt;
            sheet.oem().nOutputMethod = 3;
            std::memset(sheet.oem().szSecurePrintId, 0, sizeof sheet.oem().szSecurePrintId);
            // The length is in UTF-16 units and is doubled to bytes: "77" copies 4. The terminator
            // is not copied; it comes from the clearing just before.
            std::memcpy(sheet.oem().szSecurePrintId, c.id, std::char_traits<char16_t>::length(c.id) * 2);
            OpenTwoPages(sheet);
            EXPECT_EQ(dialogs_.size(), c.dialogsPerSheet) << c.what << ", sheet " << sheetNumber;
            for (int shown : dialogs_) EXPECT_EQ(shown, 132) << c.what;
        }
    }
}

// A recorded user needs a name, while a public user does not. User type 2 is warned about even
// with a name, so a name alone is not enough, and the middle server rows expect no warning
// whatever the model field holds.
TEST_F(PageInitChecksTest, IncompleteUserIsWarnedOncePerSheet)
{
    struct Case {
        const char* what;
        const char* authentication;
        LONG middleServerModel;
        BYTE userType;
        const char16_t* name;
        size_t warnings;
    } cases[] = {
        {"recorded user without a name", "DevUserAuthentic_Engin", 0, 1, u"", 1},
        {"recorded user with a name", "DevUserAuthentic_Engin", 0, 1, u"alice", 0},
        {"public user", "DevUserAuthentic_Engin", 0, 0, u"", 0},
        {"an unknown user type", "DevUserAuthentic_GeneralSV", 0, 2, u"alice", 1},
        {"authentication off", "DevUserAuthentic_Dis", 0, 1, u"", 0},
        {"middle server with model support", "DevUserAuthentic_InterSV", 1, 1, u"", 0},
        {"middle server without model support", "DevUserAuthentic_InterSV", 0, 1, u"", 0},
    };
    // With this field at 0 the secure print dialog does not come up, as the test above shows, so
    // only the user check is at work here.
    g_modelRecord->PopupUserSettingDlg = 0;
    for (const Case& c : cases) {
        g_modelRecord->InterimAuthenticSetting = c.middleServerModel;
        for (int sheetNumber = 0; sheetNumber < 2; ++sheetNumber) {
            boxes_.clear();
            Sheet& sheet = NewSheet();
            Select(sheet, "DevUserAuthentication", c.authentication);
            sheet.oem().bNamedUser = c.userType;
            std::memset(sheet.oem().szUserName, 0, sizeof sheet.oem().szUserName);
            std::memcpy(sheet.oem().szUserName, c.name, std::char_traits<char16_t>::length(c.name) * 2);
            OpenTwoPages(sheet);
            EXPECT_EQ(Warnings(), c.warnings) << c.what << ", sheet " << sheetNumber;
        }
    }
}

}  // namespace
