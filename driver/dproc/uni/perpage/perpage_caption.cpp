// The "Caption Detail" dialog: the caption attributes of the per-page dialog's current entry, and
// a preview of the entry's tab sheet (tab paper, number of tabs, print type and one tab drawn to
// scale with the caption). Combo changes are checked by the rules and put back when refused; the
// size is typed or stepped; Cancel restores the caption fields as the dialog found them.
#include "perpage/perpage_caption.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_perpage.h"
#include "dialog_helpers.h"
#include "model/model_record.h"
#include "model/option_lists.h"
#include "perpage/perpage_dialog.h"
#include "pagekit/perpage_lists.h"
#include "perpage/perpage_tabdraw.h"
#include "preview/preview.h"
#include "proc/proc_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_fit_check.h"
#include "ui/ui_watermarks.h"
#include "win/commctrl.h"
#include "win/user32_paint.h"

using namespace caption_dialog;

namespace {

constexpr int kDialogNumber = 141;
// "MessageStr": the range message with its two limits, and the name of the size field it follows.
constexpr int kOutOfRangeMessage = 2, kSizeFieldMessage = 64;
constexpr int kHelp = 9;
constexpr int kHintIcon = 1015;
constexpr int kTabPositionCombo = 1676;
constexpr int kItemHeight = 16;
constexpr size_t kFaceChars = 31;
constexpr int kIconItemMargin = 20;  // an owner-drawn item's icon column before its text

// clang-format off
const DWORD kHelpIds[] = {
    1662, 3610, 1663, 3620, 1664, 3620, 1666, 3630, 1665, 3630, 1641, 3640, 1004, 3640, 1667, 3650, 1668, 3660,
    1669, 3660, 1670, 3670, 1671, 3670, 1644, 3680, 1672, 3680, 1673, 3680, 1069, kNoHelp, 1032, 9510, 0, 0,
};
// clang-format on

// The caption fields of an entry, from the caption text to the real tab position.
constexpr size_t kCaptionFrom = offsetof(ISPerPage, szTabText);
constexpr size_t kCaptionTo = offsetof(ISPerPage, nIndex);

struct CaptionDialog {
    HWND dialog = nullptr;
    PageContext* context = nullptr;
    BYTE kept[kCaptionTo - kCaptionFrom] = {};
    bool spinning = false;  // the up-down control wrote the size
    bool typing = false;    // a size notice is being handled
};
CaptionDialog g;

OptionListItem g_tabPositions[17] = {};

InterSheetList* CurrentList()
{
    const LONG index = Ui_PerPageEditState().listShown;
    return index >= 0 && index < kInterSheetLists ? Ui_PerPageEditState().lists[index] : nullptr;
}

// The tab set of the entry: set 2 when it names it, else set 1.
TabPaper EntryTabSet(const ISPerPage* entry)
{
    const InterSheetList* list = CurrentList();
    if (!list) return Dlg_DefaultTabPaper();
    return entry && entry->fgUseTabPaper == 2 ? list->tab2 : list->tab1;
}

LONG TabCount(const ISPerPage* entry)
{
    const TabPaper tab = EntryTabSet(entry);
    return Dlg_TabCountValid(tab) ? tab.nNumberOfTab : 0;
}

std::u16string Wide(const char* text) { return std::u16string(text, text + std::strlen(text)); }

// The items of an option list in its data order: display name and id.
void FillCombo(int id, const char* listName, bool (*offered)(LONG))
{
    HWND combo = GetDlgItem(g.dialog, id);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    void* list = Mdl_FindOutsideList(listName);
    if (!list) list = Mdl_FindFeatureList(listName);
    for (int i = 0; list && i < Mdl_ListCount(list); ++i) {
        void* record = Mdl_ListRecordAt(list, i);
        if (offered && !offered(Mdl_ListRecordId(record))) continue;
        WCHAR name[kOptionNameChars] = {};
        Mdl_GetListRecordName(record, name);
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(record));
    }
}

