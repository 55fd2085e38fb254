// The open and save dialogs of COMDLG32 answered as a person would (a type chosen, a file picked
// in the list or a name typed, OK or Cancel): the notices their Explorer-style hook hears and in
// which order, what the hook can ask, and what the caller's record holds afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sandbox_fixture.h"
#include "win/commdlg.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/ui_control.h"

namespace {

// The tests run the open and save calls for real and steer them from inside. Play queues a list of
// actions, Record fills the caller's structure, and the blocking call then runs those actions one
// by one at its idles while Hook writes what it hears into gLog. When the call returns, each test
// compares its result, the changed record and, where it matters, the log. The script has to be set
// before the call, because nothing in the test body runs until the dialog has ended.
constexpr UINT kInitDialog = 0xFFFF0000;  // stands for the hook's WM_INITDIALOG in the notice list

// Filled by Hook during a dialog and read by the test afterwards. The captured strings and the
// type index are overwritten at each matching notice, so they hold the latest one, while notices
// keeps the whole order.
struct HookLog {
    std::vector<UINT> notices;
    LPARAM initParam = 0;
    bool parentHasStandardControls = false;
    std::u16string pathAtSelChange;  // CDM_GETFILEPATH at CDN_SELCHANGE
    std::u16string fileAtFileOk;     // the record's file at CDN_FILEOK
    DWORD typeAtTypeChange = 0;      // the record's filter index at CDN_TYPECHANGE
    int refuseFileOk = 0;            // how many CDN_FILEOK to refuse
};
// Global because Hook is a plain callback that the tests give no context. It outlives a single
// test, so SetUp resets it, and a test that judges several dialogs separately has to reset it
// between them.
HookLog gLog;

// Records each initialisation and notice, and answers FALSE to leave the dialog's own handling in
// place, except for initialisation and a refused CDN_FILEOK.
UINT_PTR CALLBACK Hook(HWND hook, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        gLog.notices.push_back(kInitDialog);
        gLog.initParam = lParam;
        // With an Explorer-style template the hook's window is a child of the real dialog, so the
        // standard controls and the CDM_ messages belong to its parent.
        HWND dialog = GetParent(hook);
        gLog.parentHasStandardControls = GetDlgItem(dialog, stc2) && GetDlgItem(dialog, cmb1) &&
                                         GetDlgItem(dialog, edt1) && GetDlgItem(dialog, lst1);
        return TRUE;
    }
    if (message != WM_NOTIFY) return FALSE;
    // The record starts with the NMHDR that WM_NOTIFY carries, which is why the code can be read
    // through it before the kind of notice is known.
    const auto* notice = reinterpret_cast<const OFNOTIFYW*>(lParam);
    gLog.notices.push_back(notice->hdr.code);
    if (notice->hdr.code == CDN_SELCHANGE) {
        WCHAR path[MAX_PATH] = {};
        const LRESULT size = SendMessageW(GetParent(hook), CDM_GETFILEPATH, MAX_PATH, reinterpret_cast<LPARAM>(path));
        gLog.pathAtSelChange = path;
        // For C:\Forms\memo.zlf the text has 17 characters, so the message must answer 18.
        EXPECT_EQ(size, static_cast<LRESULT>(gLog.pathAtSelChange.size() + 1)) << "the size with its terminator";
    } else if (notice->hdr.code == CDN_TYPECHANGE) {
        gLog.typeAtTypeChange = notice->lpOFN->nFilterIndex;
    } else if (notice->hdr.code == CDN_FILEOK) {
        // Taken before the refusal below, so a refused name is recorded too.
        gLog.fileAtFileOk = notice->lpOFN->lpstrFile;
        if (gLog.refuseFileOk > 0) {
            --gLog.refuseFileOk;
            // A dialog procedure gives its answer to WM_NOTIFY through DWLP_MSGRESULT and must
            // return TRUE for it to count; with either one left out the dialog would close. The
            // counter drops first, so with refuseFileOk at 1 the second OK goes through.
            SetWindowLongPtrW(hook, DWLP_MSGRESULT, 1);
            return TRUE;
        }
    }
    return FALSE;
}

