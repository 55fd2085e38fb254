// The entry-paper list dialog: one row per enabled entry paper of the sheet, read again from the
// device on request. OK keeps a refreshed list and drops the references that no longer match it;
// Cancel puts the list, the enabled-entries map and the settings back as they were at opening.
#include <cstring>
#include <string>

#include "dialog_helpers.h"
#include "model/option_lists.h"
#include "papers/entry_papers.h"
#include "proc/proc_context.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "win/commctrl.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace sc = sheet_context;

namespace {

// Shows the enabled entry papers in a list view and lets the user read them again from the device.
// At opening the context is stored with the dialog first, then the titles are loaded, the columns
// measured and the dialog widened, and only then are the columns inserted with those widths; last,
// the state is copied for Cancel. The rows point straight into the sheet's records, which a
// refresh overwrites in place. OK and Cancel both work from the kept copies, so these are released
// only at WM_DESTROY.
constexpr int kRefresh = 3146, kList = 3008, kSeparator = 1069, kHelp = 9;
constexpr DWORD kHelpContext = 9825;

// A column of the list: the title from the data, the built-in title used for measuring in the
// languages whose texts run long, and the width last measured (kept for the process).
struct EntryListColumn {
    LONG size;
    char key[32];
    LONG width;
    LONG reserved;
    WCHAR title[48];
    WCHAR builtInTitle[48];
};
// The order of the rows is the column number CellText works with: 6 is the tray text, the others
// match the cells of Prn_FormatEntryPaperTexts. The row with size 0 ends the table and is not
// counted in kColumnCount.
EntryListColumn g_columns[] = {
    {sizeof(EntryListColumn), "SelectList_No", 42, 0, u"", u"Number"},
    {sizeof(EntryListColumn), "SelectList_Name", 120, 0, u"", u"Paper Name"},
    {sizeof(EntryListColumn), "SelectList_Type", 120, 0, u"", u"Paper Type"},
    {sizeof(EntryListColumn), "SelectList_Weight", 110, 0, u"", u"Paper Weight"},
    {sizeof(EntryListColumn), "SelectList_Color", 48, 0, u"", u"Paper Color"},
    {sizeof(EntryListColumn), "SelectList_Hole", 60, 0, u"", u"Pre-Punched"},
    {sizeof(EntryListColumn), "SelectList_Tray", 40, 0, u"", u"Tray Information"},
    {0, "", 0, 0, u"", u""},
};
constexpr int kColumnCount = 7;

PageContext* ContextOf(HWND dialog) { return reinterpret_cast<PageContext*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

void LoadColumnTitles()
{
    void* list = Mdl_FindFeatureList("SelectViewName");
    for (int c = 0; c < kColumnCount; ++c) {
        void* row = list ? Mdl_FindListRecordByKey(list, g_columns[c].key) : nullptr;
        if (row) Mdl_GetListRecordName(row, g_columns[c].title);
        // A title the data lacks falls back to the built-in one, so the column still gets a
        // heading.
        if (!g_columns[c].title[0]) wstr::Copy(g_columns[c].title, 48, wstr::View(g_columns[c].builtInTitle));
    }
}

// The measured width of a text in the list's font, widened for the column's margins.
int Measure(HWND list, const WCHAR* text, bool title)
{
    const LRESULT w = SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text));
    // Adds a fifth to the width, rounds, then adds the margin: a title 50 wide gives 60 + 12 = 72,
    // a cell 100 wide gives 120 + 6 = 126.
    return static_cast<int>(static_cast<double>(w) * 1.2 + 0.5) + (title ? 12 : 6);
}

// The languages whose texts are measured by the built-in titles only.
bool MeasuresBuiltInTitles()
{
    const ModelRecord* model = Ui_Model();
    // The low ten bits hold the primary language, so its regional forms count as one: 0x0407 and
    // 0x0807 both give 7. Without a model record the value is 0, and the loaded titles and the
    // cells are measured.
    const LONG primary = model ? (model->LangId & 0x3FF) : 0;
    return primary == 7 || primary == 10 || primary == 12 || primary == 16;
}

