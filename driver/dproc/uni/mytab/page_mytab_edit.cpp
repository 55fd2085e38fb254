// Where the user decides what My Tab shows: the edit dialog (template 820), with the groups of
// every page in a list under tabs and the two columns of My Tab beside it, and the right-click
// menu of a page's or the panel's controls. Both edit the sheet's chosen list; the dialog works
// on its lists and writes the chosen list only at OK, the menu changes it at once.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "dialog_helpers.h"
#include "model/model_record.h"
#include "mytab/page_mytab.h"
#include "printer_facts.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "text_format.h"
#include "ui/ui_common.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"

namespace sc = sheet_context;
using namespace mytab;
using namespace mytab::edit;

namespace {

constexpr int kLeftIcon = 925, kRightIcon = 926;
constexpr UINT kItemHeight = 13;
// These heads get their names built in Ui_GetMyTabGroupName: the zoom text is a format that takes
// the model's two limits, and the date text is joined with that of the row after it when that row
// is kDateSecond.
constexpr LONG kZoomHead = 1178, kDateHead = 2113, kDateSecond = 2114;

// Null until the window's DWLP_USER is set; for the edit dialog InitEditDialog does that as its
// first step.
PageContext* ContextOf(HWND window) { return reinterpret_cast<PageContext*>(GetWindowLongPtrW(window, DWLP_USER)); }

// The dialog's control `id`: the catalogue list lies in static 851, the two columns with their
// labels and icons in static 852 (each static over its tab's display area).
HWND Item(HWND dialog, int id)
{
    // GetDlgItem finds direct children only. Once MoveInto has put a control into a frame it is a
    // grandchild of the dialog, so the two frames are searched next; the same call thus works
    // before and after the move.
    if (HWND direct = GetDlgItem(dialog, id)) return direct;
    for (int frame : {kCatalogueFrame, kColumnFrame})
        if (HWND holder = GetDlgItem(dialog, frame))
            if (HWND inner = GetDlgItem(holder, id)) return inner;
    return nullptr;
}

// Returns 0 when the control does not exist, which a caller cannot tell from a real answer of 0
// such as the first index.
LRESULT SendItem(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = Item(dialog, id);
    return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

// Static 852 paints the two column labels on the tab's own background; everything else goes to
// the static's own procedure, kept in its window data.
LRESULT CALLBACK ColumnFrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A static asks its parent for its colours. After the move the parent of the two labels is
    // this frame and no longer the dialog, so the dialog's own WM_CTLCOLORSTATIC case does not see
    // them.
    if (message == WM_CTLCOLORSTATIC) {
        const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        if (id == kLeftLabel || id == kRightLabel) {
            SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            return reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
        }
    }
    // The window data is still empty for messages that arrive between the subclassing and the
    // storing of the old procedure; those go to DefWindowProcW.
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(frame, GWLP_USERDATA));
    return previous ? CallWindowProcW(previous, frame, message, wParam, lParam)
                    : DefWindowProcW(frame, message, wParam, lParam);
}

