// DrawPrinterView: the configured printer for QELMAR_U's preview pane, stacked from QELMAR_D's
// layer bitmaps over a white canvas. Layers are drawn with SRCAND so that their white parts keep
// what lies below; a highlight darkens with SRCAND and colours with SRCINVERT. The request's
// tables belong to the caller and are read only during the call.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/device_options.h"
#include "printer_picture.h"
#include "sibling.h"
#include "win/kernel32.h"
#include "win/user32_paint.h"
#include "first_use.h"

namespace {

// The request's fields, read by byte copies (the record is packed).
const DeviceOptionEntry* OptionTable(const PrinterViewRequest& request)
{
    return static_cast<const DeviceOptionEntry*>(
        Pvr_Get<const void*>(request, offsetof(PrinterViewRequest, pOptionTable)));
}
// Returned as raw bytes because the selections are later copied out at computed offsets, so no
// alignment of the block is assumed.
const unsigned char* DevOptionBytes(const PrinterViewRequest& request)
{
    return static_cast<const unsigned char*>(Pvr_Get<const void*>(request, offsetof(PrinterViewRequest, pDevOption)));
}
int32_t Flag(const PrinterViewRequest& request, size_t offset) { return Pvr_Get<int32_t>(request, offset); }
// Marks count from 1 and each flag takes four bytes: mark 1 is read at the field's start, mark 4
// twelve bytes further on. The number is not checked here, so callers must keep it within the
// request's marks.
int32_t OutBinMark(const PrinterViewRequest& request, int mark)
{
    return Flag(request, offsetof(PrinterViewRequest, bOutBinMark) + static_cast<size_t>(mark - 1) * 4);
}
int32_t PostInserterMark(const PrinterViewRequest& request, int mark)
{
    return Flag(request, offsetof(PrinterViewRequest, bPITrayMark) + static_cast<size_t>(mark - 1) * 4);
}

// The value item selected for the option at `index` of the table; null without a value list or
// when the selection lies outside it (and for options beyond the DevOption's 64 slots).
const OptionListItem* SelectedValue(const DeviceOptionEntry& option, int index, const unsigned char* devOption)
{
    // The option's position in the table is also its slot in the DevOption, so the bound keeps the
    // read below inside the 64 slots.
    if (!option.values || index >= kDevOptionSlots) return nullptr;
    LONG selection;
    std::memcpy(&selection, devOption + offsetof(DevOption, Option) + static_cast<size_t>(index) * sizeof(LONG),
                sizeof selection);
    if (selection < 0) return nullptr;
    // The list carries no count and ends at an empty key, so it is walked rather than indexed.
    // Selection 5 in a list of three items stops at the end and gives null instead of reading past
    // it.
    for (LONG i = 0; option.values[i].key[0] != '\0'; ++i)
        if (i == selection) return &option.values[i];
    return nullptr;
}

// Which value of which option sets which summary field to which number.
struct SummaryRule {
    // The pointer to member lets one loop fill any field of the summary, so a new option value
    // needs a new row and no new code.
    const char* option;
    const char* value;
    int32_t InstalledOptionSummary::*field;
    int32_t number;
};
// A value without a row leaves its field at 0, the same as not installed. Keys are compared
// without regard to case.
constexpr SummaryRule kSummaryRules[] = {
    {"OpMachine", "OpMachine2", &InstalledOptionSummary::machine, 1},
    {"OpMachine", "OpMachine2NoBinder", &InstalledOptionSummary::machine, 1},
    {"OpInTrayUnit", "OpInTrayUnit1", &InstalledOptionSummary::inTrayUnit, 1},
    {"OpInTrayUnit", "OpInTrayUnit2", &InstalledOptionSummary::inTrayUnit, 2},
    {"OpInTrayUnit", "OpInTrayUnit3", &InstalledOptionSummary::inTrayUnit, 3},
    {"OpInTrayUnit", "OpInTrayUnit4", &InstalledOptionSummary::inTrayUnit, 4},
    {"OpPIInTrayUnit", "OpPIInTrayUnit1", &InstalledOptionSummary::postInserterUnit, 1},
    {"OpPunchKit", "OpPunchKit1", &InstalledOptionSummary::punchKit, 1},
    {"OpPunchKit", "OpPunchKit2", &InstalledOptionSummary::punchKit, 2},
    {"OpSaddleKit", "SaddleKit1", &InstalledOptionSummary::saddleKit, 1},
    {"OpStacker", "OpStacker1", &InstalledOptionSummary::stacker, 1},
    {"OpStacker", "OpStacker2", &InstalledOptionSummary::stacker, 2},
    {"OpStacker", "OpStacker3", &InstalledOptionSummary::stacker, 3},
    {"OpStacker", "OpStacker4", &InstalledOptionSummary::stacker, 4},
    {"OpStaplerUnit", "OpStaplerUnit1", &InstalledOptionSummary::staplerUnit, 1},
    {"OpPerfectBinder", "OpPerfectBinder1", &InstalledOptionSummary::perfectBinder, 1},
    {"OpStreamPunch", "OpStreamPunch1", &InstalledOptionSummary::streamPunch, 1},
};

// Draws bitmap `id` of this library in its own size at `x`, `y` with `rop`; false when missing.
bool BlitBitmap(HDC dc, int id, DWORD rop, bool centred, const RECT& area, int x, int y)
{
    HBITMAP bitmap = LoadBitmapW(Drv_ModuleInstance(), MAKEINTRESOURCEW(id));
    if (!bitmap) return false;
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    // For an area from 0 to 300 across and a bitmap 200 wide, x is 150 - 100 + 20 = 70. All layers
    // share this rule, so layers of equal size line up with one another.
    if (centred) {
        const int centreX = area.left + std::abs(area.right - area.left) / 2;
        const int centreY = area.top + std::abs(area.bottom - area.top) / 2;
        x = centreX - info.bmWidth / 2 + 20;
        y = centreY - info.bmHeight / 2;
    }
    HDC source = CreateCompatibleDC(dc);
    if (source) {
        HGDIOBJ old = SelectObject(source, bitmap);
        BitBlt(dc, x, y, info.bmWidth, info.bmHeight, source, 0, 0, rop);
        // GDI does not delete a bitmap while it is selected into a device context, so the old one
        // goes back before both deletions.
        SelectObject(source, old);
        DeleteDC(source);
    }
    DeleteObject(bitmap);
    return true;
}

// The order matters: black parts of the darkening layer clear the pixels to 0, and the inverting
// layer then leaves its own colour there (0 XOR colour = colour). Where the colour layer is black,
// the picture stays as it was. Drawn the other way round, the darkening would wipe out the colour.
// An id of 0 skips its layer.
void DrawHighlight(HDC dc, const RECT& area, HighlightLayers layers)
{
    if (layers.darken) Dev_DrawLayer(dc, area, layers.darken);
    if (layers.colour) Dev_DrawLayerInvert(dc, area, layers.colour);
}

}  // namespace

