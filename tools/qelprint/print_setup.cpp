// The four models, the sandbox printer and the DEVMODE of the print command.
#include "print_setup.h"
#include "print_settings.h"
#include "print_sheets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "devmode/devmode_ops.h"
#include "devmode/doc_defaults.h"
#include "devmode/paper_list.h"
#include "devmode_block.h"
#include "model.h"
#include "model/paper_lookup.h"
#include "oemdev_checksum.h"
#include "win/advapi32.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace qelprint {

namespace {

constexpr ModelVariant kModels[] = {
    {"8840", "OpMachine1NoBinder", false},
    {"8840P", "OpMachine1", true},
    {"8471", "OpMachine2NoBinder", false},
    {"8471P", "OpMachine2", true},
};

}  // namespace

const char16_t kDriverName[] = u"VARDEN TESSORA norvik PCL XL";

std::vector<RegisteredPaper> RegisteredPapers(const std::string& model)
{
    std::vector<RegisteredPaper> papers;
    const ModelVariant* variant = FindModel(model);
    if (!variant || !g_modelRecord) return papers;
    std::u16string name = PrinterName(*variant);
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) return papers;
    // The printer's paper list as the sheets build it, without the print server's forms.
    OEMDEV record{};
    record.hPrinter = reinterpret_cast<uintptr_t>(printer);
    const PaperListSnapshot list(&record, nullptr);
    for (int i = Mdl_CountItems(g_modelRecord->PaperSizeTable); i < list.Count(); ++i) {
        RegisteredPaper paper;
        WCHAR text[64] = {};
        paper.id = list.IdAt(i);
        if (!list.Describe(i, text, 64, paper.size)) continue;
        paper.name = text;
        papers.push_back(paper);
    }
    ClosePrinter(printer);
    return papers;
}

namespace {

// Selects `valueKey` for the device option `optionKey` in a DevOption; false when the model's
// table lacks either.
bool SelectDeviceOption(DevOption& devOption, const char* optionKey, const char* valueKey)
{
    const DeviceOptionEntry* entry = Mdl_FindItemByKey(g_deviceOptionTable, optionKey);
    if (entry == nullptr || entry->id < 0 || entry->id >= kDevOptionSlots || entry->values == nullptr) return false;
    for (LONG i = 0; entry->values[i].key[0] != '\0'; ++i)
        if (Mdl_KeyEquals(entry->values[i].key, valueKey)) {
            devOption.Option[entry->id] = i;
            return true;
        }
    return false;
}

// Selects the model's own machine, and the perfect binder of a P model, in a DevOption.
bool SelectModelOptions(const ModelVariant& model, DevOption& devOption)
{
    return SelectDeviceOption(devOption, "OpMachine", model.machineValue) &&
           (!model.perfectBinder || SelectDeviceOption(devOption, "OpPerfectBinder", "OpPerfectBinder1"));
}

bool BuildDevDMode(const ModelVariant& model, DevDMode& out, std::string& error)
{
    std::memset(&out, 0, sizeof out);
    const DevOption* defaults = Mdl_DefaultDevOption();
    if (defaults == nullptr) {
        error = "the model data gives no default device options";
        return false;
    }
    std::memcpy(&out.devOption, defaults, sizeof out.devOption);
    if (!SelectModelOptions(model, out.devOption)) {
        error = std::string("the description data has no device option value for model ") + model.name;
        return false;
    }
    return true;
}

bool Lower(std::string_view text, std::string_view expected)
{
    if (text.size() != expected.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != expected[i]) return false;
    return true;
}

}  // namespace

std::span<const ModelVariant> Models() { return kModels; }

const ModelVariant* FindModel(std::string_view name)
{
    for (const ModelVariant& model : kModels)
        if (wstr::EqualAsciiI(model.name, name)) return &model;
    return nullptr;
}

std::string ErrorText(DWORD error)
{
    const std::string code = "(error " + std::to_string(error) + ")";
    switch (error) {
    case ERROR_WRITE_PROTECT: return ": the sandbox " + platform::SandboxRoot() + " is read-only " + code;
    case ERROR_DISK_FULL: return ": the disk is full " + code;
    case ERROR_FILE_TOO_LARGE: return ": the command's file-size limit (ulimit -f) is reached " + code;
    // The state refuses every change when it could not be opened; why is told beside it.
    case ERROR_CANTWRITE: return ": the sandbox's state in " + platform::SandboxRoot() + " cannot be written " + code;
    default: return " " + code;
    }
}

std::u16string PrinterName(const ModelVariant& model) { return u"norvik " + wstr::FromAscii(model.name); }