// Vertical writing is offered only where the description data's country writes vertically.
bool OrientationOffered(LONG id)
{
    if (id != 2) return true;
    const LONG country = Ui_Model() ? Ui_Model()->LangId : 0;
    return country == 17 || country == 18 || country == 1028 || country == 2052;
}

void SelectById(int id, LONG value)
{
    HWND combo = GetDlgItem(g.dialog, id);
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        if (data && data != CB_ERR && Mdl_ListRecordId(reinterpret_cast<void*>(data)) == value) {
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

std::u16string FaceOf(const ISPerPage& entry)
{
    size_t n = 0;
    while (n < kFaceChars && entry.szFontName[n]) ++n;
    return std::u16string(entry.szFontName, n);
}

void SelectValues()
{
    const ISPerPage* entry = Dlg_GetCurrentPerPageEntry(g.context);
    if (!entry) return;
    SelectById(kOrientation, entry->nOrient);
    SelectById(kPositionV, entry->nPositionV);
    SelectById(kPositionH, entry->nPositionH);
    SelectById(kStyle, entry->nStyle);
    const std::u16string face = FaceOf(*entry);
    const LRESULT at = SendDlgItemMessageW(g.dialog, kFace, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(face.c_str()));
    SendDlgItemMessageW(g.dialog, kFace, CB_SETCURSEL, static_cast<WPARAM>(at >= 0 ? at : -1), 0);
}

void ShowSize()
{
    const ISPerPage* entry = Dlg_GetCurrentPerPageEntry(g.context);
    if (!entry) return;
    const LONG size = std::clamp<LONG>(static_cast<LONG>(std::min<DWORD>(entry->dwSize, 1000)), kSizeMin, kSizeMax);
    SendDlgItemMessageW(g.dialog, kSizeUpDown, UDM_SETPOS32, 0, size);
    SetDlgItemTextW(g.dialog, kSize, Wide(std::to_string(size).c_str()).c_str());
}

void Repaint() { InvalidateRect(GetDlgItem(g.dialog, kPreview), nullptr, FALSE); }

void Init(HWND dialog, PageContext* context)
{
    g = CaptionDialog{};
    g.dialog = dialog;
    g.context = context;
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    Ui_ShowDialogTexts(dialog, "Dlg_TabTextDetails");
    if (!Ui_GetFontNameList(context)) {
        HDC screen = GetDC(dialog);
        Ui_EnsureFontNameList(context, screen);
        ReleaseDC(dialog, screen);
    }
    Dlg_BuildTabPositionList(dialog, context);
    FillCombo(kOrientation, "TabTextOrientation", OrientationOffered);
    FillCombo(kPositionV, "TabTextPositionV", nullptr);
    FillCombo(kPositionH, "TabTextPositionH", nullptr);
    FillCombo(kStyle, "TabTextFontStyle", nullptr);
    if (const FontNameList* fonts = Ui_GetFontNameList(context))
        for (const FontNameList::Node* node = fonts->First(); node; node = node->next)
            SendDlgItemMessageW(dialog, kFace, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(node->name));
    Dlg_CheckTabPosition(dialog, context);
    SelectValues();
    g.typing = true;  // joining the up-down control writes its position into the edit
    SendDlgItemMessageW(dialog, kSizeUpDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kSize)), 0);
    SendDlgItemMessageW(dialog, kSizeUpDown, UDM_SETBASE, 10, 0);
    SendDlgItemMessageW(dialog, kSize, EM_LIMITTEXT, 2, 0);
    SendDlgItemMessageW(dialog, kSizeUpDown, UDM_SETRANGE32, static_cast<WPARAM>(kSizeMin), kSizeMax);
    g.typing = false;
    ShowSize();
    if (!Mdl_CanChangeDocSettings(context))
        for (int id : {1662, 1663, 1664, 1666, 1665, 1641, 1004, 1667, 1668, 1669, 1670, 1671, 1644, 1672, 1673, 1032})
            EnableWindow(GetDlgItem(dialog, id), FALSE);
    if (const ISPerPage* entry = Dlg_GetCurrentPerPageEntry(context))
        std::memcpy(g.kept, reinterpret_cast<const BYTE*>(entry) + kCaptionFrom, sizeof g.kept);
}

