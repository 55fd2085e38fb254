// The hint area, the stop icons and the tooltips of the constraint engine.
#include "cst/cst_display.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "cst/cst_conditions.h"
#include "cst/cst_easyset_rows.h"
#include "cst/cst_work_area.h"
#include "model/model_record.h"
#include "oemdev.h"
#include "printer_facts.h"
#include "proc/proc_entry_checks.h"
#include "proc/proc_helpers.h"
#include "cst/cst_sheet_queries.h"
#include "proc/proc_mytab_record.h"
#include "proc/proc_rights.h"
#include "proc/proc_state.h"
#include "proc/proc_strings.h"
#include "text_format.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace {

// Cst_GetPageHintText never learns the real size of its caller's buffer; it assumes one of these
// two sizes from the hint id.
constexpr int kPageTextChars = 290;      // a page text of one hint id, with the terminator
constexpr int kLongPageTextChars = 350;  // the user-setting dialog's two texts
constexpr int kTooltipWidth = 1024;
// In milliseconds, as TTM_SETDELAYTIME takes it: a tip stays up for 30 seconds.
constexpr int kTooltipAutoPop = 30000;
constexpr int kWatermarkTipChars = 322;

// Each missing link (no context, no printer handle, no name) counts as no right to administer.
bool MayAdministerSheetPrinter(const PageContext* context)
{
    const HANDLE printer = context ? Mdl_GetPrinterHandle(context) : nullptr;
    WCHAR name[MAX_PATH] = {};
    return printer && Mdl_GetPrinterName(printer, name, MAX_PATH) && Ui_CanAdministerPrinter(name);
}
// Bits of the work area's kFlags that choose which fields hint 132 looks at. The secure bit is
// tested first and wins when both are set.
constexpr LONG kFlagUserSettingSecure = 0x08;
constexpr LONG kFlagUserSettingBox = 0x10;

// Returns a string of its own, so callers may keep it beyond the call or change it without
// touching the message table.
std::u16string Message(MessageTable table, int number)
{
    WCHAR text[kMessageChars];
    Ui_GetMessageText(table, number, text, kMessageChars);
    return std::u16string(wstr::View(text));
}

// Turns the number a page passes into the id used for its text and its row: 101 becomes 201, 156
// becomes 207, while 112 has no case and stays 112. Page texts are chosen by the result, so a new
// mapping here needs its case in Cst_GetPageHintText under the new id.
LONG HintRowId(int number)
{
    switch (number) {
    case 100: return 200;
    case 101: return 201;
    case 110: return 202;
    case 2288: return 203;
    case 104: return 204;
    case 105: return 205;
    case 187: return 206;
    case 156: return 207;
    case 157: return 208;
    default: return number;
    }
}

// Several hint ids share one row. 2286 and 2287 both lead to 126; 2516 and 2517 lead to 194 when
// the manager type is 2, and to 127 for other types or without a model. Only the row is shared:
// the page text is still picked by the unmapped id.
LONG HintSearchId(LONG hintId)
{
    switch (hintId) {
    case 2286:
    case 2287: return 126;
    case 2225: return 210;
    case 2516:
    case 2517: return Ui_Model() && Ui_Model()->PrinterOverlay_MgrType == 2 ? 194 : 127;
    default: return hintId;
    }
}

// The table ends at the first row whose hintId is 0, so 0 can never be found. With duplicate ids
// the first row wins.
HintRow* FindHintRow(LONG id)
{
    for (HintRow* row = Ui_HintRows(); row->hintId; ++row)
        if (row->hintId == id) return row;
    return nullptr;
}