std::u16string DescriptionDataPath() { return std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_D.XPD"; }

bool LoadModelData(std::string& error)
{
    if (g_modelRecord != nullptr) return true;
    XpdFile* file = Xpd_Open(DescriptionDataPath().c_str(), 0);
    const bool loaded = Mdl_LoadModelFrom(file, nullptr) && g_deviceOptionTable != nullptr;
    // The default document settings come from the description data, as in the libraries.
    if (loaded) Mdl_BuildDefaultOEMDev(file, g_modelRecord, 1, Mdl_GetLocaleDefaultPaperKey(g_modelRecord), nullptr);
    Xpd_Close(file);
    if (loaded) return true;
    Mdl_FreeModel();
    error = "cannot read the description data QELMAR_D.XPD in the driver directory";
    return false;
}

void FreeModelData()
{
    Mdl_FreeModel();
    Mdl_ResetDefaultOEMDev();
}

namespace {

// The options of a job, checked and turned into the private record's values.
struct CheckedOptions {
    const PaperSizeItem* paper = nullptr;
    std::optional<RegisteredPaper> registered;  // the paper, when it is one registered for the printer
    bool landscape = false;
    bool mono = false;
    int nupValue = 0;  // 0 off; 1 to 5 for 2, 4, 6, 9 and 16 pages a sheet
    bool longEdge = false;
    bool shortEdge = false;
    bool createForm = false;
    bool printForm = false;
};

// Checks every option against the model; false with `error` naming the first one refused.
bool CheckOptions(const JobOptions& options, CheckedOptions& checked, std::string& error)
{
    if (FindModel(options.model) == nullptr) {
        error = "unknown model '" + options.model + "' (8840, 8840P, 8471, 8471P)";
        return false;
    }
    if (!LoadModelData(error)) return false;
    checked.paper = FindPaper(options.paper);
    // A paper registered for the printer is taken by its name as the sheets list it.
    if (checked.paper == nullptr)
        for (const RegisteredPaper& paper : RegisteredPapers(options.model))
            if (!checked.registered && NamesPaper(paper.name, options.paper)) checked.registered = paper;
    if (!checked.registered && (checked.paper == nullptr || checked.paper->id == kCustomPaperId)) {
        error = "--paper: unknown paper '" + options.paper + "' (--list-papers lists them)";
        return false;
    }
    if (options.copies < 1 || options.copies > g_modelRecord->CopiesMax || options.copies > 9999) {
        error = "--copies takes 1 to " + std::to_string(g_modelRecord->CopiesMax) + " on this model, not " +
                std::to_string(options.copies);
        return false;
    }
    checked.landscape = Lower(options.orientation, "landscape");
    if (!checked.landscape && !Lower(options.orientation, "portrait")) {
        error = "--orientation takes portrait or landscape, not '" + options.orientation + "'";
        return false;
    }
    checked.mono = Lower(options.color, "mono");
    if (!checked.mono && !Lower(options.color, "color")) {
        error = "--color takes color or mono, not '" + options.color + "'";
        return false;
    }
    // N-up values of the private record: 2, 4, 6, 9 and 16 pages are 1 to 5; posters 7 to 9.
    static constexpr int kPagesPerSheet[] = {1, 2, 4, 6, 9, 16};
    checked.nupValue = -1;
    for (int i = 0; i < 6; ++i)
        if (kPagesPerSheet[i] == options.pagesPerSheet) checked.nupValue = i;
    if (checked.nupValue < 0) {
        error = "--nup takes 1, 2, 4, 6, 9 or 16 pages per sheet, not " + std::to_string(options.pagesPerSheet);
        return false;
    }
    // One sheet a side is no poster: given, the option takes what makes one.
    if (options.poster < (options.given.poster ? 2 : 1) || options.poster > 4) {
        error = "--poster takes 2, 3 or 4 sheets a side, not " + std::to_string(options.poster);
        return false;
    }
    if (options.poster > 1 && checked.nupValue != 0) {
        error = "--poster enlarges one page over several sheets: it cannot go with --nup " +
                std::to_string(options.pagesPerSheet);
        return false;
    }
    checked.longEdge = Lower(options.duplex, "long");
    checked.shortEdge = Lower(options.duplex, "short");
    if (!checked.longEdge && !checked.shortEdge && !Lower(options.duplex, "off")) {
        error = "--duplex takes off, long or short, not '" + options.duplex + "'";
        return false;
    }
    checked.createForm = Lower(options.overlay, "create");
    checked.printForm = Lower(options.overlay, "print");
    if (!checked.createForm && !checked.printForm && !Lower(options.overlay, "none")) {
        error = "overlay must be none, create or print";
        return false;
    }
    return true;
}

// Every option, as when the settings are built over the model's defaults.
constexpr JobOptions::Given kEveryOption{true, true, true, true, true, true, true, true, true};

// The checked options that `given` names over the settings of `oem`; the others are kept.
void ApplyOptions(const JobOptions& options, const CheckedOptions& checked, const JobOptions::Given& given, OEMDEV& oem)
{
    OEMDEV usual{};
    Dm_ResetDocDMode(nullptr, &usual, nullptr, nullptr);
    if (given.orientation) oem.nOrientation = checked.landscape ? 2 : 1;
    if (given.paper && checked.registered) {
        // As the sheet's paper list sets it: the paper's size, the margins of the model's user papers.
        oem.nPaperSize = static_cast<SHORT>(checked.registered->id);
        oem.sizPaper.cx = static_cast<SHORT>(checked.registered->size[0]);
        oem.sizPaper.cy = static_cast<SHORT>(checked.registered->size[1]);
        LONG margins[4];
        std::memcpy(margins, reinterpret_cast<const BYTE*>(g_modelRecord) + offsetof(ModelRecord, UserPaperMargins),
                    sizeof margins);
        oem.rcMargin.left = static_cast<SHORT>(margins[0]);
        oem.rcMargin.top = static_cast<SHORT>(margins[1]);
        oem.rcMargin.right = static_cast<SHORT>(margins[2]);
        oem.rcMargin.bottom = static_cast<SHORT>(margins[3]);
        if (oem.nOutPaperSize == kOutputSameAsPaper || oem.nOutPaperSize == kOutputSameAsPaper2)
            oem.sizOutPaper = oem.sizPaper;
    } else if (given.paper) {
        const PaperSizeItem& paper = *checked.paper;
        oem.nPaperSize = static_cast<SHORT>(paper.id);
        oem.sizPaper.cx = static_cast<SHORT>(paper.width);
        oem.sizPaper.cy = static_cast<SHORT>(paper.length);
        if (paper.marginsPresent) {
            oem.rcMargin.left = static_cast<SHORT>(paper.margins[0]);
            oem.rcMargin.top = static_cast<SHORT>(paper.margins[1]);
            oem.rcMargin.right = static_cast<SHORT>(paper.margins[2]);
            oem.rcMargin.bottom = static_cast<SHORT>(paper.margins[3]);
        }
        // An output paper "same as the document paper" has the document paper's size.
        if (oem.nOutPaperSize == kOutputSameAsPaper || oem.nOutPaperSize == kOutputSameAsPaper2)
            oem.sizOutPaper = oem.sizPaper;
    }
    if (given.copies) oem.nCopies = static_cast<WORD>(options.copies);
    if (given.collate) oem.bCollate = options.collate ? 1 : 0;
    if (given.duplex) {
        const bool twoSided = checked.longEdge || checked.shortEdge;
        oem.nDuplex = twoSided ? 2 : 1;
        // Two-sided pages turn on the bound edge: the left edge is the long edge of a portrait
        // sheet, the top edge that of a landscape one.
        if (twoSided) oem.nBinding = checked.longEdge == (oem.nOrientation == 2) ? kBindingTop : kBindingLeft;
    }
    if (given.color) oem.nColorMode = checked.mono ? 1 : 0;
    // N-up (1 to 5) and posters (7 to 9) share the record's layout: one page a sheet ends an N-up
    // layout, a poster of one sheet ends a poster.
    const bool nupLayout = oem.bNup && oem.nNup >= 1 && oem.nNup <= 5;
    const bool posterLayout = oem.bNup && oem.nNup >= 7 && oem.nNup <= 9;
    if (checked.nupValue > 0) {
        oem.bNup = 1;
        oem.nNup = static_cast<BYTE>(checked.nupValue);
    } else if (options.poster > 1) {
        oem.bNup = 1;
        oem.nNup = static_cast<BYTE>(options.poster + 5);
    } else if ((given.pagesPerSheet && nupLayout) || (given.poster && posterLayout)) {
        oem.bNup = usual.bNup;
        oem.nNup = usual.nNup;
    }
    if (given.booklet && options.booklet) oem.nDuplex = 3;
    if (checked.createForm) oem.nOverlay_Switch_op = 1;
    if (checked.printForm) {
        oem.nOverlay_Switch_op = 2;
        oem.nFormListPos = static_cast<SHORT>(options.formNumber - 1);
        oem.nOverlay = 2;     // every page
        oem.nFormLaying = 0;  // under the page
    }
    if (!options.pageSettingsFile.empty()) oem.CoverMFP.bUsePerPageSet = 1;
}

// Settings the options changed from those they were given over (the model's factory settings, or
// the settings kept) are no longer the Easy Set those came from: they belong to no Easy Set
// ("Untitled"), as the sheet marks the settings a person changes, so that a sheet opened on them
// offers to save them and applies no set over them. A set the "-o" assignments name themselves
// is kept.
void MarkChangedSettingsUntitled(const JobOptions& options, const OEMDEV& base, OEMDEV& oem)
{
    constexpr BYTE kNoEasySet = 3;
    if (GivesSetting(options.settings, "byEasySetKind") || GivesSetting(options.settings, "szEasySetName")) return;
    if (std::memcmp(&base, &oem, offsetof(OEMDEV, dwChecksum)) == 0) return;
    oem.byEasySetKind = kNoEasySet;
    std::memset(oem.szEasySetName, 0, sizeof oem.szEasySetName);
}

// The options `given` names and the named settings over the settings `block` holds, then its
// checksum and public fields written from its record.
bool ApplyOptionsToBlock(const JobOptions& options, const JobOptions::Given& given, const OEMDEV& base,
                         DModeBlock& block, std::string& error)
{
    CheckedOptions checked;
    if (!CheckOptions(options, checked, error)) return false;
    OEMDEV& oem = block.oem;
    ApplyOptions(options, checked, given, oem);
    if (!ApplySettingAssignments(oem, options.settings, error)) return false;
    MarkChangedSettingsUntitled(options, base, oem);
    Oem_StoreChecksum(oem);

    DEVMODEW& dm = block.devmode;
    const std::u16string name = PrinterName(*FindModel(options.model));
    Dm_UpdateCmnDModeArea(&dm, &oem, nullptr, nullptr, name.c_str());
    dm.dmFields |= DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLLATE | DM_DUPLEX | DM_COLOR;
    dm.dmCollate = oem.bCollate ? 1 : 0;
    return true;
}

}  // namespace

bool BuildDevMode(const JobOptions& options, std::vector<BYTE>& devmode, std::string& error)
{
    CheckedOptions checked;
    if (!CheckOptions(options, checked, error)) return false;

    // The model's defaults first, then the user's options and named settings over them; the
    // public fields are then written from the record.
    DModeBlock block{};
    DEVMODEW& dm = block.devmode;
    dm.dmSpecVersion = kDevModeSpecVersion;
    dm.dmDriverVersion = kDriverVersion;
    dm.dmSize = kDevModePublicSize;
    dm.dmDriverExtra = kDevModeDriverExtra;
    block.stamp = kDevModeBlockStamp;
    Dm_ResetDocDMode(nullptr, &block.oem, nullptr, nullptr);
    // The factory settings are the record that options giving nothing but the model make.
    JobOptions factory;
    factory.model = options.model;
    CheckedOptions factoryChecked;
    OEMDEV usual = block.oem;
    if (CheckOptions(factory, factoryChecked, error)) ApplyOptions(factory, factoryChecked, kEveryOption, usual);
    if (!ApplyOptionsToBlock(options, kEveryOption, usual, block, error)) return false;

    const BYTE* bytes = reinterpret_cast<const BYTE*>(&block);
    devmode.assign(bytes, bytes + kDevModeWithExtraSize);
    return true;
}

JobOptions::Given GivenOptions(const JobOptions& options)
{
    const JobOptions usual;
    JobOptions::Given given = options.given;
    given.paper |= options.paper != usual.paper;
    given.copies |= options.copies != usual.copies;
    given.collate |= options.collate != usual.collate;
    given.duplex |= options.duplex != usual.duplex;
    given.orientation |= options.orientation != usual.orientation;
    given.color |= options.color != usual.color;
    given.pagesPerSheet |= options.pagesPerSheet != usual.pagesPerSheet;
    given.poster |= options.poster != usual.poster;
    given.booklet |= options.booklet != usual.booklet;
    return given;
}

bool ApplyGivenOptions(const JobOptions& options, std::vector<BYTE>& devmode, std::string& error)
{
    if (devmode.size() != kDevModeWithExtraSize) {
        error = "the settings to change are no settings of this driver";
        return false;
    }
    DModeBlock block{};
    std::memcpy(&block, devmode.data(), kDevModeWithExtraSize);
    const OEMDEV base = block.oem;
    if (!ApplyOptionsToBlock(options, GivenOptions(options), base, block, error)) return false;
    std::memcpy(devmode.data(), &block, kDevModeWithExtraSize);
    return true;
}

namespace {

// The printer's default settings as an application is given them: its stored DEVMODE, the user's
// own else the printer's (as the printer was installed with it, or a settings-file import or an
// application stored it); false when the printer is not installed or the DEVMODE is not one of
// this driver whose private record passes its checks.
bool ReadPrinterDefaults(const JobOptions& options, std::vector<BYTE>& devmode)
{
    std::u16string name = PrinterName(*FindModel(options.model));
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!platform::PrinterExists(name) || !OpenPrinterW(name.data(), &printer, &defaults)) return false;
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(std::max<DWORD>(needed, sizeof(PRINTER_INFO_2W)));
    const bool read = needed && GetPrinterW(printer, 2, info.data(), static_cast<DWORD>(info.size()), &needed);
    ClosePrinter(printer);
    if (!read) return false;
    PRINTER_INFO_2W printerInfo;
    std::memcpy(&printerInfo, info.data(), sizeof printerInfo);
    const auto* stored = reinterpret_cast<const BYTE*>(printerInfo.pDevMode);
    const size_t available = stored ? info.data() + info.size() - stored : 0;
    DEVMODEW header{};
    if (available < kDevModeWithExtraSize) return false;
    std::memcpy(&header, stored, sizeof header);
    OEMDEV record;
    if (header.dmSize != kDevModePublicSize || header.dmDriverExtra != kDevModeDriverExtra ||
        !Dm_CopyValidOEMDev(printerInfo.pDevMode, available, &record))
        return false;
    devmode.assign(stored, stored + kDevModeWithExtraSize);
    RepairStoredSettings(devmode, "the printer's default settings");
    return true;
}

// The settings stored for the printer that a job starts from, before any option: with
// `overPreferences`, those last accepted in the printing preferences (`fromPreferences` true), else
// the printer's default settings; false when there are none, and the job starts from the
// description data's.
bool ReadStoredStartingSettings(const JobOptions& options, std::vector<BYTE>& devmode, bool& fromPreferences)
{
    if (!options.overPreferences || !FindModel(options.model)) return false;
    fromPreferences = LoadSheetSettings(options, devmode);
    return fromPreferences || ReadPrinterDefaults(options, devmode);
}

}  // namespace

