// The texts of the document pages as the shipped description data gives them: every page offers
// each access key (the letter after "&") on one control only, so that Alt with that letter always
// reaches the control its text names, and every label of a field, check box, radio button and
// group box has one.
#include <map>
#include <string>
#include <vector>

#include "docpages/page_basics.h"
#include "docpages/page_cover.h"
#include "docpages/page_finishing.h"
#include "docpages/page_initialize.h"
#include "docpages/page_layout.h"
#include "docpages/page_other.h"
#include "docpages/page_quality.h"
#include "docpages/page_stamp.h"
#include "page_fixture.h"
#include "printer/page_configure.h"
#include "printer/page_settings.h"
#include "win/wstr.h"

namespace {

using cst_test::Sheet;

// The access key of a control's text: the character after a single "&", upper case; 0 for none.
char16_t AccessKey(const std::u16string& text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        const char16_t c = text[i + 1];
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    }
    return 0;
}

// Whether Alt and a letter is how a person reaches `control` from the keyboard: a check box, a
// radio button, a group box (to its chosen button) or the label just before a field.
bool WantsAccessKey(HWND control)
{
    WCHAR name[32] = {};
    GetClassNameW(control, name, 32);
    const std::u16string kind = name;
    const auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
    if (kind == u"Button") {
        const DWORD type = style & BS_TYPEMASK;
        return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON ||
               type == BS_GROUPBOX;
    }
    if (kind != u"Static") return false;
    HWND next = GetWindow(control, GW_HWNDNEXT);
    WCHAR nextName[32] = {};
    if (next) GetClassNameW(next, nextName, 32);
    const std::u16string field = nextName;
    return field == u"Edit" || field == u"ComboBox" || field == u"ListBox";
}

class PageTextsTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        Install(proc_test::DriverFolder{});  // the shipped data
    }
};

TEST_F(PageTextsTest, EveryPageOffersEachAccessKeyOnce)
{
    const struct {
        const char* name;
        WORD templateId;
        DLGPROC procedure;
    } pages[] = {
        {"Basics", 200, Prc_DocPaper1Proc},
        {"Layout", 201, Prc_DocPaper2Proc},
        {"Finishing", 202, Prc_DocFinishingProc_T2},
        {"Cover Page", 203, Prc_DocCoverPageProc_T3},
        {"Stamp/Composition", 204, Prc_DocWOProc},
        {"Quality", 205, Prc_DocQualityMonoProc},
        {"Other", 206, Prc_DocOtherProc},
        {"Initialize", 161, Prc_DocInitializeProc},
        {"Configure", 207, Prc_PrnDeviceOptionProc},
        {"Settings", 208, Prc_PrnSettingsProc},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.name);
        Sheet sheet;
        HWND page = OpenPage(p.templateId, p.procedure, sheet);
        ASSERT_NE(page, nullptr);
        std::map<char16_t, std::vector<std::string>> owners;
        for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (!(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE)) continue;
            WCHAR text[256] = {};
            GetWindowTextW(child, text, 256);
            if (const char16_t key = AccessKey(text)) {
                owners[key].push_back(std::to_string(GetDlgCtrlID(child)) + " \"" + wstr::ToUtf8(text) + "\"");
            } else if (text[0] && WantsAccessKey(child)) {
                ADD_FAILURE() << GetDlgCtrlID(child) << " \"" << wstr::ToUtf8(text) << "\" has no access key";
            }
        }
        for (const auto& [key, controls] : owners) {
            std::string list;
            for (const std::string& c : controls) list += " " + c;
            EXPECT_EQ(controls.size(), 1u) << "Alt+" << static_cast<char>(key) << ":" << list;
        }
        Close();
    }
}

}  // namespace
