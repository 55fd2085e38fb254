// qelprint: the project's command-line printer tool. It installs the driver into a sandbox
// printer for one of the four models (once), builds the DEVMODE from the description data with
// the options given, prints a document of the platform's drawing format through the graphics
// driver entry QELMAR_G and writes the job file, with a short summary of what was printed.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "print_credentials.h"
#include "print_form.h"
#include "print_job_checks.h"
#include "print_output.h"
#include "print_settings.h"
#include "print_setup.h"
#include "print_sheets.h"
#include "win/engine_document.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace {

// Every page of a document allocates and frees the same large buffers (an image's pixels, its
// bitmap, the page's band and output buffers). Left to its defaults the allocator hands blocks of
// that size back to the system at every free and takes fresh, zero-faulted pages for the next
// page; kept in the heap they are reused warm. Blocks up to 32 MiB come from the heap, and free
// memory at its top is given back only beyond 64 MiB.
//
// Each page of memory first touched costs the system a fault, and a command touches some
// thousands of them (libraries' tables, description data, window and picture pixels); where the
// system offers large pages, faulting 2 MiB at once costs about what one small page does. The
// heap is grown once by 64 MiB of address space and that room, from its first large-page
// boundary, is marked for large pages; it stays, as free memory at the top is kept up to that
// size. A 2 MiB range gets a large page only if none of its pages was touched before the mark:
// the room is therefore grown as one block, with the allocator's padding and maps off, so that it
// writes only at the block's two ends (the start on a page in use, the end on the room's last
// page). The free room below the boundary (up to 2 MiB, in small pages) would serve the first
// allocations, some hundred faults a job: it is set aside untouched.
void KeepFreedMemory()
{
    constexpr size_t kRoom = 64 << 20;
    constexpr int kDefaultMapsMax = 65536;  // the allocator's own limit of mapped blocks
    constexpr uintptr_t kLargePage = 2 << 20;
    // An allocator that takes no settings (a sanitizer's own) is left as it is.
    if (mallopt(M_MMAP_MAX, 0) == 0) return;
    mallopt(M_TOP_PAD, 0);
    const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
    void* volatile grown = std::malloc(kRoom);  // volatile: kept until the mark is set
    mallopt(M_MMAP_MAX, kDefaultMapsMax);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, kRoom);
    mallopt(M_TOP_PAD, kRoom);
    const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
    const uintptr_t start = (before + kLargePage - 1) & ~(kLargePage - 1);
    const bool grew = before != static_cast<uintptr_t>(-1) && after > start;
    if (grew) madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE);
    std::free(grown);
    if (!grew) return;
    // The top chunk runs from `top` to the break; a block reaching just below `start` takes its
    // small-page part (its header goes on a page already in use, its body is never touched).
    const uintptr_t top = reinterpret_cast<uintptr_t>(sbrk(0)) - mallinfo2().keepcost;
    constexpr uintptr_t kChunkHeader = 2 * sizeof(size_t);
    [[maybe_unused]] static void* volatile setAside = nullptr;
    if (top < start && start - top > 2 * kChunkHeader) setAside = std::malloc(start - top - kChunkHeader);
}

const char16_t* const kDeliverables[] = {
    u"QELMAR_G.DLL", u"QELMAR_X.DLL", u"QELMAR_C.DLL", u"QELMAR_U.DLL", u"QELMAR_D.DLL",
    u"QELMAR_J.DLL", u"QELMAR_F.DLL", u"QELMAR_R.DLL", u"QELMAR_S.DLL", u"QELMAR_W.DLL",
};