bool BuildJobDevMode(const JobOptions& options, std::vector<BYTE>& devmode, bool& fromPreferences, std::string& error)
{
    fromPreferences = false;
    std::vector<BYTE> start;
    // Over the description data's settings every option applies, as it has its value.
    if (!ReadStoredStartingSettings(options, start, fromPreferences)) return BuildDevMode(options, devmode, error);
    if (!ApplyGivenOptions(options, start, error)) return false;
    devmode = std::move(start);
    return true;
}

namespace {

// What is wrong with the installed printer's stored settings: its driver, its DEVMODE (with the
// document record inside) and the four chunks of the printer-wide record. Empty when sound.
std::string StoredPrinterFault(std::u16string& name)
{
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterW(name.data(), &printer, &defaults)) return "cannot be opened";
    std::string fault;
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info;
    // Another process may make the record longer between the two calls (a longer comment): that
    // is no damage, and the record is read again at the size the refusal gives.
    bool read = false;
    for (int attempt = 0; attempt < 8 && !read; ++attempt) {
        info.assign(std::max<DWORD>(needed, sizeof(PRINTER_INFO_2W)), 0);
        read = GetPrinterW(printer, 2, info.data(), static_cast<DWORD>(info.size()), &needed);
        if (!read && GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    }
    OEMDEV record;
    if (!read) {
        fault = "has no readable settings";
    } else {
        PRINTER_INFO_2W printerInfo;
        std::memcpy(&printerInfo, info.data(), sizeof printerInfo);
        const size_t available = info.data() + info.size() - reinterpret_cast<BYTE*>(printerInfo.pDevMode);
        if (printerInfo.pDriverName == nullptr || std::u16string(printerInfo.pDriverName) != kDriverName)
            fault = "has another driver";
        else if (printerInfo.pDevMode == nullptr || !Dm_CopyValidOEMDev(printerInfo.pDevMode, available, &record))
            fault = "has a damaged DEVMODE";
    }
    for (const DevDModeChunk& chunk : kDevDModeChunks) {
        if (!fault.empty()) break;
        DWORD type = 0, size = 0;
        std::u16string value(chunk.name);
        std::vector<BYTE> bytes(chunk.size + 1);
        if (GetPrinterDataW(printer, value.data(), &type, bytes.data(), static_cast<DWORD>(bytes.size()), &size) !=
                ERROR_SUCCESS ||
            type != REG_BINARY || size != chunk.size)
            fault = "has a damaged printer-wide record";
    }
    ClosePrinter(printer);
    return fault;
}

// The driver's registration as the command makes it: its name and its files in the driver folder.
void DescribeDriver(platform::PrinterInstall& install)
{
    install.driverName = kDriverName;
    install.driverFile = u"QELMAR_G.DLL";
    install.configFile = u"QELMAR_C.DLL";
    install.dataFile = u"QELMAR_D.XPD";
    install.dependentFiles = {u"QELMAR_X.DLL", u"QELMAR_U.DLL", u"QELMAR_F.DLL", u"QELMAR_J.DLL",
                              u"QELMAR_C.XPD", u"QELMAR_M.XPD", u"QELMAR__.XPD"};
}

// A stored value as a message quotes it: whole up to 40 characters, else its start and its length.
std::string QuotedValue(std::u16string_view value)
{
    constexpr size_t kShown = 40;
    if (value.size() <= kShown) return "\"" + wstr::ToUtf8(value) + "\"";
    return "\"" + wstr::ToUtf8(value.substr(0, kShown)) + "...\" (" + std::to_string(value.size()) + " characters)";
}

// The names of a list of files ("a\0b\0\0"), each without its folder.
std::vector<std::u16string> FileNames(const char16_t* list)
{
    std::vector<std::u16string> names;
    for (const char16_t* name = list; name && *name; name += std::char_traits<char16_t>::length(name) + 1) {
        const std::u16string_view path(name);
        names.emplace_back(path.substr(path.find_last_of(u'\\') + 1));
    }
    return names;
}

// What is wrong with the installed driver's registration against the one the command makes
// (`expected`): a value that names no plain file of the driver folder, or another file than the
// driver's (a value damaged in the sandbox's store); empty when it is the driver's.
std::string DriverRegistrationFault(std::u16string& printerName, const platform::PrinterInstall& expected)
{
    if (platform::DriverFileFault file; platform::FindDriverFileFault(kDriverName, file))
        return "value \"" + wstr::ToUtf8(file.valueName) + "\" is " + QuotedValue(file.value) +
               ", not a file name in the driver folder";
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterW(printerName.data(), &printer, &defaults)) return "";
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
    std::vector<BYTE> buffer(std::max<DWORD>(needed, sizeof(DRIVER_INFO_3W)));
    const bool read = needed && GetPrinterDriverW(printer, nullptr, 3, buffer.data(), needed, &needed);
    ClosePrinter(printer);
    if (!read) return "registration cannot be read";
    DRIVER_INFO_3W info;
    std::memcpy(&info, buffer.data(), sizeof info);
    const struct {
        const char* value;
        const char16_t* stored;
        const std::u16string& wanted;
    } files[] = {
        {"Driver", info.pDriverPath, expected.driverFile},
        {"Configuration File", info.pConfigFile, expected.configFile},
        {"Data File", info.pDataFile, expected.dataFile},
    };
    for (const auto& file : files) {
        const std::vector<std::u16string> names = FileNames(file.stored);
        const std::u16string name = names.empty() ? std::u16string() : names.front();
        if (!wstr::EqualI(name, file.wanted))
            return "value \"" + std::string(file.value) + "\" is " + QuotedValue(name) + ", not " +
                   wstr::ToUtf8(file.wanted);
    }
    const std::vector<std::u16string> dependent = FileNames(info.pDependentFiles);
    if (!std::equal(dependent.begin(), dependent.end(), expected.dependentFiles.begin(), expected.dependentFiles.end(),
                    [](const std::u16string& a, const std::u16string& b) { return wstr::EqualI(a, b); }))
        return "list \"Dependent Files\" is not the driver's";
    return "";
}

