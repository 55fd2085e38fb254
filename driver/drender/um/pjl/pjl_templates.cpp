// The command templates of a RenderPdev: the three template lists read from QELMAR_M.XPD, the
// searches by name, the copy of authored value texts, the device custom papers added to the
// job's custom paper list and the two table positions the job header names lines by.
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "pjl.h"
#include "sibling.h"
#include "win/errors.h"
#include "win/kernel32.h"
#include "xpd/xpd_template_check.h"
#include "win/winspool.h"

namespace {

// "M-CustomPaperData": the record count at byte 4, 112-byte records from byte 16.
constexpr DWORD kDeviceCustomPaperBytes = 2252;
constexpr size_t kDeviceRecordsOffset = 16;
constexpr size_t kDeviceRecordSize = 112;
constexpr int kDeviceRecordsMax = 20;

LONG ReadLong(const BYTE* at)
{
    LONG value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

SHORT Rnd_TrayIdOfKey(const char* key, SHORT fallback)
{
    for (const AllInTrayRow* row = Mdl_AllInTrayTable(); row != nullptr && row->key[0] != '\0'; ++row)
        if (std::strcmp(row->key, key) == 0) return row->id;
    return fallback;
}

SHORT Rnd_AutomaticTrayId() { return Rnd_TrayIdOfKey("InTrayAuto", 7); }

void Rnd_LoadCommandTemplatesFrom(RenderPdev* pdev, XpdFile* file)
{
    pdev->beginPageTemplates = Rnd_ReadTemplateSection(file, "BeginPage", kPageLineTextSize);
    pdev->xl.beginPageTemplates = static_cast<const BeginPageTemplate*>(pdev->beginPageTemplates);
    pdev->pjlStartTemplates = Rnd_ReadTemplateSection(file, "PJL_StartCommand", kJobLineTextSize);
    pdev->pjlEndTemplates = Rnd_ReadTemplateSection(file, "PJL_EndCommand", kJobLineTextSize);
    Rnd_ReadPjlEncryption(file);
}

bool Rnd_LoadCommandTemplates(RenderPdev* pdev)
{
    WCHAR path[MAX_PATH];
    if (!Drv_SiblingPath(Drv_ModuleInstance(), u"QELMAR_M.XPD", path, MAX_PATH)) return true;
    XpdFile* file = Xpd_Open(path, 0);
    if (file == nullptr) return true;  // no template file: jobs go out without job control
    // The file is checked as a whole before any of it is used: a damaged file would otherwise
    // give jobs with missing, cut or garbled job-control lines.
    std::vector<BYTE> image;
    const BYTE* bytes = file->buffer;
    if (bytes == nullptr && file->sizeKnown) {
        image.resize(file->size);
        if (Xpd_Read(file, image.data(), file->size, 0) == file->size) bytes = image.data();
    }
    std::string reason;
    if (bytes == nullptr || !Xpd_CheckTemplateFile(bytes, file->size, reason)) {
        Xpd_Close(file);
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    Rnd_LoadCommandTemplatesFrom(pdev, file);
    Xpd_Close(file);
    return true;
}

void Rnd_FreeCommandTemplates(RenderPdev* pdev)
{
    for (void** list : {&pdev->beginPageTemplates, &pdev->pjlStartTemplates, &pdev->pjlEndTemplates}) {
        Rnd_FreeTemplateSection(static_cast<CommandTemplate*>(*list));
        *list = nullptr;
    }
    pdev->xl.beginPageTemplates = nullptr;
}

// The searches by name compare a row's first byte before its whole name: most rows differ there.
unsigned Rnd_FindTemplate(const TemplateLine* lines, const char* name)
{
    unsigned i = 0;
    for (; lines[i].name[0] != '\0'; ++i)
        if (lines[i].name[0] == name[0] && std::strcmp(lines[i].name, name) == 0) return i;
    return i;
}

unsigned Rnd_FindColorSettingItem(const ColorCommandLine* items, const char* key)
{
    unsigned i = 0;
    for (; items[i].key[0] != '\0'; ++i)
        if (items[i].key[0] == key[0] && std::strncmp(items[i].key, key, sizeof items[i].key) == 0) return i;
    return i;
}

int Rnd_CopyValueText(const char* text, int utf8, char* out, unsigned size)
{
    return Rnd_CopyText(text, utf8, out, size, true);
}

int Rnd_CopyText(const char* text, int utf8, char* out, unsigned size, bool authored)
{
    size_t length = 0;
    if (!utf8) {
        length = strnlen(text, size);
        std::memcpy(out, text, length);
    } else {
        // Only what the conversions write is read: neither room is cleared first.
        WCHAR wide[512];
        const int units = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(strnlen(text, 511)), wide, 511);
        if (units <= 0) return 1;
        char converted[kPjlValueSize];
        Rnd_WideToUtf8Text(wide, static_cast<unsigned>(units), converted,
                           size < sizeof converted ? static_cast<int>(size) : static_cast<int>(sizeof converted));
        length = strnlen(converted, size < sizeof converted ? size : sizeof converted);
        if (length == 0) return 1;
        std::memcpy(out, converted, length);
    }
    if (length > 0 && length < size) out[length] = '\0';
    if (!authored) return 1;
    // Authored texts write a line break inside a value as two backslashes.
    for (size_t i = 0; i + 1 < length; ++i)
        if (out[i] == '\\' && out[i + 1] == '\\') {
            out[i] = '\r';
            out[i + 1] = '\n';
            ++i;
        }
    return 1;
}

void Rnd_LoadDeviceCustomPapers(RenderPdev* pdev)
{
    if (pdev->printer == nullptr) return;
    auto* list = reinterpret_cast<CustomPaperList*>(pdev->customPaperData);
    BYTE data[kDeviceCustomPaperBytes] = {};
    DWORD type = 0, needed = 0;
    WCHAR name[] = u"M-CustomPaperData";
    int count = 0;
    if (GetPrinterDataW(pdev->printer, name, &type, data, sizeof data, &needed) == ERROR_SUCCESS)
        count = static_cast<int>(ReadLong(data + 4));
    if (count < 0) count = 0;
    if (count > kDeviceRecordsMax) count = kDeviceRecordsMax;
    // The list holds 29 entries: the device papers take what the document's leave.
    int first = list->documentCount;
    if (first < 0 || first > kCustomPaperEntries) first = first < 0 ? 0 : kCustomPaperEntries;
    if (count > kCustomPaperEntries - first) count = kCustomPaperEntries - first;
    for (int i = 0; i < count; ++i) {
        const BYTE* record = data + kDeviceRecordsOffset + static_cast<size_t>(i) * kDeviceRecordSize;
        CustomPaperEntry entry{};
        char ansi[11] = {};
        std::memcpy(ansi, record, 10);
        MultiByteToWideChar(CP_ACP, 0, ansi, static_cast<int>(strnlen(ansi, 10)), entry.name, 10);
        entry.width = ReadLong(record + 52) * 100;
        entry.length = ReadLong(record + 56) * 100;
        entry.imageable[2] = entry.width;
        entry.imageable[3] = entry.length;
        SHORT paperId = 0;
        std::memcpy(&paperId, record + 100, sizeof paperId);
        entry.paperId = paperId;
        std::memcpy(&list->entries[first + i], &entry, sizeof entry);
    }
    list->deviceCount = static_cast<SHORT>(count);
}

int Rnd_FindTrayMediaTypeIndex(const ModelRecord* model, const OEMDEV* oem, SHORT* index)
{
    *index = 0;
    if (model == nullptr || model->MediaTypeTable == nullptr) return 0;
    LONG mediaType = oem->nMediaType;
    if (model->MediaTypeDetail != 0) {
        const SHORT tray = oem->nDefaultSource;
        if (tray == Rnd_AutomaticTrayId()) {
            mediaType = oem->PTInfoAuto.nPaperType2;
        } else {
            int found = -1;
            for (int i = 0; i < 10 && found < 0; ++i)
                if (oem->PTInfoEach[i].nValue == tray) found = i;
            if (found < 0) return 0;
            mediaType = oem->PTInfoEach[found].nPaperType2;
        }
    }
    for (SHORT i = 0; model->MediaTypeTable[i].key[0] != '\0'; ++i)
        if (model->MediaTypeTable[i].id == mediaType) {
            *index = i;
            return 1;
        }
    return 0;
}

int Rnd_FindResolutionIndex(const ModelRecord* model, const OEMDEV* oem, SHORT* index)
{
    *index = 0;
    if (model == nullptr || model->ResolutionTable == nullptr) return 0;
    for (SHORT i = 0; model->ResolutionTable[i].key[0] != '\0'; ++i)
        if (model->ResolutionTable[i].id == oem->byResolution) {
            *index = i;
            return 1;
        }
    return 0;
}
