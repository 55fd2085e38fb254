// Modal dialogs from the templates of QELMAR_S: the help button on NT 6 and later, the default GUI
// font on Windows 9x, the My Tab tag while a dialog runs, the Default Paper Setting dialog and the
// wait cursor.
#include <cstring>
#include <string>
#include <vector>

#include "proc_fixture.h"
#include "sheet_context.h"
#include "ui/ui_common.h"
#include "ui/ui_modal.h"
#include "ui/ui_page_slots.h"
#include "win/gdi32.h"
#include "win/platform_control.h"
#include "win/ui_control.h"
#include "win/user32_paint.h"

namespace {

using proc_test::ProcTest;
using proc_test::TestSheet;

// Checks how dialogs opened from resource templates are adjusted to the Windows version, and which
// state changes while they run and is put back afterwards. A script given to
// platform::SetModalScript runs while the modal call is still blocked, so that is where the tests
// look at the live dialog, nest another or press OK. The version and the script live in the
// platform layer, not in a test's locals: both are set before the dialog opens, and the script is
// cleared after it. The last test follows a wait cursor through nested shows and hides.
void SetVersion(DWORD major, DWORD minor, DWORD platformId)
{
    platform::SystemVersion version;
    version.major = major;
    version.minor = minor;
    version.platformId = platformId;
    platform::SetSystemVersion(version);
}

// Ends the dialog with the id of the button, which becomes the result of MyDialogBox. Returning
// TRUE for WM_INITDIALOG lets the dialog manager set the default focus.
INT_PTR CALLBACK PlainProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        EndDialog(dialog, LOWORD(wParam));
    return message == WM_INITDIALOG;
}

// What the script notes about a running dialog, kept because the window is gone once MyDialogBox
// returns.
struct Seen {
    DWORD style = 0;
    std::u16string face;
    int children = 0;
    bool okButton = false;
};

// Opens `templateId` through MyDialogBox and notes what the running dialog looks like.
Seen OpenTemplate(int templateId, LPARAM parameter = 0, INT_PTR* result = nullptr)
{
    Seen seen;
    platform::SetModalScript([&](HWND dialog, int) {
        seen.style = static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE));
        // Zeroed first: if the dialog answers WM_GETFONT with null, GetObjectW fills nothing in
        // and the face name stays empty.
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
        seen.face = font.lfFaceName;
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) ++seen.children;
        seen.okButton = GetDlgItem(dialog, IDOK) != nullptr;
        // False leaves the dialog to be ended from outside the script; the caller then gets
        // IDCANCEL.
        return false;
    });
    const INT_PTR answer = MyDialogBox(Ui_DialogLibrary(), nullptr, templateId, PlainProc, parameter);
    if (result) *result = answer;
    // The script holds a reference to the local seen, so it must not stay installed after this
    // function returns.
    platform::SetModalScript({});
    return seen;
}

TEST_F(ProcTest, TheHelpButtonGoesFromClassicTemplatesOnNt6AndLater)
{
    Install({});
    ASSERT_NE(Ui_DialogLibrary(), nullptr);
    const struct {
        DWORD major, minor;
        int templateId;  // 111 classic, 3151 extended; both ask for the help button
        bool help;
    } cases[] = {{6, 1, 111, false}, {6, 1, 3151, true}, {5, 1, 111, true}, {5, 1, 3151, true}, {10, 0, 111, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " template " << c.templateId);
        // The version has to be in place before the dialog opens, because the template is adjusted
        // on the way to creating it.
        SetVersion(c.major, c.minor, VER_PLATFORM_WIN32_NT);
        INT_PTR result = 0;
        const Seen seen = OpenTemplate(c.templateId, 0, &result);
        EXPECT_EQ((seen.style & DS_CONTEXTHELP) != 0, c.help);
        EXPECT_GT(seen.children, 0);
        EXPECT_EQ(result, IDCANCEL);
    }
    EXPECT_EQ(MyDialogBox(Ui_DialogLibrary(), nullptr, 4321, PlainProc, 0), -1);  // no such template
    EXPECT_EQ(FaxCoverSheet_PopupDialog(), -1);
}