bool SameFolder(const std::string& a, const std::string& b)
{
    std::error_code ec;
    return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

// The driver's own libraries that a job starts, in the order they start: those that load no
// sibling at their start first (dialogs, pictures and texts, JPEG, fonts), then the ones whose
// start loads them, so that no library starts twice.
constexpr const char16_t* kDriverLibraries[] = {u"QELMAR_S.DLL", u"QELMAR_R.DLL", u"QELMAR_J.DLL",
                                                u"QELMAR_F.DLL", u"QELMAR_D.DLL", u"QELMAR_U.DLL",
                                                u"QELMAR_X.DLL", u"QELMAR_G.DLL", u"QELMAR_C.DLL"};

bool IsDriverLibrary(std::u16string_view name)
{
    return std::any_of(std::begin(kDriverLibraries), std::end(kDriverLibraries),
                       [name](const char16_t* own) { return wstr::EqualI(name, own); });
}

std::u16string InDriverFolder(std::u16string_view file)
{
    return std::u16string(platform::kPrinterDriverDirectory) + u"\\" + std::u16string(file);
}

std::string FileNameOf(const std::u16string& path) { return wstr::ToUtf8(path.substr(path.find_last_of(u'\\') + 1)); }

// Why the library at the Windows path `library` is missing: "the printer's library X is missing
// from the driver folder D"; empty when it is there.
std::string MissingLibraryText(const std::u16string& library)
{
    std::string host;
    std::error_code ec;
    if (!platform::MapWindowsPath(library, host) || std::filesystem::exists(host, ec)) return "";
    return "the printer's library " + FileNameOf(library) + " is missing from the driver folder " +
           std::filesystem::path(host).parent_path().string();
}

// What the printer's sheets call in QELMAR_U: the procedures of the pages of both sheets, in which
// the printer's rules run as settings change. A library of that name without them is another one.
constexpr const char* kRulesLibraryExports[] = {
    "Prc_DocMyTabProc",        "Prc_DocPaper1Proc",   "Prc_DocPaper2Proc",      "Prc_DocFinishingProc_T2",
    "Prc_DocCoverPageProc_T3", "Prc_DocWOProc",       "Prc_DocQualityMonoProc", "Prc_DocOtherProc",
    "Prc_PrnDeviceOptionProc", "Prc_PrnSettingsProc",
};

// Why the library at `library` cannot be loaded, or lacks one of `exports`; empty when it loads
// with all of them (it is freed again).
std::string UnloadableLibraryText(const std::u16string& library, std::span<const char* const> exports = {})
{
    HMODULE module = LoadLibraryW(library.c_str());
    if (module != nullptr) {
        const auto lacking = std::find_if(exports.begin(), exports.end(),
                                          [module](const char* name) { return !GetProcAddress(module, name); });
        FreeLibrary(module);
        if (lacking == exports.end()) return "";
        return "the printer's library " + FileNameOf(library) +
               " is not the printer's user-interface library: it lacks " + *lacking +
               ", which the printer's sheets call";
    }
    const DWORD error = GetLastError();
    const char* why = error == ERROR_BAD_FORMAT        ? "it is not a library for this system"
                      : error == ERROR_DLL_INIT_FAILED ? "it refused to start"
                      : error == ERROR_MOD_NOT_FOUND   ? "a library it needs is missing"
                      : error == ERROR_PROC_NOT_FOUND  ? "it lacks a function the driver calls"
                                                       : "it cannot be read";
    return "the printer's library " + FileNameOf(library) + " cannot be loaded: " + why + " (error " +
           std::to_string(error) + ")";
}

}  // namespace

