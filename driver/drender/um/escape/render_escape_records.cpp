// Records handed over by escape (see render_escape_records.h). Field copies run from tables of
// {record offset, private settings offset, length}; a name keeps its terminating zero whatever
// the record holds, and a stored password length must lie within its field.
#include "escape/render_escape_records.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "devmode/user_registry.h"
#include "model/device_options.h"
#include "model/model_items.h"
#include "oemdev_checksum.h"
#include "oemdev_values.h"
#include "driver_escape.h"
#include "core/render_spool.h"

namespace {

struct FieldCopy {
    size_t from;
    size_t to;
    size_t length;
};

// A stored password length (i16) must fit its field.
struct StoredLength {
    size_t at;
    SHORT field;
};

void CopyFields(OEMDEV* oem, const BYTE* record, const FieldCopy* fields, size_t count)
{
    BYTE* bytes = reinterpret_cast<BYTE*>(oem);
    for (size_t i = 0; i < count; ++i) std::memcpy(bytes + fields[i].to, record + fields[i].from, fields[i].length);
}

void TerminateWide(OEMDEV* oem, size_t at)
{
    BYTE* bytes = reinterpret_cast<BYTE*>(oem);
    bytes[at] = 0;
    bytes[at + 1] = 0;
}

bool LengthsFit(const BYTE* record, const StoredLength* lengths, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        SHORT length = 0;
        std::memcpy(&length, record + lengths[i].at, sizeof length);
        if (length < 0 || length > lengths[i].field) return false;
    }
    return true;
}

// Zeroes a pointer-sized field of the copy at `offset`.
void ZeroAt(BYTE* copy, size_t offset) { std::memset(copy + offset, 0, sizeof(void*)); }

constexpr size_t kWriter = offsetof(RenderPdev, xl);

}  // namespace

void Rnd_CopyJobDescription(const RenderPdev* pdev, BYTE* out, bool forPage)
{
    std::memcpy(out, pdev, sizeof(RenderPdev));
    // The renderer's own heap blocks are no business of the reader.
    const size_t pointers[] = {
        offsetof(RenderPdev, companion),
        offsetof(RenderPdev, self),
        offsetof(RenderPdev, workBlock),
        offsetof(RenderPdev, outputBuffer),
        offsetof(RenderPdev, pageSpool),
        offsetof(RenderPdev, jobSpool),
        offsetof(RenderPdev, sectionSegments),
        offsetof(RenderPdev, pageSegments),
        offsetof(RenderPdev, parkedSpool),
        offsetof(RenderPdev, interSheetList),
        offsetof(RenderPdev, interSheetSegments),
        offsetof(RenderPdev, tabPostCapture),
        offsetof(RenderPdev, tabPostSegments),
        offsetof(RenderPdev, tabProcCapture),
        offsetof(RenderPdev, tabProcSegments),
        offsetof(RenderPdev, beginPageTemplates),
        offsetof(RenderPdev, pjlStartTemplates),
        offsetof(RenderPdev, pjlEndTemplates),
        offsetof(RenderPdev, colorCommandSets),
        kWriter + offsetof(XlWriter, sink),
        kWriter + offsetof(XlWriter, host),
        kWriter + offsetof(XlWriter, beginPageTemplates),
        kWriter + offsetof(XlWriter, gs) + offsetof(XlGraphicsState, pBrushValue),
        kWriter + offsetof(XlWriter, gs) + offsetof(XlGraphicsState, pPenValue),
        kWriter + offsetof(XlWriter, gs) + offsetof(XlGraphicsState, pPalette),
        kWriter + offsetof(XlWriter, gs) + offsetof(XlGraphicsState, pDashValue),
        kWriter + offsetof(XlWriter, whitePatterns) + offsetof(WhitePatternList, ids),
    };
    for (size_t offset : pointers) ZeroAt(out, offset);
    if (!forPage) return;
    DModeBlock* own = reinterpret_cast<DModeBlock*>(out + offsetof(RenderPdev, block));
    std::memcpy(out + offsetof(RenderPdev, currentBlock), &own, sizeof own);
    if (pdev->pageSegmentCount > 0 && pdev->pageSegments != nullptr) {
        OEMDEV oem;
        std::memcpy(&oem, out + offsetof(RenderPdev, block) + offsetof(DModeBlock, oem), sizeof oem);
        Rnd_ApplyPageSettings(&oem, &static_cast<const SpoolSegment*>(pdev->pageSegments)[0].settings);
        std::memcpy(out + offsetof(RenderPdev, block) + offsetof(DModeBlock, oem), &oem, sizeof oem);
    }
}

