// The Font Setting dialog of the Quality page (template 121): the font download mode, whether
// TrueType fonts are replaced by the printer's own, and the substitution table of up to 27 pairs
// {TrueType family, printer font}. The TrueType side lists the families the system has; the
// printer side the device fonts of the font library QELMAR_F. While the dialog is open the pairs
// live in the family list's item data; the settings receive the table on OK only.
#include "detail/quality_font_setting.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cst/cst_control_table.h"
#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "dialog_helpers.h"
#include "model/option_lists.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sibling.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_watermarks.h"
#include "win/gdi32.h"
#include "win/kernel32.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace {

// Runs a dialog whose procedure offers each message to the shared device-dialog hook, then to the
// common handler, and only then to the handlers for start, owner drawing, help and commands. Start
// loads g_printerFonts before anything else is listed, because family rows hold pointers into that
// array and the printer combo holds indexes into it. Selecting a family copies its row into the
// edit group, and a choice made there goes back into the row's item data. Download mode and the
// replacement switch go into the live settings at once, so Cancel has to copy back the backup
// taken at start.
constexpr int kDialogNumber = 121;
constexpr int kDownloadLabel = 1490, kDownload = 1491, kSubstitute = 1492, kTableGroup = 1493, kTrueTypeHead = 1494,
              kPrinterHead = 1495, kFamilies = 1496, kEditGroup = 1497, kTrueTypeLabel = 1498, kTrueTypeName = 1499,
              kPrinterLabel = 1500, kPrinterFont = 1283, kDefault = 1032, kHelp = 9;
constexpr DWORD kHelpContext = 6350;
// Pixel height of a row in both owner-drawn controls, the family list and the download combo.
constexpr int kItemHeight = 16;

// clang-format off
const DWORD kHelpIds[] = {
    1490, 6400, 1491, 6400, 1492, 6410, 1493, 6420, 1494, 6430, 1495, 6440, 1496, 6450, 1497, 6460, 1498, 6460,
    1499, 6460, 1500, 6460, 1283, 6460, 1069, kNoHelp, 1032, 9510, 0, 0,
};
// clang-format on

const int kNoRights[] = {kDownloadLabel, kDownload,      kSubstitute,   kTableGroup,   kTrueTypeHead, kPrinterHead,
                         kEditGroup,     kTrueTypeLabel, kTrueTypeName, kPrinterLabel, kPrinterFont,  kDefault};

// The printer's fonts as QELMAR_F lists them, refilled at each opening.
struct PrinterFont {
    WCHAR name[32];  // zero-terminated only when shorter than 32 characters
    BYTE number;     // the font's number in QELMAR_F
};
// LoadPrinterFonts clamps the library's count to this, so a fifty-first font is not offered.
constexpr int kPrinterFontLimit = 50;
// Rows point straight at these entries, so the array has static storage and must be refilled
// before the rows are built, not while they are in use. An entry with an empty name ends the list.
PrinterFont g_printerFonts[kPrinterFontLimit] = {};

// The length is bounded because a name of exactly 32 characters has no terminator; a plain pointer
// constructor would read on into the number behind it.
std::u16string NameOf(const PrinterFont& font) { return std::u16string(font.name, wstr::LengthBounded(font.name, 32)); }

// Counts up to the first entry with an empty name. With all 50 entries filled, the limit test
// comes first and stops the loop before it reads past the array.
int PrinterFontCount()
{
    int n = 0;
    while (n < kPrinterFontLimit && g_printerFonts[n].name[0]) ++n;
    return n;
}

// The first listed printer font whose name, in ANSI, equals `ansi` (a name field); null when none.
const PrinterFont* FindPrinterFont(const CHAR (&ansi)[32])
{
    for (int i = 0; i < PrinterFontCount(); ++i) {
        CHAR field[32];
        // Both sides pass through the same conversion, so a name that was cut to 31 bytes when it
        // was stored still matches the full name here. Names that differ only after the cut look
        // alike, and the first one wins.
        Dlg_WriteFontNameField(NameOf(g_printerFonts[i]).c_str(), field);
        // The bound of 32 keeps the comparison inside both fields even if the one from the
        // settings lacks a terminating zero.
        if (std::strncmp(field, ansi, 32) == 0) return &g_printerFonts[i];
    }
    return nullptr;
}