// What a person does, one action at each idle of the dialog.
using Action = std::function<void(HWND dialog)>;

// CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE that a person's choice would cause
// is sent by hand. The index counts from 0 while nFilterIndex counts from 1: ChooseType(1) makes
// the record say 2.
Action ChooseType(int index)
{
    return [index](HWND dialog) {
        SendDlgItemMessageW(dialog, cmb1, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, cmb1)));
    };
}

// Looks for an entry whose whole text matches, so folders must be given as the list shows them,
// such as [Old]. As with the type box, selecting by message is silent and LBN_SELCHANGE has to
// follow.
Action Pick(std::u16string entry)
{
    return [entry](HWND dialog) {
        HWND list = GetDlgItem(dialog, lst1);
        const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            WCHAR text[MAX_PATH] = {};
            SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            if (entry != text) continue;
            SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(lst1, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
            return;
        }
        // Marks the test as failed but lets the script go on, so the dialog still reaches its end
        // instead of hanging.
        ADD_FAILURE() << "no list entry " << std::string(entry.begin(), entry.end());
    };
}

// Replaces the whole text of the name box; the name is acted on at the next Press(IDOK). The
// string is captured by value because the action runs long after this function has returned.
Action TypeName(std::u16string name)
{
    return [name](HWND dialog) { SetDlgItemTextW(dialog, edt1, name.c_str()); };
}

Action Press(int button)
{
    return [button](HWND dialog) {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
    };
}

// Returns the entries in the order the list shows them, so a comparison checks sorting as well as
// filtering. It has to be called from an action, while the dialog's windows exist.
std::vector<std::u16string> ListedEntries(HWND dialog)
{
    std::vector<std::u16string> entries;
    HWND list = GetDlgItem(dialog, lst1);
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        WCHAR text[MAX_PATH] = {};
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        entries.emplace_back(text);
    }
    return entries;
}

class FileDialogTest : public testing_support::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        gLog = HookLog{};
        platform::MountDirectory(u"C:\\Fixtures", QELMAR_TESTLIB_DIR);
        // This module supplies the child template that Record names by number, so it must stay
        // loaded for as long as dialogs run.
        module_ = LoadLibraryW(u"C:\\Fixtures\\TESTLIB_RES.DLL");
        ASSERT_NE(module_, nullptr);
        ASSERT_TRUE(CreateDirectoryW(u"C:\\Forms", nullptr));
        ASSERT_TRUE(CreateDirectoryW(u"C:\\Forms\\Old", nullptr));
        // Two names match the first filter and notes.txt does not, which lets a test see the
        // filter change. CREATE_NEW fails on a file that is already there, so each test needs a
        // fresh C:\Forms.
        for (const char16_t* name : {u"C:\\Forms\\letter.zlf", u"C:\\Forms\\memo.zlf", u"C:\\Forms\\notes.txt"}) {
            HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            CloseHandle(file);
        }
    }
    void TearDown() override
    {
        // Actions may hold references to locals of the test body, which are gone by now, so the
        // script is dropped before anything else.
        platform::SetModalScript({});
        // TearDown also runs after a failed assertion in SetUp, when the module may not have been
        // loaded.
        if (module_) FreeLibrary(module_);
        SandboxTest::TearDown();
    }
    // A record as the overlay-form dialog fills it: hook, child template, filters.
    OPENFILENAMEW Record(DWORD flags)
    {
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hInstance = module_;
        // Pairs of label and pattern, each ended by a null; the literal's own terminator supplies
        // the second null that closes the list.
        ofn.lpstrFilter = u"Forms (*.zlf)\0*.zlf\0All files (*.*)\0*.*\0";
        ofn.nFilterIndex = 1;
        // The returned record points into the fixture, so the answer lands in file_ and stays
        // readable through either name.
        ofn.lpstrFile = file_;
        ofn.nMaxFile = MAX_PATH;
        ofn.lpstrInitialDir = u"C:\\Forms";
        ofn.lpstrDefExt = u"zlf";
        ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_HIDEREADONLY | flags;
        ofn.lpfnHook = &Hook;
        ofn.lpTemplateName = MAKEINTRESOURCEW(108);
        return ofn;
    }
    // Plays the actions at the dialog's idles; the script's end cancels.
    void Play(std::vector<Action> actions)
    {
        // The position is shared on the heap because the lambda's own captures are const when it
        // is called, and because copies of the std::function must advance together.
        auto next = std::make_shared<size_t>(0);
        platform::SetModalScript([actions = std::move(actions), next](HWND dialog, int) {
            if (*next >= actions.size()) return false;
            // The position moves on before the action runs, so if an action leads to another idle
            // the script continues with the next action instead of repeating this one.
            actions[(*next)++](dialog);
            return true;
        });
    }
    HMODULE module_ = nullptr;
    // Both input and output of the dialog: text left from an earlier answer influences where the
    // next one starts.
    WCHAR file_[MAX_PATH] = {};
};