std::vector<std::u16string> PrinterLibraries(const JobOptions& options)
{
    const ModelVariant* model = FindModel(options.model);
    if (model == nullptr) return {};
    std::u16string name = PrinterName(*model);
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterW(name.data(), &printer, &defaults)) return {};
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
    std::vector<BYTE> buffer(std::max<DWORD>(needed, 1));
    std::vector<std::u16string> libraries;
    if (needed != 0 && GetPrinterDriverW(printer, nullptr, 3, buffer.data(), needed, &needed)) {
        const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
        if (info->pDriverPath) libraries.push_back(info->pDriverPath);
        if (info->pConfigFile) libraries.push_back(info->pConfigFile);
        // The spooler reports the list's entries as they are stored: only the driver's own
        // libraries among them are taken, each from the driver folder.
        for (const char16_t* file = info->pDependentFiles; file && *file; file += std::u16string_view(file).size() + 1)
            if (IsDriverLibrary(file)) libraries.push_back(InDriverFolder(file));
    }
    ClosePrinter(printer);
    return libraries;
}

HeldDriverLibraries::HeldDriverLibraries(const JobOptions& options)
{
    // A printer that cannot be opened, or whose driver registration is refused, holds nothing.
    if (PrinterLibraries(options).empty()) return;
    for (const char16_t* name : kDriverLibraries)
        if (HMODULE module = LoadLibraryW(InDriverFolder(name).c_str())) held_.push_back(module);
}