void LoadPrinterFonts()
{
    using InitFn = BOOL (*)(int);
    using CountFn = short (*)();
    using DataFn = BOOL (*)(UINT, short*, void*, UINT, short*);
    using TermFn = void (*)();
    HMODULE library = Drv_LoadSibling(Ui_OwnModule(), u"QELMAR_F.DLL");
    if (!library) return;
    auto init = reinterpret_cast<InitFn>(GetProcAddress(library, "InitXLFontData"));
    auto count = reinterpret_cast<CountFn>(GetProcAddress(library, "GetXLFontCount"));
    auto data = reinterpret_cast<DataFn>(GetProcAddress(library, "GetXLFontData"));
    auto term = reinterpret_cast<TermFn>(GetProcAddress(library, "TermXLFontData"));
    // The library is used only when all four functions are found, since the data calls have to lie
    // between init and term.
    if (init && count && data && term) {
        init(0);
        // A negative count becomes 0 and a count of 60 becomes 50, so the filling loop and the
        // clearing loop together cover the 50 entries exactly once.
        const int n = std::clamp<int>(count(), 0, kPrinterFontLimit);
        for (int i = 0; i < n; ++i) {
            short number = 0;
            data(static_cast<UINT>(i), &number, g_printerFonts[i].name, sizeof g_printerFonts[i].name, nullptr);
            // Only the low byte fits the field: 0x0105 would be kept as 5.
            g_printerFonts[i].number = static_cast<BYTE>(number & 0xFF);
        }
        // A font the library no longer lists must not stay on offer from an earlier opening.
        for (int i = n; i < kPrinterFontLimit; ++i) g_printerFonts[i] = {};
        term();
    }
    // Names and numbers have been copied out by now, so the lists do not need the library to stay
    // loaded.
    FreeLibrary(library);
}

// Init stores the context in the dialog's user slot; until WM_INITDIALOG has arrived the result is
// null.
PageContext* ContextOf(HWND dialog) { return reinterpret_cast<PageContext*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// ---- The family list ----

int CALLBACK AddTrueTypeFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD fontType, LPARAM data)
{
    // Returning 1 tells GDI to go on and 0 would end the enumeration, so a family that is passed
    // over must return 1 as well.
    if (!font || !(fontType & TRUETYPE_FONTTYPE) || (fontType & DEVICE_FONTTYPE)) return 1;
    const WCHAR first = font->lfFaceName[0];
    // A leading @ marks the vertical-writing variant of a family, which would otherwise show up
    // beside the family itself.
    if (first == u'@' || first == u'&' || first == u'$') return 1;
    // The LOGFONTW that GDI passes for a TrueType font is the first member of an ENUMLOGFONTW,
    // which is what lets the cast reach the full name.
    Wm_AddFontName(reinterpret_cast<FontNameList*>(data), reinterpret_cast<const ENUMLOGFONTW*>(font)->elfFullName,
                   font);
    return 1;
}

