// The print command's script answering the open and save dialogs a sheet opens: "file PATH"
// types the path (spaces and all) into the dialog and presses OK, "cancel" closes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "print_sheets.h"
#include "sandbox_fixture.h"
#include "win/commdlg.h"
#include "win/kernel32.h"
#include "win/ui_control.h"

namespace {

std::vector<UINT> gNotices;

UINT_PTR CALLBACK RecordingHook(HWND, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_NOTIFY) gNotices.push_back(reinterpret_cast<const NMHDR*>(lParam)->code);
    return FALSE;
}

class FileDialogScriptTest : public testing_support::SandboxTest {
protected:
    void TearDown() override
    {
        platform::SetModalScript({});
        SandboxTest::TearDown();
    }
    // Reads `script` as the print command does; false with the reader's error.
    bool Read(const std::string& script, std::vector<qelprint::SheetStep>& steps, std::string& error)
    {
        const std::string path = (std::filesystem::path(sandbox_) / "script.txt").string();
        std::ofstream(path) << script;
        return qelprint::ReadSheetScript(path, steps, error);
    }
    // Runs a save dialog answered by the steps, as the script player plays them at each idle.
    BOOL Save(const std::vector<qelprint::SheetStep>& steps, std::u16string& chosen)
    {
        auto next = std::make_shared<size_t>(0);
        platform::SetModalScript([steps, next](HWND dialog, int) {
            if (*next >= steps.size()) return false;
            qelprint::PlaySheetStep(dialog, steps[(*next)++]);
            return true;
        });
        WCHAR file[MAX_PATH] = {};
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFilter = u"Easy Set files (*.xsf)\0*.xsf\0";
        ofn.lpstrFile = file;
        ofn.nMaxFile = MAX_PATH;
        ofn.lpstrInitialDir = u"C:\\";
        ofn.lpstrDefExt = u"XSF";
        ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
        ofn.lpfnHook = &RecordingHook;
        const BOOL result = GetSaveFileNameW(&ofn);
        chosen = file;
        return result;
    }
};

TEST_F(FileDialogScriptTest, FileAndCancelAnswerTheDialog)
{
    ASSERT_TRUE(CreateDirectoryW(u"C:\\My Sets", nullptr));
    struct Case {
        const char* script;
        BOOL result;
        std::u16string chosen;
        size_t fileOks;
    };
    const Case cases[] = {
        {"file C:\\My Sets\\office copy\n", TRUE, u"C:\\My Sets\\office copy.XSF", 1},
        {"file office.xsf\n", TRUE, u"C:\\office.xsf", 1},
        {"cancel\n", FALSE, u"", 0},
        // A folder opens it; the name typed next is taken there.
        {"file My Sets\nfile inner\n", TRUE, u"C:\\My Sets\\inner.XSF", 1},
    };
    for (const Case& c : cases) {
        std::vector<qelprint::SheetStep> steps;
        std::string error;
        ASSERT_TRUE(Read(c.script, steps, error)) << error;
        gNotices.clear();
        std::u16string chosen;
        EXPECT_EQ(Save(steps, chosen), c.result) << c.script;
        EXPECT_EQ(chosen, c.chosen) << c.script;
        EXPECT_EQ(static_cast<size_t>(std::count(gNotices.begin(), gNotices.end(), CDN_FILEOK)), c.fileOks) << c.script;
    }
}

TEST_F(FileDialogScriptTest, AFileStepNeedsAPath)
{
    std::vector<qelprint::SheetStep> steps;
    std::string error;
    EXPECT_FALSE(Read("page 1\nfile\n", steps, error));
    EXPECT_NE(error.find("script.txt:2: expected 1 arguments after file"), std::string::npos) << error;
}

}  // namespace
