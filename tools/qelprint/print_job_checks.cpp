// The checks a print job's settings pass before the job starts: the command's options against the
// model, the printer's constraint rules with each change told on standard error, the credentials
// and box a job held or saved by the printer needs, settings that record a form where no form file
// is given, and the trays and staples of the per-page list.
#include "print_job_checks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "auth/auth_modes.h"
#include "auth/auth_settings.h"
#include "cipher/secret.h"
#include "devmode_block.h"
#include "model.h"
#include "model/paper_lookup.h"
#include "model/setting_check.h"
#include "oemdev_values.h"
#include "print_credentials.h"
#include "print_sheets.h"
#include "print_settings.h"
#include "print_setup.h"
#include "win/kernel32.h"
#include "win/winspool.h"
#include "win/wstr.h"
#include "xpd/xpd_file.h"

namespace qelprint {

namespace {

// A setting as the options give it: the orientation and the paper by their own options, any
// other setting as "-o KEY=VALUE" with the name of its choice.
std::string OptionText(const std::string& key, const std::string& value)
{
    if (key == "nOrientation") return value == "2" ? "--orientation landscape" : "--orientation portrait";
    if (key == "nPaperSize")
        if (const PaperSizeItem* paper = Mdl_FindItemById(g_modelRecord->PaperSizeTable, std::atol(value.c_str())))
            return "--paper " + std::string(paper->key);
    const std::string shown = ShownValue(key, value);
    return "-o " + key + "=" + value + (shown == value ? "" : " " + shown);
}

// One setting of the record this command gives, and the option that gives it as the person wrote
// it ("--duplex long", "-o bStaple=1").
struct GivenSetting {
    std::string key;
    std::string option;
};

// The settings of the record the options of this command give, each with its option, in the order
// of the options; what follows them (the paper's size and margins, the binding edge of two-sided
// pages, a tray's media) is no setting given. The credentials are no settings: the printing
// preferences' dialogs enter them.
std::vector<GivenSetting> GivenSettings(const JobOptions& options)
{
    const JobOptions::Given given = GivenOptions(options);
    std::vector<GivenSetting> settings;
    auto add = [&](bool is, std::initializer_list<const char*> keys, const std::string& option) {
        if (is)
            for (const char* key : keys) settings.push_back({key, option});
    };
    add(given.paper, {"nPaperSize"}, "--paper " + options.paper);
    add(given.copies, {"nCopies"}, "--copies " + std::to_string(options.copies));
    add(given.collate, {"bCollate"}, "--collate");
    add(given.duplex, {"nDuplex"}, "--duplex " + options.duplex);
    add(given.orientation, {"nOrientation"}, "--orientation " + options.orientation);
    add(given.color, {"nColorMode"}, "--color " + options.color);
    add(given.pagesPerSheet, {"bNup", "nNup"}, "--nup " + std::to_string(options.pagesPerSheet));
    add(given.poster, {"bNup", "nNup"}, "--poster " + std::to_string(options.poster));
    add(given.booklet, {"nDuplex"}, "--booklet");
    add(options.overlay == "print", {"nOverlay_Switch_op", "nFormListPos", "nOverlay", "nFormLaying"},
        "--form " + std::to_string(options.formNumber));
    add(options.overlay == "create", {"nOverlay_Switch_op"}, "--create-form " + options.formPath);
    add(!options.pageSettingsFile.empty(), {"CoverMFP.bUsePerPageSet"}, "--page-settings " + options.pageSettingsFile);
    for (const auto& [name, value] : options.settings) {
        // The output method of a secure print is the one --secure-print gives.
        const bool securePrint = options.securePrint.given && wstr::EqualAsciiI(name, "nOutputMethod") && value == "3";
        settings.push_back(
            {name, securePrint ? "--secure-print " + options.securePrint.name : "-o " + name + "=" + value});
    }
    return settings;
}

const GivenSetting* FindGiven(const std::vector<GivenSetting>& settings, const std::string& key)
{
    for (const GivenSetting& setting : settings)
        if (wstr::EqualAsciiI(setting.key, key)) return &setting;
    return nullptr;
}

// The options given but the one that gives `key`, each once: "--duplex long, -o bStaple=1".
std::string OtherOptionsText(const std::vector<GivenSetting>& settings, const std::string& key)
{
    const GivenSetting* changed = FindGiven(settings, key);
    std::vector<std::string> others;
    for (const GivenSetting& setting : settings)
        if ((!changed || setting.option != changed->option) &&
            std::find(others.begin(), others.end(), setting.option) == others.end())
            others.push_back(setting.option);
    std::string text;
    for (const std::string& option : others) text += (text.empty() ? "" : ", ") + option;
    return text;
}

// What a secure print lacks of the stored values `stored` the job's start takes: its ID, and but
// in Hardened Security Mode (where the printer takes the ID alone) its password; "" when nothing.
std::string SecurePrintMissing(const OEMDEV& stored, const CredentialMode& mode)
{
    const std::string held =
        std::string("the printer holds ") +
        (mode.onlySecure ? "every job for secure print (Secure Print Only)" : "this job for secure print");
    if (mode.hardSecurity)
        return stored.szSecurePrintId[0]
                   ? ""
                   : held + " and no secure-print ID is stored: give --secure-print ID (in Hardened Security Mode the "
                            "printer takes it without a password), or enter it in the printing preferences' User "
                            "Setting";
    if (stored.szSecurePrintId[0] && stored.nSecurePrintPassLen > 0) return "";
    return held + " and no secure-print ID and password are stored: give --secure-print ID with the password on a "
                  "line of standard input, or enter them in the printing preferences' User Setting";
}

// What a job of a registered user lacks of the stored values `stored`: the user's name, and but in
// Hardened Security Mode (where the printer takes the name alone) the password; "" when nothing.
std::string RegisteredUserMissing(const OEMDEV& stored, const CredentialMode& mode)
{
    if (mode.hardSecurity)
        return stored.szUserName[0] ? ""
                                    : "the printer authenticates users and no registered user's name is stored: give "
                                      "--user NAME (in Hardened Security Mode the printer takes it without a "
                                      "password), or enter it in the printing preferences' Authentication/Department";
    if (stored.szUserName[0] && stored.nUserPassLen > 0) return "";
    return "the printer authenticates users and the registered user's name and password are not stored: give --user "
           "NAME with the password on a line of standard input, or enter them in the printing preferences' "
           "Authentication/Department";
}

// What a job saved in a box of the printer lacks of the stored values `stored`: the box number,
// the file name or both, as the User Setting dialog refuses a box output method without them; ""
// when nothing.
std::string BoxMissing(const OEMDEV& stored)
{
    std::vector<std::string> what, give;
    if (!stored.szBoxNumber[0]) what.push_back("box number"), give.push_back("-o szBoxNumber=NUMBER");
    if (!stored.szBoxFileName[0]) what.push_back("box file name"), give.push_back("-o szBoxFileName=NAME");
    if (what.empty()) return "";
    const bool both = what.size() == 2;
    return "the job is saved in a box of the printer (output method " +
           ShownValue("nOutputMethod", std::to_string(stored.nOutputMethod)) + ") and no " +
           (both ? "box number and file name are" : what.front() + " is") + " given: give " +
           (both ? give.front() + " and " + give.back() : give.front()) + ", or enter " + (both ? "them" : "it") +
           " in the printing preferences' User Setting";
}

// On a model that prints the page number of its header/footer from the Numbering settings, the
// job prints the number those give: a header/footer numbering field given with -o that they decide
// is told on standard error, with the setting that decides it and its value.
void TellNumberingFieldsDecided(const JobOptions& options, const OEMDEV& oem)
{
    const ModelRecord* model = g_modelRecord;
    if (!model || !model->HeaderFooterNumberIsHeaderFooter || model->ZQPJLVer == 1) return;
    const bool numbering = oem.bNumbering != 0;
    struct Field {
        const char* key;
        const char* what;           // what the Numbering setting decides
        const char* decides;        // that setting's key
        long value;                 // its value in the job
        bool taken;                 // with the numbering on, the field's own value is replaced
        bool printsNumber = false;  // the header's or footer's switch of the number
    };
    const Field fields[] = {
        {"bHFE_PrintHeader", "", "", 0, false, true},
        {"bHFE_PrintFooter", "", "", 0, false, true},
        {"nHFE_PagetoPrint", "the pages numbered", "nNumberingMode", oem.nNumberingMode, true},
        {"nHFE_TextColor", "the page number's colour", "nNumberingColor", oem.nNumberingColor, true},
    };
    for (const Field& field : fields) {
        const std::string* given = GivenValue(options.settings, field.key);
        if (!given) continue;
        const std::string option = "-o " + std::string(field.key) + "=" + *given;
        // With the numbering off the header and footer print no number, whatever is asked.
        if (!numbering && field.printsNumber && std::atol(given->c_str()) != 0) {
            std::fprintf(stderr,
                         "qelprint: %s is not printed: norvik %s prints the header/footer page number from "
                         "\"Numbering\", which is off (-o bNumbering=1 turns it on)\n",
                         option.c_str(), options.model.c_str());
            continue;
        }
        if (!numbering || !field.taken) continue;
        const std::string value = std::to_string(field.value);
        std::fprintf(stderr,
                     "qelprint: %s is not printed: on norvik %s %s is decided by \"Numbering\" (its Numbering "
                     "Setting): -o %s=%s%s\n",
                     option.c_str(), options.model.c_str(), field.what, field.decides, value.c_str(),
                     NamedChoice(field.decides, value).c_str());
    }
}

// Whether `change` moved a paper size off a paper registered on the printer that it no longer
// lists (deleted since the settings were stored).
bool PaperNoLongerRegistered(const SettingChange& change)
{
    if (change.key != "nPaperSize" && change.key != "nOutPaperSize") return false;
    const long paper = std::strtol(change.before.c_str(), nullptr, 10);
    return paper >= kFirstUserPaperId && paper <= kLastUserPaperId && NamedChoice(change.key, change.before).empty();
}

}  // namespace

// Passes the settings the options built through the printer's constraint rules, as the printing
// preferences' OK would, so that no job asks for a combination the rules forbid. Each setting the
// options of this command gave that the rules changed is told on standard error by its name on the
// sheet and its "-o" key, with the reason of the rule that changed it; a change no rule noted names
// the other options given that it cannot go with. Settings no option gave (the printing
// preferences' own, those that follow the given ones, the credentials the dialogs enter) are
// not told, but for one a rule changed because the printer lacks the unit it needs.
bool ApplyPrinterRules(const JobOptions& options, std::vector<BYTE>& devmode, std::string& error)
{
    // Without the library that holds the rules the pass below changes nothing and tells nothing:
    // the job prints with the settings as given, and the person is told they went unchecked.
    if (const std::string fault = RulesLibraryFault(); !fault.empty())
        std::fprintf(stderr, "qelprint: %s; the settings were not checked by the printer's rules\n", fault.c_str());
    std::vector<SettingChange> changes;
    if (!ApplySheetRules(options, devmode, changes, error)) return false;
    const auto taken = SettingValues(reinterpret_cast<const DModeBlock*>(devmode.data())->oem);
    const std::vector<GivenSetting> given = GivenSettings(options);
    for (const SettingChange& change : changes) {
        // A setting no option gave is told when the printer lacks the unit it needs, or the paper
        // it named was registered on the printer and is no longer: the settings the job starts
        // from ask for what the printer no longer has.
        const bool stored = !FindGiven(given, change.key);
        const bool paperGone = PaperNoLongerRegistered(change);
        if (stored && !change.forUnits && !paperGone) continue;
        const std::string setting =
            change.label.empty() ? "-o " + change.key : change.label + " (-o " + change.key + ")";
        std::string why = change.reason;
        if (!change.causes.empty()) {
            std::string causes;
            for (const std::string& cause : change.causes)
                for (const auto& [key, value] : taken)
                    if (key == cause) causes += (causes.empty() ? "" : ", ") + OptionText(key, value);
            why += " (" + causes + ")";
        }
        if (why.empty() && paperGone)
            why = "the paper it named is no longer registered on the printer (the printer properties' Custom Paper)";
        if (why.empty() && change.noted) why = "the printer's rules do not allow it";
        // The output method of a printer that holds every job for secure print is decided by that
        // device option, whatever else the command gives.
        if (why.empty() && wstr::EqualAsciiI(change.key, "nOutputMethod") && ReadCredentialMode(options).onlySecure)
            why = "the printer holds every job for secure print (\"Secure Print Only\" in the printer properties' "
                  "device options), so its output method is Secure Print";
        if (why.empty()) {
            const std::string others = OtherOptionsText(given, change.key);
            why = others.empty() ? "the model does not allow it"
                                 : "it cannot go with the other options given (" + others + ")";
        }
        std::fprintf(stderr, "qelprint: the printer's rules changed %s from %s to %s%s: %s\n", setting.c_str(),
                     ShownValue(change.key, change.before).c_str(), ShownValue(change.key, change.after).c_str(),
                     stored ? " in the settings the job starts from" : "", why.c_str());
    }
    TellNumberingFieldsDecided(options, reinterpret_cast<const DModeBlock*>(devmode.data())->oem);
    return true;
}

OptionsCheck CheckCommandOptions(const JobOptions& options, bool tilesKeptWatermark, std::string& error)
{
    if (!LoadModelData(error)) return OptionsCheck::Failed;
    std::vector<BYTE> devmode;
    if (!BuildDevMode(options, devmode, error)) return OptionsCheck::Refused;
    // A credential its field cannot take is the command line's mistake as much as a setting is.
    if (const std::string fault = CredentialFault(options); !fault.empty()) {
        error = fault + "; nothing was printed";
        return OptionsCheck::Refused;
    }
    if (!options.pageSettingsFile.empty()) {
        PageSettingsList list;
        if (!ReadPageSettingsFile(options.pageSettingsFile, list, error))
            return error.rfind("cannot read ", 0) == 0 ? OptionsCheck::Failed : OptionsCheck::Refused;
        if (!CheckPageSettingsList(list, options.pageSettingsFile, error)) return OptionsCheck::Refused;
    }
    if (!tilesKeptWatermark) return OptionsCheck::Taken;
    bool fromPreferences = false;
    if (!BuildJobDevMode(options, devmode, fromPreferences, error)) return OptionsCheck::Refused;
    if (reinterpret_cast<const DModeBlock*>(devmode.data())->oem.bWmk) return OptionsCheck::Taken;
    error = std::string("--watermark-tiled repeats the watermark over the page, and the settings ") +
            (fromPreferences ? "accepted in the printing preferences" : "of the printer") +
            " have none turned on: give --watermark TEXT with it";
    return OptionsCheck::Refused;
}

// What a job of the printer would be sent without, where the printer holds it for a password or
// saves it in a box: a secure print without its ID (or, but in Hardened Security Mode, its
// password), a department (account track) or a registered user (user authentication) without
// theirs, a job saved in a user box without the box number or file name. The job carries what the
// user's stored values hold when it starts, unless the printer asks for them then (its dialogs,
// which the command answers with the options). Everything missing is named at once, each with the
// one reason the printer wants it and the option that gives it; empty when nothing is missing.
std::string MissingCredentialsText(const JobOptions& options)
{
    const ModelVariant* variant = FindModel(options.model);
    const ModelRecord* model = g_modelRecord;
    std::u16string name = variant ? PrinterName(*variant) : std::u16string();
    HANDLE printer = nullptr;
    if (!model || !OpenPrinterW(name.data(), &printer, nullptr)) return "";
    DevDMode devDMode{};
    const bool read = ReadPrinterDevDMode(printer, devDMode);
    const DevOption devOption = read ? devDMode.devOption : DevOption{};
    // What the job's start takes: the user's stored values, read as the driver reads them.
    OEMDEV stored{};
    Auth_LoadAuthSetting(printer, &stored, read ? &devOption : nullptr);
    ClosePrinter(printer);
    const CredentialMode mode = ReadCredentialMode(options);
    const bool secure = stored.nOutputMethod == ValueOf(OutputMethodId::SecurePrint);
    const bool accountTrack =
        model->AccountTrackSetting &&
        !Mdl_IsDevOptionValue(&devOption, g_deviceOptionTable, "DevAccountTrack", "DevAccountTrack_Dis");
    const bool userAuthentication = Auth_IsUserAuthOn(model, &devOption, g_deviceOptionTable) != FALSE;
    const bool authenticationAsked = devOption.PopupAuthenticDlg && (accountTrack || userAuthentication);
    std::vector<std::string> missing;
    if (secure && !mode.printTimePassword)
        if (std::string what = SecurePrintMissing(stored, mode); !what.empty()) missing.push_back(std::move(what));
    if (accountTrack && !authenticationAsked && (!stored.szDepartmentName[0] || stored.nDepartmentPassLen <= 0))
        missing.push_back("the printer counts jobs by department (Account Track) and no department and password are "
                          "stored: give --department NAME with the password on a line of standard input, or enter "
                          "them in the printing preferences' Authentication/Department");
    if (userAuthentication && !authenticationAsked && stored.bNamedUser == 1)
        if (std::string what = RegisteredUserMissing(stored, mode); !what.empty()) missing.push_back(std::move(what));
    if (IsBoxOutputMethod(stored.nOutputMethod) && model->BoxSave)
        if (std::string what = BoxMissing(stored); !what.empty()) missing.push_back(std::move(what));
    Auth_WipeSecret(&stored, sizeof stored);
    std::string text;
    for (const std::string& item : missing) text += (text.empty() ? "" : "; ") + item;
    return text;
}

int UnlistedStoredOutputMethod(const JobOptions& options)
{
    const ModelVariant* variant = FindModel(options.model);
    if (!variant || !g_modelRecord || GivesSetting(options.settings, "nOutputMethod")) return -1;
    std::u16string name = PrinterName(*variant);
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) return -1;
    // Read as stored, without the model's list.
    AuthSettingRecord record{};
    const bool read = Auth_ReadBoxAndOutputValues(printer, &record, nullptr, nullptr, nullptr) != FALSE;
    ClosePrinter(printer);
    const BYTE stored = record.outputMethod;
    Auth_WipeRecord(&record);
    return read && !Mdl_FieldTakes("nOutputMethod", stored, g_modelRecord) ? stored : -1;
}