std::u16string ListText(HWND dialog, int row)
{
    // The length leaves out the terminating zero that LB_GETTEXT also writes, hence the extra
    // character below and the cut back to the real length at the end. A row that does not exist
    // gives LB_ERR, which is negative, and so an empty string.
    const LRESULT length = SendDlgItemMessageW(dialog, kFamilies, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    if (length < 0) return {};
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    SendDlgItemMessageW(dialog, kFamilies, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
    text.resize(wstr::LengthBounded(text.c_str(), text.size()));
    return text;
}

const PrinterFont* RowFont(HWND dialog, int row)
{
    const LRESULT data = SendDlgItemMessageW(dialog, kFamilies, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
    // LB_ERR is -1 and would pass for a valid pointer if only zero were tested. Null means that
    // the family has no printer font; otherwise the pointer leads into g_printerFonts and is not
    // the caller's to free.
    if (data == LB_ERR || !data) return nullptr;
    return reinterpret_cast<const PrinterFont*>(data);
}

// Builds one row for each family of the system and attaches the printer font that its pair in `s`
// names. A pair whose family is not installed gets no row, and since Ok collects the pairs from
// the rows, such a pair is dropped on OK. The refill clears the selection, so the callers have to
// set one afterwards.
void FillFamilies(HWND dialog, const OEMDEV& s)
{
    HWND list = GetDlgItem(dialog, kFamilies);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    FontNameList names;
    if (HDC dc = GetDC(dialog)) {
        // With a null family name GDI reports one font per family, which is all the list needs.
        EnumFontFamiliesW(dc, nullptr, AddTrueTypeFamily, reinterpret_cast<LPARAM>(&names));
        ReleaseDC(dialog, dc);
    }
    const int pairs = Dlg_FontPairCount(s);
    for (const FontNameList::Node* node = names.First(); node; node = node->next) {
        const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(node->name));
        // A family the list cannot take is skipped and the others are still added.
        if (at < 0) continue;
        CHAR ansi[32];
        // The settings hold family names as ANSI fields of 32 bytes, so the wide name is brought
        // into the same form, cut included, before it is compared.
        Dlg_WriteFontNameField(node->name, ansi);
        const PrinterFont* font = nullptr;
        for (int i = 0; i < pairs; ++i) {
            if (std::strncmp(s.SubTTFontName[i], ansi, 32) != 0) continue;
            font = FindPrinterFont(s.SubPrnFontName[i]);
            // The first pair for a family decides, even if its printer font is no longer listed;
            // the font then stays null and the row shows the text for no printer font.
            break;
        }
        // The index comes from LB_ADDSTRING, which in a sorted list need not be the last row. The
        // data moves with its row when later families are inserted above it.
        SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(font));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

// ---- The edit group ----

int SelectedRow(HWND dialog) { return static_cast<int>(SendDlgItemMessageW(dialog, kFamilies, LB_GETCURSEL, 0, 0)); }

// The item of the printer-font combo whose text is `name`; 0 ("not used") when none is.
int PrinterItemOf(HWND dialog, const std::u16string& name)
{
    const LRESULT count = SendDlgItemMessageW(dialog, kPrinterFont, CB_GETCOUNT, 0, 0);
    // Item 0 is the "not used" text and is never a match. CB_ERR as the count is negative and ends
    // the loop before it starts.
    for (LRESULT i = 1; i < count; ++i) {
        WCHAR text[64] = {};
        // A text of 63 characters and its zero just fit the buffer. Printer font names have at
        // most 32 characters, so the skip loses none of them.
        if (SendDlgItemMessageW(dialog, kPrinterFont, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) >= 64) continue;
        SendDlgItemMessageW(dialog, kPrinterFont, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        if (name == text) return static_cast<int>(i);
    }
    return 0;
}

// At most 27 pairs: with 27 formed, only a row that has a pair may change it.
void EnablePrinterFont(HWND dialog)
{
    const LRESULT rows = SendDlgItemMessageW(dialog, kFamilies, LB_GETCOUNT, 0, 0);
    int assigned = 0;
    for (int i = 0; i < rows; ++i)
        if (RowFont(dialog, i)) ++assigned;
    const int row = SelectedRow(dialog);
    // With 27 rows assigned, 27 < 27 fails and only a selected row with a font of its own keeps
    // the combo enabled. Setting that row to "not used" leaves 26, and the next selection enables
    // the combo for unassigned rows again.
    BOOL enable = assigned < kFontPairLimit || (row >= 0 && RowFont(dialog, row));
    // A user without the right to change the settings never gets the combo back.
    if (!Mdl_CanChangeDocSettings(ContextOf(dialog))) enable = FALSE;
    Mdl_EnableIfVisible(GetDlgItem(dialog, kPrinterFont), enable);
}

// Brings the edit group in line with the selected row; without a selection the name is emptied and
// the combo shows "not used". Setting the combo from code sends no selection notice, so this does
// not run back into PrinterFontChosen.
void ShowSelectedRow(HWND dialog)
{
    const int row = SelectedRow(dialog);
    const std::u16string name = row >= 0 ? ListText(dialog, row) : std::u16string();
    SetDlgItemTextW(dialog, kTrueTypeName, name.c_str());
    const PrinterFont* font = row >= 0 ? RowFont(dialog, row) : nullptr;
    SendDlgItemMessageW(dialog, kPrinterFont, CB_SETCURSEL,
                        static_cast<WPARAM>(font ? PrinterItemOf(dialog, NameOf(*font)) : 0), 0);
    EnablePrinterFont(dialog);
}

void FillPrinterFonts(HWND dialog)
{
    HWND combo = GetDlgItem(dialog, kPrinterFont);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < PrinterFontCount(); ++i) {
        const std::u16string name = NameOf(g_printerFonts[i]);
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        // The index into g_printerFonts is kept with the item, because a sorted combo need not
        // show the fonts in the order of the array.
        if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), i);
    }
    // CB_INSERTSTRING puts the text at the given place even in a sorted combo. It must be item 0,
    // because PrinterItemOf and PrinterFontChosen treat that item as "no font".
    SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(Ui_TextSettings().noPrinterFontText));
    // The value -1 is no index into g_printerFonts and fails the range test in PrinterFontChosen.
    SendMessageW(combo, CB_SETITEMDATA, 0, -1);
}