HeldDriverLibraries::~HeldDriverLibraries()
{
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) FreeLibrary(*it);
}

std::string DriverLibraryFault(const JobOptions& options)
{
    const std::vector<std::u16string> libraries = PrinterLibraries(options);
    // A missing file is named first: the others may fail only because they load it.
    for (const std::u16string& library : libraries)
        if (std::string text = MissingLibraryText(library); !text.empty()) return text;
    for (const std::u16string& library : libraries)
        if (std::string text = UnloadableLibraryText(library); !text.empty()) return text;
    return "";
}

std::string RulesLibraryFault()
{
    const std::u16string library = InDriverFolder(u"QELMAR_U.DLL");
    std::string text = MissingLibraryText(library);
    return text.empty() ? UnloadableLibraryText(library, kRulesLibraryExports) : text;
}

bool EnsurePrinter(const JobOptions& options, const std::string& driverHostDirectory, std::string& error,
                   bool* installed)
{
    if (installed) *installed = false;
    const ModelVariant* model = FindModel(options.model);
    if (model == nullptr) {
        error = "unknown model '" + options.model + "'";
        return false;
    }
    std::u16string name = PrinterName(*model);
    // The driver's libraries and data come from this folder only, whatever the sandbox recorded.
    platform::MountDirectory(platform::kPrinterDriverDirectory, driverHostDirectory);
    // What the printer is installed with, built from the description data only when it is to be
    // installed or its driver updated: a printer that is there already needs none of it.
    platform::PrinterInstall install;
    const auto prepare = [&]() -> bool {
        // The printer gets the model's factory settings, whatever the command that installs it
        // asks for its own job: they are the printer's settings and its Factory Defaults set,
        // which every later print and sheet starts from.
        JobOptions factory;
        factory.model = options.model;
        std::vector<BYTE> devmode;
        DevDMode devDMode;
        if (!BuildDevMode(factory, devmode, error) || !BuildDevDMode(*model, devDMode, error)) return false;

        install.name = name;
        install.port = u"FILE:";
        install.driverHostDirectory = driverHostDirectory;
        DescribeDriver(install);
        install.devMode = devmode;
        // The printer-wide settings go in with the printer, so no other command sees it without them.
        const BYTE* bytes = reinterpret_cast<const BYTE*>(&devDMode);
        for (const DevDModeChunk& chunk : kDevDModeChunks)
            install.printerData.push_back({u"", chunk.name, REG_BINARY,
                                           std::vector<BYTE>(bytes + chunk.offset, bytes + chunk.offset + chunk.size)});
        // The settings the printer is installed with are its defaults too: the sheet's Restore Defaults
        // and the factory Easy Set give them, so a new printer's sheet opens on its factory set.
        const BYTE* record = reinterpret_cast<const BYTE*>(&reinterpret_cast<const DModeBlock*>(devmode.data())->oem);
        install.printerData.push_back(
            {u"", u"DefaultOEMDEV", REG_BINARY, std::vector<BYTE>(record, record + sizeof(OEMDEV))});
        return true;
    };

    if (platform::PrinterExists(name)) {
        // The driver's registration names the driver's own files; one damaged in the store (a
        // value naming another file, or none of the driver folder) is made again before any
        // library is loaded, as an upgrade makes it: the printer keeps its settings.
        platform::PrinterInstall expected;
        DescribeDriver(expected);
        if (const std::string damaged = DriverRegistrationFault(name, expected); !damaged.empty()) {
            std::fprintf(stderr, "qelprint: the installed driver's %s; it is registered again\n", damaged.c_str());
            DWORD code = 0;
            if (!prepare()) return false;
            if (!platform::UpdatePrinterDriver(install, &code)) {
                error = "cannot register the printer driver again" + ErrorText(code);
                return false;
            }
        }
        const std::string fault = StoredPrinterFault(name);
        if (fault.empty()) {
            const std::string installed = platform::InstalledDriverDirectory(kDriverName);
            if (SameFolder(installed, driverHostDirectory)) return true;
            // Another driver folder than the installed one: the driver is updated, as an upgrade
            // does; the printer keeps its settings.
            DWORD code = 0;
            if (!prepare()) return false;
            if (!platform::UpdatePrinterDriver(install, &code)) {
                error = "cannot update the printer driver" + ErrorText(code);
                return false;
            }
            std::fprintf(stderr, "qelprint: printer driver updated from %s to %s\n", installed.c_str(),
                         driverHostDirectory.c_str());
            return true;
        }
        std::fprintf(stderr, "qelprint: the stored printer \"%s\" %s; it is installed again\n",
                     wstr::ToUtf8(name).c_str(), fault.c_str());
        install.replaceExisting = true;
    }
    // A new sandbox gets the public users' folder every such machine has, where shared files such
    // as form files are kept (a folder that is there already is left as it is).
    CreateDirectoryW(u"C:\\Users", nullptr);
    CreateDirectoryW(u"C:\\Users\\Public", nullptr);
    if (!prepare()) return false;
    DWORD code = 0;
    // Another command may have installed it meanwhile: then it is there, whole.
    if (!platform::InstallPrinter(install, &code)) {
        if (code == ERROR_PRINTER_ALREADY_EXISTS) return true;
        error = "cannot install the printer" + ErrorText(code);
        return false;
    }
    if (installed) *installed = true;
    return true;
}

