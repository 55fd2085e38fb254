// The print command's property sheets: printing preferences (through DocumentPropertiesW, as an
// application opens them) and printer properties (through the printer interface library's
// PrinterProperties, as the printers folder opens them). Headless, a script of clicks, keys and
// selections is played and every page visited is drawn as a PNG; the settings accepted in the
// preferences are kept in the sandbox for the next print.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "print_form.h"
#include "print_setup.h"
#include "win/user32.h"

namespace qelprint {

// One step of a sheet script. A script file has one step a line, "#" starts a comment:
//   page N          show page N (1 is the first tab)
//   click ID        click the control ID of the current page (or of the sheet: 1 OK, 2 Cancel; in a
//                   dialog that shows pages of its own, of the page shown)
//   click X Y       click the point X, Y of the sheet's client area
//   select ID N     choose item N (0 first) of the combo box or list box ID and tell its page
//   key NAME        press a key in the focused control: tab, enter, escape, space, left, right,
//                   up, down, home, end, or one letter or digit
//   type TEXT       type TEXT into the focused control
//   ok | cancel | apply   press that button of the sheet (or of a dialog opened from it)
//   file PATH       answer an open or save dialog with PATH (the rest of the line), as a name
//                   typed into it and OK; "cancel" closes it without a file
//   answer BUTTON   queue the answer to the next message box: ok, cancel, yes, no, retry or ignore;
//                   given before the step that raises the box. A box with no answer queued is
//                   answered with its default button.
struct SheetStep {
    std::string verb;
    std::vector<std::string> arguments;
    int line = 0;
};
// Reads a script; false with "file:line: expected ..." in `error`.
bool ReadSheetScript(const std::string& path, std::vector<SheetStep>& steps, std::string& error);
// Plays one step on the innermost dialog open (a sheet, or a dialog opened from it).
void PlaySheetStep(HWND dialog, const SheetStep& step);

struct SheetRun {
    bool printerProperties = false;  // else printing preferences
    std::vector<SheetStep> script;   // headless: the steps played
    std::string pngDirectory;        // headless: where page pictures go
    // With a display: shows the sheet to a person (set by the window front end); otherwise the
    // script runs headless.
    std::function<void(HWND sheet)> present;
};

struct SheetOutcome {
    bool accepted = false;            // OK (preferences: the DEVMODE came back and was kept)
    bool myTabStored = false;         // My Tab's groups changed (its menu and Edit dialog store them at once)
    bool easySetsStored = false;      // the Easy Sets changed (their Save and Edit dialogs store them at once)
    bool formsStored = false;         // the registered overlay forms changed (Overlay Information stores at once)
    bool customPapersStored = false;  // the printer's custom papers changed (the Custom Paper dialog's OK stores them)
    std::vector<std::u16string> forms;  // the registered forms' files after the sheet, form 1 first
    std::vector<std::string> pictures;  // PNG files written, in the order first drawn
};

// Tells every message box the driver raises on `out` (null: tells none) once it is answered: its
// caption, the button that answered it and its text, so that a person running the command reads
// each warning. Headless sheets also draw each box over its owner as message-box-N.png.
void TellMessageBoxes(FILE* out);

// Opens the sheet of the model's printer (installed already). False with `error` when the sheet
// or the printer cannot be had.
bool RunSheet(const JobOptions& options, const SheetRun& run, SheetOutcome& outcome, std::string& error);

// Passes `devmode` through the printer's constraint rules as the printing preferences' OK does,
// as a driver checks the settings an application hands it: the preferences are opened headless
// on it and OK pressed, and `devmode` becomes the settings they give back. Each setting the rules
// changed is added to `changes` as {key, old value, new value}, with the setting's name on the
// sheet and the rule's reason when the rules noted the change (and the keys of the settings it
// follows when it follows others). False with `error` when the preferences cannot be had.
struct SettingChange {
    std::string key, before, after;
    bool noted = false;  // a rule noted the change; `label` and `reason` are its (either may be empty)
    std::string label, reason;
    std::vector<std::string> causes;  // keys of the settings the change follows
    bool forUnits = false;            // the rule asks only what the printer has installed
};
bool ApplySheetRules(const JobOptions& options, std::vector<BYTE>& devmode, std::vector<SettingChange>& changes,
                     std::string& error);

// Whether `dialog` is one of the credential dialogs EnterCredentials fills: it has the field of
// a secure-print ID, a department or a registered user's name.
bool IsCredentialDialog(HWND dialog);
// Types the credentials `options` give (secure-print ID, department, registered user, each with
// its password) into the fields a credential dialog offers, choosing the registered user first,
// and presses its OK; a credential whose field the dialog does not have is left to the dialog
// that has it. `asked`: the printer's own dialog asking at print time, where a password field that
// no option fills is missing. False, with `why` (for a greyed field: where the printer is set to
// take it), when a credential given finds its field greyed or a password asked for is missing;
// nothing is pressed then.
bool EnterCredentials(HWND dialog, const JobOptions& options, bool asked, std::string& why);

// The DEVMODE last accepted in the printing preferences of the model's printer; false when the
// sandbox holds none that this driver still takes.
bool LoadSheetSettings(const JobOptions& options, std::vector<BYTE>& devmode);

// The driver keeps the output method, box file name and box number for the user of a printer,
// beside the document settings: a sheet opens showing the stored ones and stores its own at OK,
// and a job's start takes the stored ones. Those that the "-o" assignments of `options` give are
// stored from `devmode` (the settings the options built), so that the sheet and the job of these
// options take them: the caller keeps them to its own registry view (BeginPrivateRegistry).
void StoreGivenOutputSettings(const JobOptions& options, const std::vector<BYTE>& devmode);

// The window front end: shows the innermost dialog of a sheet in a window and turns the mouse
// and keyboard of a person into the platform's input. Empty, with `error` set, when no display
// can be used or the command was built without one.
std::function<void(HWND dialog)> SheetWindowPresenter(std::string& error);

}  // namespace qelprint
