// Easy Set presets: "EasySet" of QELMAR_D.XPD lists them (key -> settings file beside QELMAR_U),
// "EasySetName_<key>" names them. One pass per printer stores them as its shared sets and marks
// printer data "SetEasySetPreset".
#include "easyset/easyset_presets.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devmode/devmode_ops.h"
#include "devmode/doc_defaults.h"
#include "oemdev_checksum.h"
#include "proc/proc_context.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "settings_file/oemdev_section.h"
#include "sibling.h"
#include "ui/ui_common.h"
#include "win/kernel32.h"
#include "win/winspool.h"
#include "win/wstr.h"
#include "xpd/xpd_records.h"

namespace {

struct DocumentDeleter {
    void operator()(SettingsText* d) const { Es_FreeSettingsText(d); }
};
using Document = std::unique_ptr<SettingsText, DocumentDeleter>;

constexpr BYTE kAllFlags[8] = {1, 1, 1, 1, 1, 1, 1, 1};

bool SameKey(const char* a, const char* b)
{
    for (size_t i = 0; i < 259; ++i) {
        const char ca = static_cast<char>(std::tolower(static_cast<unsigned char>(a[i])));
        const char cb = static_cast<char>(std::tolower(static_cast<unsigned char>(b[i])));
        if (ca != cb) return false;
        if (!ca) return true;
    }
    return true;
}

bool SameTextIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
        if (x != y) return false;
    }
    return true;
}

std::u16string Field(const WCHAR* field, size_t chars)
{
    return std::u16string(field, std::find(field, field + chars, u'\0'));
}

bool ReadDword(HANDLE printer, const char16_t* name, DWORD* value)
{
    std::u16string n = name;
    DWORD type = 0, needed = 0;
    return GetPrinterDataW(printer, n.data(), &type, reinterpret_cast<BYTE*>(value), 4, &needed) == ERROR_SUCCESS &&
           needed == 4;
}

// The preset's model fits the driver: the same name, or for a monochrome driver ("... Mono")
// a name that begins with the driver's name without that ending.
bool ModelFits(HANDLE printer, std::u16string_view driver, std::u16string_view model)
{
    if (Mdl_IsMonoDriver(printer, nullptr) && driver.size() >= 5)
        return model.starts_with(driver.substr(0, driver.size() - 5));
    return model == driver;
}

}  // namespace

void Es_DecodePresetComment(const WCHAR* text, WCHAR out[256])
{
    std::memset(out, 0, 256 * sizeof(WCHAR));
    size_t n = 0;
    for (size_t i = 0; text && text[i] && n < 255; ++i) {
        if (text[i] != u'\\') {
            out[n++] = text[i];
            continue;
        }
        const WCHAR next = text[i + 1];
        if (!next) break;
        ++i;
        if (next == u'n') {
            if (n + 2 > 255) break;  // a line break that does not fit whole is left out
            out[n++] = u'\r';
            out[n++] = u'\n';
        } else if (next != u'r') {
            // Two backslashes give one; before any other character the backslash alone goes.
            out[n++] = next;
        }
    }
}

BOOL Es_LoadPresetNames(XpdFile* file, EasySetPresetNames* out)
{
    if (!out) return FALSE;
    *out = {};
    std::vector<EasySetPresetName> names;
    Xpd_VisitTextItems(file, "EasySet", [&](const char* key, const XpdTextItem&) {
        EasySetPresetName name{};
        const size_t length = std::min(std::strlen(key), sizeof name.key - 1);
        std::memcpy(name.key, key, length);
        names.push_back(name);
        return true;
    });
    for (EasySetPresetName& name : names) {
        const std::string entry = std::string("EasySetName_") + name.key;
        Xpd_VisitTextItems(file, entry.c_str(), [&](const char* key, const XpdTextItem& item) {
            if (SameKey(key, "name")) {
                Xpd_ReadWString(file, item.text, name.name, 32);
            } else if (SameKey(key, "comment")) {
                WCHAR raw[300] = {};
                Xpd_ReadWString(file, item.text, raw, 300);
                Es_DecodePresetComment(raw, name.comment);
            }
            return true;
        });
    }
    if (names.empty()) return TRUE;
    out->names = static_cast<EasySetPresetName*>(LocalAlloc(LPTR, names.size() * sizeof(EasySetPresetName)));
    if (!out->names) return FALSE;
    std::copy(names.begin(), names.end(), out->names);
    out->count = static_cast<int>(names.size());
    return TRUE;
}

void Es_FreePresetNames(EasySetPresetNames* names)
{
    if (!names) return;
    LocalFree(names->names);
    *names = {};
}