// Moves `id` into `frame`, keeping its place on the screen.
void MoveInto(HWND dialog, HWND frame, int id)
{
    // Looks among the dialog's direct children only, so a second call for a control that was
    // already moved finds nothing and changes nothing.
    HWND control = GetDlgItem(dialog, id);
    if (!control || !frame) return;
    RECT box{};
    GetWindowRect(control, &box);
    // The screen rectangle is turned into the frame's client coordinates before the change of
    // parent, because SetWindowPos places a child relative to its new parent. Only the top left
    // corner is used; the size stays.
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&box), 2);
    SetParent(control, frame);
    SetWindowPos(control, nullptr, box.left, box.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

MyTabRecord* SheetRecord(const PageContext* context)
{
    return context ? Ui_WorkAreaField<MyTabRecord*>(context, sc::kWorkAreaMyTabRecord) : nullptr;
}

// Works in place, since the write position never passes the read position. Both marks of a doubled
// ampersand go as well: "R&&D" becomes "RD".
void RemoveAmpersands(WCHAR* text)
{
    WCHAR* out = text;
    for (const WCHAR* in = text; *in; ++in)
        if (*in != u'&') *out++ = *in;
    *out = 0;
}

// ---- The tabs of the catalogue ----
struct CatalogueTab {
    WCHAR label[kDisplayTextChars];
    std::vector<LONG> heads;  // the groups listed under the tab
};

// The caption of the page of key `key` (the first row of its text table, without its mnemonic
// marks); false when the key has no page slot or its table no caption.
bool PageCaption(LONG key, WCHAR* out)
{
    const int slot = Ui_FindMyTabSlot(key);
    if (slot < 0) return false;
    const DlgDispStringRow* table = Ui_DlgTextTable(Ui_MyTabPageSlots()[slot].textTable);
    if (!table || table[0].ids[0] == 0 || !table[0].text[0]) return false;
    // The full width is copied whatever the length of the text, and the last cell is then cleared
    // so that a text filling the field still ends. On a false return nothing is written to out.
    std::memcpy(out, table[0].text, kDisplayTextChars * sizeof(WCHAR));
    out[kDisplayTextChars - 1] = 0;
    RemoveAmpersands(out);
    return true;
}

// Page by page of the filtered catalogue: the page key's name labels the tab, else the page's
// caption, so that every group of the page is listed; a page with neither is labelled by its
// first named group, which is then not listed. A group whose head has no name is skipped.
std::vector<CatalogueTab> CatalogueTabs(const MyTabRecord* record)
{
    // The catalogue is one flat run: a page key, its groups (head first, then members, closed by
    // kGroupEnd), kPageEnd, and 0 after the last page. Take P, A, a1, kGroupEnd, B, kGroupEnd,
    // kPageEnd, 0: if P has a name or caption, its tab lists A and B; if not, A's name becomes the
    // label and only B is listed.
    std::vector<CatalogueTab> tabs;
    if (!record || !record->catalogue) return tabs;
    const LONG* at = record->catalogue;
    while (*at != 0) {
        CatalogueTab tab{};
        bool labelled = Ui_GetMyTabGroupName(*at, tab.label) != FALSE || PageCaption(*at, tab.label);
        ++at;
        while (*at != kPageEnd && *at != 0) {
            const LONG head = *at;
            while (*at != kGroupEnd && *at != 0) ++at;
            if (*at == kGroupEnd) ++at;
            WCHAR name[kDisplayTextChars];
            if (!Ui_GetMyTabGroupName(head, name)) continue;
            if (!labelled) {
                std::memcpy(tab.label, name, sizeof name);
                labelled = true;
                continue;
            }
            tab.heads.push_back(head);
        }
        if (*at == kPageEnd) ++at;
        // A page that found no label gets no tab. The position in this vector is therefore the
        // tab's index in the control, and Ui_FillMyTabCatalogueList relies on that.
        if (labelled) tabs.push_back(tab);
    }
    return tabs;
}

LRESULT ListCount(HWND list) { return SendMessageW(list, LB_GETCOUNT, 0, 0); }

bool ListHolds(HWND list, LONG head)
{
    const LRESULT count = ListCount(list);
    for (LRESULT i = 0; i < count; ++i)
        if (static_cast<LONG>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == head) return true;
    return false;
}

// The default position of -1 makes LB_INSERTSTRING append without sorting, which keeps the order
// of the chosen list. A head without a name gets no row, and as WriteChosen reads the rows back,
// it is no longer in the chosen list after OK.
void AddHead(HWND list, LONG head, LRESULT at = -1)
{
    WCHAR name[kDisplayTextChars];
    if (!Ui_GetMyTabGroupName(head, name)) return;
    const LRESULT index = SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(name));
    if (index >= 0) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(index), head);
}

void Redraw(HWND dialog, int id) { InvalidateRect(Item(dialog, id), nullptr, TRUE); }

void FillCatalogueTabs(HWND dialog, const MyTabRecord* record)
{
    HWND tabs = Item(dialog, kCatalogueTabs);
    SendMessageW(tabs, TCM_DELETEALLITEMS, 0, 0);
    int index = 0;
    for (const CatalogueTab& tab : CatalogueTabs(record)) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<WCHAR*>(tab.label);
        SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(index++), reinterpret_cast<LPARAM>(&item));
    }
}

// The group names of the chosen lists' heads in the edit dialog's columns into the record's list.
void WriteChosen(MyTabRecord* record, HWND left, HWND right)
{
    // What is written is each row's item data, the head, and not its text. Two places are held
    // back, one for the separator and one for the closing 0. With a capacity of 10, room is 8:
    // three heads on the left fill 0 to 2, the separator takes 3, at most four heads of the right
    // column fill 4 to 7, and the 0 stands at 8. Heads beyond that are dropped.
    if (!record || !record->chosen || record->chosenCapacity < 2) return;
    LONG at = 0;
    const LONG room = record->chosenCapacity - 2;
    for (HWND list : {left, right}) {
        const LRESULT count = ListCount(list);
        for (LRESULT i = 0; i < count && at < room; ++i)
            record->chosen[at++] = static_cast<LONG>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        // Written even when the left column is empty, because the separator alone tells the reader
        // where the right column starts: an empty left and A, B on the right give separator, A, B,
        // 0.
        if (list == left) record->chosen[at++] = kSeparatorEntry;
    }
    record->chosen[at] = 0;
}