ULONG Rnd_StoreInterSheetList(RenderPdev* pdev, const BYTE* in, ULONG inSize)
{
    if (inSize < kInterSheetHeaderSize) return 0;
    DWORD count = 0;
    std::memcpy(&count, in + offsetof(InterSheetList, pageCount), sizeof count);
    if (count > static_cast<DWORD>(kMaxInterSheetPages)) return 0;
    // At most 118 + 256 x 1,048 bytes: no overflow in 64 bits, and the size fits a ULONG.
    const ULONGLONG needed = kInterSheetHeaderSize + static_cast<ULONGLONG>(count) * kInterSheetEntrySize;
    if (inSize < needed) return 0;
    BYTE* copy = static_cast<BYTE*>(Rnd_AllocZeroed(static_cast<size_t>(needed)));
    if (copy == nullptr) return 0;
    std::memcpy(copy, in, static_cast<size_t>(needed));
    BYTE* entries = copy + kInterSheetHeaderSize;
    std::memcpy(copy + offsetof(InterSheetList, pages), &entries, sizeof entries);
    Rnd_FreeInterSheetList(pdev);  // a second list replaces the first
    pdev->interSheetList = copy;
    return 1;
}

void Rnd_UnpackAuthSetting(OEMDEV* oem, const BYTE* record)
{
    static constexpr FieldCopy kFields[] = {
        {0, 6856, 1},   {2, 6858, 162}, {164, 7020, 81}, {246, 7102, 2}, {248, 7104, 26}, {274, 7130, 73},
        {348, 7204, 2}, {350, 1108, 2}, {352, 604, 34},  {386, 638, 73}, {460, 712, 2},
    };
    CopyFields(oem, record, kFields, std::size(kFields));
    for (size_t end : {6858 + 160, 7104 + 24, 604 + 32}) TerminateWide(oem, end);
}

void Rnd_UnpackUserAuth(OEMDEV* oem, const BYTE* record)
{
    static constexpr FieldCopy kFields[] = {
        {0, 6856, 1},   {1, 6858, 160}, {163, 7020, 81},  {244, 7102, 2},  {246, 7104, 24}, {272, 7130, 73},
        {345, 7204, 2}, {347, 1108, 2}, {349, 1110, 160}, {511, 1272, 16}, {529, 1290, 73}, {602, 1364, 2},
    };
    CopyFields(oem, record, kFields, std::size(kFields));
    for (size_t end : {7018, 7128, 1270, 1288}) TerminateWide(oem, end);
}

bool Rnd_AuthSettingLengthsFit(const BYTE* record)
{
    static constexpr StoredLength kLengths[] = {{246, 81}, {348, 73}, {460, 73}};
    return LengthsFit(record, kLengths, std::size(kLengths));
}

bool Rnd_UserAuthLengthsFit(const BYTE* record)
{
    static constexpr StoredLength kLengths[] = {{244, 81}, {345, 73}, {602, 73}};
    return LengthsFit(record, kLengths, std::size(kLengths));
}

ULONG Rnd_ReplaceOemDev(RenderPdev* pdev, const BYTE* in, ULONG inSize)
{
    if (in == nullptr || inSize < kOemDevSize) return 0;
    if (Oem_CheckRecordBytes(in, kOemDevSize) != OemRecordFault::None) return 0;
    OEMDEV& oem = pdev->currentBlock->oem;
    const BYTE previousMethod = oem.nOutputMethod;
    std::memcpy(&oem, in, kOemDevSize);
    FixSettingList fixed{};
    if (Mdl_ReadFixSettingList(pdev->printer, &fixed) && Mdl_IsFixedSetting(&fixed, "OutputMethod"))
        oem.nOutputMethod = previousMethod;  // the administrator's value stands
    Rnd_ApplyForcedSecurePrint(pdev);
    Oem_StoreChecksum(oem);
    return 1;
}

