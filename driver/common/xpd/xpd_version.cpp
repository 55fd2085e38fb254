// Version texts from the data files: the "Version" entries walked in chain order (the
// description layout in QELMAR_D.XPD and QELMAR__.XPD, the section layout in QELMAR_M.XPD) and
// the tag and version text of the constraint file header.
#include "xpd/xpd_version.h"

#include <algorithm>
#include <cstring>

#include "sibling.h"
#include "win/kernel32.h"
#include "win/wstr.h"
#include "xpd/xpd_templates.h"

namespace {

DriverVersionTexts versionTexts;
bool versionTextsSet = false;

void EnsureBuiltIn()
{
    if (versionTextsSet) return;
    Mdl_ResetVersionTexts();
}

// Walks `count` chained text items from `first`; the item whose key equals `key` gives `out` its
// text. Used by all three files, whose "Version" items share the text item layout.
void TakeVersionText(XpdFile* file, DWORD first, DWORD count, LPCSTR key, WCHAR* out)
{
    // A chain of more items than the file can hold points back on itself.
    if (!Xpd_Fits(file, 0, count, sizeof(XpdTextItem))) count = file->size / sizeof(XpdTextItem);
    DWORD at = first;
    for (DWORD i = 0; i < count && at != 0; ++i) {
        XpdTextItem item{};
        if (!Xpd_ReadTextItem(file, at, &item)) return;
        char itemKey[kVersionKeyChars];
        Xpd_ReadVersionString(file, item.key, itemKey, sizeof(itemKey));
        if (Xpd_NameEquals(itemKey, key)) Xpd_ReadVersionWString(file, item.text, out, kVersionTextChars);
        at = item.next;
    }
}

}  // namespace

DriverVersionTexts* Mdl_VersionTexts()
{
    EnsureBuiltIn();
    return &versionTexts;
}

void Mdl_ResetVersionTexts()
{
    versionTexts = {};
    wstr::Copy(versionTexts.driver, kVersionTextChars, u"1.2.6");
    wstr::Copy(versionTexts.basic, kVersionTextChars, u"6");
    wstr::Copy(versionTexts.uiSetup, kVersionTextChars, u"6");
    wstr::Copy(versionTexts.localize, kVersionTextChars, u"6");
    wstr::Copy(versionTexts.command, kVersionTextChars, u"6");
    wstr::Copy(versionTexts.constraint, kVersionTextChars, u"5");
    versionTextsSet = true;
}

void Xpd_ReadVersionString(XpdFile* file, DWORD offset, char* out, DWORD size)
{
    if (!out || size == 0) return;
    std::memset(out, 0, size);
    DWORD limit = std::min<DWORD>(size - 1, kVersionKeyChars - 1);
    if (offset == 0) return;
    char work[kVersionKeyChars] = {};
    DWORD got = Xpd_Read(file, work, limit, offset);
    if (got == kXpdReadError) return;
    for (DWORD i = 0; i < got && work[i] != 0; ++i) out[i] = work[i];
}

void Xpd_ReadVersionWString(XpdFile* file, DWORD offset, WCHAR* out, DWORD count)
{
    if (!out || count == 0) return;
    std::memset(out, 0, count * sizeof(WCHAR));
    DWORD limit = std::min<DWORD>(count - 1, kVersionTextChars - 1);
    if (offset == 0) return;
    BYTE work[2 * kVersionTextChars] = {};
    DWORD got = Xpd_Read(file, work, 2 * limit, offset);
    if (got == kXpdReadError) return;
    for (DWORD i = 0; 2 * i + 1 < got; ++i) {
        WCHAR unit = static_cast<WCHAR>(work[2 * i] | (work[2 * i + 1] << 8));
        if (unit == 0) break;
        out[i] = unit;
    }
}

void Mdl_LoadUiVersions(XpdFile* file)
{
    EnsureBuiltIn();
    XpdEntry entry{};
    if (!Xpd_OpenEntry(file, "Version", &entry)) return;
    TakeVersionText(file, entry.header.firstTextItem, entry.items.count, "Ver_Basic", versionTexts.basic);
    TakeVersionText(file, entry.header.firstTextItem, entry.items.count, "Ver_UISetup", versionTexts.uiSetup);
    TakeVersionText(file, entry.header.firstTextItem, entry.items.count, "Ver_Localize", versionTexts.localize);
}

void Mdl_LoadDriverVersionFrom(LPCWSTR path)
{
    EnsureBuiltIn();
    XpdFile* file = Xpd_Open(path, 0);
    if (!file) return;
    XpdEntry entry{};
    if (Xpd_OpenEntry(file, "Version", &entry))
        TakeVersionText(file, entry.header.firstTextItem, entry.items.count, "Ver_driver", versionTexts.driver);
    Xpd_Close(file);
}

void Mdl_LoadCommandVersionFrom(LPCWSTR path)
{
    EnsureBuiltIn();
    XpdFile* file = Xpd_Open(path, 0);
    if (!file) return;
    XpdSectionEntry section{};
    if (Rnd_ReadSectionEntry(file, Rnd_FindCommandSection(file, "Version"), &section)) {
        TakeVersionText(file, section.firstItem, section.itemCount, "Ver_Command", versionTexts.command);
    }
    Xpd_Close(file);
}

void Mdl_LoadDriverVersion(HMODULE self)
{
    WCHAR path[MAX_PATH];
    if (Drv_SiblingPath(self, u"QELMAR__.XPD", path, MAX_PATH)) Mdl_LoadDriverVersionFrom(path);
}

void Mdl_LoadCommandVersion(HMODULE self)
{
    WCHAR path[MAX_PATH];
    if (Drv_SiblingPath(self, u"QELMAR_M.XPD", path, MAX_PATH)) Mdl_LoadCommandVersionFrom(path);
}

void Mdl_ApplyConstraintVersion(const ConstraintFileHeader* header)
{
    EnsureBuiltIn();
    if (!header) return;
    char tag[sizeof(header->tag) + 1] = {};
    std::memcpy(tag, header->tag, sizeof(header->tag));
    if (!Xpd_NameEquals(tag, "Ver_Cst")) return;
    // The version text is in the ANSI code page; the version string keeps its first 31 characters.
    char version[sizeof(header->version) + 1] = {};
    std::memcpy(version, header->version, sizeof(header->version));
    WCHAR text[sizeof(version)] = {};
    MultiByteToWideChar(CP_ACP, 0, version, -1, text, static_cast<int>(sizeof(version)));
    wstr::Copy(versionTexts.constraint, kVersionTextChars, text);
}
