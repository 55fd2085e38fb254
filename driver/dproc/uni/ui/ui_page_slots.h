// How a page talks to its sheet, whether it runs as its own page or inside My Tab: the
// settings-changed notice, the message result, the My Tab record and tag, the registration of a
// page's controls for the My Tab menu (kept per sheet), and which controls this printer model has.
// Besides, the two constant tables of what My Tab can show: the catalogue and the page slots.
#pragma once

#include "proc/proc_context.h"
#include "win/user32.h"

// The head of the sheet's My Tab record, as the pages and the modal dialogs read it.
constexpr DWORD kMyTabTag = 'Z' | ('Q' << 8) | ('M' << 16) | (static_cast<DWORD>('T') << 24);  // "ZQMT"
constexpr DWORD kMyTabRebuild = 0x1, kMyTabRefreshing = 0x2, kMyTabRightClickHandled = 0x8;
struct MyTabPageSlot;
struct MyTabRecord {
    DWORD tag;    // kMyTabTag while My Tab is the sheet's active page, else 0
    DWORD flags;
    HWND panel;
    LONG clonedCount;
    LONG usedPages;
    LONG scrollPosition;
    LONG scrollRange;
    LONG scrollPage;
    LONG contentHeight;
    LONG defaultChanged;  // set by a page whose Default button changed a setting
    // The panel's working state (pages/page_mytab.h).
    struct MyTabTemplateTable* templates;
    const MyTabPageSlot** usedSlots;
    LONG* catalogue;
    LONG* chosen;
    struct MyTabCloneTable* clones;
    HWND* controls;
    WNDPROC* savedProcedures;
    struct MyTabPageSet* pageSet;
    // Kept per sheet, so that two My Tab pages open in one process never share them.
    LONG chosenCapacity;
    LONG scrollStep;          // the page step of the scroll bar, pixels
    DWORD* helpPairs;         // {control id, help id} pairs of the panel, 0 ends
    LONG rightAligned[3];     // the computed dx of the right-aligned groups, + 1 (0: not yet)
    BOOL buttonDown;          // a left mouse button press on a copied control is under way
    RECT infoFrame;           // the information panel's frame in the panel (dialog pixels), empty without
    LONG dispatchDepth;       // messages being handed to the pages, nested ones counted
};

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
// With a null context the page window's own context.
MyTabRecord* Ui_GetMyTabRecord(HWND page, const PageContext* context);
BOOL Ui_IsInMyTab(const PageContext* context);
BOOL Ui_HasMyTabPage(HWND page);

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
               kAdjustPageLayout = 0x08, kAdjustBookletOrder = 0x10, kAdjustLayoutMode = 0x20,
               kAdjustStapleMode = 0x40, kAdjustPunchNum = 0x80;
BOOL Ui_RefreshPageOnActivate(HWND page, PageContext* context, int pageKey, BOOL showHint, BOOL recheck, UINT adjust);

// 1 when the control's feature exists on this model.
BOOL Ui_IsControlSupported(const PageContext* context, int controlId);