// ---- Download mode ----

void FillDownload(HWND dialog)
{
    HWND combo = GetDlgItem(dialog, kDownload);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    // If the feature list is not found, the loop below ends at once and the combo stays empty.
    void* list = Mdl_FindFeatureList("FontDownload");
    // The first row (automatic) is not offered, nor the native TrueType download.
    for (int i = 1; const BYTE* record = list ? Cst_ItemAt(list, i) : nullptr; ++i) {
        const auto* row = reinterpret_cast<const OptionListItem*>(record);
        if (lstrcmpiA(row->key, "NativeTTDownload") == 0) continue;
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row->name));
        // Skipped rows make combo positions differ from list indexes, so the record itself goes
        // with the item; DrawDownload takes the name and icon from it.
        if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(record));
    }
}

const OptionListItem* SelectedDownload(HWND dialog)
{
    return reinterpret_cast<const OptionListItem*>(Page_SelectedComboRecord(dialog, kDownload));
}

void ShowSwitches(HWND dialog, const OEMDEV& s)
{
    Page_SelectComboItem(dialog, kDownload, s.nFontDownLoad);
    // The field runs opposite to the box: 0 means checked, 1 means not checked.
    CheckDlgButton(dialog, kSubstitute, s.nTTFont == 0 ? BST_CHECKED : BST_UNCHECKED);
}

// Puts the chosen mode into the live settings before the constraint pass. If the pass refuses it,
// field and combo both return to the saved value, so that the two keep showing the same mode.
void DownloadChosen(HWND dialog, PageContext* context, OEMDEV& s)
{
    const BYTE saved = s.nFontDownLoad;
    const OptionListItem* row = SelectedDownload(dialog);
    if (!row) {
        Mdl_FocusDlgItem(dialog, kDownload);
    } else {
        s.nFontDownLoad = static_cast<BYTE>(row->id & 0xFF);
    }
    if (Cst_IsRefused(DoConstraints(0, dialog, nullptr, kDownload, -1))) {
        s.nFontDownLoad = saved;
        Page_SelectComboItem(dialog, kDownload, saved);
    }
    // The hint is refreshed after a refusal too, not only after a change that stands.
    Cst_DispHint(dialog, context, kDialogNumber, TRUE);
    EnablePrinterFont(dialog);
}

void SubstituteClicked(HWND dialog, PageContext* context, OEMDEV& s)
{
    const BYTE saved = s.nTTFont;
    s.nTTFont = IsDlgButtonChecked(dialog, kSubstitute) == BST_CHECKED ? 0 : 1;
    if (Cst_IsRefused(DoConstraints(0, dialog, nullptr, kSubstitute, -1))) {
        s.nTTFont = saved;
        // CheckDlgButton sends no BN_CLICKED, so putting the box back does not start this handler
        // again.
        CheckDlgButton(dialog, kSubstitute, saved == 0 ? BST_CHECKED : BST_UNCHECKED);
    }
    Cst_DispHint(dialog, context, kDialogNumber, TRUE);
    EnablePrinterFont(dialog);
}

void PrinterFontChosen(HWND dialog)
{
    const int row = SelectedRow(dialog);
    if (row < 0) return;
    const LRESULT item = SendDlgItemMessageW(dialog, kPrinterFont, CB_GETCURSEL, 0, 0);
    const PrinterFont* font = nullptr;
    // Item 0 and CB_ERR both leave the font null, which takes the pair off the selected row.
    if (item > 0) {
        const LRESULT index = SendDlgItemMessageW(dialog, kPrinterFont, CB_GETITEMDATA, static_cast<WPARAM>(item), 0);
        if (index >= 0 && index < kPrinterFontLimit) font = &g_printerFonts[index];
    }
    SendDlgItemMessageW(dialog, kFamilies, LB_SETITEMDATA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(font));
    // Changing item data repaints nothing, and the right-hand column is drawn from that data.
    InvalidateRect(GetDlgItem(dialog, kFamilies), nullptr, TRUE);
}