InstalledOptionSummary Dev_SummariseInstalledOptions(const PrinterViewRequest& request)
{
    InstalledOptionSummary summary{};
    const DeviceOptionEntry* table = OptionTable(request);
    const unsigned char* devOption = DevOptionBytes(request);
    if (!table || !devOption) return summary;
    // The index advances past options that no rule names too, since it must stay equal to the
    // DevOption slot.
    for (int index = 0; table[index].key[0] != '\0'; ++index) {
        const OptionListItem* value = nullptr;
        for (const SummaryRule& rule : kSummaryRules) {
            if (lstrcmpiA(rule.option, table[index].key) != 0) continue;
            // The selection is looked up only once a rule names this option, and is then reused
            // for the option's other rules.
            if (!value) value = SelectedValue(table[index], index, devOption);
            if (value && lstrcmpiA(rule.value, value->key) == 0) summary.*rule.field = rule.number;
        }
    }
    return summary;
}

void Dev_DrawLayer(HDC dc, const RECT& area, int id) { BlitBitmap(dc, id, SRCAND, true, area, 0, 0); }
void Dev_DrawLayerInvert(HDC dc, const RECT& area, int id) { BlitBitmap(dc, id, SRCINVERT, true, area, 0, 0); }

void Dev_DrawCombinationLayers(HDC dc, const RECT& area, int combination)
{
    for (int id : Dev_CombinationLayers(combination)) Dev_DrawLayer(dc, area, id);
}

void Dev_DrawOutputHighlight(HDC dc, const RECT& area, const PrinterViewRequest& request, int combination)
{
    // Marks 3, 9 and 10 have no picture of their own on these printers.
    static constexpr int kMarkOrder[] = {1, 2, 4, 5, 6, 7, 8, 11, 12, 13};
    // Only the first set mark counts: with marks 2 and 5 set, 2 is highlighted and 5 ignored. The
    // search ends there even if the table has no highlight for that mark and combination.
    for (int mark : kMarkOrder) {
        if (!OutBinMark(request, mark)) continue;
        DrawHighlight(dc, area, Dev_OutputHighlight(mark, combination));
        return;
    }
}

