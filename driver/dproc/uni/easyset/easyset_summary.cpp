// The settings summary of the Edit Easy Set dialog: seven tabs, one per group of settings, over a
// read-only report list. Each row is a label from "Easy_ShowSetting", an on/off image where the
// setting is a switch, and its value in one or two further columns.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "easyset/easyset_edit.h"
#include "model/model_items.h"
#include "model/media_lists.h"
#include "model/option_lists.h"
#include "model/paper_lookup.h"
#include "model/sheet_helpers.h"
#include "pagekit/copy_protect_lists.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "preview/paper_draw.h"
#include "printer_facts.h"
#include "proc/proc_context.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sibling.h"
#include "text_format.h"
#include "ui/ui_common.h"
#include "win/commctrl.h"
#include "win/kernel32.h"
#include "win/wstr.h"
#include "xpd/xpd_file.h"
#include "xpd/xpd_records.h"

namespace {

constexpr int kNameChars = 260;
constexpr int kHyphens = 60;

struct SummaryName {
    char key[kNameChars];
    WCHAR text[kNameChars];
};
static_assert(sizeof(SummaryName) == 780);

struct SummaryTable {
    int count = 0;
    SummaryName* items = nullptr;
};
SummaryTable& Names()
{
    static SummaryTable table;
    return table;
}

bool SameKeyI(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        const char x = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 32) : *a;
        const char y = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 32) : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

struct TabDef {
    int group;
    int page;
    const char* table;
    const char* key;
};
const TabDef kTabs[] = {
    {1, 200, "Property_1", "Prop_Basic"},           {2, 201, "Property_2", "Prop_Layout"},
    {3, 202, "Property_12", "Prop_Finisher"},       {4, 203, "Property_3", "Prop_CoverPage"},
    {5, 204, "Property_4", "Prop_WatermarksForms"}, {6, 205, "Property_6", "Prop_Quality"},
    {7, 206, "Property_Other", "Prop_Other"},
};

// The control-text table of a document page by its caption key (row 0 of that page's table).
const DlgDispStringRow* PageTable(const char* key)
{
    for (const TabDef& tab : kTabs) {
        if (std::strcmp(tab.key, key) != 0) continue;
        for (int n = 0; n < 4; ++n) {
            const DlgDispStringRow* table = Ui_DlgTextTable(tab.table, n);
            if (!table) break;
            if (SameKeyI(table[0].key, key)) return table;
        }
    }
    return nullptr;
}

// ---- Rows ----

// The rows of one fill: the running row number and the list.
class Rows {
public:
    explicit Rows(HWND list) : list_(list) {}
    int Add(const char* key, int indent = 0, bool hasCheck = false, bool isOn = false)
    {
        Es_InsertSummaryRow(0, list_, key, indent, hasCheck ? TRUE : FALSE, isOn ? TRUE : FALSE, row_);
        return row_++;
    }
    // A row inserted by the caller takes the next number.
    int Next() { return row_++; }
    int Last() const { return row_ - 1; }
    int Separator()
    {
        Es_InsertSeparatorRow(list_, row_);
        return row_++;
    }
    void Value(int row, const WCHAR* text, int column = 1)
    {
        if (!text || !text[0]) return;
        WCHAR copy[kNameChars] = {};
        wstr::Copy(copy, kNameChars, wstr::View(text));
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = copy;
        SendMessageW(list_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
    void Number(int row, long value, int column = 1)
    {
        const std::u16string text = wstr::FromUtf8(std::to_string(value));
        Value(row, text.c_str(), column);
    }
    void Word(int row, const char* key, int column = 1)
    {
        WCHAR text[kNameChars] = {};
        Es_GetSummaryName(key, text);
        Value(row, text, column);
    }
    // The display name of the first item of `list` whose id is `id`; nothing when none matches.
    void ListValue(int row, void* list, LONG id, int column = 1)
    {
        if (!list) return;
        if (const void* record = Mdl_FindListRecordById(list, id)) {
            WCHAR name[kOptionNameChars] = {};
            Mdl_GetListRecordName(record, name);
            Value(row, name, column);
        }
    }
    void Feature(int row, const char* feature, LONG id, int column = 1)
    {
        ListValue(row, Mdl_FindFeatureList(feature), id, column);
    }
    void Tenths(int row, LONG value)
    {
        WCHAR text[32] = {};
        Ui_FormatTenths(value, text, 32);
        Value(row, text);
    }

private:
    HWND list_;
    int row_ = 0;
};

// The frame of every group: redraw off, rows replaced, columns fitted, redraw on.
template <typename Fill>
void FillGroup(HWND list, bool separators, Fill fill)
{
    if (!list) return;
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    Rows rows(list);
    fill(rows);
    Es_AutosizeSummaryColumns(list);
    if (separators) Es_FillSeparatorRows(list);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

const ModelRecord& Model()
{
    static const ModelRecord none{};
    return Ui_Model() ? *Ui_Model() : none;
}

}  // namespace

void Es_LoadSummaryNames()
{
    Es_FreeSummaryNames();
    XpdFile* file = Ui_DescriptionData();
    if (!file) return;
    std::vector<SummaryName> items;
    Xpd_VisitTextItems(file, "Easy_ShowSetting", [&](const char* key, const XpdTextItem& item) {
        SummaryName name{};
        CopyAscii(name.key, kNameChars, key);
        Xpd_ReadWString(file, item.text, name.text, kNameChars);
        items.push_back(name);
        return true;
    });
    if (items.empty()) return;
    auto* memory = static_cast<SummaryName*>(GlobalAlloc(GPTR, items.size() * sizeof(SummaryName)));
    if (!memory) return;
    std::memcpy(memory, items.data(), items.size() * sizeof(SummaryName));
    Names().items = memory;
    Names().count = static_cast<int>(items.size());
}

void Es_FreeSummaryNames()
{
    if (Names().items) GlobalFree(Names().items);
    Names() = SummaryTable{};
}

void Es_GetSummaryName(const char* key, WCHAR out[260])
{
    if (!out) return;
    out[0] = 0;
    if (!key) return;
    const SummaryTable& table = Names();
    for (int i = 0; i < table.count; ++i)
        if (SameKeyI(table.items[i].key, key)) {
            wstr::Copy(out, kNameChars, wstr::View(table.items[i].text));
            return;
        }
}

void Es_GetTabCaption(const DlgDispStringRow* table, const char* key, WCHAR out[260])
{
    if (!out) return;
    out[0] = 0;
    if (!table || !key) return;
    for (int row = 0; table[row].key[0]; ++row) {
        if (!SameKeyI(table[row].key, key)) continue;
        // Accelerator marks dropped: "&" before a character goes, so "&&" gives one "&".
        WCHAR text[kDisplayTextChars] = {};
        wstr::Copy(text, kDisplayTextChars, wstr::View(table[row].text));
        int length = 0;
        for (int i = 0; text[i] && length < kNameChars - 1; ++i) {
            if (text[i] == u'&' && text[i + 1]) ++i;
            out[length++] = text[i];
        }
        out[length] = 0;
        return;
    }
}

void Es_InitSummaryTabs(HWND tab)
{
    if (!tab) return;
    for (int position = 0; position < 7; ++position) {
        WCHAR caption[kNameChars] = {};
        Es_GetTabCaption(PageTable(kTabs[position].key), kTabs[position].key, caption);
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = caption;
        item.lParam = kTabs[position].group;
        SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(&item));
    }
}

void Es_InitSummaryList(HWND list)
{
    if (!list) return;
    const DlgDispStringRow* table = Ui_DlgTextTable("Dlg_EditEasySet");
    const char* keys[3] = {"EditEasy_Control", "EditEasy_Value1", "EditEasy_Value2"};
    RECT client{};
    GetClientRect(list, &client);
    const int widths[3] = {150, 100, std::max<int>(0, client.right - 250)};
    for (int column = 0; column < 3; ++column) {
        WCHAR title[kDisplayTextChars] = {};
        // The later of two rows with the key wins.
        for (int row = 0; table && table[row].key[0]; ++row)
            if (SameKeyI(table[row].key, keys[column]))
                wstr::Copy(title, kDisplayTextChars, wstr::View(table[row].text));
        LVCOLUMNW item{};
        item.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        item.cx = widths[column];
        item.pszText = title;
        item.iSubItem = column;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    }
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(Ui_CreateCheckImageList()));
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
}