// ---- Start, Default, OK and Cancel ----

void Init(HWND dialog, PageContext* context)
{
    // Stored before anything else, because EnablePrinterFont and Command get the context back
    // through ContextOf.
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    Ui_ShowDialogTexts(dialog, "Dlg_FontSetting");
    DoConstraints(0, dialog, nullptr, 0, -1);
    Cst_DispHint(dialog, context, kDialogNumber, TRUE);
    OEMDEV* s = Mdl_GetOEMDev(context);
    OEMDEV* backup = Mdl_GetOEMDevBackup(context);
    // Taken after the opening constraint pass, so Cancel returns to the settings as they stood
    // once that pass had run.
    if (s && backup) std::memcpy(backup, s, sizeof *backup);
    // The fonts must be loaded before FillFamilies looks the pairs up in them, and the combo must
    // be filled before ShowSelectedRow searches it for the row's font.
    LoadPrinterFonts();
    FillDownload(dialog);
    if (s) FillFamilies(dialog, *s);
    FillPrinterFonts(dialog);
    SendDlgItemMessageW(dialog, kFamilies, LB_SETCURSEL, 0, 0);
    if (s) ShowSwitches(dialog, *s);
    ShowSelectedRow(dialog);
    Page_DisableWithoutRights(dialog, context, kNoRights);
}

// Writes the default switches and pairs straight into the live settings and rebuilds the list from
// them; Cancel can still undo this through the backup.
void Default(HWND dialog, PageContext* context, OEMDEV& s)
{
    Mdl_FocusDlgItem(dialog, kDefault);
    const OEMDEV* d = Mdl_GetDefaultOEMDev(context);
    if (!d) return;
    s.nTTFont = d->nTTFont;
    s.nFontDownLoad = d->nFontDownLoad;
    // Only the pairs in use are copied, and only their names. Ok works out the name sums and font
    // numbers for each pair that it writes.
    const int pairs = Dlg_FontPairCount(*d);
    for (int i = 0; i < pairs; ++i) {
        std::memcpy(s.SubTTFontName[i], d->SubTTFontName[i], sizeof s.SubTTFontName[i]);
        std::memcpy(s.SubPrnFontName[i], d->SubPrnFontName[i], sizeof s.SubPrnFontName[i]);
    }
    s.SubFontEntryNum = static_cast<WORD>(pairs);
    // Read before the refill, which clears the selection.
    const int row = SelectedRow(dialog);
    FillFamilies(dialog, s);
    const LRESULT rows = SendDlgItemMessageW(dialog, kFamilies, LB_GETCOUNT, 0, 0);
    // The row is kept if it still exists: row 40 in a list that now has 30 rows falls back to row
    // 0.
    SendDlgItemMessageW(dialog, kFamilies, LB_SETCURSEL, static_cast<WPARAM>(row >= 0 && row < rows ? row : 0), 0);
    DoConstraints(0, dialog, nullptr, 0, -1);
    Cst_DispHint(dialog, context, kDialogNumber, TRUE);
    // Shown after the constraint pass, so that the controls reflect the values it left behind.
    ShowSwitches(dialog, s);
    ShowSelectedRow(dialog);
}