void Usage(std::FILE* out)
{
    std::fprintf(out,
                 "usage: qelprint [options] [DOCUMENT]\n"
                 "       qelprint [--model NAME] (--preferences | --printer-properties) [--script FILE --png-dir DIR]\n"
                 "       qelprint [--sandbox DIR] [--driver-dir DIR] --list-libraries\n"
                 "Prints DOCUMENT (default %s) to a PCL XL job file.\n"
                 "  --output FILE       job file to write (default out.prn)\n"
                 "  --model NAME        8840, 8840P, 8471 or 8471P (default 8840)\n"
                 "  --paper NAME        paper of the model by name or key, e.g. A4, Letter, A3 (default A4), or\n"
                 "                      a paper registered for the printer by its name\n"
                 "  --list-papers       list the model's papers (key, name, full name) and those registered for the\n"
                 "                      printer, and exit\n"
                 "  --copies N          copies (default 1)\n"
                 "  --collate           collate copies\n"
                 "  --duplex MODE       off, long or short (default off)\n"
                 "  --orientation O     portrait or landscape (default portrait)\n"
                 "  --color MODE        color or mono (default color)\n"
                 "  --nup N             pages per sheet: 1, 2, 4, 6, 9 or 16 (default 1)\n"
                 "  --poster N          each page enlarged over N x N sheets, N 2 to 4\n"
                 "  --booklet           booklet printing\n"
                 "  --create-form PATH  record the first page as an overlay form in PATH (a Windows\n"
                 "                      path in the sandbox, e.g. C:\\Users\\Public\\logo.zlf); nothing prints\n"
                 "  --form N            print over the user's registered form N\n"
                 "  -o NAME=VALUE       set a named setting of the private settings (repeatable)\n"
                 "  --list-settings     list every named setting: type, range and value, and exit\n"
                 "  --page-settings FILE  per-page list: one page range and its settings a line\n"
                 "  --watermark TEXT    print TEXT (at most 128 characters) as a watermark on every page\n"
                 "                      (Arial, 72 points, grey; change it with -o WmkInfo.NAME=VALUE, e.g.\n"
                 "                      WmkInfo.nAngle=45)\n"
                 "  --watermark-tiled   repeat the watermark over the whole page\n"
                 "  --secure-print ID   print a secure job held for ID; its password is read from a line of\n"
                 "                      standard input (none in Hardened Security Mode, which takes the ID alone)\n"
                 "  --department NAME   the department of account track; its password is read from a line\n"
                 "                      of standard input\n"
                 "  --user NAME         the registered user of user authentication; its password is read\n"
                 "                      from a line of standard input (one line per option, in their order;\n"
                 "                      none in Hardened Security Mode)\n"
                 "  --stats             print pages per second, job bytes and peak memory at the end\n"
                 "  --preferences       open the printer's printing preferences (with the settings the options\n"
                 "                      give); later prints start from the settings accepted with OK, and the\n"
                 "                      options they give change them for that job alone\n"
                 "  --printer-properties  open the printer's properties\n"
                 "  --script FILE       play the sheet headless: clicks, right clicks, keys, selections, file\n"
                 "                      dialog answers (file PATH, cancel), message box answers (answer\n"
                 "                      ok|cancel|yes|no|retry|ignore, before the step that raises the box),\n"
                 "                      a combo's list dropped (drop ID), a menu item chosen (menu TEXT|ID),\n"
                 "                      the mouse resting on a control until its tooltip shows (hover ID,\n"
                 "                      hover X Y), the wheel turned over a control (wheel ID N) and a wait\n"
                 "                      until a file exists (wait PATH) from FILE\n"
                 "  --png-dir DIR       headless: draw every page visited as DIR/page-N.png and every message\n"
                 "                      box over its window as DIR/message-box-N.png\n"
                 "  --sandbox DIR       sandbox folder (default: $WINPLAT_SANDBOX or ~/.winplat-sandbox)\n"
                 "  --driver-dir DIR    folder holding the driver libraries and data files\n"
                 "  -h, --help          print this help and exit\n"
                 "Exit status: 0 done; 2 the command line asks for what the command does not take (an unknown\n"
                 "option, a value an option, a setting or a line of the per-page list does not take), nothing was\n"
                 "done; 1 the command could not do what was asked (a document, form or file it cannot read or\n"
                 "write, the sandbox, a unit the printer lacks, a job that failed). A print that ends with 1 or 2\n"
                 "leaves the output file as it was (an earlier file untouched, no new one).\n",
                 QELMAR_SAMPLE_DOCUMENT);
}

// The options that take a value after them.
constexpr const char* kValueOptions[] = {
    "--sandbox", "--driver-dir",    "--output",     "--model",     "--paper",  "--duplex",  "--orientation",
    "--color",   "--page-settings", "-o",           "--watermark", "--script", "--png-dir", "--create-form",
    "--form",    "--secure-print",  "--department", "--user",      "--nup",    "--poster",  "--copies",
};

// The exit status of a command line that asks for what the command does not take (nothing was
// done), and of a command that could not do what it was asked.
constexpr int kCommandLineWrong = 2;
constexpr int kFailed = 1;

// The first thing wrong with the command line, and whether the usage follows it. The whole line is
// read all the same, so that a refused print knows its output file.
struct CommandLineMistake {
    std::string why;
    bool usage = false;
    void Note(const std::string& text, bool withUsage = false)
    {
        if (!why.empty()) return;
        why = text;
        usage = withUsage;
    }
    explicit operator bool() const { return !why.empty(); }
};

