// The resident profile lists live under HKEY_CURRENT_USER in
// "Software\<vendor word>\<driver name>\<printer name>\Printer Resident\<kind>\", one REG_DWORD
// count and one 172-byte binary value per entry, numbered from 0.
#include "settings_file/resident_profiles.h"

#include <algorithm>
#include <string>

#include "devmode/user_registry.h"
#include "model/model_items.h"
#include "model/model_record.h"
#include "printer_facts.h"
#include "text_format.h"
#include "win/advapi32.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace {

// Moves fixed-size profile lists between memory and the current user's registry, and builds the
// text that shows one entry. Constant descriptors hold what differs between the three lists, so
// each exported load or store function only picks one and hands over to the shared Load or Save.
// Both build the key path afresh from the printer handle, so a list is found again only while the
// vendor word, driver name and printer name stay the same. The count value governs a load: without
// it no entry is read. The formatter touches no registry and takes the location from the global
// model record.
struct ProfileKind {
    const char16_t* subKey;
    const char16_t* countValue;
    const char16_t* entryFormat;
};

// These strings are the stored format: after a change to one, lists saved earlier are no longer
// found.
constexpr ProfileKind kRgbSource{u"RGB Source Profiles", u"RGBScNum", u"RGBSc%d"};
constexpr ProfileKind kSimulation{u"Simulation Profiles", u"ICCSmNum", u"ICCSm%d"};
constexpr ProfileKind kDestination{u"Destination Profiles", u"DESTiNum", u"DESTi%d"};

// Fills `path` only when both names could be read; on false it is left as it was.
bool KeyPath(HANDLE printer, const ProfileKind& kind, std::u16string* path)
{
    WCHAR driverName[MAX_PATH] = {};
    WCHAR printerName[MAX_PATH] = {};
    if (!Mdl_GetPrinterDriverName(printer, driverName, nullptr) || !Mdl_GetPrinterName(printer, printerName, MAX_PATH))
        return false;
    // A backslash separates registry keys, so the leading ones of a network printer are dropped:
    // "\\server\printer" gives "server\printer", whose inner backslash still makes one more key
    // level.
    const WCHAR* name = printerName;
    while (*name == u'\\') ++name;
    *path = u"Software\\" + std::u16string(wstr::View(Mdl_VendorWord())) + u"\\" +
            std::u16string(wstr::View(driverName)) + u"\\" + std::u16string(wstr::View(name)) +
            u"\\Printer Resident\\" + kind.subKey + u"\\";
    return true;
}

std::u16string EntryName(const ProfileKind& kind, DWORD index)
{
    // The longest name is five letters and a ten-digit number, so 32 units leave room to spare.
    // Index 3 of the simulation list gives "ICCSm3".
    WCHAR text[32] = {};
    Txt_Format(text, 32, kind.entryFormat, {TextFormatArg::Number(index)});
    return std::u16string(wstr::View(text));
}

void Load(HANDLE printer, const ProfileKind& kind, ResidentProfileEntry** list, DWORD* count)
{
    if (!list) return;
    *list = static_cast<ResidentProfileEntry*>(LocalAlloc(LPTR, kResidentProfileMax * sizeof(ResidentProfileEntry)));
    // From here on the caller owns a zeroed list, even when a later step fails and `*count` stays
    // untouched.
    if (!*list) return;
    std::u16string path;
    if (!KeyPath(printer, kind, &path)) return;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    DWORD stored = 0;
    DWORD size = sizeof stored;
    if (RegQueryValueExW(key, kind.countValue, nullptr, nullptr, reinterpret_cast<BYTE*>(&stored), &size) ==
            ERROR_SUCCESS &&
        size == sizeof stored) {
        // The list holds 12 entries; a larger stored count is cut to what it holds.
        const DWORD entries = std::min(stored, kResidentProfileMax);
        if (count) *count = entries;
        for (DWORD i = 0; i < entries; ++i) {
            // Read into a local first, so that a value of the wrong length leaves no partial data
            // in the list. The loop goes on past it, and the slot still counts.
            ResidentProfileEntry entry{};
            DWORD bytes = sizeof entry;
            if (RegQueryValueExW(key, EntryName(kind, i).c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&entry),
                                 &bytes) == ERROR_SUCCESS &&
                bytes == sizeof entry)
                (*list)[i] = entry;
        }
    }
    RegCloseKey(key);
}

