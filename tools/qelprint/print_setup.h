// The print command's work, as a library the command and the tests share: the four printer
// models, the sandbox printer for one of them, the DEVMODE built from the description data with
// the user's options, and printing a document through QELMAR_G into a job file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win/engine_document.h"
#include "win/engine_harness.h"
#include "win/types.h"

struct DevDMode;

namespace qelprint {

// A printer model of the family: the engine selected in the device option "OpMachine" (the P
// models' engines take the perfect binder, the others none), and for the P models the perfect
// binder installed.
struct ModelVariant {
    const char* name;          // "8840", "8840P", "8471", "8471P"
    const char* machineValue;  // value key of "OpMachine"
    bool perfectBinder;        // "OpPerfectBinder1" installed
};
std::span<const ModelVariant> Models();
const ModelVariant* FindModel(std::string_view name);

// What the user asks for. Text values are checked by BuildDevMode.
struct JobOptions {
    std::string model = "8840";
    std::string paper = "A4";  // key or display name of a model's paper, any letter case
    int copies = 1;
    bool collate = false;
    std::string duplex = "off";            // off, long, short
    std::string orientation = "portrait";  // portrait, landscape
    std::string color = "color";           // color, mono
    int pagesPerSheet = 1;                 // N-up: 1, 2, 4, 6, 9 or 16
    int poster = 1;                        // one page over 2 x 2, 3 x 3 or 4 x 4 sheets: 2, 3, 4
    bool booklet = false;                  // booklet print type (imposed by the printer on these models)
    std::string overlay = "none";          // none; create: the first page becomes a form; print: under form N
    int formNumber = 1;                    // the registered form printed under every page
    std::string formPath;                  // create: the form file (a Windows path in the sandbox)
    // Named settings of the private record ("-o NAME=VALUE"), applied after the options above.
    std::vector<std::pair<std::string, std::string>> settings;
    std::string pageSettingsFile;  // a per-page list handed to the renderer by escape
    // What the printer asks of the person printing: the secure-print ID the job is held for, the
    // department of account track and the registered user of user authentication, each with its
    // password (read from standard input, never written anywhere in clear). Entered in the printing
    // preferences' dialogs before the job, and in the printer's own dialog when it asks at print
    // time.
    struct Credential {
        bool given = false;
        std::string name;
        std::string password;
        int order = 0;             // its place among the options that take a password, as given (1 first)
        bool withPassword = true;  // false: the printer takes it alone (a secure-print ID in Hardened Security Mode)
    };
    Credential securePrint, department, user;
    // The options above that the person gave, whatever their value: over settings that are kept
    // (those last accepted in the printing preferences) each one given changes its setting, also
    // to its default value. An option not marked here counts as given when its value is not the
    // default.
    struct Given {
        bool paper = false, copies = false, collate = false, duplex = false, orientation = false, color = false,
             pagesPerSheet = false, poster = false, booklet = false;
    };
    Given given;
    // The job starts where the printing preferences and --list-settings start (BuildJobDevMode: the
    // settings last accepted, else the printer's defaults) and the options given change them for
    // this job alone; otherwise it starts from the description data's defaults.
    bool overPreferences = false;
};

// The options `options` give: those the person gave, and those set to another value than the
// default.
JobOptions::Given GivenOptions(const JobOptions& options);

// The driver's name as the spooler knows it.
extern const char16_t kDriverName[];

// A Windows error as the command reports it after the step that met it: ": <cause> (error N)"
// for a cause the user can mend (a read-only sandbox, a full disk), else " (error N)".
std::string ErrorText(DWORD error);

// The name of the sandbox printer of a model: "norvik 8840" ...
std::u16string PrinterName(const ModelVariant& model);

// The description data QELMAR_D.XPD in the mounted driver directory, as a Windows path.
std::u16string DescriptionDataPath();
// Builds the model data of this process from the description data.
bool LoadModelData(std::string& error);
// Frees that model data.
void FreeModelData();
// The DEVMODE with its private part (9,216 bytes) for the options; false with a message naming
// the option that is not valid.
bool BuildDevMode(const JobOptions& options, std::vector<BYTE>& devmode, std::string& error);
// Changes the settings of `devmode` (a DEVMODE with its private part, such as the one the printing
// preferences accepted) by the options given, each also when its value is the default, and the
// named settings after them; what no option gives is kept. False with a message naming the option
// that is not valid (`devmode` is then unchanged).
bool ApplyGivenOptions(const JobOptions& options, std::vector<BYTE>& devmode, std::string& error);
// The settings a job of `options` starts with, where the printing preferences and --list-settings
// start as well: with `overPreferences`, the settings last accepted in the printing preferences
// (`fromPreferences` true), else the printer's default settings (the DEVMODE it keeps for the user,
// else its own, as a settings-file import or an application stores it; one that is no sound
// DEVMODE of this driver is passed by), with the options given over them; else, and without
// `overPreferences`, those BuildDevMode builds from the description data. False with a message
// naming the option not valid, or saying that the description data cannot be read.
bool BuildJobDevMode(const JobOptions& options, std::vector<BYTE>& devmode, bool& fromPreferences, std::string& error);
// Installs the model's printer (driver directory, data files, its DEVMODE and printer-wide
// settings, from the model's factory settings whatever else `options` ask for) unless the
// sandbox has it already. `driverHostDirectory` holds the built driver.
// `installed`, when given, tells whether this call installed it.
bool EnsurePrinter(const JobOptions& options, const std::string& driverHostDirectory, std::string& error,
                   bool* installed = nullptr);
// Tells the printer interface library of the model's printer that it was just added, as the
// spooler does, so that the library sets the printer up.
void InitializeNewPrinter(const JobOptions& options);
// The printer-wide record stored beside an open printer; false when one of its parts cannot be
// read whole.
bool ReadPrinterDevDMode(HANDLE printer, DevDMode& record);

// The libraries of the model's printer (its driver, its configuration library and the driver's own
// libraries among its dependent files), as Windows paths; empty when the printer cannot be opened
// or the spooler refuses its driver's registration.
std::vector<std::u16string> PrinterLibraries(const JobOptions& options);

// Keeps the driver's own libraries loaded while it lives, as a spooler that serves the job keeps
// its driver: the loads and frees of siblings during the job then only count references, and each
// library starts once a job instead of once for every sibling that loads it. Nothing else the
// printer's registration names is loaded, and nothing at all when the registration is refused. A
// library that cannot be loaded is left out; the job's own load then meets the fault and reports it.
class HeldDriverLibraries {
public:
    explicit HeldDriverLibraries(const JobOptions& options);
    ~HeldDriverLibraries();
    HeldDriverLibraries(const HeldDriverLibraries&) = delete;
    HeldDriverLibraries& operator=(const HeldDriverLibraries&) = delete;

private:
    std::vector<HMODULE> held_;
};

// When a library of the model's printer (its driver, its configuration library or one they load)
// is missing or cannot be loaded, which file and why; empty otherwise.
std::string DriverLibraryFault(const JobOptions& options);
// The same for the user-interface library QELMAR_U, which holds the printer's sheets and rules,
// and also when a library of that name lacks the sheets' page procedures (it is another library):
// without it the sheets open empty and the settings of a job pass no rules.
std::string RulesLibraryFault();

// A paper of the printer's paper list beyond the model's own: one registered in the printer
// properties' Custom Paper, or a custom paper registered on the device.
struct RegisteredPaper {
    int id = 0;
    std::u16string name;
    LONG size[2] = {};  // width and length, 0.1 mm
};
// The papers registered for the model's printer, in the order of the sheets' paper list; none when
// the printer is not installed or the model data is not loaded.
std::vector<RegisteredPaper> RegisteredPapers(const std::string& model);

struct PrintSummary {
    int pages = 0;
    uint64_t bytes = 0;
    DWORD jobId = 0;
    // A job that records a form: its file (as the form file dialog gave it), the number it is
    // registered under and the file's size. A job over a form: that form's file and number.
    std::string formPath;
    DWORD formNumber = 0;
    uint64_t formBytes = 0;
    // The text of the watermark the job's settings have turned on, which a recorded form leaves out.
    std::string watermarkLeftOut;
    // The job started from the settings last accepted in the printing preferences.
    bool fromPreferences = false;
    // A print that failed was refused for what its command line asks (a line of the per-page list
    // naming a paper the printer has not registered), not for what the printer or a file lacks.
    bool commandLineRefused = false;
};

// Prints the document on the model's printer through QELMAR_G and copies the job's bytes to the
// host file `outputPath`. On failure, also a refusal before the job starts, `outputPath` is left as
// it was and `error` says why; a job that records a form (overlay "create") leaves `outputPath`
// alone.
bool PrintToFile(const platform::engine::Document& document, const JobOptions& options, const std::string& outputPath,
                 PrintSummary& summary, std::string& error);
// As above, printing each page as `reader` reads it; a fault in the document cancels the job (the
// output left as it was) with the reader's "<file>:<line>: expected ..." as `error`. `progress` hears of
// each page sent.
bool PrintToFile(platform::engine::DocumentReader& reader, const JobOptions& options, const std::string& outputPath,
                 PrintSummary& summary, std::string& error, const platform::engine::PageProgress& progress = {});

}  // namespace qelprint