// The text of cell `column` of an entry.
std::u16string CellText(PageContext* context, const EntryPaperRecord* record, int column)
{
    if (column == 6) {
        WCHAR name[128], trays[341];
        Mdl_GetWideField(record->name, 128, name);
        Prn_FormatEntryPaperTrays(context, name, trays);
        return std::u16string(wstr::View(trays));
    }
    WCHAR texts[6][48];
    Prn_FormatEntryPaperTexts(context, record, texts);
    // The name is read again from the record, because a cell of `texts` has room for 48 characters
    // only, while the name field has 128.
    if (column == 1) {
        WCHAR name[128];
        Mdl_GetWideField(record->name, 128, name);
        return std::u16string(wstr::View(name));
    }
    return std::u16string(wstr::View(texts[column]));
}

int MeasureColumns(HWND dialog, PageContext* context)
{
    HWND list = GetDlgItem(dialog, kList);
    BYTE* papers = Prn_SheetEntryPapers(context);
    const LONG count = Prn_EntryPaperCount(papers);
    EntryPaperRecord* records = Prn_EntryPaperRecords(papers);
    int sum = 0;
    for (int c = 0; c < kColumnCount; ++c) {
        int width = 0;
        if (MeasuresBuiltInTitles()) {
            // These languages skip the cells altogether and take one and a half times the title's
            // width: 72 becomes 108.
            width = static_cast<int>((Measure(list, g_columns[c].builtInTitle, true)) * 1.5 + 0.5);
        } else {
            width = Measure(list, g_columns[c].title, true);
            // Record 0 stands for no paper, so the papers start at 1. Disabled papers are measured
            // too, though FillListView leaves them out.
            for (LONG i = 1; i <= count && records; ++i) {
                const std::u16string text = CellText(context, &records[i], c);
                const int w = Measure(list, text.c_str(), false);
                if (w > width) width = w;
            }
        }
        if (width) g_columns[c].width = width;
        sum += g_columns[c].width;
    }
    return sum;
}

void MoveRightEdge(HWND dialog, int id, int by)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control) return;
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    MoveWindow(control, r.left, r.top, r.right - r.left + by, r.bottom - r.top, FALSE);
}

void MoveRight(HWND dialog, int id, int by)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control) return;
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    MoveWindow(control, r.left + by, r.top, r.right - r.left, r.bottom - r.top, FALSE);
}

// Grows the dialog so that the measured columns fit the list.
void FitColumns(HWND dialog, PageContext* context)
{
    const int sum = MeasureColumns(dialog, context);
    RECT listRect;
    GetWindowRect(GetDlgItem(dialog, kList), &listRect);
    const int shortfall = sum - (listRect.right - listRect.left);
    if (shortfall <= 0) return;
    // Seven columns add 21 to the shortfall: columns of 540 in a list 500 wide make the dialog 40
    // + 21 = 61 wider, and the list, the separator and the buttons follow by the same amount.
    const int grow = shortfall + 3 * kColumnCount;
    RECT window;
    GetWindowRect(dialog, &window);
    MoveWindow(dialog, window.left, window.top, window.right - window.left + grow, window.bottom - window.top, FALSE);
    MoveRightEdge(dialog, kList, grow);
    MoveRightEdge(dialog, kSeparator, grow);
    for (int id : {IDOK, IDCANCEL, kHelp}) MoveRight(dialog, id, grow);
}