void Save(HANDLE printer, const ProfileKind& kind, const ResidentProfileEntry* list, DWORD count)
{
    // Cut before anything is written: 15 simulation entries store the count 12 and the values
    // "ICCSm0" to "ICCSm11".
    count = std::min(count, kResidentProfileMax);
    // A null list is stored as an empty one, which also keeps the loop below from reading through
    // it.
    if (!list) count = 0;
    std::u16string path;
    if (!KeyPath(printer, kind, &path)) return;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    // The count goes in first; when that fails, no entry is written.
    if (RegSetValueExW(key, kind.countValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count) ==
        ERROR_SUCCESS) {
        for (DWORD i = 0; i < count; ++i) {
            if (RegSetValueExW(key, EntryName(kind, i).c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(&list[i]),
                               sizeof(ResidentProfileEntry)) != ERROR_SUCCESS)
                break;
        }
    }
    RegCloseKey(key);
}

// A fixed name field read up to its terminator or its end.
std::u16string Field(const WCHAR (&field)[41]) { return std::u16string(field, std::find(field, field + 41, u'\0')); }

}  // namespace

void Es_LoadResidentRgbSourceProfiles(HANDLE printer, ResidentProfileEntry** list, DWORD* count)
{
    Load(printer, kRgbSource, list, count);
}
void Es_LoadResidentSimulationProfiles(HANDLE printer, ResidentProfileEntry** list, DWORD* count)
{
    Load(printer, kSimulation, list, count);
}
void Es_LoadResidentDestinationProfiles(HANDLE printer, ResidentProfileEntry** list, DWORD* count)
{
    Load(printer, kDestination, list, count);
}
void Es_SaveResidentRgbSourceProfiles(HANDLE printer, const ResidentProfileEntry* list, DWORD count)
{
    Save(printer, kRgbSource, list, count);
}
void Es_SaveResidentSimulationProfiles(HANDLE printer, const ResidentProfileEntry* list, DWORD count)
{
    Save(printer, kSimulation, list, count);
}
void Es_SaveResidentDestinationProfiles(HANDLE printer, const ResidentProfileEntry* list, DWORD count)
{
    Save(printer, kDestination, list, count);
}

BOOL Dlg_FormatResidentProfileName(const ResidentProfileEntry* entry, WCHAR* out)
{
    if (!entry || !out) return FALSE;
    std::u16string location;
    // Without a model record, or without a matching item, the location stays empty and the text
    // ends with the space before it.
    if (g_modelRecord) {
        if (const OptionValueItemWide* item =
                Mdl_FindItemById(g_modelRecord->Prof_LocationTable, static_cast<LONG>(entry->dwSrcType)))
            location.assign(item->name, std::find(item->name, item->name + kOptionNameChars, u'\0'));
    }
    // Bounded copies give the formatter terminated strings even when a field is filled to its end.
    // Names "A" and "B" with location "C" give "A (B) C".
    const std::u16string download = Field(entry->szDownloadName);
    const std::u16string name = Field(entry->szProfileName);
    if (name.empty())
        Txt_Format(out, kResidentProfileTextChars, u"%s %s",
                   {TextFormatArg::Text(download.c_str()), TextFormatArg::Text(location.c_str())});
    else
        Txt_Format(out, kResidentProfileTextChars, u"%s (%s) %s",
                   {TextFormatArg::Text(download.c_str()), TextFormatArg::Text(name.c_str()),
                    TextFormatArg::Text(location.c_str())});
    return TRUE;
}