SettingsImage* Es_ReadSetForSummary(HANDLE printer, const EasySetRecord* record, OEMDEV* copy)
{
    if (!record || !copy) return nullptr;
    // The summary shows everything the set holds, whatever it restores.
    EasySetRecord shown = *record;
    std::memset(shown.header.restoreFlags, 1, sizeof shown.header.restoreFlags);
    return Es_LoadEasySetImage(printer, &shown, copy);
}

void Es_InsertSummaryRow(int, HWND list, const char* labelKey, int indent, BOOL hasCheck, BOOL isOn, int row)
{
    WCHAR text[kNameChars] = {};
    if (labelKey && labelKey[0]) Es_GetSummaryName(labelKey, text);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_INDENT | LVIF_PARAM;
    item.iItem = row;
    item.pszText = text;
    item.iImage = hasCheck ? (isOn ? 2 : 1) : 0;
    item.iIndent = indent;
    item.lParam = 0;
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void Es_InsertSeparatorRow(HWND list, int row)
{
    WCHAR empty[1] = {};
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_INDENT | LVIF_PARAM;
    item.iItem = row;
    item.pszText = empty;
    item.lParam = 1;
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void Es_FillSeparatorRows(HWND list)
{
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    const int columns = Es_CountListColumns(list);
    for (int column = 0; column < columns; ++column) {
        bool separator = false, text = false;
        for (int row = 0; row < rows && !(separator && text); ++row) {
            WCHAR buffer[kNameChars] = {};
            LVITEMW item{};
            item.mask = LVIF_PARAM | LVIF_TEXT;
            item.iItem = row;
            item.iSubItem = column;
            item.pszText = buffer;
            item.cchTextMax = kNameChars;
            SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            if (item.lParam != 0) separator = true;
            else if (buffer[0]) text = true;
        }
        if (!separator || !text) continue;
        WCHAR hyphens[kHyphens + 1] = {};
        for (int i = 0; i < kHyphens; ++i) hyphens[i] = u'-';
        for (int row = 0; row < rows; ++row) {
            LVITEMW item{};
            item.mask = LVIF_PARAM;
            item.iItem = row;
            SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            if (item.lParam == 0) continue;
            LVITEMW textItem{};
            textItem.iSubItem = column;
            textItem.pszText = hyphens;
            SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&textItem));
        }
    }
}

int Es_CountListColumns(HWND list)
{
    int count = 0;
    for (;; ++count) {
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH;
        if (!SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&column))) break;
    }
    return count;
}

void Es_AutosizeSummaryColumns(HWND list)
{
    const int columns = Es_CountListColumns(list);
    for (int column = 0; column < columns; ++column)
        SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), LVSCW_AUTOSIZE_USEHEADER);
}

// ---- The groups ----

namespace {

bool IsUserPaper(LONG id) { return id == 256 || (id & 0x1000) || (id >= 512 && id <= 541); }

// "Name (WxL mm)" or "Name (WxL")" for custom and user papers; the name alone for the others.
std::u16string PaperText(const WCHAR* name, BYTE inches, LONG id, const SIZE& custom, const LONG size[2])
{
    std::u16string text(wstr::View(name));
    if (!IsUserPaper(id)) return text;
    WCHAR width[64] = {}, length[64] = {};
    if (inches) {
        const int divisor = Model().PaperSizeFigureMFP ? 1000 : 100;
        const LONG w = id == 256 ? custom.cx : (size[0] * divisor + 127) / 254;
        const LONG l = id == 256 ? custom.cy : (size[1] * divisor + 127) / 254;
        Ui_FormatQuotient(w, divisor, width);
        Ui_FormatQuotient(l, divisor, length);
        WCHAR mark[2] = {};
        MultiByteToWideChar(CP_ACP, 0, "\"", 1, mark, 1);
        return text + u" (" + std::u16string(width) + u"x" + std::u16string(length) + mark + u")";
    }
    Ui_FormatQuotient(size[0], 10, width);
    Ui_FormatQuotient(size[1], 10, length);
    return text + u" (" + std::u16string(width) + u"x" + std::u16string(length) + u"mm)";
}

void CutTo259(const std::u16string& text, WCHAR out[260])
{
    wstr::Copy(out, 260, std::u16string_view(text).substr(0, 259));
}

// The registered paper name of a tray entry, or the name of "no registered paper".
void EntryName(Rows& rows, int row, const TrayEntryName& entry)
{
    if (entry.nEntryNameIndex != 0) {
        WCHAR name[128] = {};
        Mdl_GetWideField(entry.szValueEntryName, 128, name);
        rows.Value(row, name);
    } else {
        rows.Feature(row, "SelectEntryPaperName", 0);
    }
}

}  // namespace

