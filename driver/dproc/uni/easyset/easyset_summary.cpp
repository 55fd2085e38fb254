// The settings summary of the Edit Easy Set dialog: seven tabs, one per group of settings, over a
// read-only report list. Each row is a label from "Easy_ShowSetting", an on/off image where the
// setting is a switch, and its value in one or two further columns.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "easyset/easyset_edit.h"
#include "model/model_items.h"
#include "model/option_lists.h"
#include "printer_facts.h"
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
    {1, 200, "Property_1", "Prop_Basic"},       {2, 201, "Property_2", "Prop_Layout"},
    {3, 202, "Property_12", "Prop_Finisher"},   {4, 203, "Property_3", "Prop_CoverPage"},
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
    void Feature(int row, const char* feature, LONG id, int column = 1) { ListValue(row, Mdl_FindFeatureList(feature), id, column); }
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
    WCHAR path[MAX_PATH] = {};
    if (!Drv_SiblingPath(Ui_OwnModule(), u"QELMAR_D.XPD", path, MAX_PATH)) return;
    XpdFile* file = Xpd_Open(path, 0);
    if (!file) return;
    std::vector<SummaryName> items;
    Xpd_VisitTextItems(file, "Easy_ShowSetting", [&](const char* key, const XpdTextItem& item) {
        SummaryName name{};
        CopyAscii(name.key, kNameChars, key);
        Xpd_ReadWString(file, item.text, name.text, kNameChars);
        items.push_back(name);
        return true;
    });
    Xpd_Close(file);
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
            if (SameKeyI(table[row].key, keys[column])) wstr::Copy(title, kDisplayTextChars, wstr::View(table[row].text));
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
        if (m.PaperArrangement) rows.ListValue(rows.Add("ES_PaperArrangement"), m.PaperArrangementTable, s.bPaperArrangement);
        if (m.PileMode) rows.Add("ES_PileMode", 0, true, s.bPileMode);
        if (m.Tandem) rows.Add("ES_Tandem", 0, true, s.bTandem);
        if (m.PerfectBinding) {
            rows.Add("ES_PerfectBinding", 0, true, s.bPerfectBinding);
            rows.Feature(rows.Add("ES_PBCoverMode", 1), "PBCoverMode", s.nCoverMode);
            rows.Feature(rows.Add("ES_PBCoverTray", 1), "PBCoverTray", s.nCoverTray);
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

void Es_ShowBasicGroup(const PageContext*, HWND list, SettingsImage* image)
{
    if (!image || !image->oemdev) return;
    FillGroup(list, false, [&](Rows&) {});
}

void Es_ShowLayoutGroup(const PageContext*, HWND list, SettingsImage* image)
{
    if (!image || !image->oemdev) return;
    FillGroup(list, false, [&](Rows&) {});
}

void Es_ShowCoverGroup(const PageContext*, HWND list, SettingsImage* image)
{
    if (!image || !image->oemdev) return;
    FillGroup(list, false, [&](Rows&) {});
}

void Es_ShowWatermarkFormGroup(const PageContext*, HWND list, SettingsImage* image)
{
    if (!image || !image->oemdev) return;
    FillGroup(list, true, [&](Rows&) {});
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
            } objects[] = {{"ES_Image", "Img", s.ColorImage}, {"ES_Text", "Text", s.ColorChar}, {"ES_Graphics", "Graph", s.ColorGraphics}};
            for (const auto& object : objects) {
                rows.Add(object.head, 1);
                const std::string prefix = std::string("ES_") + object.prefix;
                const std::string list = object.prefix;
                rows.Feature(rows.Add((prefix + "_RGBColorMatch").c_str(), 2), (list + "_RGBColorMatch").c_str(), object.setting.nColorChg);
                rows.Feature(rows.Add((prefix + "_RGBGray").c_str(), 2), (list + "_RGBGray").c_str(), object.setting.nMkBlack);
                rows.Feature(rows.Add((prefix + "_Halftone").c_str(), 2), (list + "_Halftone").c_str(), object.setting.nScreen);
            }
        }
        if (Mdl_ListCount(m.ResolutionTable) > 1) rows.ListValue(rows.Add("ES_Resolution"), m.ResolutionTable, s.byResolution);
        if (m.PatternQuality) rows.Feature(rows.Add("ES_Pattern"), "Pattern", s.nColorPattern);
        if (m.ImageCompression) rows.Feature(rows.Add("ES_ImageCompression"), "ImageCompression", s.nCompressMode);
        if (m.ColorSeparation) rows.Add("ES_ColorSeparation", 0, true, s.bColorSeparation);
        if (m.EdgeType) {
            rows.Add("ES_EdgeType", 0, true, s.bEdgeType);
            if (m.EdgeType_op) rows.Feature(rows.Add("ES_EdgeType_op"), "EdgeType_op", s.nEdgeType);
        }
        if (m.Thinning) {
            rows.Add("ES_Thinning", 0, true, s.bThinning);
            if (m.Thinning_op) rows.ListValue(rows.Add("ES_Thinning_op"), m.Thinning_opTable, s.nThinning);
            if (m.ThinningArea) rows.ListValue(rows.Add("ES_ThinningArea", 1), m.ThinningAreaTable, s.nThinningArea);
        }
        if (m.PrintWithBlack) rows.Feature(rows.Add("ES_PrintWithBlack", 0, true, s.bPrintBlack), "PrintWithBlack_op", s.nPrintBlack);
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
    if (selected < 0 || !SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(&item))) return;
    using Filler = void (*)(const PageContext*, HWND, SettingsImage*);
    const Filler fillers[] = {Es_ShowBasicGroup,        Es_ShowLayoutGroup,  Es_ShowFinisherGroup, Es_ShowCoverGroup,
                              Es_ShowWatermarkFormGroup, Es_ShowQualityGroup, Es_ShowOtherGroup};
    if (item.lParam >= 1 && item.lParam <= 7) fillers[item.lParam - 1](context, list, image);
}