namespace {

// The set-up stores the description data's default device options as the printer-wide record; the
// data serves the whole family, so that record names the first machine and no perfect binder for
// every model. The model's own machine and binder are then selected in it, as the installer of a
// model does; the rest of what the set-up stored is kept.
void SelectInstalledModelOptions(const ModelVariant& model)
{
    std::string error;
    if (!LoadModelData(error)) return;
    std::u16string name = PrinterName(model);
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(name.data(), &printer, &defaults)) return;
    DevDMode record{};
    auto* bytes = reinterpret_cast<BYTE*>(&record);
    if (ReadPrinterDevDMode(printer, record) && SelectModelOptions(model, record.devOption))
        for (const DevDModeChunk& chunk : kDevDModeChunks) {
            std::u16string value(chunk.name);
            SetPrinterDataW(printer, value.data(), REG_BINARY, bytes + chunk.offset, chunk.size);
        }
    ClosePrinter(printer);
}

}  // namespace

bool ReadPrinterDevDMode(HANDLE printer, DevDMode& record)
{
    auto* bytes = reinterpret_cast<BYTE*>(&record);
    for (const DevDModeChunk& chunk : kDevDModeChunks) {
        std::u16string value(chunk.name);
        DWORD type = 0, size = 0;
        if (GetPrinterDataW(printer, value.data(), &type, bytes + chunk.offset, chunk.size, &size) != ERROR_SUCCESS ||
            type != REG_BINARY || size != chunk.size)
            return false;
    }
    return true;
}

// Tells the printer interface library of a printer just added, as the spooler does: the library
// sets the printer up (its default watermarks, Easy Set presets, password data and printer-wide
// device record), so that the printer is the same whether a print or a sheet opens it first.
void InitializeNewPrinter(const JobOptions& options)
{
    const ModelVariant* model = FindModel(options.model);
    if (model == nullptr) return;
    const std::u16string name = PrinterName(*model);
    constexpr int kPrinterEventInitialize = 3;
    const std::u16string path = std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_C.DLL";
    HMODULE library = LoadLibraryW(path.c_str());
    auto event = library ? GetProcAddressAs<BOOL (*)(LPWSTR, int, DWORD, LPARAM)>(library, "DrvPrinterEvent") : nullptr;
    if (event) {
        std::u16string printer = name;
        event(printer.data(), kPrinterEventInitialize, 0, 0);
    }
    if (library) FreeLibrary(library);
    SelectInstalledModelOptions(*model);
}

}  // namespace qelprint