void Dev_ComposePrinterPicture(HDC dc, const RECT& area, const PrinterViewRequest& request,
                               const InstalledOptionSummary& summary)
{
    // The SRCAND layers could change places among themselves, but the highlights must follow them
    // all, because a later SRCAND layer would darken their colours.
    Dev_DrawLayer(dc, area, 101);
    for (int id : Dev_FeederLayers(summary.inTrayUnit)) Dev_DrawLayer(dc, area, id);
    const int combination = Dev_FinisherCombination(summary);
    Dev_DrawCombinationLayers(dc, area, combination);
    if (!Pvr_Get<uint8_t>(request, offsetof(PrinterViewRequest, bShowSelection))) return;

    // One byte more than the field, zeroed, so the key is terminated even when it fills the field
    // completely.
    char trayKey[sizeof PrinterViewRequest::szInTrayKey + 1] = {};
    std::memcpy(trayKey, reinterpret_cast<const unsigned char*>(&request) + offsetof(PrinterViewRequest, szInTrayKey),
                sizeof PrinterViewRequest::szInTrayKey);
    DrawHighlight(dc, area, Dev_InTrayHighlight(trayKey));
    Dev_DrawOutputHighlight(dc, area, request, combination);
    // Unlike the output marks, each set post-inserter mark gets its highlight.
    for (int mark = 1; mark <= 5; ++mark)
        if (PostInserterMark(request, mark))
            DrawHighlight(dc, area, Dev_PostInserterHighlight(mark, combination, summary));
}

void Dev_DrawMachineCaption(HDC dc, const RECT& area, const PrinterViewRequest& request)
{
    const DeviceOptionEntry* table = OptionTable(request);
    const unsigned char* devOption = DevOptionBytes(request);
    if (!table || !devOption) return;
    int index = 0;
    while (table[index].key[0] != '\0' && lstrcmpiA(table[index].key, "OpMachine") != 0) ++index;
    if (table[index].key[0] == '\0' || !table[index].values) return;
    // With fewer than two machine values there is nothing to tell apart, so no caption is drawn.
    int count = 0;
    while (table[index].values[count].key[0] != '\0') ++count;
    if (count < 2) return;
    const OptionListItem* value = SelectedValue(table[index], index, devOption);
    if (!value) return;

    LOGFONTW face{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
    face.lfWeight = FW_BOLD;
    const LONGLONG dpi = GetDeviceCaps(dc, LOGPIXELSY);
    // The negative height asks for the character height without internal leading. At 96 dpi it is
    // (864 + 36) / 72 = 12, and at 100 dpi 936 / 72 = 13, where 12.5 is rounded up.
    face.lfHeight = -static_cast<LONG>((9 * dpi + 36) / 72);  // 9 points, rounded as MulDiv rounds
    HFONT font = CreateFontIndirectW(&face);
    // Without a font the text is still drawn, in whatever font the context holds.
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    // The extra zeroed character ends the name for lstrlenW even when the source array is full.
    WCHAR name[kOptionNameChars + 1] = {};
    std::memcpy(name, value->name, sizeof value->name);
    TextOutW(dc, area.left + 4, area.top + 4, name, lstrlenW(name));
    if (font) {
        SelectObject(dc, old);
        DeleteObject(font);
    }
}

DLLEXPORT void DrawPrinterView(HDC target, RECT* area, PrinterViewRequest* request)
{
    Ddd_EnsureDialogTables();
    if (!target || !area || !request) return;
    const InstalledOptionSummary summary = Dev_SummariseInstalledOptions(*request);
    const int width = std::abs(area->right - area->left);
    const int height = std::abs(area->bottom - area->top);

    // Composed in a memory bitmap and copied once, so that the pane does not flicker; straight
    // onto the target when either cannot be made.
    HDC memory = CreateCompatibleDC(target);
    // Made compatible with the target, because a new memory context holds a monochrome bitmap and
    // would yield a canvas without colour.
    HBITMAP canvas = memory ? CreateCompatibleBitmap(target, width, height) : nullptr;
    HGDIOBJ oldCanvas = canvas ? SelectObject(memory, canvas) : nullptr;
    HDC dc = canvas ? memory : target;

    // White must come first: SRCAND over white reproduces a layer exactly, while over undefined or
    // dark pixels it would be spoiled.
    FillRect(dc, area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Dev_ComposePrinterPicture(dc, *area, *request, summary);
    Dev_DrawMachineCaption(dc, *area, *request);

    if (canvas) {
        BitBlt(target, 0, 0, width, height, memory, 0, 0, SRCCOPY);
        SelectObject(memory, oldCanvas);
        DeleteObject(canvas);
    }
    // Reached also when the context was made but the canvas was not, so the context is released on
    // both paths.
    if (memory) DeleteDC(memory);
}