// What is wrong with the name of the job file to write, or "": an empty name opens nothing, and
// "-" would be a file of that name (the job is never written to standard output).
std::string OutputNameProblem(const std::string& output)
{
    if (output.empty() || output == "-")
        return "--output needs the name of the job file to write, e.g. --output job.prn; '" + output +
               "' names no file (the job is not written to standard output)";
    return "";
}

// What is wrong with the sheet options given, or "" when nothing is: a sheet is one of the two,
// and a script is played with the folder its pages are drawn into.
std::string SheetOptionsProblem(bool preferences, bool printerProperties, const std::string& scriptPath,
                                const std::string& pngDirectory)
{
    if (preferences && printerProperties) return "give --preferences or --printer-properties, not both";
    if (!preferences && !printerProperties && (!scriptPath.empty() || !pngDirectory.empty()))
        return std::string(scriptPath.empty() ? "--png-dir" : "--script") +
               " plays a sheet: give --preferences or --printer-properties with it";
    if (!scriptPath.empty() && pngDirectory.empty())
        return "--script FILE needs --png-dir DIR, the folder the pages the script visits are drawn into";
    if (scriptPath.empty() && !pngDirectory.empty())
        return "--png-dir DIR draws the pages of a sheet played headless: give --script FILE with it";
    return "";
}

// Why the credential option `option` does not go with a sheet.
std::string SheetCredentialProblem(const std::string& option)
{
    const bool secure = option == "--secure-print";
    const char* what = secure ? "secure-print ID" : option == "--department" ? "department" : "registered user";
    return option + " gives one print its " + what + " and password and stores nothing: enter them in the " +
           "printing preferences' " + (secure ? "User Setting" : "Authentication/Department") + ", or give " + option +
           " to a print";
}

// A watermark text a page would show: one with a character that is not blank.
bool IsVisibleText(const std::string& text) { return text.find_first_not_of(" \t\r\n") != std::string::npos; }

int ListLibraries()
{
    int failures = 0;
    for (const char16_t* name : kDeliverables) {
        std::u16string path = std::u16string(platform::kPrinterDriverDirectory) + u"\\" + name;
        HMODULE module = LoadLibraryW(path.c_str());
        if (!module) {
            std::printf("%s: not loaded (error %u)\n", wstr::ToUtf8(name).c_str(), GetLastError());
            ++failures;
        }
    }
    for (const platform::LoadedModule& m : platform::LoadedModules())
        std::printf("%-60s references %d%s\n", wstr::ToUtf8(m.path).c_str(), m.references,
                    m.builtin ? " (platform)" : "");
    platform::UnloadAllModules();
    return failures ? kFailed : 0;
}

// Pages done, on one line of standard error rewritten at most ten times a second; only when it is
// a terminal, so that logs and pipes get no progress lines. The line ends on the final count: the
// job's total when it printed, else the last page sent, drawn even when the last rewrite was skipped.
class Progress {
public:
    Progress() : shown_(isatty(STDERR_FILENO) == 1) {}
    void Page(int pagesSent)
    {
        if (!shown_) return;
        sent_ = pagesSent;
        const auto now = std::chrono::steady_clock::now();
        if (pagesSent > 1 && now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        Draw(pagesSent);
    }
    // `total` is the job's page count, or a negative number when the job did not print.
    void End(int total)
    {
        if (!shown_ || sent_ == 0) return;
        const int count = total >= 0 ? total : sent_;
        if (count != drawn_) Draw(count);
        std::fputc('\n', stderr);
        sent_ = drawn_ = 0;
    }

private:
    void Draw(int count)
    {
        std::fprintf(stderr, "\rqelprint: %d page%s", count, count == 1 ? "" : "s");
        drawn_ = count;
    }

    bool shown_;
    int sent_ = 0;   // pages sent so far
    int drawn_ = 0;  // the count the line shows
    std::chrono::steady_clock::time_point last_{};
};

// The credential of an option that takes a password: --secure-print, --department or --user.
qelprint::JobOptions::Credential& CredentialOf(qelprint::JobOptions& options, const std::string& option)
{
    return option == "--secure-print" ? options.securePrint
           : option == "--department" ? options.department
                                      : options.user;
}

// Reads a password from a line of standard input; on a terminal it asks for it (naming `forWhat`)
// and the typed characters are not shown. False at the end of the input.
bool ReadPassword(const std::string& forWhat, std::string& password)
{
    // A terminal whose settings cannot be read is left as it is: only settings read are put back.
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        std::fprintf(stderr, "qelprint: password for %s: ", forWhat.c_str());
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool read = static_cast<bool>(std::getline(std::cin, password));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputc('\n', stderr);
    }
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return read;
}