// RECT holds edges while MoveWindow wants a size, hence the subtractions. The rectangle must be in
// client coordinates of the control's parent.
void MoveControl(HWND control, const RECT& rect)
{
    MoveWindow(control, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

// Draws mask (AND) then image (XOR) of a resource-library pair into `area` of `dc`: centred at its
// own size with `centre`, else from the area's top-left corner over the whole area.
void DrawMaskedPair(HDC dc, const RECT& area, WORD image, WORD mask, bool centre)
{
    HMODULE resources = Ui_ResourceLibrary();
    if (!dc || !resources) return;
    HBITMAP imageBitmap = LoadBitmapW(resources, MAKEINTRESOURCEW(image));
    HBITMAP maskBitmap = LoadBitmapW(resources, MAKEINTRESOURCEW(mask));
    // Both bitmaps are needed: with one alone nothing is drawn, and the one that did load is still
    // deleted below.
    if (imageBitmap && maskBitmap) {
        BITMAP info{};
        GetObjectW(imageBitmap, sizeof info, &info);
        int x = area.left, y = area.top;
        int width = area.right - area.left, height = area.bottom - area.top;
        // Example: in an area from 0 to 40, a bitmap 16 wide starts at (40 - 16) / 2 = 12. Without
        // centring, the area's size is passed to BitBlt, which crops and does not scale.
        if (centre) {
            x = area.left + (width - info.bmWidth) / 2;
            y = area.top + (height - info.bmHeight) / 2;
            width = info.bmWidth;
            height = info.bmHeight;
        }
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, maskBitmap);
        // The order matters: the AND clears the pixels where the mask is black and keeps the
        // background where it is white, then the XOR puts the image into the cleared pixels.
        BitBlt(dc, x, y, width, height, memory, 0, 0, SRCAND);
        SelectObject(memory, imageBitmap);
        BitBlt(dc, x, y, width, height, memory, 0, 0, SRCINVERT);
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // before the DC and the bitmaps are released.
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    if (imageBitmap) DeleteObject(imageBitmap);
    if (maskBitmap) DeleteObject(maskBitmap);
}

// Stands in for the structure of a WM_DRAWITEM message when a redraw is asked for without one. hDC
// stays null, so it suits only painters that fetch their own DC; hwndItem is null when the control
// does not exist.
DRAWITEMSTRUCT ItemFor(HWND dialog, int controlId)
{
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(controlId);
    item.hwndItem = Cst_DialogItem(dialog, controlId);
    if (item.hwndItem) GetClientRect(item.hwndItem, &item.rcItem);
    return item;
}

void PaintPair(HWND control, const RECT& area, WORD image, WORD mask)
{
    HDC dc = GetDC(control);
    DrawMaskedPair(dc, area, image, mask, false);
    ReleaseDC(control, dc);
}

// The hint of a file-name entry: "HintStr" 202 while the name is empty, 203 when it must be an 8.3
// name and is not, 204 when another entry has the same name and location; 0 when it is fine.
int FileEntryHint(HWND dialog, int nameEdit, LONG namingType, BOOL (*isUnique)(HWND))
{
    // The tests run from the most basic to the most specific: a name that is neither 8.3 nor
    // unique reports 203, and 204 only comes up once the form of the name is accepted. The 8.3
    // test applies to naming type 2 alone.
    WCHAR name[261] = {};
    GetDlgItemTextW(dialog, nameEdit, name, 261);
    if (!name[0]) return 202;
    if (namingType == 2 && !Ui_IsShortFileName(name)) return 203;
    return isUnique(dialog) ? 0 : 204;
}

// The hint of the form manager's lists: to select a form while the driver's list (1568) holds one,
// that none is registered while it holds none.
int FormListHint(HWND dialog) { return SendDlgItemMessageW(dialog, 1568, LVM_GETITEMCOUNT, 0, 0) > 0 ? 201 : 200; }

}  // namespace

// Appends the text for one hint id and returns TRUE when there is something to show. The buffer
// must start as an empty string, because some cases judge success by its first character, and must
// hold at least 350 characters for hint 199 and 290 for the others.
BOOL Cst_GetPageHintText(HWND dialog, PageContext* context, short hintId, WCHAR* buffer)
{
    const int capacity = hintId == 199 ? kLongPageTextChars : kPageTextChars;
    const OEMDEV* oem = Mdl_GetOEMDev(context);
    const BYTE* area = Mdl_GetPageWorkArea(context);
    auto add = [&](int number) {
        const std::u16string text = Message(MessageTable::Hint, number);
        Cst_AppendHintLine(buffer, capacity, text.c_str());
    };
    // An empty message counts as no hint, so that Cst_DispHint can hide the area instead of
    // showing a blank one.
    auto addIfText = [&](int number) {
        if (Message(MessageTable::Hint, number).empty()) return FALSE;
        add(number);
        return TRUE;
    };
    switch (hintId) {
    case 201:
        if (!oem || oem->nDuplex != 3) return FALSE;
        add(75);
        return TRUE;
    case 102:
    case 156:
    case 177:
    case 207: return addIfText(304);
    case 112:
        if (!oem || !oem->bNup || !(oem->bFrontCover || oem->bBackCover)) return FALSE;
        add(130);
        return TRUE;
    case 132: {
        // What the output method chosen still needs and the fields do not hold; nothing once they
        // hold it. A greyed password is not asked for: the printer takes the ID alone.
        const LONG flags = area ? cst_work_area::Read(area, cst_work_area::kFlags) : 0;
        const auto filled = [&](int id) { return GetWindowTextLengthW(GetDlgItem(dialog, id)) > 0; };
        // With the ID in 1424 filled, an empty but enabled password field still gives message 56;
        // once that field is disabled the ID alone is enough and no hint is left. Message 59 is
        // for a missing ID while the password is disabled.
        if (flags & kFlagUserSettingSecure) {
            const bool password = IsWindowEnabled(GetDlgItem(dialog, 2027)) != 0;
            if (filled(1424) && (!password || filled(2027))) return FALSE;
            add(password ? 56 : 59);
        } else if (flags & kFlagUserSettingBox) {
            if (filled(1419)) return FALSE;
            add(57);
        } else {
            // Neither bit is set, which is also the case when there is no work area, since flags
            // is then 0.
            add(58);
        }
        return TRUE;
    }
    case 199:
        add(54);
        add(55);
        return TRUE;
    case 2516: add(FormListHint(dialog)); return TRUE;
    case 2286:
    case 2517: {
        // The two file-name hints share this path and differ in the edit control, the naming rule
        // of the model and the uniqueness test.
        const bool profile = hintId == 2286;
        // No registered form selected: there is no entry whose name a hint could be about.
        if (!profile &&
            SendDlgItemMessageW(dialog, 1568, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) < 0) {
            add(FormListHint(dialog));
            return TRUE;
        }
        // Without a model the naming type is 0, which leaves out the 8.3 test but not the tests
        // for an empty or duplicate name.
        const LONG naming = !Ui_Model() ? 0
                            : profile   ? Ui_Model()->ColorProfile_FileName
                                        : Ui_Model()->PrinterOverlay_FileName;
        const int number = FileEntryHint(dialog, profile ? 1543 : 1572, naming,
                                         profile ? Ui_IsProfileEntryUnique : Ui_IsFormEntryUnique);
        if (!number) return FALSE;
        add(number);
        return TRUE;
    }
    case 204:
        // The installed options have not come back from the printer yet.
        if (area && cst_work_area::Read(area, cst_work_area::kDeviceOptionsRead)) return FALSE;
        add(150);
        return TRUE;
    case 2287: {
        // Nothing reported by the printer yet: ask for a read; else ask for a choice.
        bool reported = false;
        // Three 4-byte counts lie one after the other from kDevicePaperCounts; one nonzero count
        // is enough to switch from message 261 to 262.
        for (size_t i = 0; area && i < 3; ++i)
            reported = reported || cst_work_area::Read(area, cst_work_area::kDevicePaperCounts + 4 * i) != 0;
        add(reported ? 262 : 261);
        return TRUE;
    }
    case 210: {
        // The hint makes sense only when at least one custom paper exists and the name field is
        // empty.
        if (!area || cst_work_area::ReadShort(area, cst_work_area::kCustomPaperCount) <= 0) return FALSE;
        // Two characters are enough: the first tells whether the field is empty, the second is the
        // terminator.
        WCHAR name[2] = {};
        GetDlgItemTextW(dialog, 1553, name, 2);
        if (name[0]) return FALSE;
        add(291);
        return TRUE;
    }
    case 2225:
        // Nine custom papers are the limit for this hint: with 8 it still shows, with 9 it does
        // not. Without a work area it shows as well.
        if (area && cst_work_area::ReadShort(area, cst_work_area::kCustomPaperCount) >= 9) return FALSE;
        add(290);
        return TRUE;
    case 168: {
        // The Easy Set Edit dialog: what may be done to the selected set, and a name it needs.
        const EasySetRecord* set = Cst_SelectedEasySet(dialog);
        if (!set) return FALSE;
        // An administrator gets a note only for a default set. Other users get message 34 for a
        // default set and also for one that is not private. The missing-name message below can be
        // added to either.
        if (MayAdministerSheetPrinter(context)) {
            if (set->isDefault) add(33);
        } else if (set->isDefault || !set->isPrivate) {
            add(34);
        }
        WCHAR name[2] = {};
        GetDlgItemTextW(dialog, 1901, name, 2);
        if (!name[0]) add(35);
        return buffer[0] != 0;
    }
    case 152:
        // The consumables dialog: no level came back from the printer; else the supplies to replace.
        if (!Prn_ConsumablesShown(dialog)) return addIfText(155);
        for (const std::u16string& line : Prn_ConsumablesReplaceLines(dialog))
            Cst_AppendHintLine(buffer, capacity, line.c_str());
        return buffer[0] != 0;
    case 3154:
    case 3155: return addIfText(60);
    case 157:
    case 208: {
        // Secure print fixed by the printer's setting, without the user-setting dialog.
        const DevOption* devOption = Mdl_GetDevOption(context);
        if (!Ui_Model() || Ui_Model()->FixSecurePrint != 1 || !devOption || devOption->FixSecurePrint != 1 ||
            devOption->PopupUserSettingDlg != 0)
            return FALSE;
        return addIfText(285);
    }
    default: return FALSE;
    }
}

// Shows the text with each two-character escape \n turned into a CR LF pair, which the control
// needs for a line break. The loop stops adding at kHintTextChars - 2, so even a pair added last
// ends at kHintTextChars - 1 and leaves room for a terminator. A null text empties the control.
void Cst_SetHintText(HWND dialog, int control, const WCHAR* text)
{
    std::u16string shown;
    for (const WCHAR* p = text; p && *p && shown.size() < kHintTextChars - 2; ++p) {
        if (p[0] == u'\\' && p[1] == u'n') {
            shown += u"\r\n";
            ++p;
        } else {
            shown.push_back(*p);
        }
    }
    SetDlgItemTextW(dialog, control, shown.c_str());
}

// Unlike FindHintRow, this passes over a row with the right id but no layout and goes on
// searching. The handle still belongs to the row: callers lock and unlock it but do not free it.
HGLOBAL Cst_FindHintLayout(LONG hintId)
{
    for (HintRow* row = Ui_HintRows(); row->hintId; ++row)
        if (row->hintId == hintId && row->layout) return row->layout;
    return nullptr;
}

void Cst_ScreenToClientRect(HWND dialog, RECT* rect)
{
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    ScreenToClient(dialog, &corners[0]);
    ScreenToClient(dialog, &corners[1]);
    *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// The result is in client coordinates of the dialog, ready for MoveControl. When the control is
// missing, *out is left untouched.
BOOL Cst_GetCtrlRectInParent(HWND dialog, int control, RECT* out)
{
    HWND window = Cst_DialogItem(dialog, control);
    if (!window || !GetWindowRect(window, out)) return FALSE;
    Cst_ScreenToClientRect(dialog, out);
    return TRUE;
}

// Records the places of the text and the icon once per layout. This has to happen before the first
// hide shrinks the controls to nothing, or the empty rectangles would be kept as their places; the
// measured mark stops any later call from overwriting them.
void Cst_MeasureHintArea(HWND dialog, HintAreaLayout* layout)
{
    if (!layout || layout->measured) return;
    Cst_GetCtrlRectInParent(dialog, kHintTextControl, &layout->text);
    Cst_GetCtrlRectInParent(dialog, kHintIconControl, &layout->icon);
    HMODULE resources = Ui_ResourceLibrary();
    HBITMAP bulb = resources ? LoadBitmapW(resources, MAKEINTRESOURCEW(kHintBulbImage)) : nullptr;
    if (bulb) {
        BITMAP info{};
        GetObjectW(bulb, sizeof info, &info);
        DeleteObject(bulb);
        RECT& icon = layout->icon;
        const LONG width = icon.right - icon.left, height = icon.bottom - icon.top;
        // Widens a control too narrow for the bulb around its own centre: an icon from 10 to 26
        // with a bulb 32 wide has its centre at 18 and becomes 2 to 34. The height below works the
        // same way, and a larger control is not shrunk.
        if (width < info.bmWidth) {
            const LONG centre = icon.left + width / 2;
            icon.left = centre - info.bmWidth / 2;
            icon.right = icon.left + info.bmWidth;
        }
        if (height < info.bmHeight) {
            const LONG centre = icon.top + height / 2;
            icon.top = centre - info.bmHeight / 2;
            icon.bottom = icon.top + info.bmHeight;
        }
    }
    layout->measured = 1;
}

void Cst_ShowHintArea(HWND dialog, LONG hintId)
{
    HGLOBAL handle = Cst_FindHintLayout(hintId);
    auto* layout = handle ? static_cast<HintAreaLayout*>(GlobalLock(handle)) : nullptr;
    if (!layout) return;
    // On the first call this takes the places from the controls as they stand; afterwards the
    // stored rectangles bring them back from zero size.
    Cst_MeasureHintArea(dialog, layout);
    if (HWND text = Cst_DialogItem(dialog, kHintTextControl)) MoveControl(text, layout->text);
    if (HWND icon = Cst_DialogItem(dialog, kHintIconControl)) MoveControl(icon, layout->icon);
    GlobalUnlock(handle);
}

// Hides by moving both controls to an empty rectangle, which leaves their visible style alone.
// Without a layout the controls are not touched, since their places could not be restored.
void Cst_HideHintArea(HWND dialog, LONG hintId)
{
    HGLOBAL handle = Cst_FindHintLayout(hintId);
    auto* layout = handle ? static_cast<HintAreaLayout*>(GlobalLock(handle)) : nullptr;
    if (!layout) return;
    // Must come before the two moves, which destroy the places it reads.
    Cst_MeasureHintArea(dialog, layout);
    if (HWND text = Cst_DialogItem(dialog, kHintTextControl)) MoveWindow(text, 0, 0, 0, 0, TRUE);
    if (HWND icon = Cst_DialogItem(dialog, kHintIconControl)) MoveWindow(icon, 0, 0, 0, 0, TRUE);
    GlobalUnlock(handle);
}

// Builds the page's own text, then looks up the row. An active row shows the area in any case,
// with its messages after the page text; otherwise the area shows only when the page produced
// text. For number 2517 with manager type 2, the text is that of 2517 while place and messages
// come from row 194.
void Cst_DispHint(HWND dialog, PageContext* context, int number, BOOL skipInMyTab)
{
    // Inside My Tab the hint area is the panel's information panel: the pages leave it alone.
    if (skipInMyTab && Ui_IsInMyTab(context)) return;
    const LONG hintId = HintRowId(number);
    WCHAR text[kHintTextChars] = {};
    const BOOL pageText = Cst_GetPageHintText(dialog, context, static_cast<short>(hintId), text);
    // The messages and the place of the hint area belong to the row of the dialog's template, which
    // the hint keys of that dialog share (the overlay form manager's 2516 and 2517 use the row of
    // its template, 127 or 194).
    const LONG rowId = HintSearchId(hintId);
    HintRow* row = FindHintRow(rowId);
    if (row && row->active) {
        if (const auto* list = static_cast<const LONG*>(GlobalLock(row->messages))) {
            // The list ends at messageCount or at the first 0, whichever comes first.
            for (LONG i = 0; i < row->messageCount && list[i] != 0; ++i)
                Cst_AppendHintLine(text, kHintTextChars, Message(MessageTable::Hint, list[i]).c_str());
            GlobalUnlock(row->messages);
        }
        Cst_ShowHintArea(dialog, rowId);
        Cst_SetHintText(dialog, kHintTextControl, text);
        return;
    }
    // Both tests are needed: some page cases return TRUE after adding a message without checking
    // that it has any text.
    if (!pageText || text[0] == 0) {
        Cst_HideHintArea(dialog, rowId);
        return;
    }
    // This hint has a second text control, 2229, which gets message 55 on its own; the main text
    // still goes to the hint area.
    if (hintId == 132) Cst_SetHintText(dialog, 2229, Message(MessageTable::Hint, 55).c_str());
    Cst_ShowHintArea(dialog, rowId);
    Cst_SetHintText(dialog, kHintTextControl, text);
}

// Paints into the DC of the draw request, centred at the bulb's own size, unlike the stop icons,
// which fetch a DC from their control.
void Cst_DrawHintIcon(const DRAWITEMSTRUCT* item)
{
    if (item) DrawMaskedPair(item->hDC, item->rcItem, kHintBulbImage, kHintBulbMask, true);
}

// Call this while the icons still stand where the dialog put them. Cst_ReqDrawStopInfoIcon shrinks
// hidden icons to zero size and relies on these rectangles to put them back. The table ends at
// controlId 0.
void Cst_StoreStopIconRect(HWND dialog, StopIconEntry* table)
{
    for (StopIconEntry* e = table; e && e->controlId; ++e) Cst_GetCtrlRectInParent(dialog, e->controlId, &e->rect);
}

// TTS_ALWAYSTIP lets tips appear while the owner's window is inactive, and TTS_NOPREFIX keeps an
// ampersand in the text from being swallowed. The new window has no tools yet; Cst_AddTooltipText
// adds them.
HWND Cst_CreateTooltipWindow(HWND owner)
{
    INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&init);
    return CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, Ui_ResourceLibrary(), nullptr);
}