void Es_FilterFontSubstitutions(OEMDEV* record)
{
    if (!record) return;
    const OEMDEV& table = Mdl_DefaultOEMDev();
    const int tableCount = std::min<int>(table.SubFontEntryNum, 27);
    const int count = std::min<int>(record->SubFontEntryNum, 27);
    struct Kept {
        char face[32];
        BYTE index;
        char device[32];
    };
    std::vector<Kept> kept;
    for (int i = 0; i < count; ++i) {
        char face[32] = {};
        std::memcpy(face, record->SubTTFontName[i], 31);
        for (int t = 0; t < tableCount; ++t) {
            char known[32] = {};
            std::memcpy(known, table.SubTTFontName[t], 31);
            if (lstrcmpiA(face, known) != 0) continue;
            Kept k{};
            std::memcpy(k.face, known, 32);
            k.index = table.bySubPrnFontIndex[t];
            std::memcpy(k.device, table.SubPrnFontName[t], 32);
            kept.push_back(k);
            break;
        }
    }
    std::memset(record->SubTTFontName, 0, sizeof record->SubTTFontName);
    std::memset(record->bySubPrnFontIndex, 0, sizeof record->bySubPrnFontIndex);
    std::memset(record->SubPrnFontName, 0, sizeof record->SubPrnFontName);
    std::memset(record->SubTTFontNameNumber, 0, sizeof record->SubTTFontNameNumber);
    for (size_t i = 0; i < kept.size(); ++i) {
        std::memcpy(record->SubTTFontName[i], kept[i].face, 32);
        record->bySubPrnFontIndex[i] = kept[i].index;
        std::memcpy(record->SubPrnFontName[i], kept[i].device, 32);
        DWORD sum = 0;
        for (int b = 0; b < 32; ++b) sum += static_cast<BYTE>(kept[i].face[b]);
        record->SubTTFontNameNumber[i] = sum;
    }
    record->SubFontEntryNum = static_cast<WORD>(kept.size());
}

void Es_LocalizePresetWatermark(OEMDEV* record)
{
    if (!record || !record->WmkInfo.szKey[0]) return;
    const WatermarkInfo* table = Ui_DefaultWatermarks();
    if (!table || !table[0].szWmkTitle[0]) return;
    char key[32] = {};
    std::memcpy(key, record->WmkInfo.szKey, 31);
    for (int i = 0; i < kDefaultWatermarkCount; ++i) {
        char known[32] = {};
        std::memcpy(known, table[i].szKey, 31);
        if (!known[0] || lstrcmpiA(key, known) != 0) continue;
        // Each field keeps its terminator: the title and face take 31 characters, the text 128.
        // Both records are packed, so their texts may lie at odd addresses: they move as bytes.
        auto copy = [](WCHAR* to, const WCHAR* from, size_t chars) {
            std::memset(to, 0, (chars + 1) * sizeof(WCHAR));
            size_t length = 0;
            for (char16_t c = 0; length < chars; ++length) {
                std::memcpy(&c, from + length, sizeof c);
                if (c == 0) break;
            }
            std::memcpy(to, from, length * sizeof(WCHAR));
        };
        copy(record->WmkInfo.szWmkTitle, table[i].szWmkTitle, 31);
        copy(record->WmkInfo.szWmkStr, table[i].szWmkStr, 128);
        copy(record->WmkInfo.szFontName, table[i].szFontName, 31);
        return;
    }
}

EasySetRecord* Es_BuildPresetRecord(LPCWSTR path, const EasySetPresetNames* names, const char* key)
{
    Document file(Es_LoadSettingsFile(path));
    if (!file) return nullptr;
    const EasySetPresetName* name = nullptr;
    for (int i = 0; names && i < names->count; ++i)
        if (SameKey(names->names[i].key, key)) {
            name = &names->names[i];
            break;
        }
    EasySetHeader header{};
    std::memcpy(header.magic, kEasySetMagic, 4);
    int fromTable = 0;
    Es_SerializeDriverInfo(0, file.get(), name, &header, &fromTable);
    header.defaultSet = header.iconOn = header.iconNumber = 0;
    std::memset(header.restoreFlags, 0, sizeof header.restoreFlags);
    auto settings = std::make_unique<OEMDEV>(Mdl_DefaultOEMDev());
    Es_SerializeOEMDev(0, file.get(), 0, settings.get(), kAllFlags, nullptr, Ui_Model());
    if (fromTable) {
        std::memset(header.language, 0, sizeof header.language);
        wstr::Copy(header.language, 8, wstr::View(Ui_GetLanguageCode()));
        Es_LocalizePresetWatermark(settings.get());
        Es_FilterFontSubstitutions(settings.get());
    }
    Document body(Es_NewSettingsText());
    if (!body || !Es_SerializeDriverInfo(1, body.get(), nullptr, &header, nullptr) ||
        !Es_SerializeOEMDev(1, body.get(), 0, settings.get(), kAllFlags, nullptr, Ui_Model()))
        return nullptr;
    return Es_RecordFromText(body.get());
}

