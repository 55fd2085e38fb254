// The print command's sheets run headless for a test: a script played on the printing
// preferences, or a look at a page as the sheet shows it.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "file_text.h"
#include "devmode_block.h"
#include "print_settings.h"
#include "print_sheets.h"
#include "render_fixture.h"
#include "win/prsht.h"

namespace sheet_test {

class SheetScriptTest : public RenderTest {
protected:
    // Plays `script` on the printing preferences (or the printer properties) of `model`; the
    // settings accepted by the preferences, if any.
    bool Play(const std::string& script, qelprint::SheetOutcome& outcome, std::vector<BYTE>& accepted,
              bool printerProperties = false, const std::string& model = "8840")
    {
        const qelprint::JobOptions options = Options(model);
        std::string error;
        EXPECT_TRUE(qelprint::EnsurePrinter(options, testing_support::DriverDirectory(), error)) << error;
        const std::string path = (std::filesystem::path(sandbox_) / "script.txt").string();
        std::ofstream(path) << script;
        qelprint::SheetRun run;
        run.printerProperties = printerProperties;
        EXPECT_TRUE(qelprint::ReadSheetScript(path, run.script, error)) << error;
        if (!qelprint::RunSheet(options, run, outcome, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        return !outcome.accepted || printerProperties || qelprint::LoadSheetSettings(options, accepted);
    }
    static const OEMDEV& Oem(const std::vector<BYTE>& devmode)
    {
        return reinterpret_cast<const DModeBlock*>(devmode.data())->oem;
    }

    // The PJL header of a page printed as the print command prints it (the printer's rules passed
    // first), from the settings the preferences accepted and `options`; what the command told on
    // standard error goes to *told.
    std::string PrintedHeader(qelprint::JobOptions options, std::string* told = nullptr)
    {
        options.overPreferences = true;
        const std::string output = (std::filesystem::path(sandbox_) / "sheet.prn").string();
        qelprint::PrintSummary summary;
        std::string error;
        testing::internal::CaptureStderr();
        const bool printed = qelprint::PrintToFile(EmptyPages(1), options, output, summary, error);
        const std::string notes = testing::internal::GetCapturedStderr();
        if (told) *told = notes;
        EXPECT_TRUE(printed) << error;
        const std::string bytes = testing_support::FileText(output);
        return bytes.substr(0, bytes.find("@PJL ENTER LANGUAGE"));
    }

    // Opens the preferences, turns to the page `pageIndex` and, once the queue ran idle again,
    // lets `look` read the sheet and the page as shown; the sheet is then cancelled.
    void LookAt(int pageIndex, const std::function<void(HWND sheet, HWND page)>& look,
                const qelprint::JobOptions& options = Options())
    {
        std::string error;
        ASSERT_TRUE(qelprint::EnsurePrinter(options, testing_support::DriverDirectory(), error)) << error;
        qelprint::SheetRun run;
        int idles = 0;
        run.present = [&](HWND sheet) {
            ++idles;
            if (idles == 1) {
                SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(pageIndex), 0);
                return;
            }
            if (idles == 2) look(sheet, reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)));
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        };
        qelprint::SheetOutcome outcome;
        ASSERT_TRUE(qelprint::RunSheet(options, run, outcome, error)) << error;
        EXPECT_GE(idles, 2);
    }
    // Opens the printing preferences (or printer properties) of `options` (the 8840's by default)
    // and plays `acts` one an idle, whichever modal loop runs then; what is still open afterwards
    // is cancelled.
    void PlayActs(bool printerProperties, const std::vector<std::function<void(HWND window)>>& acts,
                  const qelprint::JobOptions& options = Options())
    {
        std::string error;
        ASSERT_TRUE(qelprint::EnsurePrinter(options, testing_support::DriverDirectory(), error)) << error;
        qelprint::SheetRun run;
        run.printerProperties = printerProperties;
        HWND sheet = nullptr;
        size_t next = 0;
        run.present = [&](HWND window) {
            if (!sheet) sheet = window;
            if (next < acts.size()) {
                acts[next++](window);
                return;
            }
            if (window == sheet) SendMessageW(window, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
            else SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
        };
        qelprint::SheetOutcome outcome;
        ASSERT_TRUE(qelprint::RunSheet(options, run, outcome, error)) << error;
        EXPECT_EQ(next, acts.size()) << "every act was played";
    }
    // The middle of `window` in the sheet's client coordinates, as "X Y".
    static std::string MiddleIn(HWND sheet, HWND window)
    {
        RECT box{};
        GetWindowRect(window, &box);
        POINT middle{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
        ScreenToClient(sheet, &middle);
        return std::to_string(middle.x) + " " + std::to_string(middle.y);
    }
};

// The page the sheet shows.
inline HWND CurrentPage(HWND sheet)
{
    return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

// A line of the print command's script ("click 3051", "key escape", "page 2") as its step.
inline qelprint::SheetStep StepOf(const std::string& line)
{
    qelprint::SheetStep step;
    std::istringstream words(line);
    words >> step.verb;
    for (std::string word; words >> word;) step.arguments.push_back(word);
    return step;
}

// What a person does at one idle of a modal loop: of the sheet's, or of a dialog opened from it
// (the window presented).
using Act = std::function<void(HWND window)>;

// A step of the print command's script ("click 3051", "key escape", "page 2") played on the
// window presented.
inline Act ScriptAct(const std::string& text)
{
    return [step = StepOf(text)](HWND window) { qelprint::PlaySheetStep(window, step); };
}

// A control of My Tab's panel by id, wherever it stands among the panel's windows.
inline HWND PanelControl(HWND page, int id)
{
    for (HWND panel = GetWindow(page, GW_CHILD); panel; panel = GetWindow(panel, GW_HWNDNEXT))
        if (HWND control = GetDlgItem(panel, id); control && IsWindowVisible(control)) return control;
    return nullptr;
}

}  // namespace sheet_test
