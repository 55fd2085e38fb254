// The Settings page of the printer sheet: its switches against the constraint engine, the model's
// switches that hide them and the user who may not change the printer's settings.
#include <cstring>

#include "page_fixture.h"
#include "printer/page_settings.h"
#include "sheet_context.h"
#include "win/prsht.h"

namespace {

using cst_test::Sheet;

constexpr int kEmfSpool = 2266, kConstMsg = 1106, kServerForm = 1238, kPopupAuth = 2190, kCustomPaper = 1232;

// EMF spooling switched on asks whether it may be switched off again (a No refuses the change).
constexpr const char* kEmfUnavailable = R"(
rule restriction {
  target "EMFSpool"
  value "EMFSpool" = "EMFSpoolOFF"
  when "EMFSpool" = "EMFSpoolON"
  message 73
}
)";

class SettingsTest : public page_test::PageTest {
protected:
    // The page as the sheet makes it: its window carries the template id.
    HWND Open(Sheet& sheet)
    {
        HWND page = OpenPage(208, Prc_PrnSettingsProc, sheet);
        if (page) SetWindowLongPtrW(page, GWLP_ID, 208);
        return page;
    }
    void Click(HWND page, int id)
    {
        CheckDlgButton(page, id, IsDlgButtonChecked(page, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        Command(page, id, BN_CLICKED);
    }
};

TEST_F(SettingsTest, TheBoxesShowAndStoreTheirSwitches)
{
    LoadRules("");
    Sheet sheet(true);
    sheet.devOption().UseServerForm = 1;
    sheet.devOption().DisplayConstMsg = 0;
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(page, kServerForm), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(page, kConstMsg), BST_UNCHECKED);
    Click(page, kConstMsg);
    EXPECT_EQ(sheet.devOption().DisplayConstMsg, 1);
    CheckDlgButton(page, kPopupAuth, BST_CHECKED);
    Notify(page, PSN_KILLACTIVE);
    EXPECT_EQ(sheet.devOption().PopupAuthenticDlg, 1) << "leaving stores every box";
    Close();
}

TEST_F(SettingsTest, ARefusedChangeLeavesTheWholeRecordAsBefore)
{
    LoadRules(kEmfUnavailable);
    Sheet sheet(true);
    sheet.devOption().EMFSpool = 0;
    sheet.devOption().DisplayConstMsg = 1;
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    const DevOption before = sheet.devOption();
    platform::SetMessageBoxScript([](const platform::MessageBoxRecord&) { return IDNO; });
    Click(page, kEmfSpool);
    platform::SetMessageBoxScript(nullptr);
    EXPECT_EQ(std::memcmp(&before, &sheet.devOption(), sizeof before), 0);
    EXPECT_EQ(IsDlgButtonChecked(page, kEmfSpool), BST_UNCHECKED);
    Close();
}

TEST_F(SettingsTest, AUserWhoMayNotChangeThePrintersSettingsOnlySeesThem)
{
    LoadRules("");
    for (LONG permission : {1, 0}) {
        Sheet sheet(true);
        std::memcpy(sheet.bytes.data() + sheet_context::kPermission, &permission, sizeof permission);
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        for (int id : {kEmfSpool, kConstMsg, kServerForm, kPopupAuth, kCustomPaper})
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, id)) != FALSE, permission == 1)
                << id << " permission " << permission;
        Close();
    }
}

}  // namespace
