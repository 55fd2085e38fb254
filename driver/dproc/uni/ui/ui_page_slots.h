// How a page talks to its sheet, whether it runs as its own page or inside My Tab: the
// settings-changed notice, the message result, the My Tab record and tag, the registration of a
// page's controls for the My Tab menu (kept per sheet), and which controls this printer model has.
// Besides, the two constant tables of what My Tab can show: the catalogue and the page slots.
#pragma once

#include "proc/proc_context.h"
#include "proc/proc_mytab_record.h"
#include "win/user32.h"

// A registered control of a page: its id and its rectangle in the page's client coordinates.
struct MyTabCtrlRect {
    LONG id;  // 0 ends the list
    RECT box;
};

// The pages My Tab can show: key (the template My Tab copies the controls from, and the key a
// page registers under), the export name of its procedure, its control-text entry.
struct MyTabPageSlot {
    LONG key;  // 0 ends the table
    const char* procedure;
    const char* textTable;
};
constexpr int kMyTabSlots = 6;
const MyTabPageSlot* Ui_MyTabPageSlots();
// The catalogue: page key, then the ids of each group each followed by -1, -2 after the page's
// last group; 0 ends it.
const LONG* Ui_MyTabCatalogue();
int Ui_FindMyTabSlot(LONG key);
// The registered controls of slot `index` of this sheet; null when the page has not registered.
const MyTabCtrlRect* Ui_MyTabSlotControls(const PageContext* context, int index);

void Ui_NotifyPageChanged(HWND page, const PageContext* context);
void Ui_SetPageMsgResult(HWND page, const PageContext* context);

void Ui_MyTabRegisterPage(HWND page, const PageContext* context, LONG key);
void Ui_MyTabUnregisterPage(HWND page, const PageContext* context, LONG key);
// 1 when a My Tab menu command ran for the control under `point` (screen, packed as in
// WM_CONTEXTMENU); 0 lets the page show its own menu.
BOOL Ui_MyTabPageContextMenu(HWND page, LONG key, HWND clicked, LPARAM point);

// The common work of a page becoming active on a sheet with My Tab (skipped while My Tab refreshes
// its pages): the page's constraints checked, its hint shown with `showHint`, the dependent
// settings fixed by the rules of `adjust` (kAdjust* bits), each change announced, the check run
// again and the hint shown at the end with `recheck`, the finishing pictures set. Always 1.
constexpr UINT kAdjustNupForSpool = 0x01, kAdjustDuplexForSpool = 0x02, kAdjustSheetBinding = 0x04,
               kAdjustPageLayout = 0x08, kAdjustBookletOrder = 0x10, kAdjustLayoutMode = 0x20, kAdjustStapleMode = 0x40,
               kAdjustPunchNum = 0x80;
BOOL Ui_RefreshPageOnActivate(HWND page, PageContext* context, int pageKey, BOOL showHint, BOOL recheck, UINT adjust);

// What the activation above and the My Tab menu of a page take from the parts built on this layer:
// the finishing page's marks of staple and punch positions that conflict with the binding edge,
// the Easy Set's untitled mark, and My Tab's menu. The page framework registers them before a
// page's first message; a hook not registered does nothing (the menu answers 0).
struct PageHooks {
    void (*clearFinishPictures)() = nullptr;
    void (*setFinishPictures)(HWND page, PageContext* context) = nullptr;
    BOOL (*shownSetRestoresFinishing)(const PageContext* context) = nullptr;
    void (*markSettingsUntitled)(HWND page, OEMDEV* record) = nullptr;
    int (*showMyTabMenu)(HWND owner, HWND control, LPARAM point) = nullptr;
};
void Ui_RegisterPageHooks(const PageHooks& hooks);
// My Tab's menu (built with My Tab, and the hook above): shows the menu for `control` (owned by
// `owner`) at the screen point packed as in WM_CONTEXTMENU (-1: the keyboard, beside the
// control); 1 when the menu was shown or a command ran, 0 when no menu was offered (the caller
// shows its help menu instead).
int Ui_ShowMyTabMenu(HWND owner, HWND control, LPARAM point = -1);

// 1 when the control's feature exists on this model.
BOOL Ui_IsControlSupported(const PageContext* context, int controlId);