// The pairs of the list in list order, each whose printer font is still offered; at most 27.
void Ok(HWND dialog, OEMDEV& s)
{
    // Without a selected mode the value in the settings stays as it is.
    if (const OptionListItem* row = SelectedDownload(dialog)) s.nFontDownLoad = static_cast<BYTE>(row->id & 0xFF);
    s.nTTFont = IsDlgButtonChecked(dialog, kSubstitute) == BST_CHECKED ? 0 : 1;
    const LRESULT rows = SendDlgItemMessageW(dialog, kFamilies, LB_GETCOUNT, 0, 0);
    int pairs = 0;
    // The second test keeps the writes inside the arrays, whatever the number of assigned rows.
    for (int row = 0; row < rows && pairs < kFontPairLimit; ++row) {
        const PrinterFont* font = RowFont(dialog, row);
        if (!font) continue;
        const std::u16string printerName = NameOf(*font);
        if (PrinterItemOf(dialog, printerName) == 0) continue;
        Dlg_WriteFontNameField(ListText(dialog, row).c_str(), s.SubTTFontName[pairs]);
        Dlg_WriteFontNameField(printerName.c_str(), s.SubPrnFontName[pairs]);
        // The sum is taken over the field just written, cut and padding included, so it has to
        // follow the conversion.
        s.SubTTFontNameNumber[pairs] = Dlg_FontNameFieldSum(s.SubTTFontName[pairs]);
        const PrinterFont* first = nullptr;
        // If two printer fonts share a name, the number of the first is stored, whichever entry
        // the row points to. FindPrinterFont also takes the first match when the dialog is next
        // opened.
        for (int i = 0; i < PrinterFontCount() && !first; ++i)
            if (NameOf(g_printerFonts[i]) == printerName) first = &g_printerFonts[i];
        s.bySubPrnFontIndex[pairs] = first ? first->number : 0;
        ++pairs;
    }
    // The pairs lie packed from index 0. Entries behind them keep their old content, and this
    // count alone tells readers where to stop.
    s.SubFontEntryNum = static_cast<WORD>(pairs);
    EndDialog(dialog, IDOK);
}

// ---- Drawing ----

void DrawFamily(HWND dialog, const DRAWITEMSTRUCT* item)
{
    // An empty list asks for drawing with item -1, which has no text or data to show.
    if (item->itemID == static_cast<UINT>(-1)) return;
    Ui_FillItemBackground(item);
    const int colour = (item->itemState & ODS_SELECTED)   ? COLOR_HIGHLIGHTTEXT
                       : (item->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                                          : COLOR_WINDOWTEXT;
    const COLORREF oldColour = SetTextColor(item->hDC, GetSysColor(colour));
    const int oldMode = SetBkMode(item->hDC, TRANSPARENT);
    HGDIOBJ oldFont =
        SelectObject(item->hDC, reinterpret_cast<HGDIOBJ>(SendMessageW(item->hwndItem, WM_GETFONT, 0, 0)));
    RECT unit{0, 0, 1, 0};
    MapDialogRect(dialog, &unit);  // one dialog unit: a quarter of the horizontal base unit
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    const std::u16string name = ListText(dialog, static_cast<int>(item->itemID));
    RECT left = item->rcItem;
    left.left += unit.right;
    DrawTextW(item->hDC, name.c_str(), -1, &left, format);
    RECT head{};
    GetWindowRect(GetDlgItem(dialog, kPrinterHead), &head);
    // The heading's position arrives in screen coordinates and is turned into those of the list,
    // so that the printer column starts below its heading. A heading at screen x 500 over a list
    // whose client area starts at 300 gives 200.
    MapWindowPoints(nullptr, item->hwndItem, reinterpret_cast<POINT*>(&head), 2);
    const PrinterFont* font = reinterpret_cast<const PrinterFont*>(item->itemData);
    const std::u16string printerName = font ? NameOf(*font) : std::u16string(Ui_TextSettings().noPrinterFontText);
    RECT right = item->rcItem;
    right.left = head.left + unit.right;
    DrawTextW(item->hDC, printerName.c_str(), -1, &right, format);
    // The device context goes back with the font, mode and colour it came with.
    if (oldFont) SelectObject(item->hDC, oldFont);
    SetBkMode(item->hDC, oldMode);
    SetTextColor(item->hDC, oldColour);
    if (item->itemState & ODS_FOCUS) Ui_DrawItemFocus(item);
}

void DrawDownload(const DRAWITEMSTRUCT* item)
{
    if (item->itemID == static_cast<UINT>(-1)) return;
    const auto* row = reinterpret_cast<const OptionListItem*>(item->itemData);
    // Item data equal to CB_ERR is not null but is no record either, so it must not be followed.
    if (!row || item->itemData == static_cast<ULONG_PTR>(CB_ERR)) return;
    // A mere focus change leaves background and text alone and goes straight to the focus mark.
    if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        Ui_FillItemBackground(item);
        Mdl_DrawIconTextItem(item, row->flagged ? row->icon : 0, row->name);
    }
    if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
        Ui_DrawItemFocus(item);
}

