// The override slots of the previews: a flag byte followed by the held value in the field's own
// width, at fixed places in the work area, for the fields named by the slot tables below.
#include "preview/preview_overrides.h"

#include <cstddef>
#include <cstring>
#include <iterator>

#include "sheet_context.h"

namespace {

// Lets a preview picture go on showing an old setting while the working record already carries a
// new one. Each table row gives a field's offset and width, so one set of routines copies raw
// bytes for both views: Hold takes them from the working record into a slot of the page's work
// area, Apply writes flagged slots over the record it is given, and Release zeroes them. A hold
// has to come before the record changes, since it stores what the record contains at that moment.
struct SlotField {
    size_t offset;  // in OEMDEV
    size_t width;   // bytes
};

#define OEM_FIELD(field)                                                                                               \
    SlotField { offsetof(OEMDEV, field), sizeof(OEMDEV::field) }
// CoverInsertion sits inside OEMDEV as CoverMFP, so both offsets are added to give one counted
// from the start of OEMDEV.
#define COVER_FIELD(field)                                                                                             \
    SlotField { offsetof(OEMDEV, CoverMFP) + offsetof(CoverInsertion, field), sizeof(CoverInsertion::field) }

// Row order must follow PrinterViewSlot, because the enum value serves directly as the row index.
// The asserts below compare only the number of rows, so two swapped rows would compile and hold
// the wrong field.
constexpr SlotField kPrinterViewFields[] = {
    OEM_FIELD(nDefaultSource),  OEM_FIELD(nOutBin),         OEM_FIELD(bCenterStapleFold),
    COVER_FIELD(bPIFCover),     COVER_FIELD(nPIFCoverTray), COVER_FIELD(bPIBCover),
    COVER_FIELD(nPIBCoverTray), OEM_FIELD(bFolding),        OEM_FIELD(nFoldingMode),
};
constexpr SlotField kPaperViewFields[] = {
    OEM_FIELD(nOrientation),
    OEM_FIELD(nPaperSize),
    OEM_FIELD(nOutPaperSize),
    OEM_FIELD(bNup),
    OEM_FIELD(nNup),
    OEM_FIELD(bLayout),
    OEM_FIELD(nLayoutMode),
    OEM_FIELD(nDuplex),
    OEM_FIELD(nBinding),
    OEM_FIELD(bStaple),
    OEM_FIELD(nStapleMode),
    OEM_FIELD(bPunch),
    OEM_FIELD(nPunchNum),
    OEM_FIELD(sizInUserDefPaperMM),
    OEM_FIELD(sizInUserDefPaperIN),
    OEM_FIELD(sizOutUserDefPaperMM),
    OEM_FIELD(sizOutUserDefPaperIN),
    OEM_FIELD(nPageLayout),
};
#undef OEM_FIELD
#undef COVER_FIELD

static_assert(std::size(kPrinterViewFields) == static_cast<size_t>(PrinterViewSlot::Count));
static_assert(std::size(kPaperViewFields) == static_cast<size_t>(PaperViewSlot::Count));
constexpr size_t kPrinterSlotValue = 4, kPaperSlotValue = 8;
// Nine printer slots of 5 bytes take 45; if the paper block began earlier, holding a late printer
// slot would overwrite the first paper slot.
static_assert(sheet_context::kWorkAreaPrinterViewOverrides + std::size(kPrinterViewFields) * (1 + kPrinterSlotValue) <=
              sheet_context::kWorkAreaPaperViewOverrides);

// Evaluated at compile time because Hold copies a field's full width without a test of its own: a
// wider field would spill into the next slot's flag.
constexpr bool FitsSlots(const SlotField* fields, size_t count, size_t room)
{
    for (size_t i = 0; i < count; ++i)
        if (fields[i].width > room) return false;
    return true;
}
static_assert(FitsSlots(kPrinterViewFields, std::size(kPrinterViewFields), kPrinterSlotValue));
static_assert(FitsSlots(kPaperViewFields, std::size(kPaperViewFields), kPaperSlotValue));

// One block of slots: where it starts in the work area, how wide a slot's value is, its fields.
struct Block {
    size_t start;
    size_t valueBytes;
    const SlotField* fields;
};
constexpr Block kPrinterBlock{sheet_context::kWorkAreaPrinterViewOverrides, kPrinterSlotValue, kPrinterViewFields};
constexpr Block kPaperBlock{sheet_context::kWorkAreaPaperViewOverrides, kPaperSlotValue, kPaperViewFields};

// Slots lie end to end, so printer slot 2 starts 2 * 5 = 10 bytes into its block. The index is not
// checked here; null means the page has no work area.
BYTE* SlotAt(const PageContext* context, const Block& block, size_t index)
{
    BYTE* area = Mdl_GetPageWorkArea(context);
    return area ? area + block.start + index * (1 + block.valueBytes) : nullptr;
}

void Hold(const PageContext* context, const Block& block, size_t index)
{
    BYTE* slot = SlotAt(context, block, index);
    const OEMDEV* record = Mdl_GetOEMDev(context);
    if (!slot || !record) return;
    // Zeroing the whole slot first leaves no bytes of an earlier value behind a narrower field.
    // Holding a slot twice keeps the later value.
    std::memset(slot, 0, 1 + block.valueBytes);
    std::memcpy(slot + 1, reinterpret_cast<const BYTE*>(record) + block.fields[index].offset,
                block.fields[index].width);
    slot[0] = 1;
}

void Release(const PageContext* context, const Block& block, size_t index)
{
    if (BYTE* slot = SlotAt(context, block, index)) std::memset(slot, 0, 1 + block.valueBytes);
}

bool Held(const PageContext* context, const Block& block, size_t index)
{
    const BYTE* slot = SlotAt(context, block, index);
    return slot && slot[0] != 0;
}

void Apply(const PageContext* context, const Block& block, size_t count, OEMDEV* record)
{
    if (!record) return;
    for (size_t i = 0; i < count; ++i) {
        const BYTE* slot = SlotAt(context, block, i);
        if (!slot || !slot[0]) continue;
        std::memcpy(reinterpret_cast<BYTE*>(record) + block.fields[i].offset, slot + 1, block.fields[i].width);
    }
}

constexpr size_t Index(PrinterViewSlot slot) { return static_cast<size_t>(slot); }
constexpr size_t Index(PaperViewSlot slot) { return static_cast<size_t>(slot); }
// A negative value turns into a huge size_t, so this single comparison refuses it as well as Count
// and beyond.
bool Valid(PrinterViewSlot slot) { return Index(slot) < Index(PrinterViewSlot::Count); }
bool Valid(PaperViewSlot slot) { return Index(slot) < Index(PaperViewSlot::Count); }

}  // namespace