void Es_ShowFinisherGroup(const PageContext*, HWND list, SettingsImage* image)
{
    if (!image || !image->oemdev) return;
    const OEMDEV s = *image->oemdev;
    const ModelRecord& m = Model();
    FillGroup(list, false, [&](Rows& rows) {
        if (m.Staple) rows.ListValue(rows.Add("ES_Staple", 0, true, s.bStaple), m.StapleTable, s.nStapleMode);
        if (m.HolePunch) rows.ListValue(rows.Add("ES_HolePunch", 0, true, s.bPunch), m.HolePunchTable, s.nPunchNum);
        if (m.Folding) rows.ListValue(rows.Add("ES_Folding", 0, true, s.bFolding), m.FoldingTable, s.nFoldingMode);
        if (m.CenterStaple) rows.Add("ES_CenterStaple", 0, true, s.bCenterStapleFold);
        if (m.CenterErase) rows.Add("ES_CenterErase", 0, true, s.bCenterErase);
        if (m.Trim) rows.Add("ES_Trim", 0, true, s.bTrim);
        if (m.DivideOutput) {
            rows.Add("ES_DivideOutput", 0, true, s.bPageLoop);
            rows.Number(rows.Add("ES_DivideFinish", 1), s.nPageLoopNum);
        }
        if (m.OutputTray) rows.ListValue(rows.Add("ES_OutputTray"), m.OutputTrayTable, s.nOutBin);
        if (m.OutputOrder) rows.ListValue(rows.Add("ES_OutputOrder"), m.OutputOrderTable, s.nOutputMode);
        if (m.PaperArrangement)
            rows.ListValue(rows.Add("ES_PaperArrangement"), m.PaperArrangementTable, s.bPaperArrangement);
        if (m.PileMode) rows.Add("ES_PileMode", 0, true, s.bPileMode);
        if (m.Tandem) rows.Add("ES_Tandem", 0, true, s.bTandem);
        if (m.PerfectBinding) {
            rows.Add("ES_PerfectBinding", 0, true, s.bPerfectBinding);
            rows.Feature(rows.Add("ES_PBCoverMode", 1), "PBCoverMode", s.nCoverMode);
            rows.Feature(rows.Add("ES_PBCoverTray", 1), "PBCoverTray", s.nCoverTray);
            if (m.EntryPaperName) {
                const TrayEntryNameSet entries = s.TrayEntryNameSetInfo;
                EntryName(rows, rows.Add("ES_EntryNameSetting_PBTray", 1), entries.PBTaryEntryName);
            }
            rows.Add("ES_PBCoverDuplex", 1, true, s.bCoverDuplex);
            rows.Add("ES_PBCoverTriming", 1, true, s.bCoverTrim);
            rows.Tenths(rows.Add("ES_PBSpinWidth", 1), s.nSpinWidth_mm);
        }
    });
}

void Es_ShowOtherGroup(const PageContext*, HWND list, SettingsImage* image)
{
    if (!image || !image->oemdev) return;
    const OEMDEV s = *image->oemdev;
    FillGroup(list, false, [&](Rows& rows) {
        rows.Add("ES_OverlayForPPT", 0, true, s.bPPTRmvWhiteBkg);
        if (Model().RectOutMode) rows.Add("ES_RectOutMode", 0, true, s.bRectOutMode);
    });
}

void Es_FormatPaperSizeTexts(const PageContext* context, const OEMDEV* record, WCHAR paper[260], WCHAR output[260])
{
    if (!record || !paper || !output) return;
    auto* writable = const_cast<PageContext*>(context);
    WCHAR name[260] = {};
    BYTE inches = 0;
    LONG size[2] = {}, margins[4] = {};
    const LONG paperId = record->nPaperSize;
    Ui_GetPaperNameAndUnit(paperId, writable, name, 1, &inches);
    Ui_GetPaperExtent(record, paperId, FALSE, size, margins);
    const SIZE custom{record->sizInUserDefPaperIN.cx, record->sizInUserDefPaperIN.cy};
    CutTo259(PaperText(name, inches, paperId, custom, size), paper);

    const LONG outId = record->nOutPaperSize;
    if (outId == 356 || outId == 357) {
        WCHAR outName[kOptionNameChars] = {};
        if (const void* item = Mdl_FindListRecordById(Model().OutPaperSizeTable, outId))
            Mdl_GetListRecordName(item, outName);
        CutTo259(outName, output);
        return;
    }
    WCHAR outName[260] = {};
    BYTE outInches = 0;
    LONG outSize[2] = {};
    Ui_GetPaperNameAndUnit(outId, writable, outName, 3, &outInches);
    if (outId == 358) Mdl_GetOutputPaperSize(nullptr, record, outSize);
    else Ui_GetPaperExtent(record, outId, TRUE, outSize, margins);
    const SIZE outCustom{record->sizOutUserDefPaperIN.cx, record->sizOutUserDefPaperIN.cy};
    CutTo259(PaperText(outName, outInches, outId, outCustom, outSize), output);
}