// The icon of the dialog's icon buttons (owner-drawn before Windows XP, custom-drawn after); 0
// for any other control.
int IconOfButton(int id)
{
    // The 0 also serves as the test in the dialog procedure: both the custom-draw and the
    // owner-draw branch leave a control alone when it has no icon here.
    switch (id) {
    case kToLeft:
    case kToRight:
    case kDown: return 922;
    case kUp: return 921;
    case kAcross: return 923;
    default: return 0;
    }
}

void InitEditDialog(HWND dialog, PageContext* context)
{
    // Must come before the lists are filled: Ui_FillMyTabCatalogueList gets the sheet's record
    // through this window data.
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    Ui_ShowDialogTexts(dialog, "Dlg_MyTab_Setting");
    // Push buttons send NM_CUSTOMDRAW, owner-drawn ones WM_DRAWITEM, so the style decides which
    // branch of the dialog procedure paints them. The mask clears the button type in the low four
    // bits and keeps every other style bit.
    if (Mdl_GetOsVersionClass() > 1)
        for (int id : {kToLeft, kToRight, kUp, kDown, kAcross})
            if (HWND button = Item(dialog, id))
                SetWindowLongW(button, GWL_STYLE, (GetWindowLongW(button, GWL_STYLE) & ~0xF) | BS_PUSHBUTTON);
    // The statics over the tabs' display areas hold what each tab shows; the lists' notifications
    // still reach the dialog, which the lists were made in.
    HWND columns = GetDlgItem(dialog, kColumnFrame);
    // Subclasses only once. A second pass would store ColumnFrameProc as its own predecessor, and
    // each forwarded message would then call itself without end.
    if (columns && !GetWindowLongPtrW(columns, GWLP_USERDATA))
        SetWindowLongPtrW(columns, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(Ui_SubclassWindow(columns, &ColumnFrameProc)));
    MoveInto(dialog, GetDlgItem(dialog, kCatalogueFrame), kCatalogue);
    // Each window moved in goes to the top of the frame's z-order, so the last moved comes first:
    // the icons on top, painted first, the labels and lists drawn over the icons' boxes after
    // them, and the left list before the right one in the tab order.
    for (int id : {int{kRightList}, int{kLeftList}, int{kRightLabel}, int{kLeftLabel}, int{kLeftColumnIcon},
                   int{kRightColumnIcon}})
        MoveInto(dialog, columns, id);
    // The column icons beside the column labels.
    for (const auto& [id, icon] : {std::pair{kLeftColumnIcon, kLeftIcon}, std::pair{kRightColumnIcon, kRightIcon}})
        if (HANDLE picture = LoadImageW(Ui_DialogLibrary(), MAKEINTRESOURCEW(icon), IMAGE_ICON, 14, 11, LR_SHARED))
            SendItem(dialog, id, STM_SETICON, reinterpret_cast<WPARAM>(picture), 0);
    Ui_FillMyTabEditLists(dialog, SheetRecord(context), TRUE);
}