// The tooltip's handle lives in the window's GWLP_USERDATA, so nothing else may use that slot on a
// control handled here. A stored handle that is no longer a window is replaced by a new tooltip.
HWND Cst_KeptTooltip(HWND window)
{
    auto tooltip = reinterpret_cast<HWND>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (tooltip && IsWindow(tooltip)) return tooltip;
    tooltip = Cst_CreateTooltipWindow(window);
    if (tooltip) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(tooltip));
    return tooltip;
}

// Only deactivates the tooltip: window and tools remain, and Cst_SetGreyedTip switches it on
// again.
void Cst_HideKeptTooltip(HWND window)
{
    if (auto tooltip = reinterpret_cast<HWND>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        SendMessageW(tooltip, TTM_ACTIVATE, FALSE, 0);
}

void Cst_CreateStopIconTooltips(HWND dialog)
{
    for (StopIconEntry* e = Cst_StopIcons(); e->controlId; ++e) {
        HWND control = Cst_DialogItem(dialog, e->controlId);
        // An entry whose control is not in this dialog keeps the tooltip it has, as the table is
        // shared by the callers of Cst_StopIcons.
        if (!control) continue;
        if (e->tooltip) DestroyWindow(e->tooltip);
        e->tooltip = Cst_CreateTooltipWindow(control);
    }
}

// Replacing the window drops all its old tools, so the caller has to add the text again to the
// returned handle. Without an entry or a control it returns nullptr and the old tooltip stays.
HWND Cst_RecreateStopIconTooltip(HWND dialog, int controlId)
{
    StopIconEntry* e = Cst_FindStopIcon(controlId);
    HWND control = e ? Cst_DialogItem(dialog, controlId) : nullptr;
    if (!control) return nullptr;
    if (e->tooltip) DestroyWindow(e->tooltip);
    e->tooltip = Cst_CreateTooltipWindow(control);
    return e->tooltip;
}

// Reads the client area afresh and ignores the item's rcItem and hDC. That is why it also works
// with an item from ItemFor, whose rectangle may date from before the control was moved.
void Cst_PaintStopIcon(const DRAWITEMSTRUCT* item, const StopIconEntry* entry)
{
    if (!item || !entry || !item->hwndItem) return;
    RECT client{};
    GetClientRect(item->hwndItem, &client);
    PaintPair(item->hwndItem, client, entry->imageBitmap, entry->maskBitmap);
}

// Returns 1 when the icon was handled, whether shown or hidden, and 0 when the table or the dialog
// lacks it. A null item is allowed; one is then built from the control.
int Cst_ReqDrawStopInfoIcon(HWND dialog, int controlId, const DRAWITEMSTRUCT* item, StopIconEntry* table)
{
    StopIconEntry* entry = nullptr;
    for (StopIconEntry* e = table; e && e->controlId; ++e)
        if (e->controlId == controlId) {
            entry = e;
            break;
        }
    HWND control = entry ? Cst_DialogItem(dialog, controlId) : nullptr;
    if (!control) return 0;
    const DRAWITEMSTRUCT own = ItemFor(dialog, controlId);
    if (!item) item = &own;
    if (entry->shown) {
        // Inside My Tab the icon stands where the panel placed its copy, not where the page's own
        // dialog keeps it.
        RECT place = entry->rect;
        Ui_MyTabControlPlace(dialog, controlId, &place);
        // The control may still have zero size from an earlier hide, so it must be placed before
        // it is painted.
        MoveControl(control, place);
        Mdl_EnableIfVisible(control, TRUE);
        Cst_PaintStopIcon(item, entry);
    } else {
        MoveWindow(control, 0, 0, 0, 0, TRUE);
        EnableWindow(control, FALSE);
    }
    return 1;
}

// An id that is not in the table counts as hidden.
int Cst_IsStopIconHidden(int controlId)
{
    const StopIconEntry* e = Cst_FindStopIcon(controlId);
    return e && e->shown ? 0 : 1;
}

// Despite the name, the rectangle is the control's place within the dialog's client area, not the
// control's own client rectangle.
BOOL Cst_GetCtrlClientRect(HWND dialog, int controlId, RECT* out)
{
    return Cst_GetCtrlRectInParent(dialog, controlId, out);
}

// Works without a table entry: the caller supplies the place, and the image pair is fixed. A null
// rect hides the icon even when show is TRUE.
void Cst_ShowInfoIconAt(HWND dialog, int controlId, const DRAWITEMSTRUCT* item, const RECT* rect, BOOL show)
{
    HWND control = Cst_DialogItem(dialog, controlId);
    if (!control) return;
    if (!show || !rect) {
        MoveWindow(control, 0, 0, 0, 0, TRUE);
        EnableWindow(control, FALSE);
        return;
    }
    MoveControl(control, *rect);
    Mdl_EnableIfVisible(control, TRUE);
    RECT client{};
    GetClientRect(item && item->hwndItem ? item->hwndItem : control, &client);
    PaintPair(control, client, 198, 199);
}

// Works on a copy because the escapes are converted in place. The tool is identified by owner and
// id together, and the rectangle is in client coordinates of owner.
void Cst_AddTooltipText(HWND owner, HWND tooltip, const WCHAR* text, const RECT* rect, UINT_PTR id)
{
    if (!tooltip) return;
    std::u16string copy(wstr::View(text));
    copy.push_back(0);
    Cst_ConvertNewlineEscapes(copy.data());
    // A maximum width is what makes a tooltip honour line breaks; without one the text stays on a
    // single line.
    SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, kTooltipWidth);
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    // The tooltip subclasses the owner and sees its mouse messages itself, so no one has to relay
    // them.
    info.uFlags = TTF_SUBCLASS;
    info.hwnd = owner;
    info.uId = id;
    if (rect) info.rect = *rect;
    info.lpszText = copy.data();
    // Removing the tool with the same owner and id first keeps repeated calls from piling up
    // duplicates. With id 0 this step is left out.
    if (id) SendMessageW(tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
    SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_AUTOPOP, kTooltipAutoPop);
}