INT_PTR Command(HWND dialog, WPARAM wParam)
{
    PageContext* context = ContextOf(dialog);
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return FALSE;
    const WORD id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    switch (id) {
    case kFamilies:
        if (code != LBN_SELCHANGE) return FALSE;
        ShowSelectedRow(dialog);
        return TRUE;
    case kPrinterFont:
        // CBN_SELENDOK arrives when the user settles on an item; a list closed without a choice
        // reports CBN_SELENDCANCEL instead and changes nothing here.
        if (code != CBN_SELENDOK) return FALSE;
        PrinterFontChosen(dialog);
        return TRUE;
    case kDownload:
        if (code != CBN_SELENDOK) return FALSE;
        DownloadChosen(dialog, context, *s);
        return TRUE;
    case kSubstitute:
        if (code != BN_CLICKED) return FALSE;
        SubstituteClicked(dialog, context, *s);
        return TRUE;
    case kDefault: Default(dialog, context, *s); return TRUE;
    case IDOK: Ok(dialog, *s); return TRUE;
    case IDCANCEL:
        // Takes back what DownloadChosen, SubstituteClicked and Default wrote directly into the
        // settings.
        if (const OEMDEV* backup = Mdl_GetOEMDevBackup(context)) std::memcpy(s, backup, sizeof *s);
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    case kHelp: Mdl_ShowHelp(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

// A stored count of 30 gives 27, so loops over the pairs stay inside the arrays.
int Dlg_FontPairCount(const OEMDEV& settings) { return std::min<int>(settings.SubFontEntryNum, kFontPairLimit); }

void Dlg_WriteFontNameField(LPCWSTR name, CHAR (&field)[32])
{
    // All 32 bytes are cleared, not just one terminator, because Dlg_FontNameFieldSum adds up the
    // whole field and leftovers would change the sum.
    std::memset(field, 0, sizeof field);
    if (!name) return;
    size_t used = 0;
    // Looking at the next unit for a surrogate pair stays inside the name: at the last character
    // that unit is the terminating zero, which is no low surrogate.
    for (size_t i = 0; name[i];) {
        // One character: a surrogate pair stays whole.
        const size_t units =
            (name[i] >= 0xD800 && name[i] <= 0xDBFF && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) ? 2 : 1;
        CHAR bytes[16] = {};
        const int n =
            WideCharToMultiByte(CP_ACP, 0, name + i, static_cast<int>(units), bytes, sizeof bytes, nullptr, nullptr);
        // With 30 bytes used, a two-byte character would make 32, more than 31, so it is left out
        // whole and the name ends there. A failed conversion ends the name as well.
        if (n <= 0 || used + static_cast<size_t>(n) > sizeof field - 1) break;
        std::memcpy(field + used, bytes, static_cast<size_t>(n));
        used += static_cast<size_t>(n);
        i += units;
    }
}

DWORD Dlg_FontNameFieldSum(const CHAR (&field)[32])
{
    DWORD sum = 0;
    // CHAR can be signed: byte 0xE9 has to add 233, not take away 23.
    for (CHAR c : field) sum += static_cast<BYTE>(c);
    return sum;
}

INT_PTR CALLBACK Dlg_FontSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    // When the hook takes a message, nothing below sees it and the hook's own result goes back.
    if (Page_DeviceDialogHook(kDialogNumber, dialog, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(dialog, message, wParam, lParam);
    switch (message) {
    case WM_INITDIALOG: Init(dialog, reinterpret_cast<PageContext*>(lParam)); return TRUE;
    // For these controls the message can arrive before WM_INITDIALOG, so the answer uses constants
    // only and not the context.
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (!measure ||
            (measure->CtlID != static_cast<UINT>(kFamilies) && measure->CtlID != static_cast<UINT>(kDownload)))
            return FALSE;
        measure->itemHeight = kItemHeight;
        return TRUE;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item) return FALSE;
        if (item->CtlID == static_cast<UINT>(kFamilies)) DrawFamily(dialog, item);
        else if (item->CtlID == static_cast<UINT>(kDownload)) DrawDownload(item);
        else return FALSE;
        return TRUE;
    }
    // The table holds pairs of control id and help id, closed by 0, 0; the help call picks the
    // pair of the control whose handle it is given.
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_COMMAND: return Command(dialog, wParam);
    default: return FALSE;
    }
}