// Keeps at most one of the two columns with a selection. The delete, up, down and across commands
// depend on it: they try both lists, and the one without a selection refuses the move.
void SelectionChanged(HWND dialog, int list)
{
    const int other = list == kLeftList ? kRightList : kLeftList;
    SendItem(dialog, other, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void LoadDefaults(HWND dialog, PageContext* context)
{
    // The defaults go through a temporary record into the list boxes only, so the sheet's chosen
    // list is untouched and Cancel still drops them. The record can be freed at once because the
    // rows keep the heads as plain numbers. FALSE leaves the tabs and the catalogue list as they
    // are.
    MyTabRecord* temporary = Ui_NewMyTabRecord();
    if (!temporary) return;
    Ui_BuildMyTabCatalogue(context, temporary);
    Ui_LoadMyTabDefaults(temporary);
    Ui_FillMyTabEditLists(dialog, temporary, FALSE);
    Ui_FreeMyTabRecord(temporary);
}

INT_PTR EditCommand(HWND dialog, WPARAM wParam)
{
    PageContext* context = ContextOf(dialog);
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    switch (id) {
    case kLeftList:
    case kRightList:
        // A column that gains the focus without a selection gets its first row selected.
        // LB_SETCURSEL sends no notification, so the other column has to be cleared below on
        // LBN_SETFOCUS as well as on LBN_SELCHANGE.
        if (code == LBN_SETFOCUS && SendItem(dialog, id, LB_GETCURSEL, 0, 0) < 0 &&
            SendItem(dialog, id, LB_GETCOUNT, 0, 0) > 0)
            SendItem(dialog, id, LB_SETCURSEL, 0, 0);
        if (code == LBN_SETFOCUS || code == LBN_SELCHANGE) SelectionChanged(dialog, id);
        return TRUE;
    case kToLeft: Ui_MoveMyTabListItem(dialog, kCatalogue, kLeftList, 0); return TRUE;
    case kToRight: Ui_MoveMyTabListItem(dialog, kCatalogue, kRightList, 0); return TRUE;
    // The catalogue as target means removal: the row leaves its column and nothing is inserted.
    // Only the column with the selection reacts.
    case kDelete:
        Ui_MoveMyTabListItem(dialog, kLeftList, kCatalogue, 0);
        Ui_MoveMyTabListItem(dialog, kRightList, kCatalogue, 0);
        return TRUE;
    case kUp:
    case kDown: {
        const int step = id == kUp ? -1 : 1;
        Ui_MoveMyTabListItem(dialog, kLeftList, kLeftList, step);
        Ui_MoveMyTabListItem(dialog, kRightList, kRightList, step);
        return TRUE;
    }
    case kAcross:
        // The second move must run only if the first did not. Ui_MoveMyTabListItem selects the row
        // at its new place, so an unconditional second call would carry it straight back.
        if (Ui_MoveMyTabListItem(dialog, kLeftList, kRightList, 0)) SetFocus(Item(dialog, kRightList));
        else if (Ui_MoveMyTabListItem(dialog, kRightList, kLeftList, 0)) SetFocus(Item(dialog, kLeftList));
        return TRUE;
    case kDefault: LoadDefaults(dialog, context); return TRUE;
    case kHelpButton: Mdl_ShowHelp(dialog, HELP_CONTEXT, kEditHelp); return TRUE;
    case IDOK:
        // This is the one place where the dialog's lists reach the record; Cancel ends the dialog
        // without it and leaves the chosen list as it was.
        Ui_SaveMyTabEditLists(dialog);
        EndDialog(dialog, IDOK);
        return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    default: return FALSE;
    }
}

// The help pairs the edit dialog shares with the page.
// clang-format off
const DWORD kEditHelpIds[] = {
    kCatalogueLabel, 211, kCatalogue, 211, kToLeft, 212, kToRight, 213, kLeftLabel, 214, kLeftList, 214,
    kRightLabel, 215, kRightList, 215, kUp, 216, kDown, 217, kAcross, 218, kDelete, 219, kDefault, 9510, 0, 0,
};
// clang-format on

// ---- The menu ----
// The head of the group of the filtered catalogue that holds `id`; 0 when none does.
LONG GroupHeadOf(const MyTabRecord* record, LONG id)
{
    // The first entry of each page is its key and is skipped, so an id equal to a page key is not
    // taken for a member. With P, A, a1, kGroupEnd, B, b1, kGroupEnd, kPageEnd, 0 the id b1 gives
    // B, and the id A gives A itself. The caller must have checked that the catalogue exists.
    bool pageStart = true;
    LONG head = 0;
    for (const LONG* at = record->catalogue; *at != 0; ++at) {
        if (pageStart) {
            pageStart = false;
            continue;
        }
        if (*at == kPageEnd) {
            pageStart = true;
            head = 0;
            continue;
        }
        if (*at == kGroupEnd) {
            head = 0;
            continue;
        }
        if (head == 0) head = *at;
        if (*at == id) return head;
    }
    return 0;
}

// One command of the menu on the chosen list; true when it changed the list.
bool ApplyMenuCommand(MyTabRecord* record, UINT command, LONG head)
{
    const int end = Ui_MyTabListEnd(record);
    if (end < 0) return false;
    // All changes are made on a copy without the closing 0, so a command that is refused, even at
    // the final capacity check, leaves the record unchanged.
    std::vector<LONG> list(record->chosen, record->chosen + end);
    // Searched afresh at each call, because erasing a head from the left column moves the
    // separator. Without a separator it returns the size, and all heads count as left.
    auto separator = [&] {
        return static_cast<int>(std::find(list.begin(), list.end(), kSeparatorEntry) - list.begin());
    };
    const auto found = std::find(list.begin(), list.end(), head);
    const int at = found == list.end() ? -1 : static_cast<int>(found - list.begin());
    const int size = static_cast<int>(list.size());
    switch (command) {
    case kMenuAddLeft:
    case kMenuAddRight: {
        const bool inLeft = at >= 0 && at < separator();
        // A head already in the wanted column stays where it is. Otherwise it is taken out and put
        // at that column's end: with A, B, separator, C, adding A to the right gives B, separator,
        // C, A, and adding C to the left gives A, B, C, separator.
        if (at >= 0 && inLeft == (command == kMenuAddLeft)) return false;
        if (at >= 0) list.erase(list.begin() + at);
        if (command == kMenuAddLeft) list.insert(list.begin() + separator(), head);
        else list.push_back(head);
        break;
    }
    case kMenuUp:
        // The separator bounds both columns: the first head of the right column cannot move up
        // into the left one, nor can the last head of the left column move down past it. Changing
        // columns takes the add commands.
        if (at <= 0 || list[at - 1] == kSeparatorEntry) return false;
        std::swap(list[at], list[at - 1]);
        break;
    case kMenuDown:
        if (at < 0 || at + 1 >= size || list[at + 1] == kSeparatorEntry) return false;
        std::swap(list[at], list[at + 1]);
        break;
    case kMenuDelete:
        if (at < 0) return false;
        list.erase(list.begin() + at);
        break;
    default: return false;
    }
    // The extra 1 is the place of the closing 0.
    if (static_cast<LONG>(list.size()) + 1 > record->chosenCapacity) return false;
    std::copy(list.begin(), list.end(), record->chosen);
    record->chosen[list.size()] = 0;
    return true;
}

HMENU BuildMenu(bool inMyTab)
{
    HMENU menu = CreatePopupMenu();
    HMENU moves = CreatePopupMenu();
    // If only one of the two menus could be made, it is destroyed here. Later the submenu belongs
    // to the menu it is appended to, and destroying that one frees both.
    if (!menu || !moves) {
        if (menu) DestroyMenu(menu);
        if (moves) DestroyMenu(moves);
        return nullptr;
    }
    WCHAR text[kMyTabMenuTextChars];
    // One buffer serves all items, which works because AppendMenuW copies the string. It is
    // emptied first so that a missing text does not repeat the previous item's.
    auto textOf = [&](const char* key) -> const WCHAR* {
        text[0] = 0;
        Ui_GetMyTabMenuText(key, text);
        return text;
    };
    AppendMenuW(moves, MF_STRING, kMenuAddLeft, textOf("MRM_AddLeft"));
    AppendMenuW(moves, MF_STRING, kMenuAddRight, textOf("MRM_AddRight"));
    if (inMyTab) {
        AppendMenuW(moves, MF_STRING, kMenuUp, textOf("MRM_Up"));
        AppendMenuW(moves, MF_STRING, kMenuDown, textOf("MRM_Down"));
        AppendMenuW(moves, MF_STRING, kMenuDelete, textOf("MRM_Delete"));
    }
    if (!Mdl_IsNT6OrLater()) {
        AppendMenuW(menu, MF_STRING, kMenuHelp, textOf("MRM_Help"));
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    }
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(moves), textOf("MRM_MyTab"));
    return menu;
}

}  // namespace