void Ui_HoldPreviewValue(const PageContext* context, PrinterViewSlot slot)
{
    if (Valid(slot)) Hold(context, kPrinterBlock, Index(slot));
}
void Ui_HoldPreviewValue(const PageContext* context, PaperViewSlot slot)
{
    if (Valid(slot)) Hold(context, kPaperBlock, Index(slot));
}
void Ui_ReleasePreviewValue(const PageContext* context, PrinterViewSlot slot)
{
    if (Valid(slot)) Release(context, kPrinterBlock, Index(slot));
}
void Ui_ReleasePreviewValue(const PageContext* context, PaperViewSlot slot)
{
    if (Valid(slot)) Release(context, kPaperBlock, Index(slot));
}
bool Ui_IsPreviewValueHeld(const PageContext* context, PrinterViewSlot slot)
{
    return Valid(slot) && Held(context, kPrinterBlock, Index(slot));
}
bool Ui_IsPreviewValueHeld(const PageContext* context, PaperViewSlot slot)
{
    return Valid(slot) && Held(context, kPaperBlock, Index(slot));
}
void Ui_ApplyPrinterViewOverrides(const PageContext* context, OEMDEV* record)
{
    Apply(context, kPrinterBlock, Index(PrinterViewSlot::Count), record);
}
void Ui_ApplyPaperViewOverrides(const PageContext* context, OEMDEV* record)
{
    Apply(context, kPaperBlock, Index(PaperViewSlot::Count), record);
}

// Only the offset of a field's first byte matches a row. Both tables are searched to the end, so a
// field listed in both would be held in both.
void Ui_HoldPreviewField(const PageContext* context, size_t offset)
{
    for (size_t i = 0; i < std::size(kPrinterViewFields); ++i)
        if (kPrinterViewFields[i].offset == offset) Hold(context, kPrinterBlock, i);
    for (size_t i = 0; i < std::size(kPaperViewFields); ++i)
        if (kPaperViewFields[i].offset == offset) Hold(context, kPaperBlock, i);
}

void Ui_ReleasePreviewValues(const PageContext* context)
{
    for (size_t i = 0; i < std::size(kPrinterViewFields); ++i) Release(context, kPrinterBlock, i);
    for (size_t i = 0; i < std::size(kPaperViewFields); ++i) Release(context, kPaperBlock, i);
}