void ValueChosen(int id)
{
    ISPerPage* entry = Dlg_GetCurrentPerPageEntry(g.context);
    HWND combo = GetDlgItem(g.dialog, id);
    const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (!entry || at < 0) return;
    const ISPerPage old = *entry;
    if (id == kFace) {
        WCHAR text[kMessageBoxChars] = {};
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        std::memset(entry->szFontName, 0, sizeof entry->szFontName);
        for (size_t i = 0; i < kFaceChars && text[i]; ++i) entry->szFontName[i] = text[i];
    } else {
        const auto data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
        if (!data || data == CB_ERR) return;
        const LONG value = Mdl_ListRecordId(reinterpret_cast<void*>(data));
        if (id == kOrientation) entry->nOrient = value;
        if (id == kPositionV) entry->nPositionV = value;
        if (id == kPositionH) entry->nPositionH = value;
        if (id == kStyle) entry->nStyle = value;
    }
    if (Cst_IsRefused(DoConstraints(0, g.dialog, nullptr, static_cast<WORD>(id), -1))) {
        std::memcpy(reinterpret_cast<BYTE*>(entry) + kCaptionFrom, reinterpret_cast<const BYTE*>(&old) + kCaptionFrom,
                    kCaptionTo - kCaptionFrom);
        SelectValues();
    }
    Cst_DispHint(g.dialog, g.context, kDialogNumber, 0);
    Repaint();
}

void SizeTyped()
{
    if (g.typing) return;
    g.typing = true;
    struct Done {
        ~Done() { g.typing = false; }
    } done;
    WCHAR text[261] = {};
    GetDlgItemTextW(g.dialog, kSize, text, 261);
    Ui_FilterNumericText(g.dialog, kSize, text, FALSE, FALSE);
    GetDlgItemTextW(g.dialog, kSize, text, 261);
    if (!text[0]) return;
    LONG size = 0;
    for (const WCHAR* c = text; *c; ++c) {
        if (*c < u'0' || *c > u'9') return;
        if (size < 1000) size = size * 10 + (*c - u'0');
    }
    if (g.spinning) g.spinning = false;
    else if (size >= kSizeMin && size <= kSizeMax)
        // Out of range the up-down control would write its limit over what was typed.
        SendDlgItemMessageW(g.dialog, kSizeUpDown, UDM_SETPOS32, 0, size);
    ISPerPage* entry = Dlg_GetCurrentPerPageEntry(g.context);
    if (entry && size >= kSizeMin && size <= kSizeMax) entry->dwSize = static_cast<DWORD>(size);
    Repaint();
}

void Defaults()
{
    SetFocus(GetDlgItem(g.dialog, kDefault));
    ISPerPage* entry = Dlg_GetCurrentPerPageEntry(g.context);
    if (!entry) return;
    const ISPerPage& defaults = Dlg_DefaultPerPageEntry();
    entry->nOrient = defaults.nOrient;
    entry->nPositionV = defaults.nPositionV;
    entry->nPositionH = defaults.nPositionH;
    std::memcpy(entry->szFontName, defaults.szFontName, sizeof entry->szFontName);
    entry->nStyle = defaults.nStyle;
    entry->dwSize = defaults.dwSize;
    entry->nRealTabPos = defaults.nRealTabPos;
    DoConstraints(0, g.dialog, nullptr, 0, -1);
    Cst_DispHint(g.dialog, g.context, kDialogNumber, 0);
    SelectValues();
    ShowSize();
    Repaint();
}