// The process's peak resident memory in bytes.
unsigned long long PeakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<unsigned long long>(usage.ru_maxrss) * 1024;
}

bool ParseCount(const char* text, int& value)
{
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || number < 1 || number > 9999) return false;
    value = static_cast<int>(number);
    return true;
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A person's stop (Ctrl-C, a kill, a closed terminal) cancels the print in progress at its next
// write, so that it leaves no job cut short; the command then ends as the signal ends it. A second
// one, of any of these kinds, ends the command at once, the job's partial file removed.
void StopOnSignal(int signal)
{
    if (qelprint::StopRequested()) {
        qelprint::RemovePartialOutput();
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    qelprint::RequestStop(signal);
}

// Takes the stop signals from the command's start: until the print begins (`restart` false) a stop
// also ends a wait for input, such as a password typed at the terminal.
void StopPrintsOnSignals(bool restart)
{
    for (int signal : kStopSignals) {
        struct sigaction action {};
        action.sa_handler = StopOnSignal;
        action.sa_flags = restart ? SA_RESTART : 0;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

// Commands that print nothing (the sheets, the lists) end at a stop as any program does.
void EndAtStops()
{
    for (int signal : kStopSignals) std::signal(signal, SIG_DFL);
}

// Ends the command as the signal that stopped it would have: its parent learns that it was stopped.
void EndAsStopped()
{
    const int signal = qelprint::StopRequested();
    std::fflush(stdout);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Tells what happened to the sandbox's state during the command (a damaged database set aside).
void ReportStateEvents()
{
    for (const std::string& report : platform::TakeStateReports())
        std::fprintf(stderr, "qelprint: %s\n", report.c_str());
}

// Installs the model's printer unless the sandbox has it; a printer just added is set up by its
// printer interface library, as the spooler has it done, whether a print or a sheet comes first.
bool EnsureSetUpPrinter(const qelprint::JobOptions& options, const std::string& driverDir, std::string& error)
{
    bool installed = false;
    if (!qelprint::EnsurePrinter(options, driverDir, error, &installed)) return false;
    if (installed) qelprint::InitializeNewPrinter(options);
    return true;
}

// The user's registered overlay forms as the sheet left them, numbered as --form takes them.
std::string RegisteredFormsText(const qelprint::SheetOutcome& outcome)
{
    if (outcome.forms.empty()) return "no overlay form is registered any more";
    std::string text = "the overlay forms registered are now ";
    for (size_t n = 0; n < outcome.forms.size(); ++n)
        text += (n ? ", " : "") + qelprint::FormText(n + 1, outcome.forms[n]);
    return text + " (a form deleted in Overlay Information leaves its file on the disk)";
}

// What a cancelled sheet stored all the same: My Tab's groups, the Easy Sets, the overlay forms
// imported or deleted in Overlay Information and the printer's custom papers saved in the Custom
// Paper dialog are stored as their dialogs act.
std::string StoredDuringSheetText(const qelprint::SheetOutcome& outcome)
{
    std::string text;
    if (outcome.myTabStored) text = "the groups chosen for My Tab were stored";
    if (outcome.easySetsStored)
        text += std::string(text.empty() ? "" : "; ") + "the Easy Sets saved or edited were stored";
    if (outcome.formsStored) text += std::string(text.empty() ? "" : "; ") + RegisteredFormsText(outcome);
    if (outcome.customPapersStored)
        text +=
            std::string(text.empty() ? "" : "; ") + "the custom papers saved in the Custom Paper dialog were stored";
    return text;
}

// The web addresses a sheet opened (the consumables' web shop, the printer's own page) reach a
// browser only through the program $WINPLAT_URL_HANDLER names; without one the person is told each
// address, which nothing else shows.
void TellWebAddressesOpened()
{
    const char* handler = std::getenv("WINPLAT_URL_HANDLER");
    for (const platform::HelpCall& call : platform::TakeHelpCalls()) {
        if (call.kind != platform::HelpCall::Kind::ShellExecute || call.operation != u"open" || (handler && *handler))
            continue;
        std::fprintf(stderr,
                     "qelprint: the sheet opened the web address %s, and no program shows web addresses here: "
                     "set WINPLAT_URL_HANDLER to one (xdg-open, for example)\n",
                     wstr::ToUtf8(call.file).c_str());
    }
}

// Opens a sheet of the model's printer: headless with a script, else in a window for a person.
int RunSheetCommand(const qelprint::JobOptions& options, const std::string& driverDir, bool printerProperties,
                    const std::string& scriptPath, const std::string& pngDirectory)
{
    std::string error;
    qelprint::SheetRun run;
    run.printerProperties = printerProperties;
    run.pngDirectory = pngDirectory;
    if (!scriptPath.empty() && !qelprint::ReadSheetScript(scriptPath, run.script, error)) {
        std::fprintf(stderr, "qelprint: %s\n", error.c_str());
        return kCommandLineWrong;
    }
    if (scriptPath.empty()) {
        run.present = qelprint::SheetWindowPresenter(error);
        if (!run.present) {
            std::fprintf(stderr, "qelprint: %s; give --script FILE --png-dir DIR to play the sheet headless\n",
                         error.c_str());
            return kFailed;
        }
    }
    qelprint::SheetOutcome outcome;
    const bool ran = EnsureSetUpPrinter(options, driverDir, error) && qelprint::RunSheet(options, run, outcome, error);
    TellWebAddressesOpened();
    platform::UnloadAllModules();
    ReportStateEvents();
    qelprint::FreeModelData();
    if (!ran) {
        std::fprintf(stderr, "qelprint: %s\n", error.c_str());
        return kFailed;
    }
    for (const std::string& picture : outcome.pictures) std::printf("drew %s\n", picture.c_str());
    const char* sheet = printerProperties ? "printer properties" : "printing preferences";
    if (outcome.accepted) {
        std::printf("%s of norvik %s: accepted%s\n", sheet, options.model.c_str(),
                    printerProperties ? "" : "; the next print uses these settings");
        if (outcome.formsStored) std::printf("%s\n", RegisteredFormsText(outcome).c_str());
    } else if (outcome.myTabStored || outcome.easySetsStored || outcome.formsStored || outcome.customPapersStored)
        std::printf("%s of norvik %s: cancelled, the settings are as they were; %s\n", sheet, options.model.c_str(),
                    StoredDuringSheetText(outcome).c_str());
    else std::printf("%s of norvik %s: cancelled, nothing changed\n", sheet, options.model.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    StopPrintsOnSignals(false);
    KeepFreedMemory();
    // A write beyond the process's file-size limit fails as on a full disk (the job is cancelled,
    // its file removed and the failure named) instead of the limit's signal ending the command
    // mid-job with a half-written file.
    std::signal(SIGXFSZ, SIG_IGN);
    std::string sandbox;
    std::string driverDir = QELMAR_DRIVER_DIR;
    std::string documentPath = QELMAR_SAMPLE_DOCUMENT;
    std::string output = "out.prn";
    qelprint::JobOptions options;
    bool list = false, listSettings = false, listPapers = false;
    bool stats = false;
    bool preferences = false, printerProperties = false;
    std::string scriptPath, pngDirectory;
    std::vector<qelprint::SettingAssignment> watermark;
    std::optional<std::string> watermarkText;  // the last --watermark given
    bool tiled = false;
    bool createsForm = false, printsOverForm = false;
    std::vector<std::string> credentialOrder;  // the options that take a password, as given
    CommandLineMistake mistake;
    bool help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--sandbox" && hasValue) {
            sandbox = argv[++i];
            if (sandbox.empty())
                mistake.Note("--sandbox needs a folder, not an empty name (without --sandbox the sandbox is "
                             "$WINPLAT_SANDBOX, else ~/.winplat-sandbox)");
        } else if (arg == "--driver-dir" && hasValue) driverDir = argv[++i];
        else if (arg == "--list-libraries") list = true;
        else if (arg == "--output" && hasValue) {
            output = argv[++i];
            if (const std::string problem = OutputNameProblem(output); !problem.empty()) mistake.Note(problem);
        } else if (arg == "--model" && hasValue) options.model = argv[++i];
        else if (arg == "--paper" && hasValue) {
            options.paper = argv[++i];
            options.given.paper = true;
        } else if (arg == "--duplex" && hasValue) {
            options.duplex = argv[++i];
            options.given.duplex = true;
        } else if (arg == "--orientation" && hasValue) {
            options.orientation = argv[++i];
            options.given.orientation = true;
        } else if (arg == "--color" && hasValue) {
            options.color = argv[++i];
            options.given.color = true;
        } else if (arg == "--collate") options.collate = options.given.collate = true;
        else if (arg == "--list-settings") listSettings = true;
        else if (arg == "--list-papers") listPapers = true;
        else if (arg == "--page-settings" && hasValue) options.pageSettingsFile = argv[++i];
        else if ((arg == "-o" && hasValue) || (arg.size() > 2 && arg.compare(0, 2, "-o") == 0)) {
            qelprint::SettingAssignment assignment;
            std::string error;
            if (qelprint::ParseSettingAssignment(arg == "-o" ? argv[++i] : arg.substr(2), assignment, error))
                options.settings.push_back(assignment);
            else mistake.Note(error);
        } else if (arg == "--watermark" && hasValue) {
            watermarkText = argv[++i];
            watermark.push_back({"WmkInfo.szWmkStr", *watermarkText});
        } else if (arg == "--watermark-tiled") {
            tiled = true;
            watermark.push_back({"WmkInfo.bMultiStamp", "1"});
        } else if (arg == "--stats") stats = true;
        else if (arg == "--preferences") preferences = true;
        else if (arg == "--printer-properties") printerProperties = true;
        else if (arg == "--script" && hasValue) scriptPath = argv[++i];
        else if (arg == "--png-dir" && hasValue) pngDirectory = argv[++i];
        else if (arg == "--booklet") options.booklet = options.given.booklet = true;
        else if (arg == "--create-form" && hasValue) {
            options.overlay = "create";
            createsForm = true;
            options.formPath = argv[++i];
            if (options.formPath.empty())
                mistake.Note("--create-form needs the Windows path of the form file to record in the sandbox, e.g. "
                             "C:\\Users\\Public\\logo.zlf, not an empty one");
        } else if (arg == "--form" && hasValue) {
            options.overlay = "print";
            printsOverForm = true;
            const char* value = argv[++i];
            if (!ParseCount(value, options.formNumber))
                mistake.Note(std::string("--form takes the number of a registered form, from 1 (the first form "
                                         "recorded with --create-form), not '") +
                             value + "'");
        } else if ((arg == "--secure-print" || arg == "--department" || arg == "--user") && hasValue) {
            qelprint::JobOptions::Credential& credential = CredentialOf(options, arg);
            // One job has one of each: a second one would leave the person unsure which was taken.
            if (credential.given)
                mistake.Note(arg + " is given twice (" + credential.name + " and " + argv[i + 1] + "): give it once");
            credential.given = true;
            credential.name = argv[++i];
            credentialOrder.push_back(arg);
            credential.order = static_cast<int>(credentialOrder.size());
        } else if ((arg == "--nup" || arg == "--poster") && hasValue) {
            int& value = arg == "--nup" ? options.pagesPerSheet : options.poster;
            (arg == "--nup" ? options.given.pagesPerSheet : options.given.poster) = true;
            const char* text = argv[++i];
            if (!ParseCount(text, value))
                mistake.Note(
                    arg +
                    (arg == "--nup" ? " takes 1, 2, 4, 6, 9 or 16 pages per sheet" : " takes 2, 3 or 4 sheets a side") +
                    ", not '" + text + "'");
        } else if (arg == "--copies" && hasValue) {
            options.given.copies = true;
            const char* text = argv[++i];
            if (!ParseCount(text, options.copies))
                mistake.Note(std::string("--copies needs a number from 1 to 9999, not '") + text + "'");
        } else if (arg == "--help" || arg == "-h") {
            help = help || !mistake;
        } else if (!arg.empty() && arg[0] != '-') documentPath = arg;
        else if (std::find(std::begin(kValueOptions), std::end(kValueOptions), arg) != std::end(kValueOptions))
            mistake.Note(arg + " needs a value after it", true);
        else mistake.Note("unknown option '" + arg + "'", true);
    }
    if (help) {
        Usage(stdout);
        return 0;
    }
    if (const std::string problem = SheetOptionsProblem(preferences, printerProperties, scriptPath, pngDirectory);
        !problem.empty())
        mistake.Note(problem, true);
    // A sheet stores what it is given: a credential, which is one print's alone, would leave the
    // stored settings asking for a password nobody stored.
    if ((preferences || printerProperties) && !credentialOrder.empty())
        mistake.Note(SheetCredentialProblem(credentialOrder.front()));
    // A recording prints nothing and a print over a form records none: the pair asks for both. The
    // refusal leaves the output file alone, as a recording does.
    if (createsForm && printsOverForm) {
        mistake.Note("--create-form records the document's first page as a form and prints nothing, --form prints "
                     "over a registered form: give one of them");
        options.overlay = "create";
    }
    if (watermarkText && !IsVisibleText(*watermarkText))
        mistake.Note("--watermark needs a text to print; '" + *watermarkText + "' would show no watermark");
    if (const size_t limit = qelprint::TextSettingLimit("WmkInfo.szWmkStr");
        watermarkText && wstr::FromUtf8(*watermarkText).size() > limit)
        mistake.Note("--watermark takes a text of at most " + std::to_string(limit) +
                     " characters; the one given has " + std::to_string(wstr::FromUtf8(*watermarkText).size()));
    // The printer is named by its model as the family names it, whatever the letter case given.
    if (const qelprint::ModelVariant* model = qelprint::FindModel(options.model)) options.model = model->name;
    else mistake.Note("unknown model '" + options.model + "' (--model takes 8840, 8840P, 8471 or 8471P)");
    // A job starts from the settings last accepted in the printing preferences, and the options
    // given change them for that job alone.
    options.overPreferences = true;
    // The watermark's settings come before the -o assignments, which may change them. A text given
    // turns the watermark on in Arial; --watermark-tiled alone tiles the watermark the settings have.
    if (watermarkText) watermark.insert(watermark.begin(), {{"bWmk", "1"}, {"WmkInfo.szFontName", "Arial"}});
    options.settings.insert(options.settings.begin(), watermark.begin(), watermark.end());
    // A secure-print job is printed with the output method "Secure Print"; another method given
    // with it contradicts it.
    if (const std::string* method = qelprint::GivenValue(options.settings, "nOutputMethod");
        options.securePrint.given && method && std::atoi(method->c_str()) != 3)
        mistake.Note("--secure-print prints a secure job (output method 3, Secure Print), which -o nOutputMethod=" +
                     *method + " contradicts: give one of them");
    if (options.securePrint.given) options.settings.insert(options.settings.begin(), {"nOutputMethod", "3"});
    // A print refused or failed leaves the output path as it was: the job is written beside it and
    // takes its place only when whole. A recording prints nothing and leaves the output alone, as
    // the sheets and the lists do.
    const bool printsToOutput =
        !list && !listSettings && !listPapers && !preferences && !printerProperties && options.overlay != "create";
    if (!printsToOutput && options.overlay != "create") {
        EndAtStops();
        if (qelprint::StopRequested()) EndAsStopped();
    }
    // The job would destroy what the print reads, or the sandbox's own state, before a word was said.
    if (printsToOutput) {
        const std::string root = sandbox.empty() ? platform::SandboxRoot() : sandbox;
        const std::string conflict = qelprint::OutputConflict(
            output, root, driverDir,
            {{"the document being printed", documentPath}, {"the --page-settings file", options.pageSettingsFile}});
        if (!conflict.empty()) {
            std::fprintf(stderr, "qelprint: %s\n", conflict.c_str());
            return kCommandLineWrong;
        }
    }
    if (mistake) {
        std::fprintf(stderr, "qelprint: %s\n", mistake.why.c_str());
        if (mistake.usage) Usage(stderr);
        return kCommandLineWrong;
    }
    if (std::string why; !sandbox.empty() && !platform::SetSandboxRoot(sandbox, &why)) {
        std::fprintf(stderr, "qelprint: cannot use sandbox %s: %s\n", sandbox.c_str(), why.c_str());
        return kFailed;
    }
    platform::MountDirectory(platform::kPrinterDriverDirectory, driverDir);
    qelprint::RemoveFormsOfEndedRecordings();
    // In Hardened Security Mode the printer takes a secure-print ID and a registered user alone: no
    // password is read for them.
    if ((options.securePrint.given || options.user.given) && qelprint::ReadCredentialMode(options).hardSecurity)
        options.securePrint.withPassword = options.user.withPassword = false;
    // A list prints nothing: no password is read for it (the IDs and names given are still checked).
    if (listSettings || listPapers || list)
        for (const std::string& option : credentialOrder) CredentialOf(options, option).withPassword = false;
    for (const std::string& option : credentialOrder) {
        qelprint::JobOptions::Credential& credential = CredentialOf(options, option);
        if (!credential.withPassword) continue;
        if (!ReadPassword(option + " " + credential.name, credential.password) && !qelprint::StopRequested()) {
            std::fprintf(stderr, "qelprint: %s needs its password on a line of standard input\n", option.c_str());
            return kCommandLineWrong;
        }
    }
    // A stop before the print begins (while a password is typed) ends it as a refusal does.
    if (qelprint::StopRequested()) {
        std::fprintf(stderr, "qelprint: %s\n", qelprint::StoppedText().c_str());
        EndAsStopped();
    }
    if (printsToOutput || options.overlay == "create") StopPrintsOnSignals(true);
    // Whatever the driver says in a message box, while printing or in a sheet, the user reads.
    qelprint::TellMessageBoxes(stderr);
    if (list) return ListLibraries();
    // The options are held to what the model takes before anything is done with them: a value
    // refused is the command line's mistake, a description data that cannot be read a failure.
    if (!listPapers && !printerProperties) {
        std::string error;
        const qelprint::OptionsCheck check = qelprint::CheckCommandOptions(options, tiled && !watermarkText, error);
        if (check != qelprint::OptionsCheck::Taken) {
            qelprint::FreeModelData();
            std::fprintf(stderr, "qelprint: %s\n", error.c_str());
            return check == qelprint::OptionsCheck::Refused ? kCommandLineWrong : kFailed;
        }
    }
    if (listSettings || listPapers) {
        std::string error;
        const bool listed = listSettings ? qelprint::ListSettings(options, stdout, error)
                                         : qelprint::ListPapers(options, stdout, error);
        qelprint::FreeModelData();
        if (!listed) std::fprintf(stderr, "qelprint: %s\n", error.c_str());
        return listed ? 0 : kFailed;
    }

    if (preferences || printerProperties)
        return RunSheetCommand(options, driverDir, printerProperties, scriptPath, pngDirectory);

    // The document's header first; its pages are read as they print. A malformed document is
    // reported with its line and no job file is written.
    platform::engine::DocumentReader document;
    std::string error;
    if (!document.Open(documentPath, error)) {
        qelprint::FreeModelData();
        std::fprintf(stderr, "qelprint: %s\n", error.c_str());
        return kFailed;
    }
    // The job going to the command's standard output (as /dev/stdout, say) has the summary told on
    // standard error, which it would otherwise join.
    struct stat outputFile {};
    struct stat standardOutput {};
    const bool jobOnStandardOutput =
        stat(output.c_str(), &outputFile) == 0 && fstat(STDOUT_FILENO, &standardOutput) == 0 &&
        outputFile.st_dev == standardOutput.st_dev && outputFile.st_ino == standardOutput.st_ino;
    qelprint::PrintSummary summary;
    Progress progress;
    const auto start = std::chrono::steady_clock::now();
    const bool printed = EnsureSetUpPrinter(options, driverDir, error) &&
                         qelprint::PrintToFile(document, options, output, summary, error,
                                               [&](int pagesSent) { progress.Page(pagesSent); });
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    progress.End(printed ? summary.pages : -1);
    platform::UnloadAllModules();
    ReportStateEvents();
    qelprint::FreeModelData();
    if (!printed) {
        std::fprintf(stderr, "qelprint: %s\n", error.c_str());
        if (qelprint::StopRequested()) EndAsStopped();
        return summary.commandLineRefused ? kCommandLineWrong : kFailed;
    }
    if (jobOnStandardOutput && options.overlay != "create") {
        std::fflush(stdout);
        dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    if (options.overlay == "create") {
        std::printf("recorded form %u of norvik %s from the first page of \"%s\": %s, %llu bytes; nothing printed\n",
                    summary.formNumber, options.model.c_str(), document.Name().c_str(), summary.formPath.c_str(),
                    static_cast<unsigned long long>(summary.formBytes));
        if (!summary.watermarkLeftOut.empty())
            std::printf("the watermark \"%s\" of the settings is not part of the form: each job printed over the form "
                        "adds its own\n",
                        summary.watermarkLeftOut.c_str());
    } else {
        std::printf("printed \"%s\" on norvik %s: %d page%s, %llu bytes, job %u -> %s\n", document.Name().c_str(),
                    options.model.c_str(), summary.pages, summary.pages == 1 ? "" : "s",
                    static_cast<unsigned long long>(summary.bytes), summary.jobId, output.c_str());
    }
    if (options.overlay == "print")
        std::printf("over form %s\n", qelprint::FormText(summary.formNumber, wstr::FromUtf8(summary.formPath)).c_str());
    if (summary.fromPreferences) std::printf("with the settings accepted in the printing preferences\n");
    if (stats)
        std::printf("%.2f pages/s (%d pages in %.3f s), %llu job bytes, %.1f MB peak memory\n",
                    seconds.count() > 0 ? summary.pages / seconds.count() : 0.0, summary.pages, seconds.count(),
                    static_cast<unsigned long long>(summary.bytes), PeakResidentBytes() / 1048576.0);
    // A stop that came after the job was whole leaves the job; the command still ends as stopped.
    if (qelprint::StopRequested()) EndAsStopped();
    return 0;
}