void Es_ShowBasicGroup(const PageContext* context, HWND list, SettingsImage* image)
{
    if (!image || !image->oemdev) return;
    const OEMDEV& s = *image->oemdev;
    const ModelRecord& m = Model();
    FillGroup(list, false, [&](Rows& rows) {
        rows.Word(rows.Add("ES_Orientation"), s.nOrientation == 1 ? "ES_Portrait" : "ES_Landscape");
        WCHAR paper[260] = {}, output[260] = {};
        Es_FormatPaperSizeTexts(context, &s, paper, output);
        rows.Value(rows.Add("ES_PaperSize"), paper);
        rows.Value(rows.Add("ES_OutPaperSize"), output);
        if (m.FullBleed) rows.Add("ES_FullBleed", 0, true, s.nFullBleed);
        // The label is a format of the model's zoom range.
        const int zoom = rows.Add("ES_Zoom");
        WCHAR format[kNameChars] = {}, label[kNameChars] = {};
        Es_GetSummaryName("ES_Zoom", format);
        const LONG smallest = m.ZoomMin ? m.ZoomMin : 25, largest = m.ZoomMax ? m.ZoomMax : 400;
        Txt_Format(label, kNameChars, format, {TextFormatArg::Number(smallest), TextFormatArg::Number(largest)});
        rows.Value(zoom, label, 0);
        rows.Word(zoom, s.bScaleAuto ? "ES_ZoomAuto" : "ES_ZoomManual");
        const std::u16string percent = wstr::FromUtf8(std::to_string(s.nScale)) + u"%";
        rows.Value(zoom, percent.c_str(), 2);
        rows.ListValue(rows.Add("ES_InTray"), m.InTrayTable, s.nDefaultSource);
        // The media set of the tray: the automatic tray's with detailed media types, another
        // tray's own when the model keeps settings per tray.
        const PTInfo* set = nullptr;
        PTInfo each{};
        if (s.nDefaultSource == 7) {
            if (m.MediaTypeDetail) {
                each = s.PTInfoAuto;
                set = &each;
            }
        } else if (m.PaperSourceTraySetting) {
            const int index = Mdl_GetTrayInfoIndex(nullptr, s.nDefaultSource, &s);
            if (index <= 9) {
                each = s.PTInfoEach[index];
                set = &each;
            }
        }
        rows.ListValue(rows.Add("ES_MediaType"), m.MediaTypeTable, set ? set->nPaperType2 : s.nMediaType);
        if (set && m.MediaWeight) {
            const int row = rows.Add("ES_MediaWeight");
            if (const auto* weight =
                    static_cast<const MediaWeightItem*>(Mdl_FindListRecordById(m.MediaWeightTable, set->nPaperWeight)))
                rows.Value(row, Mdl_GetMediaWeightText(weight, s.byWeightUnitDoc));
        }
        if (set && m.MediaColor) rows.ListValue(rows.Add("ES_MediaColor"), m.MediaColorTable, set->nPaperColor);
        if (set && m.MediaPrePunched)
            rows.ListValue(rows.Add("ES_MediaPrePunched"), m.MediaPrePunchedTable, set->nPaperPrePunched);
        if (m.EntryPaperName) {
            const TrayEntryNameSet entries = s.TrayEntryNameSetInfo;
            EntryName(rows, rows.Add("ES_EntryNameSetting_InTray"), entries.InTaryEntryName);
        }
        rows.Number(rows.Add("ES_Copies"), s.nCopies);
        if (m.Collate) rows.Add("ES_Collate", 0, true, s.bCollate);
        if (m.JobOffset) rows.Add("ES_JobOffset", 0, true, s.bJobOffset);
        if (m.OffsetSetting) {
            if (s.bCollate && s.bOffset_SortOn == 1) {
                rows.Add("ES_Offset_SortOn", 1);
                rows.Number(rows.Add("ES_Offset_SortOnCopies", 3), s.Offset_SortOnCopies);
            } else if (s.bCollate) {
                rows.Add("ES_Offset_SortOn", 1);
                rows.Number(rows.Add("ES_Offset_SortOnSheets", 3), s.Offset_SortOnSheets);
                rows.Add("ES_Offset_SortOnSheetsCopies", 3, true, s.bOffset_SortOnSheetsCopies);
            } else {
                rows.Add("ES_Offset_SortOff", 1);
                rows.Number(rows.Add("ES_Offset_SortOffSheets", 3),
                            s.bOffset_SortOffCopiesRelay ? s.nCopies : s.Offset_SortOffSheets);
                rows.Add("ES_Offset_SortOffCopiesRelay", 3, true, s.bOffset_SortOffCopiesRelay);
            }
        }
        if (m.PaperOption1) rows.Add("ES_PaperOption1", 0, true, s.bPaperOption1);
        if (m.PaperOption2) rows.Add("ES_PaperOption2", 0, true, s.bPaperOption2);
    });
}

void Es_ShowLayoutGroup(const PageContext* context, HWND list, SettingsImage* image)
{
    if (!image || !image->oemdev) return;
    const OEMDEV& s = *image->oemdev;
    const ModelRecord& m = Model();
    FillGroup(list, false, [&](Rows& rows) {
        const bool poster = s.nNup >= 7 && s.nNup <= 9;
        const int nup = rows.Add("ES_Nup", 0, true, s.bNup);
        if (!poster || m.Poster) rows.ListValue(nup, Mdl_GetNupItemList(context), s.nNup);
        if (!poster) {
            rows.Feature(rows.Add("ES_NupStyle", 1), "NupStyle", s.nPageLayout);
            rows.Feature(rows.Add("ES_BorderLine", 1, true, s.bNupBorder_ui), "BorderLine_op", s.bPageBorder);
        } else {
            rows.Add("ES_PosterMarginLine", 1, true, s.nPosterMarginLine);
        }
        if (m.Engine2in1)
            rows.ListValue(rows.Add("ES_Combination", 0, true, s.bLayout), m.CombinationTable, s.nLayoutMode);
        rows.Add("ES_SaveBlankPaper", 0, true, s.bStopBlankPaper);
        if (m.Chapter) {
            rows.Add("ES_Chapter", 0, true, s.bChapterMode);
            WCHAR chapter[513] = {};
            Mdl_GetWideField(s.szChapterPage, 512, chapter);
            const std::u16string text(chapter);
            rows.Value(rows.Add("ES_ChapterText", 1), text.substr(0, 259).c_str());
            if (text.size() > 259) rows.Value(rows.Add("", 1), text.substr(259, 252).c_str());
        }
        rows.ListValue(rows.Add("ES_DoubleSides"), m.DoubleSidesTable, s.nDuplex);
        if (m.AdhesiveBind) rows.Add("ES_AdhesiveBind", 0, true, s.bMusenToji);
        if (m.BookletPrint == 1 && (s.nDuplex == 3 || s.nDuplex == 4)) {
            rows.Feature(rows.Add("ES_BookletBinding", 1),
                         s.nOrientation == 1 ? "BookletBinding_Port" : "BookletBinding_Land", s.nBookletOrder);
            rows.Add("ES_BookletBorder", 1, true, s.bBookletBorder);
        }
        if (m.BindingEdge == 1) {
            const int landscape = Mdl_IsSheetLandscape(&s);
            if (landscape == 0 || landscape == 1)
                rows.ListValue(rows.Add("ES_BindingEdge"), Ui_PrinterBindingEdgeList(landscape == 1), s.nBinding);
        } else {
            rows.ListValue(rows.Add("ES_BindingEdge"), m.BindingEdge_MFPTable, s.nBinding);
        }
        if (m.BindingShift) {
            rows.Add("ES_BindingShift", 0, true, s.bBinding);
            rows.Word(rows.Add("ES_BindShift_Mode", 1), s.nBindingMode ? "ES_BindShift_Auto" : "ES_BindShift_Parallel");
            rows.Word(rows.Add("ES_BindShift_Unit", 1), s.byBindingUnit ? "ES_BindShift_Inch" : "ES_BindShift_MM");
            auto margin = [&](const char* key, LONG inch, LONG mm) {
                const int row = rows.Add(key, 1);
                if (s.byBindingUnit) {
                    WCHAR text[32] = {};
                    Ui_FormatHundredths(inch, text, 32);
                    rows.Value(row, text);
                } else {
                    rows.Number(row, mm);
                }
            };
            margin("ES_BindShift_Front", s.nBindingUp_Inch, s.nBindingUp);
            margin("ES_BindShift_Back", s.nBindingDown_Inch, s.nBindingDown);
            rows.Add("ES_BindShift_Same", 1, true, s.bBindingSame);
        }
        if (m.ImageShift) {
            rows.Add("ES_ImageShift", 0, true, s.bImgShift);
            if (m.ImageShift_SwitchSetup)
                rows.Word(rows.Add("ES_ImgShiftMFP_Setup", 1),
                          s.nImgShiftSetting ? "ES_ImgShiftMFP_Printer" : "ES_ImgShiftMFP_Driver");
            if (s.nImgShiftSetting == 0) {
                const bool inch = s.byImageShiftUnit != 0;
                auto shift = [&](const char* key, LONG inchValue, LONG mmValue) {
                    const int row = rows.Add(key, 2);
                    WCHAR text[32] = {};
                    if (inch) Ui_FormatThousandths(inchValue, text, 32);
                    else Ui_FormatTenths(mmValue, text, 32);
                    rows.Value(row, text);
                };
                rows.Word(rows.Add("ES_ImgShiftMFP_Unit", 1), inch ? "ES_ImgShiftMFP_Inch" : "ES_ImgShiftMFP_MM");
                const ImageShiftSide front = s.ImgShiftFronSide, back = s.ImgShiftBackSide;
                rows.Add("ES_ImgShiftMFP_Front", 1);
                shift(front.byHShift == 1 ? "ES_ImgShiftMFP_FrontR" : "ES_ImgShiftMFP_FrontL", front.nX_Inch, front.nX);
                shift(front.byVShift == 1 ? "ES_ImgShiftMFP_FrontB" : "ES_ImgShiftMFP_FrontT", front.nY_Inch, front.nY);
                shift("ES_ImgShiftMFP_FrontI", front.nInterval_Inch, front.nInterval);
                if (m.ImgShiftMFP_FrontO) shift("ES_ImgShiftMFP_FrontO", front.nOffset_Inch, front.nOffset);
                if (!s.bImgShiftBackAuto) {
                    rows.Add("ES_ImgShiftMFP_Back", 1);
                    shift(back.byHShift == 1 ? "ES_ImgShiftMFP_BackR" : "ES_ImgShiftMFP_BackL", back.nX_Inch, back.nX);
                    shift(back.byVShift == 1 ? "ES_ImgShiftMFP_BackB" : "ES_ImgShiftMFP_BackT", back.nY_Inch, back.nY);
                    if (m.ImgShiftMFP_BackI) shift("ES_ImgShiftMFP_BackI", back.nInterval_Inch, back.nInterval);
                    if (m.ImgShiftMFP_BackO) shift("ES_ImgShiftMFP_BackO", back.nOffset_Inch, back.nOffset);
                }
                rows.Add("ES_ImgShiftMFP_Auto", 1, true, s.bImgShiftBackAuto);
            }
        }
        if (m.TABImageShift) {
            rows.Add("ES_TABImageShift", 0, true, s.bTABImageShift);
            rows.Tenths(rows.Add("ES_TABImageShiftValue", 1), s.nTABWidth_mm);
        }
        if (m.PrintPosition) {
            const char* words[] = {"ES_PrnPos_TopEdge", "ES_PrnPos_Center", "ES_PrnPos_BackEdge"};
            const int row = rows.Add("ES_PrintPositionSetting");
            if (s.nPrintPosition <= 2) rows.Word(row, words[s.nPrintPosition]);
        }
    });
}