// The number -1 means that the control has no tip. The tool covers the whole client area of the
// control, which is also its owner.
void Cst_AddCtrlTooltip(HWND control, HWND tooltip, int number)
{
    if (!tooltip || number == -1) return;
    // A copy of the shared entry: the table keeps its escapes for every later reader.
    const std::u16string text = Message(MessageTable::ToolTip, number);
    RECT client{};
    GetClientRect(control, &client);
    Cst_AddTooltipText(control, tooltip, text.c_str(), &client);
}

// A disabled control gets no mouse messages; they go to its parent. The tool is therefore
// registered on the dialog with the control's place as its rectangle, while the tooltip handle is
// kept on the control. An empty message changes nothing.
void Cst_SetGreyedTip(HWND dialog, int controlId, int number, BOOL greyed)
{
    HWND control = GetDlgItem(dialog, controlId);
    if (!control) return;
    if (!greyed) return Cst_HideKeptTooltip(control);
    const std::u16string text = Message(MessageTable::ToolTip, number);
    if (text.empty()) return;
    HWND tooltip = Cst_KeptTooltip(control);
    if (!tooltip) return;
    RECT place{};
    if (!Cst_GetCtrlRectInParent(dialog, controlId, &place)) return;
    // The tool's id is the control's, so that placing it again (the control moved) replaces it.
    Cst_AddTooltipText(dialog, tooltip, text.c_str(), &place, static_cast<UINT_PTR>(controlId));
    // Needed because an earlier call with greyed FALSE may have deactivated this same tooltip.
    SendMessageW(tooltip, TTM_ACTIVATE, TRUE, 0);
}

