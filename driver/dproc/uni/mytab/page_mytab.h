// My Tab: the page the user fills with groups of controls copied from the other document pages.
// page_mytab_store.cpp holds the record's lists and their storage (the filtered catalogue, the
// chosen list, its defaults, the per-user values, the page set), page_mytab_clone.cpp the copying
// of the controls out of the pages' templates and the handing of messages to the pages,
// page_mytab.cpp the page, its panel and the waiting box, page_mytab_edit.cpp the edit dialog and
// the right-click menu.
#pragma once

#include "cst/cst_sheet_queries.h"
#include "proc/proc_context.h"
#include "ui/ui_page_slots.h"
#include "win/commctrl.h"
#include "win/user32.h"

DLLEXPORT INT_PTR CALLBACK Prc_DocMyTabProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
DLLEXPORT INT_PTR CALLBACK Prc_DocMyTabChildProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam);
DLLEXPORT INT_PTR CALLBACK Prc_DocMyTabWaitingProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam);

namespace mytab {

// Templates and controls.
constexpr int kPageTemplate = 800, kPanelTemplate = 802, kEditTemplate = 820, kWaitingTemplate = 840;
constexpr int kMenu = 900;
// Icons of QELMAR_S: the Edit button owner-drawn (920, also the image of the edit dialog's My Tab
// tab) and custom-drawn (927).
constexpr int kEditIcon = 920, kEditCustomDrawIcon = 927;
enum Control : int {
    kScrollBar = 836,
    kPanelArea = 1878,
    kTopLine = 1069,
    kEdit = 811,
    kDefault = 1032,
    kSeparator = 1135,
    kInfoGroup = 812,
    kHintIcon = 1015,
    kHintText = 1016,
    kMoreInfo = 813,
    kDontShow = 814,
    kWaitingText = 841,
    kProgress = 842,
};
enum MenuCommand : UINT {
    kMenuHelp = 901,
    kMenuAddLeft = 902,
    kMenuAddRight = 903,
    kMenuUp = 904,
    kMenuDown = 905,
    kMenuDelete = 906
};
constexpr LONG kSeparatorEntry = -1;  // between the left and the right column of the chosen list
constexpr LONG kGroupEnd = -1, kPageEnd = -2;
constexpr DWORD kCatalogueBytes = 1100;
constexpr int kPanelHeight = 195;  // dialog units shown of the panel
constexpr int kPageHelp = 200, kEditHelp = 210;

// Controls of the edit dialog (template 820).
namespace edit {
enum Control : int {
    kCatalogueLabel = 821,
    kCatalogueTabs = 843,
    kCatalogueFrame = 851,
    kCatalogue = 822,
    kToLeft = 827,
    kToRight = 828,
    kColumnTabs = 844,
    kColumnFrame = 852,
    kLeftLabel = 823,
    kLeftList = 824,
    kRightLabel = 825,
    kRightList = 826,
    kUp = 830,
    kDown = 831,
    kAcross = 838,
    kDelete = 829,
    kHelpButton = 9,
    kLeftColumnIcon = 845,
    kRightColumnIcon = 846,
};
}  // namespace edit

}  // namespace mytab

// A private copy of a page's dialog template, with its size (the walk never leaves it).
struct MyTabTemplateCopy {
    BYTE* bytes;
    DWORD size;
};
struct MyTabTemplateTable {
    LONG count;
    MyTabTemplateCopy pages[kMyTabSlots];
};
// A copied control: its id and, once a template item was found for it, the item as decoded.
constexpr WORD kPlacementHead = 0x1, kPlacementRight = 0x2;
struct MyTabClone {
    LONG id;
    BOOL linked;
    WORD classCode;  // 0x80 to 0x85, 144 to 148; 0 for a class that is not copied
    WORD placement;  // kPlacement* bits
    DWORD style;
    DWORD exStyle;
    SHORT x, y, cx, cy;
    RECT placed;  // where the panel's layout put the copy, in panel pixels before scrolling
};
struct MyTabCloneTable {
    LONG count;
    LONG capacity;
    MyTabClone entries[1];  // `capacity` entries
};
struct MyTabPageSet {
    LONG open;  // 1 "on", 2 "only", else 0
    LONG edit;
};