BOOL Ok()
{
    WCHAR text[16] = {};
    GetDlgItemTextW(g.dialog, kSize, text, 16);
    LONG size = text[0] ? 0 : -1;
    for (const WCHAR* c = text; *c && size >= 0; ++c)
        size = *c >= u'0' && *c <= u'9' && size < 1000 ? size * 10 + (*c - u'0') : -1;
    if (size < kSizeMin || size > kSizeMax) {
        Ui_MsgBoxNum(g.dialog, 1, kOutOfRangeMessage, kSizeFieldMessage, MB_ICONWARNING, kSizeMin, kSizeMax);
        SetFocus(GetDlgItem(g.dialog, kSize));
        return TRUE;
    }
    Ui_ReleaseFontNameList(g.context);
    EndDialog(g.dialog, IDOK);
    return TRUE;
}

BOOL Cancel()
{
    if (ISPerPage* entry = Dlg_GetCurrentPerPageEntry(g.context))
        std::memcpy(reinterpret_cast<BYTE*>(entry) + kCaptionFrom, g.kept, sizeof g.kept);
    Ui_ReleaseFontNameList(g.context);
    EndDialog(g.dialog, IDCANCEL);
    return TRUE;
}

// Help: the text-fit check of the dialog's texts while it is switched on, else the dialog's topic.
void Help()
{
    const int report = Ui_GetClipTestMode(Mdl_GetPrinterHandle(g.context));
    if (!report) {
        Mdl_ShowHelp(g.dialog, HELP_CONTEXT, 3600);
        return;
    }
    static constexpr struct {
        int label, combo;
        const char16_t* comboLabel;
        int margin;
    } kRows[] = {
        {1663, kOrientation, u"TabTextOrientation Combo", kIconItemMargin},
        {1666, kPositionV, u"TabTextPositionV Combo", kIconItemMargin},
        {1641, kPositionH, u"TabTextPositionH Combo", kIconItemMargin},
        {1668, kFace, u"TabTextFontName Combo", 0},
        {1670, kStyle, u"TabTextFontStyle Combo", kIconItemMargin},
    };
    Ui_ClipTestBanner(u"Tab Text Details Dialog", 1);
    Ui_ClipTestControl(g.dialog, 1662, kFitOther, report);
    for (const auto& row : kRows) {
        if (row.label == 1668) Ui_ClipTestControl(g.dialog, 1667, kFitOther, report);
        Ui_ClipTestControl(g.dialog, row.label, kFitStatic, report);
        Ui_ClipTestComboItems(g.dialog, row.combo, row.comboLabel, row.margin, report);
    }
    Ui_ClipTestControl(g.dialog, 1644, kFitStatic, report);
    for (int id : {IDOK, IDCANCEL, int(kDefault), kHelp}) Ui_ClipTestControl(g.dialog, id, kFitButton, report);
    Ui_ClipTestBanner(u"Tab Text Details Dialog", 0);
}

BOOL Command(WORD id, WORD code)
{
    switch (id) {
    case IDOK: return Ok();
    case IDCANCEL: return Cancel();
    case kHelp: Help(); return TRUE;
    case kDefault: Defaults(); return TRUE;
    case kOrientation:
    case kPositionV:
    case kPositionH:
    case kFace:
    case kStyle:
        if (code == CBN_SELENDOK) ValueChosen(id);
        return TRUE;
    case kSize:
        if (code == EN_CHANGE) SizeTyped();
        return TRUE;
    default: return FALSE;
    }
}

void DrawItem(const DRAWITEMSTRUCT* item)
{
    if (item->itemID == static_cast<UINT>(-1)) return;
    Ui_FillItemBackground(item);
    WCHAR text[kMessageBoxChars] = {};
    SendMessageW(item->hwndItem, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
    const auto* record = reinterpret_cast<const BYTE*>(item->itemData);
    const bool marked = record && item->itemData != static_cast<ULONG_PTR>(CB_ERR) && Cst_ItemMark(record);
    Mdl_DrawIconTextItem(item, marked ? 32515 : 0, text);
    if ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem) Ui_DrawItemFocus(item);
}