// Why a print without --create-form cannot go on with the job's settings `devmode` when they record
// a form, naming what made them (an "-o" assignment of the form switch, else the settings accepted
// in the printing preferences the job started from); "" when they record none.
std::string FormRecordingProblem(const JobOptions& options, const std::vector<BYTE>& devmode, bool fromPreferences)
{
    constexpr BYTE kCreateOverlayForm = 1;  // Form Overlay "Create Overlay Form"
    if (options.overlay == "create" ||
        reinterpret_cast<const DModeBlock*>(devmode.data())->oem.nOverlay_Switch_op != kCreateOverlayForm)
        return "";
    const std::string recording = "an overlay form (Form Overlay \"Create Overlay Form\"), so a print only asks for "
                                  "the form's file; give --create-form PATH to record the document's first page as a "
                                  "form, or ";
    if (fromPreferences && !GivesSetting(options.settings, "nOverlay_Switch_op"))
        return "the settings accepted in the printing preferences record " + recording +
               "set Form Overlay back to \"Off\" in the printing preferences (--preferences)";
    return "-o nOverlay_Switch_op=1 records " + recording + "leave that setting out";
}

namespace {

constexpr LONG kPostInserterTray1 = 1001, kPostInserterTray2 = 1002;  // per-page paper sources

// The document's staple position a per-page staple stands for (the staple ids 257 to 266 give the
// positions 1, 2, 3, 4, 3, 4, 5, 6, 7, 8); 0 for none.
BYTE StapleModeOf(SHORT staple)
{
    static constexpr BYTE kModes[] = {1, 2, 3, 4, 3, 4, 5, 6, 7, 8};
    return staple >= 257 && staple <= 266 ? kModes[staple - 257] : 0;
}

// Passes the job's settings with `settings` given over them through the printer's rules, as the
// options give settings; the reason of the rule that changed one of them back, or "" when none did.
std::string RulesRefusal(const JobOptions& options, const std::vector<BYTE>& devmode,
                         const std::vector<SettingAssignment>& settings, std::string& error)
{
    JobOptions trialOptions;
    trialOptions.model = options.model;
    trialOptions.settings = settings;
    std::vector<BYTE> trial = devmode;
    std::vector<SettingChange> changes;
    if (!ApplyGivenOptions(trialOptions, trial, error) || !ApplySheetRules(trialOptions, trial, changes, error))
        return "";
    for (const SettingChange& changed : changes) {
        // A setting that follows another (the staple position the binding edge) is not refused.
        if (!GivesSetting(settings, changed.key) || !changed.causes.empty()) continue;
        std::string reason = changed.reason;
        while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.pop_back();
        return reason.empty() ? "the printer's rules do not allow it with the job's settings" : reason;
    }
    return "";
}

// Why the post inserter's trays cannot be chosen, as the paper source lists say it; `fallback` when
// the description data has no such text.
std::string InserterTraysReason(const std::string& fallback)
{
    constexpr LONG kInserterTraysMissing = 326;
    XpdFile* file = Xpd_Open(DescriptionDataPath().c_str(), 0);
    std::string text = file ? MessageText(file, kInserterTraysMissing, "CstMessageStr") : std::string();
    if (file) Xpd_Close(file);
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    return text.empty() ? fallback : text;
}

// Each tray and staple the entries ask for, once, passed through the printer's rules as the
// document's own; false with the first the rules refuse.
bool CheckPageListUnits(const JobOptions& options, const std::vector<BYTE>& devmode, const PageSettingsList& list,
                        std::string& error)
{
    std::set<LONG> traysTried;
    std::set<SHORT> staplesTried;
    for (size_t e = 0; e < list.entries.size(); ++e) {
        const ISPerPage& entry = list.entries[e];
        const LONG tray = entry.nPaperSource;
        const InTrayItem* documentTray = Mdl_FindItemById(g_modelRecord->InTrayTable, tray);
        std::string why;
        if (tray != kDocumentsTray && documentTray && traysTried.insert(tray).second)
            if (const std::string refusal =
                    RulesRefusal(options, devmode, {{"nDefaultSource", std::to_string(tray)}}, error);
                !refusal.empty())
                why = "tray=" + std::string(documentTray->key) + ": " + refusal;
        // The post inserter's trays feed no document; the rules take them as they take the
        // inserter's front cover.
        if (const char* inserterTray = tray == kPostInserterTray1   ? "PITray1"
                                       : tray == kPostInserterTray2 ? "PITray2"
                                                                    : nullptr;
            why.empty() && error.empty() && inserterTray && traysTried.insert(tray).second)
            if (const std::string refusal = RulesRefusal(options, devmode, {{"CoverMFP.bPIFCover", "1"}}, error);
                !refusal.empty())
                why = "tray=" + std::string(inserterTray) + ": " + InserterTraysReason(refusal);
        const BYTE mode = StapleModeOf(entry.nStaple);
        if (why.empty() && error.empty() && mode != 0 && staplesTried.insert(entry.nStaple).second)
            if (const std::string refusal =
                    RulesRefusal(options, devmode, {{"bStaple", "1"}, {"nStapleMode", std::to_string(mode)}}, error);
                !refusal.empty())
                why = "staple=" + std::string(PerPageStapleWord(entry.nStaple)) + ": " + refusal;
        if (!error.empty()) return false;
        if (why.empty()) continue;
        error = EntryPlace(list, options.pageSettingsFile, e) + why + "; nothing was printed";
        return false;
    }
    return true;
}

}  // namespace

OptionsCheck ReadJobPageList(const JobOptions& options, const std::u16string& printerName,
                             const std::vector<BYTE>& devmode, PageSettingsList& list, std::string& error)
{
    const std::string& path = options.pageSettingsFile;
    if (!ReadPageSettingsFile(path, list, error) || !CheckPageSettingsList(list, path, error))
        return OptionsCheck::Failed;
    if (!FindRegisteredPapers(list, printerName, path, error)) return OptionsCheck::Refused;
    return CheckPageListUnits(options, devmode, list, error) ? OptionsCheck::Taken : OptionsCheck::Failed;
}

void TellEntriesBeyondTheDocument(const PageSettingsList& list, const std::string& path, int pages)
{
    for (size_t e = 0; e < list.entries.size(); ++e) {
        const ISPerPage& entry = list.entries[e];
        if (FirstPageOf(entry) <= static_cast<unsigned long>(pages)) continue;
        std::fprintf(stderr, "qelprint: %sthe entry for page %s applied to nothing: the document has %d page%s\n",
                     EntryPlace(list, path, e).c_str(), wstr::ToUtf8(std::u16string(entry.szPageNumber)).c_str(), pages,
                     pages == 1 ? "" : "s");
    }
}

}  // namespace qelprint