// ---- Record and storage ----
MyTabRecord* Ui_NewMyTabRecord();
// Builds the filtered catalogue and the chosen list, template and used-slot tables (once).
void Ui_BuildMyTabCatalogue(const PageContext* context, MyTabRecord* record);
// Destroys the copied controls and frees the panel's arrays; the lists too unless a rebuild is
// pending.
void Ui_FreeMyTabPanelState(MyTabRecord* record);
// Frees everything the record holds, and the record.
void Ui_FreeMyTabRecord(MyTabRecord* record);
void Ui_LoadMyTabDefaults(MyTabRecord* record);
// The same from an open description-data file (its "FeatureSetting" items "MyTab_Left<n>" and
// "MyTab_Right<n>"); the empty list without any.
void Ui_LoadMyTabDefaultsFrom(MyTabRecord* record, struct XpdFile* file);
void Ui_LoadMyTabList(const PageContext* context);
void Ui_SaveMyTabList(const PageContext* context);
// The per-user key path "Software\<vendor>\<driver>\<printer>" into `out` (kKeyPathChars
// units); 1, or 0 when the printer's names cannot be read.
BOOL Ui_GetMyTabRegPath(const PageContext* context, LPWSTR out);
// which = 1: "MyTabInfo", else "MyTabData". The value's bytes in a zero-filled global block the
// caller frees, or null.
BYTE* Ui_ReadMyTabValue(const PageContext* context, DWORD* size, int which);
void Ui_WriteMyTabValue(const PageContext* context, const BYTE* bytes, DWORD size, int which);
// Stores the page set of this printer and user in the record; 0 without a record.
BOOL Ui_GetMyTabPageSet(HWND page);
// Whether the page set allows editing My Tab.
bool Ui_MyTabEditingAllowed(const MyTabPageSet& set);
// The chosen list's end (index of its 0) and separator (index of its -1); -1 when absent.
int Ui_MyTabListEnd(const MyTabRecord* record);
int Ui_MyTabListSeparator(const MyTabRecord* record);

// ---- Copying and dispatch ----
void Ui_RebuildMyTabControls(HWND panel, PageContext* context);
void Ui_PrepareMyTabTemplates(MyTabRecord* record, MyTabTemplateTable* templates, MyTabCloneTable* clones);
void Ui_LayoutMyTabControls(HWND panel, PageContext* context, MyTabCloneTable* clones);
LRESULT Ui_DispatchMyTabMessage(HWND panel, UINT message, WPARAM wParam, LPARAM lParam, PageContext* context);
LRESULT CALLBACK Ui_MyTabCtrlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
// The page procedure of a slot (null when the library has none); the Quality slot's answers 0.
DLGPROC Ui_MyTabSlotProcedure(const MyTabPageSlot* slot);
// Replaces the procedures of the slots by key (tests with fixture pages); null restores them.
using MyTabProcedureLookup = DLGPROC (*)(LONG key);
void Ui_SetMyTabProcedureLookup(MyTabProcedureLookup lookup);

// ---- The page and the panel ----
void Ui_MyTabPanelControl(HWND page, PageContext* context, BOOL rebuild, BOOL create);
void Ui_ScrollMyTabPanel(HWND page, HWND scrollBar, MyTabRecord* record, LONG position);
// The scroll bar of the page from the record's content height: shown, at position 0, only when the
// content is taller than the panel.
void Ui_SetMyTabScrollRange(HWND panel, MyTabRecord* record);
void Ui_FillMyTabProgress(HWND box, LONG count);
// An owner-drawn push button with a 16 x 16 icon of the dialog library left of its text.
void Ui_DrawIconButton(HWND dialog, int id, const DRAWITEMSTRUCT* item, int iconId);
// A custom-drawn push button's content over its face: icon `iconId` of QELMAR_S at `x` pixels from
// the left, vertically centred, the button's text centred beside it and the focus rectangle.
// Always 1.
int Ui_CustomDrawIconButton(const NMCUSTOMDRAW* draw, int x, int iconId);

// ---- The edit dialog and the menu ----
INT_PTR CALLBACK Ui_MyTabEditDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Fills the two column lists from the record's chosen list; the first time also the tabs and the
// catalogue list.
void Ui_FillMyTabEditLists(HWND dialog, MyTabRecord* record, BOOL first);
void Ui_FillMyTabCatalogueList(HWND dialog);
// Moves the selected item of list `source` to `target` (the catalogue list as target deletes it;
// within one list by `step`); TRUE when an item was added, moved or deleted.
BOOL Ui_MoveMyTabListItem(HWND dialog, int source, int target, int step);
void Ui_SaveMyTabEditLists(HWND dialog);
void Ui_DrawMyTabCatalogueItem(HWND dialog, const DRAWITEMSTRUCT* item);
// The group name of a head id into `out` (48 units); FALSE when the head has none.
BOOL Ui_GetMyTabGroupName(LONG head, WCHAR* out);