void DrawTextAt(HDC dc, LONG x, LONG y, const std::u16string& text)
{
    TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

void DrawPreview(const DRAWITEMSTRUCT* item)
{
    HDC dc = item->hDC;
    const RECT r = item->rcItem;
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Ui_DrawSunkenFrame(dc, &r);
    const ISPerPage* entry = Dlg_GetCurrentPerPageEntry(g.context);
    const TabPaper tab = EntryTabSet(entry);
    // The dialog's font: the default GUI face with the device context's metrics, upright.
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    LOGFONTW font{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfHeight = metrics.tmHeight;
    font.lfWidth = metrics.tmAveCharWidth;
    font.lfWeight = metrics.tmWeight;
    font.lfItalic = 0;
    font.lfUnderline = metrics.tmUnderlined;
    font.lfStrikeOut = metrics.tmStruckOut;
    font.lfCharSet = metrics.tmCharSet;
    font.lfPitchAndFamily = metrics.tmPitchAndFamily;
    font.lfEscapement = font.lfOrientation = 0;
    HFONT created = CreateFontIndirectW(&font);
    HGDIOBJ oldFont = created ? SelectObject(dc, created) : nullptr;
    const int mode = SetBkMode(dc, TRANSPARENT);
    const LONG d = ((r.bottom - r.top) / 5) / 2;
    const TabPaperSizeItem* paper =
        Ui_Model() ? Mdl_FindItemById(Ui_Model()->TabPaperPaperSizeTable, tab.nPaperSize) : nullptr;
    if (paper) {
        WCHAR name[kOptionNameChars] = {};
        std::memcpy(name, paper->name, sizeof name);
        name[kOptionNameChars - 1] = 0;
        DrawTextAt(dc, r.left + 5, r.top + 8, name);
    }
    const UiTextSettings& texts = Ui_TextSettings();
    size_t n = 0;
    while (n < 47 && texts.tabCountPrefix[n]) ++n;
    DrawTextAt(dc, r.left + 5, r.top + d + 8,
               std::u16string(texts.tabCountPrefix, n) +
                   Wide(std::to_string(static_cast<long>(tab.nNumberOfTab)).c_str()));
    bool pictured = false;
    if (HDC memory = CreateCompatibleDC(dc)) {
        const int picture = entry && (entry->nPrintType == 0 || entry->nPrintType == 4) ? 6077 : 462;
        if (HBITMAP bitmap = LoadBitmapW(GetImgResInst(), MAKEINTRESOURCEW(picture))) {
            BITMAP info{};
            GetObjectW(bitmap, sizeof info, &info);
            HGDIOBJ old = SelectObject(memory, bitmap);
            StretchBlt(dc, r.left + 23, r.top + 2 * d + 8, info.bmWidth * 6 / 5, info.bmHeight * 6 / 5, memory, 0, 0,
                       info.bmWidth, info.bmHeight, SRCCOPY);
            SelectObject(memory, old);
            DeleteObject(bitmap);
        }
        DeleteDC(memory);
        pictured = true;
    }
    if (pictured && entry) {
        const LONG half = (r.right - r.left) / 2;
        const LONG top = r.top + 2 * d + 8;
        RECT area = {r.left + half, top, r.left + 2 * half - half / 5,
                     r.bottom - 2 * static_cast<LONG>(0.04 * static_cast<double>(r.bottom - top))};
        Dlg_DrawTabShape(dc, g.context, entry, &tab, &area,
                         paper ? SIZE{paper->layout[0], paper->layout[1]} : SIZE{0, 0});
    }
    SetBkMode(dc, mode);
    if (oldFont) SelectObject(dc, oldFont);
    if (created) DeleteObject(created);
}

}  // namespace

ISPerPage* Dlg_GetCurrentPerPageEntry(const PageContext*)
{
    InterSheetList* list = CurrentList();
    if (!list || !list->pages) return nullptr;
    const LONG count = std::clamp<LONG>(LONG{list->pageCount}, 0, kMaxInterSheetPages);
    if (count == 0) return nullptr;
    const LONG row = Ui_PerPageEditState().editedEntry;
    for (LONG i = 0; i < count; ++i)
        if (list->pages[i].nIndex == row) return &list->pages[i];
    return &list->pages[0];
}

void Dlg_BuildTabPositionList(HWND dialog, const PageContext* context)
{
    std::memset(g_tabPositions, 0, sizeof g_tabPositions);
    auto put = [](OptionListItem& row, const char* key, LONG id, const std::u16string& name) {
        row.size = sizeof row;
        std::strncpy(row.key, key, kOptionKeyChars - 1);
        row.id = id;
        std::copy(name.begin(), name.begin() + static_cast<long>(std::min<size_t>(name.size(), kOptionNameChars - 1)),
                  row.name);
    };
    WCHAR continueName[kOptionNameChars] = {};
    void* positions = Mdl_FindOutsideList("PerPageTabPosition");
    if (!positions) positions = Mdl_FindFeatureList("PerPageTabPosition");
    if (void* record = positions ? Mdl_FindListRecordById(positions, 0) : nullptr)
        Mdl_GetListRecordName(record, continueName);
    put(g_tabPositions[0], "TabContinue", 0, continueName);
    const LONG tabs = TabCount(Dlg_GetCurrentPerPageEntry(context));
    for (LONG i = 1; i <= tabs; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%ld/%ld", static_cast<long>(i), static_cast<long>(tabs));
        put(g_tabPositions[i], "DATASET", i, Wide(text));
    }
    g_tabPositions[tabs + 1].size = sizeof(OptionListItem);
    HWND combo = dialog ? GetDlgItem(dialog, kTabPositionCombo) : nullptr;
    if (!combo) return;
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (LONG i = 0; g_tabPositions[i].key[0]; ++i) {
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(g_tabPositions[i].name));
        SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&g_tabPositions[i]));
    }
}