void FillListView(HWND dialog, PageContext* context, bool withColumns)
{
    HWND list = GetDlgItem(dialog, kList);
    if (!list) return;
    // Drawing is held back until the list is filled, so the rows do not flicker in one by one;
    // every path from here ends at the matching call below.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    const LRESULT style = SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // Without HDS_BUTTONS the headings no longer act as push buttons; there is no sorting behind
    // them.
    if (HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)))
        SetWindowLongW(header, GWL_STYLE, GetWindowLongW(header, GWL_STYLE) & ~static_cast<LONG>(HDS_BUTTONS));
    // A refresh passes false: the columns are there already, and inserting them again would double
    // them.
    if (withColumns) {
        for (int c = 0; c < kColumnCount; ++c) {
            LVCOLUMNW column{};
            column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
            column.fmt = LVCFMT_LEFT;
            column.cx = g_columns[c].width;
            column.pszText = g_columns[c].title;
            column.iSubItem = c;
            SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
        }
    }
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    BYTE* papers = Prn_SheetEntryPapers(context);
    const OEMDEV* oem = Mdl_GetOEMDev(context);
    EntryPaperRecord* records = Prn_EntryPaperRecords(papers);
    const LONG count = Prn_EntryPaperCount(papers);
    int row = 0;
    for (LONG i = 1; i <= count && records && oem; ++i) {
        // The test is for exactly 1, because an id above the limit gives -1.
        if (Prn_IsEntryPaperEnabled(oem->abEntryPaperEnable, records[i].id) != 1) continue;
        std::u16string first = CellText(context, &records[i], 0);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = row;
        item.pszText = first.data();
        item.lParam = reinterpret_cast<LPARAM>(&records[i]);
        const LRESULT at = SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        if (at < 0) continue;
        for (int c = 1; c < kColumnCount; ++c) {
            std::u16string text = CellText(context, &records[i], c);
            LVITEMW cell{};
            cell.iSubItem = c;
            cell.pszText = text.data();
            SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&cell));
        }
        ++row;
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

template <typename T>
T* KeptPointer(PageContext* context, size_t offset)
{
    return reinterpret_cast<T*>(Ui_WorkAreaField<BYTE*>(context, offset));
}

// Runs once at opening, before a refresh can change anything. The records are copied whole, record
// 0 included, and the references get a copy of their own, which Ok later holds against the new
// list. A copy that cannot be allocated is stored as null, and the code that reads it tests for
// that.
void KeepForCancel(PageContext* context)
{
    BYTE* papers = Prn_SheetEntryPapers(context);
    OEMDEV* oem = Mdl_GetOEMDev(context);
    if (!papers || !oem) return;
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaEntryPapersKeptCount, Prn_EntryPaperCount(papers));
    auto* records = static_cast<BYTE*>(GlobalAlloc(GPTR, kEntryPaperRecordBytes));
    if (records) std::memcpy(records, Prn_EntryPaperRecords(papers), kEntryPaperRecordBytes);
    Ui_SetWorkAreaField<BYTE*>(context, sc::kWorkAreaEntryPapersKept, records);
    if (OEMDEV* backup = Mdl_GetOEMDevBackup(context)) std::memcpy(backup, oem, sizeof(OEMDEV));
    auto* refs = static_cast<BYTE*>(GlobalAlloc(GPTR, sizeof(TrayEntryNameSet)));
    if (refs) std::memcpy(refs, &oem->TrayEntryNameSetInfo, sizeof(TrayEntryNameSet));
    Ui_SetWorkAreaField<BYTE*>(context, sc::kWorkAreaEntryRefsKept, refs);
}

// WM_DESTROY can come before WM_INITDIALOG has stored a context, hence the null test. Each pointer
// is cleared after its block is freed, so a second call finds nothing to free.
void FreeKept(PageContext* context)
{
    if (!context) return;
    for (size_t offset : {sc::kWorkAreaEntryPapersKept, sc::kWorkAreaEntryRefsKept}) {
        if (BYTE* block = KeptPointer<BYTE>(context, offset)) GlobalFree(block);
        Ui_SetWorkAreaField<BYTE*>(context, offset, nullptr);
    }
}

// `which` runs from 0 to 3, and the same number picks the same reference in the current settings
// and in the kept copy.
TrayEntryName* Reference(TrayEntryNameSet& set, int which)
{
    TrayEntryName* all[] = {&set.InTaryEntryName, &set.PBTaryEntryName, &set.FCTaryEntryName, &set.BCTaryEntryName};
    return all[which];
}