void Es_ShowCoverGroup(const PageContext*, HWND list, SettingsImage* image)
{
    if (!image || !image->oemdev) return;
    const OEMDEV& s = *image->oemdev;
    const ModelRecord& m = Model();
    FillGroup(list, false, [&](Rows& rows) {
        const TrayEntryNameSet entries = s.TrayEntryNameSetInfo;
        // The cover modes of the list the model prints covers with (by the driver or by the printer).
        rows.Feature(rows.Add("ES_FrontCover", 0, true, s.bFrontCover), "FrontCover_op", s.nFrontCoverMode);
        rows.ListValue(rows.Add("ES_FCoverTray", 1), m.FCoverTrayTable, s.nFrontCoverTray);
        if (m.EntryPaperName) EntryName(rows, rows.Add("ES_EntryNameSetting_FCTray", 1), entries.FCTaryEntryName);
        rows.Feature(rows.Add("ES_BackCover", 0, true, s.bBackCover), "BackCover_op", s.nBackCoverMode);
        rows.ListValue(rows.Add("ES_BCoverTray", 1), m.BCoverTrayTable, s.nBackCoverTray);
        if (m.EntryPaperName) EntryName(rows, rows.Add("ES_EntryNameSetting_BCTray", 1), entries.BCTaryEntryName);
        const CoverInsertion covers = s.CoverMFP;
        if (m.PICover) {
            rows.ListValue(rows.Add("ES_PIFrontCover", 0, true, covers.bPIFCover), m.PIFrontCoverTable,
                           covers.nPIFCoverTray);
            if (m.PICover_InsertPage) rows.Number(rows.Add("ES_PIFInsertPage", 1), covers.nPIFCoverNum);
            rows.ListValue(rows.Add("ES_PIBackCover", 0, true, covers.bPIBCover), m.PIBackCoverTable,
                           covers.nPIBCoverTray);
            if (m.PICover_InsertPage) rows.Number(rows.Add("ES_PIBInsertPage", 1), covers.nPIBCoverNum);
        }
        if (m.PerPageSetting) {
            // Entry n of the built-in list stands for per-page list n of the set.
            void* names = Mdl_FindOutsideList("PerPageSetting");
            auto listName = [&](int n, WCHAR out[kOptionNameChars]) {
                out[0] = 0;
                const InterSheetList* held = n >= 1 && n <= kInterSheetLists ? image->interSheet[n - 1] : nullptr;
                if (held) Mdl_GetWideField(held->name, 17, out);
                if (!out[0])
                    if (const void* item = Mdl_FindListRecordById(names, n)) Mdl_GetListRecordName(item, out);
            };
            const int row = rows.Add("ES_PerPageSetting", 0, true, covers.bUsePerPageSet);
            if (names && Mdl_FindListRecordById(names, covers.nPerPageList)) {
                WCHAR name[kOptionNameChars] = {};
                listName(covers.nPerPageList, name);
                rows.Value(row, name);
            }
            for (int n = 1; n <= 10; ++n) {
                WCHAR name[kOptionNameChars] = {};
                listName(n, name);
                Es_InsertSummaryRow(0, list, "", 1, FALSE, FALSE, rows.Next());
                rows.Value(rows.Last(), name, 0);
                if (const InterSheetList* held = n <= kInterSheetLists ? image->interSheet[n - 1] : nullptr) {
                    LONG pages = 0;
                    std::memcpy(&pages, reinterpret_cast<const BYTE*>(held) + offsetof(InterSheetList, pageCount),
                                sizeof pages);
                    rows.Word(rows.Last(), pages ? "ES_PerPage_WidthData" : "ES_PerPage_NoData");
                }
            }
        }
        if (m.OHP_Interleave) {
            rows.ListValue(rows.Add("ES_OHP_Interleave", 0, true, s.bOHP), m.OHP_InterleaveTable, s.nOHPMode);
            rows.ListValue(rows.Add("ES_OHPIntTray", 1), m.OHPIntTrayTable, s.nOHPTray);
        }
    });
}