TEST_F(FileDialogTest, OpenTellsTheHookEachStepInOrder)
{
    std::vector<std::u16string> listedFirst, listedAll;
    Play({
        [&](HWND dialog) { listedFirst = ListedEntries(dialog); },
        ChooseType(1),
        [&](HWND dialog) { listedAll = ListedEntries(dialog); },
        Pick(u"memo.zlf"),
        Press(IDOK),
    });
    OPENFILENAMEW ofn = Record(OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    const std::vector<UINT> expected = {kInitDialog,    CDN_INITDONE,  CDN_FOLDERCHANGE,
                                        CDN_TYPECHANGE, CDN_SELCHANGE, CDN_FILEOK};
    // Each notice comes once: the type change from ChooseType, the selection from Pick and the
    // final question from OK.
    EXPECT_EQ(gLog.notices, expected);
    EXPECT_EQ(gLog.initParam, reinterpret_cast<LPARAM>(&ofn)) << "the hook's WM_INITDIALOG carries the record";
    EXPECT_TRUE(gLog.parentHasStandardControls);
    // The first type lists folders and forms only; the second everything.
    EXPECT_EQ(listedFirst, (std::vector<std::u16string>{u"[..]", u"[Old]", u"letter.zlf", u"memo.zlf"}));
    EXPECT_EQ(listedAll, (std::vector<std::u16string>{u"[..]", u"[Old]", u"letter.zlf", u"memo.zlf", u"notes.txt"}));
    EXPECT_EQ(gLog.typeAtTypeChange, 2u);
    EXPECT_EQ(gLog.pathAtSelChange, u"C:\\Forms\\memo.zlf");
    EXPECT_EQ(gLog.fileAtFileOk, u"C:\\Forms\\memo.zlf") << "the record holds the file when the hook is asked";
    EXPECT_EQ(std::u16string(ofn.lpstrFile), u"C:\\Forms\\memo.zlf");
    EXPECT_EQ(ofn.nFileOffset, 9);
    EXPECT_EQ(ofn.nFileExtension, 14);
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    EXPECT_EQ(ofn.Flags & OFN_EXTENSIONDIFFERENT, 0u);
}

TEST_F(FileDialogTest, AHookRefusingFileOkKeepsTheDialogOpen)
{
    gLog.refuseFileOk = 1;
    // Both attempts happen in one dialog. The first OK is refused by the hook, and the script then
    // types another name into the window that is still open.
    Play({TypeName(u"letter.zlf"), Press(IDOK), TypeName(u"memo"), Press(IDOK)});
    OPENFILENAMEW ofn = Record(OFN_FILEMUSTEXIST);
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    // A single initialisation with two CDN_FILEOK shows that the dialog was not reopened. Typing a
    // name, unlike picking one, gives no CDN_SELCHANGE.
    const std::vector<UINT> expected = {kInitDialog, CDN_INITDONE, CDN_FOLDERCHANGE, CDN_FILEOK, CDN_FILEOK};
    EXPECT_EQ(gLog.notices, expected);
    // No file is called just memo, so with OFN_FILEMUSTEXIST the call can succeed only if the name
    // is completed before the file is looked for.
    EXPECT_EQ(std::u16string(ofn.lpstrFile), u"C:\\Forms\\memo.zlf") << "the default extension is added";
}

TEST_F(FileDialogTest, AnswersWhenTheDialogEndsWithoutAFile)
{
    // A null change leaves the record as Record made it. An error of 0 beside a FALSE result means
    // that the person gave up, as opposed to a call that failed.
    struct Case {
        const char* name;
        std::function<void(OPENFILENAMEW&)> change;
        std::vector<Action> actions;
        bool save;
        BOOL result;
        DWORD error;
    };
    std::vector<Case> cases;
    cases.push_back({"cancelled", nullptr, {Press(IDCANCEL)}, false, FALSE, 0});
    cases.push_back(
        {"record of a wrong size", [](OPENFILENAMEW& o) { o.lStructSize = 100; }, {}, false, FALSE, CDERR_STRUCTSIZE});
    cases.push_back(
        {"hook flag without a hook", [](OPENFILENAMEW& o) { o.lpfnHook = nullptr; }, {}, false, FALSE, CDERR_NOHOOK});
    cases.push_back({"template that is not there",
                     [](OPENFILENAMEW& o) { o.lpTemplateName = MAKEINTRESOURCEW(999); },
                     {},
                     false,
                     FALSE,
                     CDERR_FINDRESFAILURE});
    cases.push_back({"buffer too small",
                     [](OPENFILENAMEW& o) { o.nMaxFile = 8; },
                     {TypeName(u"letter.zlf"), Press(IDOK)},
                     false,
                     FALSE,
                     FNERR_BUFFERTOOSMALL});
    // OK does not end this dialog: the person is told, the dialog stays, and the end of the script
    // cancels it, hence no error code.
    cases.push_back(
        {"a missing file the caller wants to exist", nullptr, {TypeName(u"absent.zlf"), Press(IDOK)}, false, FALSE, 0});
    cases.push_back({"an existing file whose replacing is declined",
                     nullptr,
                     {TypeName(u"memo.zlf"), Press(IDOK)},
                     true,
                     FALSE,
                     0});
    for (Case& c : cases) {
        gLog = HookLog{};
        file_[0] = 0;
        Play(c.actions);
        OPENFILENAMEW ofn = Record(c.save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
        // Applied after Record so that it spoils one field of an otherwise valid record.
        if (c.change) c.change(ofn);
        const BOOL result = c.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(CommDlgExtendedError(), c.error) << c.name;
        if (c.error == FNERR_BUFFERTOOSMALL) {
            // The first element holds a number here, not a character: 9 for the folder, 10 for
            // letter.zlf and 1 for the terminator make 20.
            EXPECT_EQ(file_[0], 20) << "the size needed: C:\\Forms\\letter.zlf and its end";
        }
        // Holds for the typed names too: size, existence and replacing are settled before the hook
        // is asked.
        EXPECT_EQ(std::count(gLog.notices.begin(), gLog.notices.end(), CDN_FILEOK), 0) << c.name;
    }
    // The refusals told the person why.
    const auto boxes = platform::TakeMessageBoxes();
    // The boxes gathered over all the cases, in case order: the missing file gives the plain OK
    // box and the existing one the yes/no question. The small buffer is reported by its error code
    // alone.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].type & MB_TYPEMASK, static_cast<UINT>(MB_OK));
    EXPECT_EQ(boxes[1].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
}

TEST_F(FileDialogTest, SaveAddsTheDefaultExtensionAndReportsAnother)
{
    struct Case {
        const char16_t* typed;
        const char16_t* file;
        bool extensionDifferent;
    };
    // The flag compares with the default extension zlf without regard to case, so inner.ZLF does
    // not count as different. A typed folder is taken relative to C:\Forms, and a full path
    // replaces it.
    const Case cases[] = {
        {u"new", u"C:\\Forms\\new.zlf", false},
        {u"new.txt", u"C:\\Forms\\new.txt", true},
        {u"Old\\inner.ZLF", u"C:\\Forms\\Old\\inner.ZLF", false},
        {u"C:\\Fresh.zlf", u"C:\\Fresh.zlf", false},
    };
    for (const Case& c : cases) {
        file_[0] = 0;  // else the dialog starts in the folder of the last answer
        Play({TypeName(c.typed), Press(IDOK)});
        OPENFILENAMEW ofn = Record(OFN_OVERWRITEPROMPT);
        WCHAR title[MAX_PATH] = {};
        ofn.lpstrFileTitle = title;
        ofn.nMaxFileTitle = MAX_PATH;
        ASSERT_TRUE(GetSaveFileNameW(&ofn));
        EXPECT_EQ(std::u16string(ofn.lpstrFile), c.file);
        // The label takes the first three characters, so each typed name needs at least that many.
        EXPECT_EQ((ofn.Flags & OFN_EXTENSIONDIFFERENT) != 0, c.extensionDifferent) << std::string(c.typed, c.typed + 3);
        // The title must equal the path from nFileOffset on: for C:\Forms\Old\inner.ZLF the offset
        // is 13, leaving inner.ZLF.
        EXPECT_EQ(std::u16string(title), std::u16string(c.file).substr(ofn.nFileOffset));
    }
    // Replacing an existing file, once the person says yes.
    platform::SetMessageBoxScript([](const platform::MessageBoxRecord&) { return IDYES; });
    // The last case left C:\Fresh.zlf here, which would make the dialog look for memo in C:\,
    // where there is nothing to replace.
    file_[0] = 0;
    Play({TypeName(u"memo"), Press(IDOK)});
    OPENFILENAMEW ofn = Record(OFN_OVERWRITEPROMPT);
    EXPECT_TRUE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(std::u16string(ofn.lpstrFile), u"C:\\Forms\\memo.zlf");
}

TEST_F(FileDialogTest, FoldersOpenFromTheListAndTheNameBox)
{
    std::u16string shownInOld, shownAfterUp;
    Play({
        Pick(u"[Old]"),
        Press(IDOK),
        [&](HWND dialog) {
            WCHAR folder[MAX_PATH] = {};
            SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
            shownInOld = folder;
        },
        TypeName(u".."),
        Press(IDOK),
        [&](HWND dialog) {
            WCHAR folder[MAX_PATH] = {};
            SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
            shownAfterUp = folder;
        },
        Press(IDCANCEL),
    });
    OPENFILENAMEW ofn = Record(0);
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(shownInOld, u"C:\\Forms\\Old");
    EXPECT_EQ(shownAfterUp, u"C:\\Forms");
    // Picking [Old] is a selection and OK then enters it, while typing .. changes the folder with
    // no selection. Neither OK gives CDN_FILEOK, since opening a folder chooses no file.
    const std::vector<UINT> expected = {kInitDialog,   CDN_INITDONE,     CDN_FOLDERCHANGE,
                                        CDN_SELCHANGE, CDN_FOLDERCHANGE, CDN_FOLDERCHANGE};
    EXPECT_EQ(gLog.notices, expected);
}

// Needs no fixture because no dialog is run. It checks that a lookup by name gives the very
// functions that the tests call directly.
TEST(FileDialogLibrary, AnsweredByName)
{
    HMODULE module = LoadLibraryW(u"comdlg32.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(GetProcAddress(module, "GetOpenFileNameW"), reinterpret_cast<FARPROC>(&GetOpenFileNameW));
    EXPECT_EQ(GetProcAddress(module, "GetSaveFileNameW"), reinterpret_cast<FARPROC>(&GetSaveFileNameW));
    EXPECT_EQ(GetProcAddress(module, "CommDlgExtendedError"), reinterpret_cast<FARPROC>(&CommDlgExtendedError));
    FreeLibrary(module);
}

}  // namespace