// Goes over the references twice. The first pass resets those whose paper is not enabled; the
// second takes each reference as it was at opening and clears the current one when the old one was
// empty or no longer fits the list. A reference to paper 3, for example, is cleared when entry 3
// now has another weight, although its id is still enabled.
void Ok(HWND dialog, PageContext* context)
{
    OEMDEV* oem = Mdl_GetOEMDev(context);
    if (oem) {
        WCHAR none[48];
        Prn_EntryPaperNoneText(none);
        for (int r = 0; r < 4; ++r) {
            TrayEntryName* reference = Reference(oem->TrayEntryNameSetInfo, r);
            // Id 0 counts as enabled, so a reference without a paper is passed over here.
            if (Prn_IsEntryPaperEnabled(oem->abEntryPaperEnable, reference->nEntryNameIndex) == 1) continue;
            reference->nEntryNameIndex = 0;
            Mdl_SetWideField(reference->szValueEntryName, 128, none);
        }
    }
    Prn_ClearDisabledPageEntryPapers(context);
    auto* kept = KeptPointer<TrayEntryNameSet>(context, sc::kWorkAreaEntryRefsKept);
    if (oem && kept) {
        TrayEntryNameSet before;
        std::memcpy(&before, kept, sizeof before);
        for (int r = 0; r < 4; ++r) {
            const TrayEntryName* old = Reference(before, r);
            if (old->nEntryNameIndex == 0 || !Prn_IsEntryPaperRefValid(Mdl_GetPageWorkArea(context), old))
                Prn_ClearEntryPaperRef(Reference(oem->TrayEntryNameSetInfo, r));
        }
    }
    EndDialog(dialog, IDOK);
}

void Cancel(HWND dialog, PageContext* context)
{
    OEMDEV* oem = Mdl_GetOEMDev(context);
    const OEMDEV* backup = Mdl_GetOEMDevBackup(context);
    // The settings go back first, since this copy also overwrites the enabled map that is set up
    // again below.
    if (oem && backup) std::memcpy(oem, backup, sizeof(OEMDEV));
    BYTE* papers = Prn_SheetEntryPapers(context);
    if (papers) {
        const LONG count = Ui_WorkAreaField<LONG>(context, sc::kWorkAreaEntryPapersKeptCount);
        std::memcpy(papers, &count, sizeof count);
        if (const BYTE* records = KeptPointer<BYTE>(context, sc::kWorkAreaEntryPapersKept))
            std::memcpy(Prn_EntryPaperRecords(papers), records, kEntryPaperRecordBytes);
        if (oem) {
            // Prn_EnableEntryPapers only sets bits, so the map is emptied first; it then has one
            // bit for each paper of the restored list.
            std::memset(oem->abEntryPaperEnable, 0, sizeof oem->abEntryPaperEnable);
            Prn_EnableEntryPapers(oem->abEntryPaperEnable, Prn_EntryPaperCount(papers));
        }
    }
    Prn_ClearDisabledPageEntryPapers(context);
    EndDialog(dialog, IDCANCEL);
}

}  // namespace

INT_PTR CALLBACK Dlg_EntryNameSelectProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        auto* context = reinterpret_cast<PageContext*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        Ui_ShowDialogTexts(dialog, "Dlg_EntryNameSelect");
        LoadColumnTitles();
        FitColumns(dialog, context);
        FillListView(dialog, context, true);
        KeepForCancel(context);
        return TRUE;
    }
    case WM_COMMAND: {
        PageContext* context = ContextOf(dialog);
        switch (LOWORD(wParam)) {
        case IDOK: Ok(dialog, context); return TRUE;
        case IDCANCEL: Cancel(dialog, context); return TRUE;
        case kHelp: Mdl_ShowHelp(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
        case kRefresh:
            // Prn_AcquireEntryPapers tells the user itself when the reading fails, so a failure
            // needs nothing more here.
            if (Prn_AcquireEntryPapers(dialog, context)) FillListView(dialog, context, false);
            return TRUE;
        default: return FALSE;
        }
    }
    case WM_HELP: Mdl_ShowHelp(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
    case WM_CONTEXTMENU: Mdl_ShowHelp(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
    case WM_DESTROY: FreeKept(ContextOf(dialog)); return FALSE;
    default: return FALSE;
    }
}