namespace {

// The file name with its extension of a host form path.
std::u16string FileNameOf(const WCHAR* path)
{
    const std::u16string text(wstr::View(path));
    const size_t slash = text.find_last_of(u"\\/");
    return slash == std::u16string::npos ? text : text.substr(slash + 1);
}

// The form name a host form file's header gives: its ANSI name, else its UTF-16 name.
std::u16string HostFormName(const WCHAR* path)
{
    OverlayFormHeader header{};
    if (!Ovl_ReadFormHeader(path, &header)) return u"";
    char ansi[66] = {};
    std::memcpy(ansi, header.description, 65);
    if (ansi[0]) {
        WCHAR wide[66] = {};
        MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide, 66);
        return std::u16string(wide).substr(0, 63);
    }
    WCHAR wide[66] = {};
    Mdl_GetWideField(header.descriptionW, 65, wide);
    return std::u16string(wide).substr(0, 63);
}

std::u16string AnsiText(const char* text, size_t size)
{
    std::string bytes(text, strnlen(text, size));
    WCHAR wide[128] = {};
    MultiByteToWideChar(CP_ACP, 0, bytes.c_str(), -1, wide, 128);
    return wide;
}

std::u16string LocationName(LONG source)
{
    WCHAR name[kOptionNameChars] = {};
    if (const void* item = Mdl_FindListRecordById(Model().OvlForm_LocationTable, source))
        Mdl_GetListRecordName(item, name);
    return name;
}

void HostOverlayRows(Rows& rows, const OEMDEV& s)
{
    rows.Feature(rows.Add("ES_Ovl_Pages", 1), "Ovl_Pages", s.nOverlay);
    rows.Feature(rows.Add("ES_Ovl_Placement", 1), "Ovl_Placement", s.nFormLaying);
}

}  // namespace

namespace {

// The date and time stamp's format as the summary shows it: the date format's name and, with the
// time, the time format's name, each without the brackets around it; nothing for a format the
// lists do not know.
std::u16string DateTimeFormatText(const DateTimeFormat& format)
{
    const auto bare = [](const char* list, LONG id, std::u16string& out) {
        const void* record = Mdl_FindListRecordById(Mdl_FindOutsideList(list), id);
        if (!record) return false;
        WCHAR name[kOptionNameChars] = {};
        Mdl_GetListRecordName(record, name);
        const std::u16string text(name);
        out = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::u16string();
        return true;
    };
    std::u16string date, time;
    const WORD dateFormat = format.wDateFormat, timeFormat = format.wTimeFormat;
    if (!bare("DateFormat", dateFormat, date) || !bare("TimeFormat", timeFormat, time)) return {};
    return format.bTimeFormat ? date + u" " + time : date;
}

}  // namespace