// Searches the text tables of all page slots in order, and the first row with this head and a
// non-empty text wins. out must hold kDisplayTextChars characters and is an empty string when
// FALSE is returned.
BOOL Ui_GetMyTabGroupName(LONG head, WCHAR* out)
{
    out[0] = 0;
    const MyTabPageSlot* slots = Ui_MyTabPageSlots();
    for (int s = 0; slots[s].key != 0; ++s) {
        const DlgDispStringRow* table = Ui_DlgTextTable(slots[s].textTable);
        for (int r = 0; table && table[r].ids[0] != 0; ++r) {
            const DlgDispStringRow& row = table[r];
            if (row.ids[0] != head || !row.text[0]) continue;
            // The marks are removed from a copy, so the shared table keeps its mnemonics.
            WCHAR text[kDisplayTextChars];
            std::memcpy(text, row.text, sizeof text);
            text[kDisplayTextChars - 1] = 0;
            RemoveAmpersands(text);
            if (head == kZoomHead) {
                const ModelRecord* m = Ui_Model();
                // The table's text is itself the format string. Without a model both limits are
                // shown as 0.
                Txt_Format(out, kDisplayTextChars, text,
                           {TextFormatArg::Number(m ? m->ZoomMin : 0), TextFormatArg::Number(m ? m->ZoomMax : 0)});
            } else if (head == kDateHead && table[r + 1].ids[0] == kDateSecond && table[r + 1].text[0]) {
                WCHAR second[kDisplayTextChars];
                std::memcpy(second, table[r + 1].text, sizeof second);
                second[kDisplayTextChars - 1] = 0;
                RemoveAmpersands(second);
                Txt_Format(out, kDisplayTextChars, u"%s, %s", {TextFormatArg::Text(text), TextFormatArg::Text(second)});
            } else {
                std::memcpy(out, text, sizeof text);
            }
            return TRUE;
        }
    }
    return FALSE;
}