ULONG Rnd_ReplaceDevOption(RenderPdev* pdev, const BYTE* in, ULONG inSize)
{
    if (in == nullptr || inSize < kDevOptionSize) return 0;
    auto* incoming = static_cast<DevOption*>(Rnd_AllocZeroed(sizeof(DevOption)));
    if (incoming == nullptr) return 0;
    std::memcpy(incoming, in, sizeof(DevOption));
    bool valid = incoming->OptionCount >= 0 && incoming->OptionCount <= kDevOptionSlots;
    for (const DeviceOptionEntry* entry = g_deviceOptionTable; valid && entry != nullptr && entry->key[0] != '\0';
         ++entry) {
        if (entry->id < 0 || entry->id >= kDevOptionSlots || entry->values == nullptr) continue;
        LONG values = 0;
        while (entry->values[values].key[0] != '\0') ++values;
        const LONG selected = incoming->Option[entry->id];
        if (selected < 0 || selected >= values) valid = false;
    }
    if (valid) std::memcpy(&pdev->currentBlock->devDMode.devOption, incoming, sizeof(DevOption));
    Rnd_Free(incoming);
    return valid ? 1 : 0;
}

BOOL Rnd_SelectDevOptionValue(DevOption* devOption, const char* optionKey, const char* valueKey)
{
    BOOL set = FALSE;
    for (const DeviceOptionEntry* entry = g_deviceOptionTable; entry != nullptr && entry->key[0] != '\0'; ++entry) {
        if (std::strcmp(entry->key, optionKey) != 0 || entry->id < 0 || entry->id >= kDevOptionSlots ||
            entry->values == nullptr)
            continue;
        for (LONG i = 0; entry->values[i].key[0] != '\0'; ++i)
            if (std::strcmp(entry->values[i].key, valueKey) == 0) {
                devOption->Option[entry->id] = i;
                set = TRUE;
                break;
            }
    }
    return set;
}

BOOL Rnd_SetDevOptionIndex(DevOption* devOption, const char* optionKey, DWORD index)
{
    LONG slots[kDevOptionSlots];
    int count = 0;
    for (const DeviceOptionEntry* entry = g_deviceOptionTable; entry != nullptr && entry->key[0] != '\0'; ++entry) {
        if (std::strcmp(entry->key, optionKey) != 0 || entry->id < 0 || entry->id >= kDevOptionSlots) continue;
        LONG values = 0;
        while (entry->values != nullptr && entry->values[values].key[0] != '\0') ++values;
        if (index >= static_cast<DWORD>(values)) return FALSE;
        if (count < kDevOptionSlots) slots[count++] = entry->id;
    }
    for (int i = 0; i < count; ++i) devOption->Option[slots[i]] = static_cast<LONG>(index);
    return TRUE;
}

BOOL Rnd_SetOutputMethodIfNotFixed(BYTE* target, BYTE value, HANDLE printer)
{
    FixSettingList fixed{};
    if (Mdl_ReadFixSettingList(printer, &fixed) && Mdl_IsFixedSetting(&fixed, "OutputMethod")) return FALSE;
    *target = value;
    return TRUE;
}

void Rnd_ApplyForcedSecurePrint(RenderPdev* pdev)
{
    DModeBlock* block = pdev->currentBlock;
    if (Mdl_IsSecurePrintForcedForPrinter(Rnd_Model(), &block->devDMode.devOption, g_deviceOptionTable, pdev->printer))
        block->oem.nOutputMethod = ValueOf(OutputMethodId::SecurePrint);
}

void Rnd_ClearRemoteAuth(RenderPdev* pdev)
{
    const ModelRecord* model = Rnd_Model();
    DevOption& devOption = pdev->currentBlock->devDMode.devOption;
    if (model == nullptr || model->EMFSpool == 0 || devOption.EMFSpool == 0) return;
    if (model->UserAuthentication != 0)
        Rnd_SelectDevOptionValue(&devOption, "DevUserAuthentication", "DevUserAuthentic_Dis");
    if (model->AccountTrackSetting != 0) Rnd_SelectDevOptionValue(&devOption, "DevAccountTrack", "DevAccountTrack_Dis");
    if (model->VerifyAuthentic != 0) devOption.VerifyAuthentic = 0;
    devOption.PopupAuthenticDlg = 0;
    if (model->PopupUserSettingDlg != 0) devOption.PopupUserSettingDlg = 0;
}