void Es_ShowWatermarkFormGroup(const PageContext*, HWND list, SettingsImage* image)
{
    if (!image || !image->oemdev) return;
    const OEMDEV& s = *image->oemdev;
    const ModelRecord& m = Model();
    const WatermarkInfo watermark = s.WmkInfo;
    FillGroup(list, true, [&](Rows& rows) {
        const int wm = rows.Add("ES_Watermark", 0, true, s.bWmk);
        if (s.bWmk) {
            WCHAR title[33] = {};
            Mdl_GetWideField(watermark.szWmkTitle, 32, title);
            rows.Value(wm, title);
        } else if (image->order && s.wWmkListPos < image->orderCount) {
            WCHAR name[33] = {};
            Mdl_GetWideField(image->order[s.wWmkListPos].name, 32, name);
            rows.Value(wm, name);
        }
        if (s.bWmk) {
            WCHAR text[130] = {}, font[33] = {};
            Mdl_GetWideField(watermark.szWmkStr, 129, text);
            Mdl_GetWideField(watermark.szFontName, 32, font);
            rows.Value(rows.Add("ES_WM_String", 1), text);
            rows.Value(rows.Add("ES_WM_Font", 1), font);
            rows.Feature(rows.Add("ES_WM_Style", 1), "WM_Style", watermark.nStyle);
            rows.Number(rows.Add("ES_WM_TextDensity", 1), 255 - static_cast<long>(watermark.crColor & 0xFF));
            rows.Number(rows.Add("ES_WM_Size", 1), watermark.wSize);
            rows.Feature(rows.Add("ES_WM_Box", 1), "WM_Box", watermark.wFrame);
            rows.Add("ES_WM_Position", 1);
            const PointI32 at = watermark.ptWmkPos;
            rows.Number(rows.Add("ES_WM_Pos_X", 2), at.x);
            rows.Number(rows.Add("ES_WM_Pos_Y", 2), at.y);
            rows.Number(rows.Add("ES_WM_Angle", 1), watermark.nAngle);
            rows.Add("ES_WM_Transparent", 1, true, watermark.bBkGrnd);
            rows.Add("ES_WM_FirstPage", 1, true, watermark.bFstPg);
            rows.Add("ES_WM_Repeat", 1, true, watermark.bMultiStamp);
        }
        if (m.Overlay) {
            // The form text: the chosen form of the set's list.
            std::u16string formText;
            if (s.bOverlay && s.nFormListPos != -1 && image->forms && s.nFormListPos >= 0 &&
                static_cast<DWORD>(s.nFormListPos) < image->formCount) {
                const SettingsFormEntry& entry = image->forms[s.nFormListPos];
                if (m.Overlay_DlgType == 1) {
                    formText = FileNameOf(entry.path);
                    const std::u16string name = HostFormName(entry.path);
                    if (!name.empty()) formText += u" (" + name + u")";
                } else if (m.Overlay_DlgType == 0) {
                    const std::u16string file = AnsiText(entry.device.fileName, 41),
                                         name = AnsiText(entry.device.formName, 64);
                    LONG source = 0;
                    std::memcpy(&source, &entry.device.srcType, sizeof source);
                    formText = name.empty() ? file + u" " + LocationName(source)
                                            : file + u" (" + name + u") " + LocationName(source);
                }
            }
            formText = formText.substr(0, 259);
            if (m.Overlay_DlgType == 1) {
                rows.Add("ES_Ovl_Create", 0, true, s.bCreateForm);
                rows.Value(rows.Add("ES_Overlay", 0, true, s.bOverlay), formText.c_str());
                HostOverlayRows(rows, s);
            } else if (m.Overlay_DlgType == 0) {
                rows.Value(rows.Add("ES_Overlay", 0, true, s.bOverlay), formText.c_str());
            } else if (m.Overlay_DlgType == 2) {
                rows.Feature(rows.Add("ES_Overlay_Switch"), "Overlay_Switch", s.nOverlay_Switch_op);
                if (s.nOverlay_Switch_op == 3) {
                    const DeviceOverlayInfo device = s.DevOvlInfo;
                    rows.Add("ES_DevOvlSurfacePrint", 1, true, device.bDevOvlSurfacePrint);
                    rows.Feature(rows.Add("ES_DevOvlSurfaceSelColor", 2), "DevOvlSurfaceSelColor",
                                 device.DevOvlSurface.nDevOvlColor);
                    rows.Number(rows.Add("ES_DevOvlSurfaceSelDensity", 2), device.DevOvlSurface.nDevOvlDensity);
                    rows.Feature(rows.Add("ES_DevOvlSurfaceSelPlacement", 2), "DevOvlSurfaceSelPlacement",
                                 device.DevOvlSurface.nDevOvlPlacement);
                    rows.Add("ES_DevOvlbackPrint", 1, true, device.bDevOvlBackPrint);
                    rows.Feature(rows.Add("ES_DevOvlbackSelColor", 2), "DevOvlBackSelColor",
                                 device.DevOvlBack.nDevOvlColor);
                    rows.Number(rows.Add("ES_DevOvlbackSelDensity", 2), device.DevOvlBack.nDevOvlDensity);
                    rows.Feature(rows.Add("ES_DevOvlbackSelPlacement", 2), "DevOvlBackSelPlacement",
                                 device.DevOvlBack.nDevOvlPlacement);
                    rows.Feature(rows.Add("ES_DevOvlPages", 1), "DevOvlPages", device.nDevOvlPages);
                } else {
                    HostOverlayRows(rows, s);
                }
            }
        }
        if (m.HeaderFooterNumberIsNumber) {
            rows.Add("ES_Numbering", 0, true, s.bNumbering);
            // The numbering type is named as the header/footer dialog names it.
            if (m.NumberDlg_Type) rows.Feature(rows.Add("ES_NME_Type", 2), "HF_Type", s.nNumberingType);
            rows.Feature(rows.Add("ES_NME_PagetoPrint", 2), "NME_PagetoPrint", s.nNumberingMode);
            rows.Number(rows.Add("ES_NME_StartNumber", 2), s.nNumberingStartNum);
            if (m.NumberDlg_Color)
                rows.ListValue(rows.Add("ES_NME_Density", 2), m.NME_DensityTable, s.nNumberingDensity);
        }
        if (m.CopyProtect) {
            rows.Add("ES_CopyProtect", 0, true, s.bCopyProtect);
            const bool registered = s.nStampType != 0;
            rows.Value(rows.Add("ES_CPE_String", 1),
                       Stamp_SummaryRowName(false, registered, registered ? s.nRecordStamp : s.nFixedStamp).c_str());
            if (s.bCompositeMethod)
                rows.Value(rows.Add("ES_CPE_CP_Pattern", 1), Stamp_SummaryRowName(true, false, s.nBackPattern).c_str());
        }
        if (m.DateTimePage) {
            const DateTimePageNumber stamp = s.DateTimePageNo;
            const bool type1 = m.DateTimePage_DlgType == 0 || m.DateTimePage_DlgType == 1;
            const bool numberType1 = m.PageNumberType == 1, numberType2 = m.PageNumberType == 2;
            rows.Add("ES_DPE_DateTime", 0, true, stamp.bDateTime);
            if (type1) rows.Value(rows.Add("ES_DPE_DateTimeFormat", 1), DateTimeFormatText(s.DPE_DateTime).c_str());
            rows.Feature(rows.Add("ES_DPE_DateTimePagetoPrint", 1), "DPE_DateTimePagetoPrint", stamp.nDT_PagetoPrint);
            if (type1)
                rows.ListValue(rows.Add("ES_DPE_DateTimePosition", 1), Mdl_FindOutsideList("DPE_DateTimePosition"),
                               stamp.nDT_Position);
            rows.Add("ES_DPE_PageNumber", 0, true, stamp.bPageNo);
            if (m.DateTimePage_DlgType == 2)
                rows.ListValue(rows.Add("ES_DPE_PageNumSkipPages", 1), Mdl_FindOutsideList("DPE_PageNumSkipPages"),
                               stamp.nPN_PrintCover);
            rows.Number(rows.Add("ES_DPE_PageNumStartPage", 1), stamp.nPN_StartPage);
            if (!type1 || numberType1) rows.Number(rows.Add("ES_DPE_PageNumStartNum", 1), stamp.nPN_StartNum);
            if (type1 && numberType2) {
                WCHAR sample[MAX_PATH] = {};
                Mdl_FormatPageNumberText(&s, sample, MAX_PATH);
                rows.Value(rows.Add("ES_DPE_PageNumStartNum2", 1), sample);
            }
            if (type1) {
                rows.ListValue(rows.Add("ES_DPE_PageNumPrintCover", 1, true, stamp.bPN_PrintCoverCK),
                               Mdl_FindOutsideList("DPE_PageNumPrintCover"), stamp.nPN_PrintCover);
                rows.ListValue(rows.Add("ES_DPE_PageNumPosition", 1), Mdl_FindOutsideList("DPE_PageNumPosition"),
                               stamp.nPN_PrintNumPos);
            }
        }
        rows.Separator();
        rows.Add("ES_WMList");
        for (DWORD i = 0; image->order && i < image->orderCount; ++i) {
            const WatermarkOrderEntry& entry = image->order[i];
            WCHAR name[33] = {};
            Mdl_GetWideField(entry.name, 32, name);
            Es_InsertSummaryRow(0, list, "", 1, FALSE, FALSE, rows.Next());
            const int row = rows.Last();
            rows.Value(row, name, 0);
            const bool shared = entry.shared != 0;
            const WatermarkInfo* marks = shared ? image->sharedWatermarks : image->privateWatermarks;
            const DWORD count = shared ? image->sharedWatermarkCount : image->privateWatermarkCount;
            for (DWORD w = 0; marks && w < count; ++w) {
                if (!Ui_WatermarkOrderMatches(&entry, &marks[w])) continue;
                WCHAR text[130] = {};
                Mdl_GetWideField(marks[w].szWmkStr, 129, text);
                rows.Value(row, text);
                break;
            }
            if (shared) rows.Word(row, "ES_WM_Sharing", 2);
        }
        rows.Separator();
        rows.Add("ES_OvlList");
        for (DWORD i = 0; image->forms && i < image->formCount; ++i) {
            const SettingsFormEntry& entry = image->forms[i];
            Es_InsertSummaryRow(0, list, "", 1, FALSE, FALSE, rows.Next());
            const int row = rows.Last();
            if (m.Overlay_DlgType == 1 || m.Overlay_DlgType == 2) {
                rows.Value(row, FileNameOf(entry.path).c_str(), 0);
                rows.Value(row, HostFormName(entry.path).c_str());
            } else {
                LONG source = 0;
                std::memcpy(&source, &entry.device.srcType, sizeof source);
                rows.Value(row, AnsiText(entry.device.fileName, 41).c_str(), 0);
                rows.Value(row, AnsiText(entry.device.formName, 64).c_str());
                rows.Value(row, LocationName(source).c_str(), 2);
            }
        }
    });
}