// With first set, the tabs, the catalogue list and the columns are all filled; without it only the
// two columns are, as for the defaults. It does nothing until both tab controls exist.
void Ui_FillMyTabEditLists(HWND dialog, MyTabRecord* record, BOOL first)
{
    if (!record || !record->chosen || !Item(dialog, kCatalogueTabs) || !Item(dialog, kColumnTabs)) return;
    if (first) {
        HWND columns = Item(dialog, kColumnTabs);
        SendMessageW(columns, TCM_DELETEALLITEMS, 0, 0);
        // The My Tab tab shows the Edit button's icon; the dialog frees the list when it goes.
        if (!SendMessageW(columns, TCM_GETIMAGELIST, 0, 0))
            if (HIMAGELIST images = ImageList_Create(16, 16, ILC_MASK, 1, 0)) {
                HICON icon = static_cast<HICON>(
                    LoadImageW(Ui_DialogLibrary(), MAKEINTRESOURCEW(kEditIcon), IMAGE_ICON, 16, 16, LR_SHARED));
                if (icon) ImageList_AddIcon(images, icon);
                SendMessageW(columns, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
            }
        const DlgDispStringRow* own = Ui_DlgTextTable("Property_MT1");
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        item.iImage = 0;
        WCHAR label[kDisplayTextChars] = {};
        if (own) std::memcpy(label, own[0].text, sizeof label);
        label[kDisplayTextChars - 1] = 0;
        item.pszText = label;
        SendMessageW(columns, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    HWND left = Item(dialog, kLeftList), right = Item(dialog, kRightList);
    SendMessageW(left, LB_RESETCONTENT, 0, 0);
    SendMessageW(right, LB_RESETCONTENT, 0, 0);
    // Heads go to the left list until the separator switches to the right one: A, separator, B
    // puts A left and B right. This is the reverse of WriteChosen.
    HWND into = left;
    const int end = Ui_MyTabListEnd(record);
    for (int i = 0; i < end; ++i) {
        if (record->chosen[i] == kSeparatorEntry) into = right;
        else AddHead(into, record->chosen[i]);
    }
    // The catalogue's rows show an icon for the column that holds them, so any change of the
    // columns calls for a repaint of that list.
    Redraw(dialog, kCatalogue);
    if (!first) return;
    FillCatalogueTabs(dialog, record);
    Ui_FillMyTabCatalogueList(dialog);
}

void Ui_FillMyTabCatalogueList(HWND dialog)
{
    HWND list = Item(dialog, kCatalogue);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    const LRESULT selected = SendItem(dialog, kCatalogueTabs, TCM_GETCURSEL, 0, 0);
    // Built again from the sheet's record, in the same order as the tabs were inserted, so the
    // selected tab's index picks the matching entry. With no tab selected the list stays empty.
    const std::vector<CatalogueTab> tabs = CatalogueTabs(SheetRecord(ContextOf(dialog)));
    if (selected < 0 || selected >= static_cast<LRESULT>(tabs.size())) return;
    for (LONG head : tabs[static_cast<size_t>(selected)].heads) AddHead(list, head);
}

// The two ids choose the action: from the catalogue the row is copied and stays there, to the
// catalogue it is removed from its column, within one list it shifts by step, and between the
// columns it moves to the end of the other. Returns TRUE only when something was moved, copied or
// removed.
BOOL Ui_MoveMyTabListItem(HWND dialog, int source, int target, int step)
{
    HWND from = Item(dialog, source), to = Item(dialog, target);
    if (!from || !to) return FALSE;
    const LRESULT selection = SendMessageW(from, LB_GETCURSEL, 0, 0);
    if (selection < 0) return FALSE;
    const LRESULT count = ListCount(from);
    // Refuses to leave the list at either end: in a list of three, row 2 with step 1 would be row
    // 3.
    if (source == target && (selection + step < 0 || selection + step >= count)) return FALSE;
    WCHAR text[kDisplayTextChars] = {};
    const LRESULT length = SendMessageW(from, LB_GETTEXTLEN, static_cast<WPARAM>(selection), 0);
    // LB_GETTEXT takes no buffer size, so the length is checked first; the strict limit leaves a
    // place for the closing 0.
    if (length < 0 || length >= kDisplayTextChars) return FALSE;
    if (SendMessageW(from, LB_GETTEXT, static_cast<WPARAM>(selection), reinterpret_cast<LPARAM>(text)) < 0)
        return FALSE;
    const LRESULT head = SendMessageW(from, LB_GETITEMDATA, static_cast<WPARAM>(selection), 0);
    if (head == LB_ERR) return FALSE;
    LRESULT insertAt = -1;
    if (source == kCatalogue) {
        // The catalogue's selection goes on even if the group is then refused as a duplicate, so
        // repeated presses walk down the list. On the last row it stays.
        if (selection + 1 < count) SendMessageW(from, LB_SETCURSEL, static_cast<WPARAM>(selection + 1), 0);
        // No group stands in My Tab twice.
        if (head == 0 || ListHolds(Item(dialog, kLeftList), static_cast<LONG>(head)) ||
            ListHolds(Item(dialog, kRightList), static_cast<LONG>(head)))
            return FALSE;
    } else {
        // The row is deleted before it is inserted, and insertAt counts in the shortened list.
        // With A, B, C and B selected, down deletes row 1 and inserts at 2, giving A, C, B; up
        // inserts at 0, giving B, A, C.
        SendMessageW(from, LB_DELETESTRING, static_cast<WPARAM>(selection), 0);
        if (source == target) insertAt = selection + step;
    }
    if (target == kCatalogue) {
        // Here left is the number of rows that remain. The next row becomes selected, or the new
        // last one: after removing row 2 of three, the smaller of 2 and 1 selects row 1, so that
        // several rows can be deleted in turn.
        const LRESULT left = ListCount(from);
        if (left > 0) SendMessageW(from, LB_SETCURSEL, static_cast<WPARAM>(std::min(selection, left - 1)), 0);
    } else {
        const LRESULT index =
            SendMessageW(to, LB_INSERTSTRING, static_cast<WPARAM>(insertAt), reinterpret_cast<LPARAM>(text));
        if (index >= 0) {
            SendMessageW(to, LB_SETITEMDATA, static_cast<WPARAM>(index), head);
            SendMessageW(to, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        }
        // LB_SETCURSEL does not notify the dialog, so the change is reported by hand; EditCommand
        // then clears the other column's selection. Moves between or within the columns need no
        // report, as the source row took its selection with it.
        if (source == kCatalogue)
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(target, LBN_SELCHANGE), reinterpret_cast<LPARAM>(to));
    }
    Redraw(dialog, kCatalogue);
    return TRUE;
}

void Ui_SaveMyTabEditLists(HWND dialog)
{
    PageContext* context = ContextOf(dialog);
    WriteChosen(SheetRecord(context), Item(dialog, kLeftList), Item(dialog, kRightList));
    Ui_SaveMyTabList(context);
}

void Ui_DrawMyTabCatalogueItem(HWND dialog, const DRAWITEMSTRUCT* item)
{
    // An item id of -1 is sent for a list box without rows, where there is no text to fetch.
    if (!item || item->itemID == static_cast<UINT>(-1)) return;
    if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        Ui_FillItemBackground(item);
        const int colour = (item->itemState & ODS_SELECTED)   ? COLOR_HIGHLIGHTTEXT
                           : (item->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                                              : COLOR_WINDOWTEXT;
        SetTextColor(item->hDC, GetSysColor(colour));
        const int mode = SetBkMode(item->hDC, TRANSPARENT);
        WCHAR text[kDisplayTextChars] = {};
        SendMessageW(item->hwndItem, LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
        // The icon is not kept with the row but found at each paint by looking for its text in the
        // columns, the left one first.
        int icon = 0;
        if (SendItem(dialog, kLeftList, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)) >= 0)
            icon = kLeftIcon;
        else if (SendItem(dialog, kRightList, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)) >=
                 0)
            icon = kRightIcon;
        // The distances follow the width of the system font. With a base of 8 the icon starts 4
        // pixels in and ends at 18, and the text starts at 24.
        const LONG base = LOWORD(GetDialogBaseUnits());
        const RECT& box = item->rcItem;
        if (icon)
            if (HICON picture = static_cast<HICON>(
                    LoadImageW(Ui_DialogLibrary(), MAKEINTRESOURCEW(icon), IMAGE_ICON, 14, 11, LR_DEFAULTCOLOR))) {
                DrawIconEx(item->hDC, box.left + base / 2, box.top + (box.bottom - box.top - 11) / 2 + 2, picture, 14,
                           11, 0, nullptr, DI_NORMAL);
                // Loaded without LR_SHARED at each paint, so it must be destroyed here or every
                // repaint would leak an icon.
                DestroyIcon(picture);
            }
        RECT label = box;
        label.left += (base & ~1) + 16;
        DrawTextW(item->hDC, text, -1, &label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SetBkMode(item->hDC, mode);
    }
    // DrawFocusRect inverts the pixels, so a second call on the same rectangle, when the focus
    // goes, takes the frame away again.
    if (item->itemAction & ODA_FOCUS) DrawFocusRect(item->hDC, &item->rcItem);
}

INT_PTR CALLBACK Ui_MyTabEditDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: InitEditDialog(dialog, reinterpret_cast<PageContext*>(lParam)); return TRUE;
    case WM_COMMAND: return EditCommand(dialog, wParam);
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == kCatalogueTabs && header->code == TCN_SELCHANGE)
            Ui_FillMyTabCatalogueList(dialog);
        if (header && header->code == NM_CUSTOMDRAW) {
            const auto* draw = reinterpret_cast<const NMCUSTOMDRAW*>(lParam);
            const int icon = IconOfButton(static_cast<int>(header->idFrom));
            if (icon != 0 && draw->dwDrawStage == CDDS_PREPAINT) {
                Ui_CustomDrawIconButton(draw, 5, icon);
                // A dialog procedure cannot return a notification's result directly; it is stored
                // in DWLP_MSGRESULT and TRUE is returned. CDRF_SKIPDEFAULT keeps the button from
                // painting over the icon.
                SetWindowLongPtrW(dialog, DWLP_MSGRESULT, CDRF_SKIPDEFAULT);
            }
        }
        return TRUE;
    }
    case WM_DESTROY:
        // The dialog gets WM_DESTROY before its children are destroyed, so the tab control still
        // answers. Setting a null image list detaches the old one and returns it for destruction.
        if (HWND columns = Item(dialog, kColumnTabs))
            if (auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(columns, TCM_SETIMAGELIST, 0, 0)))
                ImageList_Destroy(images);
        return FALSE;
    case WM_CTLCOLORSTATIC:
        // The statics over the tabs and the labels show the tab's background through them.
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<INT_PTR>(GetStockObject(HOLLOW_BRUSH));
    // For a list box of fixed row height this arrives while the dialog is being created, before
    // WM_INITDIALOG, so the answer must not depend on the context.
    case WM_MEASUREITEM:
        if (auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam); item && item->CtlID == kCatalogue) {
            item->itemHeight = kItemHeight;
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item) return FALSE;
        if (item->CtlID == kCatalogue) {
            Ui_DrawMyTabCatalogueItem(dialog, item);
            return TRUE;
        }
        const int icon = IconOfButton(static_cast<int>(item->CtlID));
        if (icon == 0) return FALSE;
        Ui_DrawIconButton(dialog, static_cast<int>(item->CtlID), item, icon);
        return TRUE;
    }
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kEditHelpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kEditHelpIds));
        return TRUE;
    default: return FALSE;
    }
}