BOOL Es_StoreFirstPresetSettings(HANDLE printer, const EasySetRecord* record)
{
    if (!printer || !record) return FALSE;
    auto settings = std::make_unique<OEMDEV>(Mdl_DefaultOEMDev());
    Document body(Es_ParseSettingsText(record->body, record->header.bodyLength / sizeof(WCHAR)));
    if (!body) return FALSE;
    Es_SerializeOEMDev(0, body.get(), 0, settings.get(), record->header.restoreFlags, nullptr, Ui_Model());
    settings->byEasySetKind = 1;
    std::memset(settings->szEasySetName, 0, sizeof settings->szEasySetName);
    std::memcpy(settings->szEasySetName, record->header.name, 31 * sizeof(WCHAR));
    Oem_StoreChecksum(*settings);
    std::u16string name = u"EasySetFirstOEMDev";
    return SetPrinterDataW(printer, name.data(), REG_BINARY, reinterpret_cast<BYTE*>(settings.get()), sizeof(OEMDEV)) ==
           ERROR_SUCCESS;
}

BOOL SetEasySetPresetByHandle(HANDLE printer)
{
    Ui_EnsureAttachComplete();
    if (!printer) return FALSE;
    DWORD done = 0;
    if (ReadDword(printer, u"SetEasySetPreset", &done) && done != 0) return TRUE;
    const std::u16string driver(wstr::View(Ui_GetDriverNameOfPrinter(printer)));
    const std::u16string language(wstr::View(Ui_GetLanguageCode()));
    XpdFile* file = Ui_DescriptionData();
    if (!file) return FALSE;
    // The presets join the sets the printer holds already; a preset whose name a shared set
    // bears already is left out, and no stored set is ever dropped.
    EasySetList list{};
    Es_LoadSharedSets(&list, printer);
    EasySetPresetNames names{};
    Es_LoadPresetNames(file, &names);
    char defaultKey[260] = {};
    Xpd_GetDefaultItemKey(file, "EasySet", defaultKey, sizeof defaultKey);
    Xpd_VisitTextItems(file, "EasySet", [&](const char* key, const XpdTextItem& item) {
        WCHAR fileName[MAX_PATH] = {};
        WCHAR path[MAX_PATH] = {};
        Xpd_ReadWString(file, item.text, fileName, MAX_PATH);
        if (!fileName[0] || !Drv_SiblingPath(Ui_OwnModule(), fileName, path, MAX_PATH)) return true;
        EasySetHeader header{};
        if (!Es_ReadFileHeader(path, &header)) return true;
        const std::u16string fileLanguage = Field(header.language, 8);
        if (header.versionnum != 1 || (!fileLanguage.empty() && !SameTextIgnoringCase(fileLanguage, language)) ||
            !ModelFits(printer, driver, Field(header.model, 32)))
            return true;
        EasySetRecord* record = Es_BuildPresetRecord(path, &names, key);
        if (!record) return true;
        record->isDefault = 0;
        std::memset(record->header.restoreFlags, 0, sizeof record->header.restoreFlags);
        record->header.defaultSet = 1;
        const std::u16string name = Field(record->header.name, 32);
        if (Es_FindSet(&list, name.c_str(), 0) || !Es_AppendSet(&list, record, 0)) {
            LocalFree(record);
            return true;
        }
        if (defaultKey[0] && SameKey(defaultKey, key)) Es_StoreFirstPresetSettings(printer, record);
        return true;
    });
    BOOL stored = Es_SaveSharedSets(&list, printer);
    if (stored) {
        DWORD one = 1;
        std::u16string name = u"SetEasySetPreset";
        stored = SetPrinterDataW(printer, name.data(), REG_DWORD, reinterpret_cast<BYTE*>(&one), 4) == ERROR_SUCCESS;
    }
    Es_FreePresetNames(&names);
    Es_FreeSets(&list);
    return stored;
}

BOOL SetEasySetPreset(LPCWSTR printerName)
{
    Ui_EnsureAttachComplete();
    if (!printerName) return FALSE;
    std::u16string name(wstr::View(printerName));
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, &defaults) || !printer) return FALSE;
    const BOOL done = SetEasySetPresetByHandle(printer);
    ClosePrinter(printer);
    return done;
}