const OptionListItem* Dlg_TabPositionList() { return g_tabPositions; }

void Dlg_CheckTabPosition(HWND dialog, const PageContext* context)
{
    ISPerPage* entry = Dlg_GetCurrentPerPageEntry(context);
    if (!entry) return;
    if (TabCount(entry) < entry->nTabPos) entry->nTabPos = 0;
    HWND combo = dialog ? GetDlgItem(dialog, kTabPositionCombo) : nullptr;
    if (!combo) return;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    LRESULT chosen = -1;
    for (LRESULT i = 0; i < count && chosen < 0; ++i) {
        const auto data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        if (data && data != CB_ERR && reinterpret_cast<const OptionListItem*>(data)->id == entry->nTabPos) chosen = i;
    }
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

INT_PTR CALLBACK Dlg_CaptionDetailDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(kDialogNumber, dialog, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(dialog, message, wParam, lParam);
    if (message != WM_INITDIALOG && dialog != g.dialog) return FALSE;
    switch (message) {
    case WM_INITDIALOG: Init(dialog, reinterpret_cast<PageContext*>(lParam)); return TRUE;
    case WM_DESTROY: g = CaptionDialog{}; return FALSE;
    case WM_MEASUREITEM:
        if (auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            measure && (measure->CtlID == kPositionH || measure->CtlID == kOrientation ||
                        measure->CtlID == kPositionV || measure->CtlID == kStyle)) {
            measure->itemHeight = kItemHeight;
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item) return FALSE;
        switch (item->CtlID) {
        case kHintIcon: Cst_DrawHintIcon(item); return TRUE;
        case kPreview: DrawPreview(item); return TRUE;
        case kPositionH:
        case kOrientation:
        case kPositionV:
        case kStyle: DrawItem(item); return TRUE;
        default: return FALSE;
        }
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->code != UDN_DELTAPOS) return FALSE;
        g.spinning = true;
        Dlg_ApplyUpDownDelta(dialog, g.context, reinterpret_cast<const NMUPDOWN*>(lParam));
        return TRUE;
    }
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_COMMAND: return Command(LOWORD(wParam), HIWORD(wParam));
    default: return FALSE;
    }
}