void Cst_AddPreviewTooltip(HWND page, HWND tooltip, const RECT* area, const int* numbers, int count)
{
    if (!area || !numbers || count <= 0) return;
    RECT picture{};
    RECT moved = *area;
    // The area is given relative to the preview picture and is shifted into page coordinates. If
    // the page has no such control, it is used as it is.
    if (Cst_GetCtrlRectInParent(page, kPreviewControl, &picture)) OffsetRect(&moved, picture.left, picture.top);
    int capacity = count * kMessageChars;
    // Messages 151 and 152 have the watermark title put in, so each gets room for its 32
    // characters on top.
    for (int i = 0; i < count; ++i)
        if (numbers[i] == 151 || numbers[i] == 152) capacity += 32;
    std::u16string text(static_cast<size_t>(capacity), u'\0');
    const OEMDEV* oem = Mdl_GetOEMDev(Mdl_GetPageContext(page));
    for (int i = 0; i < count; ++i) {
        const std::u16string entry = Message(MessageTable::ViewTip, numbers[i]);
        if (numbers[i] == 151 || numbers[i] == 152) {
            WCHAR title[33] = {};
            if (oem) wstr::Copy(title, 33, wstr::View(oem->WmkInfo.szWmkTitle).substr(0, 32));
            WCHAR formatted[kWatermarkTipChars];
            Txt_Format(formatted, kWatermarkTipChars, entry.c_str(), {TextFormatArg::Text(title)});
            Cst_AppendHintLine(text.data(), capacity, formatted);
        } else {
            Cst_AppendHintLine(text.data(), capacity, entry.c_str());
        }
    }
    // One tool per area (the panel adds one per cell at every paint): its id is its place.
    const UINT_PTR id = (UINT_PTR{1} << 40) | (static_cast<UINT_PTR>(static_cast<uint16_t>(moved.left)) << 16) |
                        static_cast<uint16_t>(moved.top);
    Cst_AddTooltipText(page, tooltip, text.c_str(), &moved, id);
}