// Returns 0 when no menu is shown for the control, for example when it belongs to no group of the
// catalogue, and 1 when the menu was dealt with, even if the user closed it without choosing.
int Ui_ShowMyTabMenu(HWND owner, HWND control, LPARAM point)
{
    const PageContext* context = ContextOf(owner);
    MyTabRecord* record = SheetRecord(context);
    if (!record || !record->catalogue) return 0;
    if (Ui_GetMyTabPageSet(owner) && record->pageSet && !Ui_MyTabEditingAllowed(*record->pageSet)) return 0;
    const LONG id = control ? GetDlgCtrlID(control) : 0;
    if (id == 0) return 0;
    const LONG head = GroupHeadOf(record, id);
    if (head == 0) return 0;
    // The resource is loaded only to see that it exists; the menu shown is put together by
    // BuildMenu.
    HMENU resource = LoadMenuW(Ui_DialogLibrary(), MAKEINTRESOURCEW(kMenu));
    if (!resource) return 0;
    DestroyMenu(resource);
    HMENU menu = BuildMenu(record->tag != 0);
    if (!menu) return 0;
    // The casts to SHORT keep the sign, as screens left of or above the main one have negative
    // coordinates: 0xFFF6 is -10.
    POINT at{static_cast<SHORT>(LOWORD(point)), static_cast<SHORT>(HIWORD(point))};
    // A point of -1 means the menu was asked for from the keyboard. It then opens half the
    // control's height in from its left edge, at mid-height: for left 100, top 200 and bottom 220
    // that is 110, 210.
    if (point == -1) {
        RECT box{};
        GetWindowRect(control, &box);
        at = POINT{box.left + (box.bottom - box.top) / 2, (box.top + box.bottom) / 2};
    }
    // With these flags the chosen command comes back as the return value and no WM_COMMAND is
    // sent; 0 means the menu was dismissed.
    const UINT command = static_cast<UINT>(TrackPopupMenu(
        menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, control, nullptr));
    DestroyMenu(menu);
    if (command == 0) return 1;
    if (command == kMenuHelp) {
        // Builds the same message that F1 on the control would cause, so the owner's WM_HELP
        // handling answers both.
        HELPINFO info{};
        info.cbSize = sizeof info;
        info.iContextType = HELPINFO_WINDOW;
        info.iCtrlId = static_cast<int>(id);
        info.hItemHandle = control;
        GetCursorPos(&info.MousePos);
        SendMessageW(owner, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        return 1;
    }
    if (command < kMenuAddLeft || command > kMenuDelete) return 0;
    // The menu ran its own message loop, in which other code may have acted on the sheet, so the
    // record is fetched again and not taken from before.
    record = SheetRecord(context);
    if (!record) return 1;
    // Saving and marking happen only after a real change; a refused command, such as moving up the
    // first head of a column, does neither.
    if (ApplyMenuCommand(record, command, head)) {
        Ui_SaveMyTabList(context);
        record->flags |= kMyTabRebuild;
    }
    return 1;
}