void Es_ShowQualityGroup(const PageContext*, HWND list, SettingsImage* image)
{
    if (!image || !image->oemdev) return;
    const OEMDEV& s = *image->oemdev;
    const ModelRecord& m = Model();
    FillGroup(list, true, [&](Rows& rows) {
        if (m.Smoothing) {
            const int row = rows.Add("ES_Smoothing", 0, true, s.bSmoothing);
            if (m.Smoothing_op) rows.ListValue(row, m.Smoothing_opTable, s.nSmoothing);
        }
        if (m.Dnst_TonerSave) rows.Add("ES_Dnst_TonerSave", 0, true, s.bTonerSave);
        if (m.Dnst_DraftPrint) rows.Add("ES_Dnst_DraftPrint", 0, true, s.bDraftPrint);
        if (m.Dlg_ColorAdjust) {
            rows.Add("ES_ColorAdjustment");
            if (m.Dlg_ColorAdjustType != 1) rows.Number(rows.Add("ES_Dnst_Density", 1), s.nMonoDensity);
            if (m.Dlg_ColorAdjustType != 2) {
                rows.Number(rows.Add("ES_ColAdj_Brightness", 1), s.nMonoBrightness);
                rows.Number(rows.Add("ES_ColAdj_Contrast", 1), s.nMonoContrast);
            }
        }
        if (m.Dlg_ColorSetting == 7) {
            rows.Feature(rows.Add("ES_RGBProf", 1), "RGBProf", s.nCommonRGBColor);
            const struct {
                const char* head;
                const char* prefix;
                ObjectColorSetting setting;
            } objects[] = {{"ES_Image", "Img", s.ColorImage},
                           {"ES_Text", "Text", s.ColorChar},
                           {"ES_Graphics", "Graph", s.ColorGraphics}};
            for (const auto& object : objects) {
                rows.Add(object.head, 1);
                const std::string prefix = std::string("ES_") + object.prefix;
                const std::string list = object.prefix;
                rows.Feature(rows.Add((prefix + "_RGBColorMatch").c_str(), 2), (list + "_RGBColorMatch").c_str(),
                             object.setting.nColorChg);
                rows.Feature(rows.Add((prefix + "_RGBGray").c_str(), 2), (list + "_RGBGray").c_str(),
                             object.setting.nMkBlack);
                rows.Feature(rows.Add((prefix + "_Halftone").c_str(), 2), (list + "_Halftone").c_str(),
                             object.setting.nScreen);
            }
        }
        if (Mdl_ListCount(m.ResolutionTable) > 1)
            rows.ListValue(rows.Add("ES_Resolution"), m.ResolutionTable, s.byResolution);
        if (m.PatternQuality) rows.Feature(rows.Add("ES_Pattern"), "Pattern", s.nColorPattern);
        if (m.ImageCompression) rows.Feature(rows.Add("ES_ImageCompression"), "ImageCompression", s.nCompressMode);
        if (m.ColorSeparation) rows.Add("ES_ColorSeparation", 0, true, s.bColorSeparation);
        if (m.EdgeType) {
            rows.Add("ES_EdgeType", 0, true, s.bEdgeType);
            if (m.EdgeType_op)
                rows.ListValue(rows.Add("ES_EdgeType_op"), Mdl_FindOutsideList("EdgeType_op"), s.nEdgeType);
        }
        if (m.Thinning) {
            rows.Add("ES_Thinning", 0, true, s.bThinning);
            if (m.Thinning_op) rows.ListValue(rows.Add("ES_Thinning_op"), m.Thinning_opTable, s.nThinning);
            if (m.ThinningArea) rows.ListValue(rows.Add("ES_ThinningArea", 1), m.ThinningAreaTable, s.nThinningArea);
        }
        if (m.PrintWithBlack)
            rows.Feature(rows.Add("ES_PrintWithBlack", 0, true, s.bPrintBlack), "PrintWithBlack_op", s.nPrintBlack);
        rows.Add("ES_FontSetting");
        rows.Feature(rows.Add("ES_FontDownload", 1), "FontDownload", s.nFontDownLoad);
        rows.Add("ES_FontSubstitute", 1, true, s.nTTFont == 0);
        rows.Add("ES_FontSubTable", 1);
        // The substitution pairs: at most 27 whatever the count says.
        const int pairs = std::min<int>(s.SubFontEntryNum, 27);
        for (int i = 0; i < pairs; ++i) {
            char face[33] = {}, device[33] = {};
            std::memcpy(face, s.SubTTFontName[i], 32);
            std::memcpy(device, s.SubPrnFontName[i], 32);
            WCHAR faceText[64] = {}, deviceText[64] = {};
            MultiByteToWideChar(CP_ACP, 0, face, -1, faceText, 64);
            MultiByteToWideChar(CP_ACP, 0, device, -1, deviceText, 64);
            Es_InsertSummaryRow(0, list, "", 2, FALSE, FALSE, rows.Next());
            rows.Value(rows.Last(), faceText, 0);
            rows.Value(rows.Last(), deviceText, 1);
        }
    });
}

void Es_EditDlgFillSummary(HWND dialog, const PageContext* context, SettingsImage* image)
{
    HWND tab = GetDlgItem(dialog, kSummaryTab), list = GetDlgItem(dialog, kSummaryList);
    if (!tab || !list || !image) return;
    const LRESULT selected = SendMessageW(tab, TCM_GETCURSEL, 0, 0);
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    if (selected < 0 ||
        !SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(&item)))
        return;
    using Filler = void (*)(const PageContext*, HWND, SettingsImage*);
    const Filler fillers[] = {Es_ShowBasicGroup,         Es_ShowLayoutGroup,  Es_ShowFinisherGroup, Es_ShowCoverGroup,
                              Es_ShowWatermarkFormGroup, Es_ShowQualityGroup, Es_ShowOtherGroup};
    if (item.lParam >= 1 && item.lParam <= 7) fillers[item.lParam - 1](context, list, image);
}