TEST_F(ProcTest, OnWindows9xTheDialogTakesTheDefaultGuiFontAndKeepsItsControls)
{
    Install({});
    LOGFONTW gui{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
    for (int templateId : {111, 3151}) {
        SCOPED_TRACE(templateId);
        // The dialog as opened on NT 5.1 is the baseline for the controls.
        SetVersion(5, 1, VER_PLATFORM_WIN32_NT);
        const Seen asMade = OpenTemplate(templateId);
        SetVersion(4, 10, 1);  // Windows 98
        const Seen patched = OpenTemplate(templateId);
        EXPECT_EQ(patched.face, std::u16string(gui.lfFaceName));
        // The face name stands in the template ahead of the controls, which are aligned to DWORDs,
        // so a name of another length moves them all. A control put in the wrong place would show
        // as a changed count or a missing OK button.
        EXPECT_EQ(patched.children, asMade.children);
        EXPECT_EQ(patched.okButton, asMade.okButton);
    }

    // The copy needs the resource and room for the longest face name, not twice the resource.
    HRSRC found = FindResourceW(Ui_DialogLibrary(), MAKEINTRESOURCEW(111), RT_DIALOG);
    ASSERT_NE(found, nullptr);
    const DWORD size = SizeofResource(Ui_DialogLibrary(), found);
    // A null buffer of size 0 asks only for the number of bytes needed.
    const UINT needed = Ui_LoadDlgTemplateFont(Ui_DialogLibrary(), 111, nullptr, 0);
    // 33 wide characters are 66 bytes, so together with the next check the answer must lie from
    // size + 66 to size + 79.
    EXPECT_GE(needed, size + 33 * sizeof(WCHAR));
    EXPECT_LT(needed, size + 80);
    // One byte short of the need, and filled with 0xAB so that a write to its start would be
    // noticed.
    std::vector<BYTE> small(needed - 1, 0xAB);
    EXPECT_EQ(Ui_LoadDlgTemplateFont(Ui_DialogLibrary(), 111, small.data(), needed - 1), needed);
    EXPECT_EQ(small[0], 0xAB);  // too small: only the size is answered
    EXPECT_EQ(Ui_LoadDlgTemplateFont(Ui_DialogLibrary(), 4321, nullptr, 0), 0u);
}

TEST_F(ProcTest, TheMyTabTagReadsZeroWhileADialogRunsAndComesBackAfter)
{
    Install({});
    TestSheet sheet;
    MyTabRecord record{};
    record.tag = kMyTabTag;
    // The work area is given the address of this local record, so the tag changes made during a
    // dialog can be read directly from it.
    Ui_SetWorkAreaField(&sheet.page, sheet_context::kWorkAreaMyTabRecord, &record);
    const PageContext* context = &sheet.page;

    // 170 takes a pointer to the context pointer, the others the context itself; nested dialogs
    // restore in turn.
    std::vector<DWORD> tags;
    std::vector<BOOL> inMyTab;
    int depthSeen = 0;
    platform::SetModalScript([&](HWND, int depth) {
        tags.push_back(record.tag);
        inMyTab.push_back(Ui_IsInMyTab(context));
        // Opens the inner dialog once, from the outer one. The inner dialog runs this same script
        // at a greater depth, where the condition fails, and so the nesting stops.
        if (depth == 1 && depthSeen++ == 0)
            MyDialogBox(Ui_DialogLibrary(), nullptr, 111, PlainProc, reinterpret_cast<LPARAM>(context));
        return false;
    });
    MyDialogBox(Ui_DialogLibrary(), nullptr, 170, PlainProc, reinterpret_cast<LPARAM>(&context));
    platform::SetModalScript({});
    // One entry from each dialog at least; with fewer, the loops below would pass without having
    // seen the nested case.
    ASSERT_GE(tags.size(), 2u);
    for (DWORD tag : tags) EXPECT_EQ(tag, 0u);
    for (BOOL in : inMyTab) EXPECT_FALSE(in);
    EXPECT_EQ(record.tag, kMyTabTag);

    // 199 carries no context: the tag stays.
    platform::SetModalScript([&](HWND, int) {
        EXPECT_EQ(record.tag, kMyTabTag);
        return false;
    });
    // The context is passed here as well, yet the tag stays: the template id decides, not the
    // parameter.
    MyDialogBox(Ui_DialogLibrary(), nullptr, 199, PlainProc, reinterpret_cast<LPARAM>(context));
    platform::SetModalScript({});
}

TEST_F(ProcTest, TheDefaultPaperDialogLeavesThePaperSourceAsItWas)
{
    Install({});
    TestSheet sheet;
    // Differs from the 7 written while the dialog runs, so a source that was not put back would
    // show.
    sheet.block->oem.nDefaultSource = 261;
    LONG openWhileRunning = 0;
    platform::SetModalScript([&](HWND dialog, int) {
        // Read inside the script because the flag is set only while the dialog is open. The local
        // starts at 0, so a script that never ran fails the check too.
        openWhileRunning = Ui_WorkAreaField<LONG>(&sheet.page, sheet_context::kWorkAreaDefaultPaperOpen);
        sheet.block->oem.nDefaultSource = 7;  // what the dialog may do to the working record
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
        // True, because the IDOK command has already ended the dialog. The paper source must come
        // back even after OK.
        return true;
    });
    EXPECT_EQ(Ui_ShowDefaultPaperDlg(nullptr, &sheet.page), IDOK);
    platform::SetModalScript({});
    EXPECT_EQ(openWhileRunning, 1);
    EXPECT_EQ(sheet.block->oem.nDefaultSource, 261);
    EXPECT_EQ(Ui_WorkAreaField<LONG>(&sheet.page, sheet_context::kWorkAreaDefaultPaperOpen), 0);
}

HCURSOR CurrentCursor() { return GetCursor(); }

TEST_F(ProcTest, NestedWaitCursorShowsRestoreTheCursorOfBeforeTheFirst)
{
    // Cursors loaded with a null instance are shared system cursors, so their handles can be
    // compared and need no destroying.
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    SetCursor(arrow);
    {
        WaitCursor cursor;
        Ui_InitWaitCursor(&cursor);
        cursor.Show();
        // Shows are counted: after two, the first Hide leaves the wait cursor up and only the
        // second restores the arrow.
        cursor.Show();
        EXPECT_EQ(CurrentCursor(), wait);
        cursor.Hide();
        EXPECT_EQ(CurrentCursor(), wait);
        cursor.Hide();
        EXPECT_EQ(CurrentCursor(), arrow);
        cursor.Hide();  // one hide too many changes nothing
        EXPECT_EQ(cursor.count, 0);
        EXPECT_EQ(CurrentCursor(), arrow);
        // Shows that the extra Hide left no debt: with a count of -1 this Show would only reach 0.
        cursor.Show();
        EXPECT_EQ(CurrentCursor(), wait);
    }  // going while shown puts the cursor back
    EXPECT_EQ(CurrentCursor(), arrow);
}

}  // namespace