// Like the entry points below, it completes the library's attach work before it touches any shared
// table. Passing TRUE leaves the information panel of My Tab alone.
void DispHintControl(HWND dialog, PageContext* context, int number)
{
    Ui_EnsureAttachComplete();
    Cst_DispHint(dialog, context, number, TRUE);
}

void StoreStopIconRectExp(HWND dialog)
{
    Ui_EnsureAttachComplete();
    Cst_StoreStopIconRect(dialog, Cst_StopIcons());
}

// Does two things: it renews the tooltip of each stop icon in the shared table, then returns a
// separate tooltip for the dialog itself, which the table does not record.
HWND CreateToolWnd(HWND dialog)
{
    Ui_EnsureAttachComplete();
    Cst_CreateStopIconTooltips(dialog);
    return Cst_CreateTooltipWindow(dialog);
}

int ReqDrawStopInfoIconExp(HWND dialog, int controlId, const DRAWITEMSTRUCT* item)
{
    Ui_EnsureAttachComplete();
    return Cst_ReqDrawStopInfoIcon(dialog, controlId, item, Cst_StopIcons());
}

// The first row that matches both control and dialog decides, even if it says unlocked. dialogId 0
// accepts any dialog, but a row whose dialog list is empty never matches. No match means 0, not
// locked.
LONG Cst_IsControlLocked(LONG dialogId, LONG controlId, const FeatureControlRow* table)
{
    for (const FeatureControlRow* row = table; row && row->feature[0]; ++row) {
        if (row->controlId != controlId) continue;
        for (int i = 0; i < kControlListLength && row->dialogIds[i]; ++i)
            if (dialogId == 0 || row->dialogIds[i] == dialogId) return row->locked;
    }
    return 0;
}

// Disabling is unconditional, whereas enabling gives way to the lock. The return value is the
// state that results from this rule and is worked out even when the dialog has no such control.
BOOL Cst_EnableUnlessLocked(HWND dialog, LONG dialogId, LONG controlId, const FeatureControlRow* table, BOOL enable)
{
    (void)table;  // the lock is always the one of this library's table
    HWND control = Cst_DialogItem(dialog, controlId);
    if (!enable) {
        if (control) EnableWindow(control, FALSE);
        return FALSE;
    }
    const BOOL unlocked = Cst_IsControlLocked(dialogId, controlId, Cst_ControlTable()) ? FALSE : TRUE;
    if (control) Mdl_EnableIfVisible(control, unlocked);
    return unlocked;
}
