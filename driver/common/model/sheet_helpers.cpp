// Sheet orientation, binding, tray media and unit helpers.
#include "model/sheet_helpers.h"

#include "model/paper_lookup.h"
#include "oemdev_values.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace {

BYTE Turn(SHORT orientation) { return orientation == 1 ? 2 : 1; }
BYTE Keep(SHORT orientation) { return orientation == 1 ? 1 : 2; }

// The N-up code that decides the orientation; posters and N-up off count as 0.
int NupCode(const OEMDEV* record)
{
    if (!record->bNup || IsPosterNupValue(record->nNup)) return 0;
    return record->nNup;
}

}  // namespace

// In 64 bits, so that no length overflows on the way.
int Mdl_MmToInch100(int tenthsOfMm) { return static_cast<int>((tenthsOfMm * 100LL + 127) / 254); }
int Mdl_MmToInch1000(int tenthsOfMm) { return static_cast<int>((tenthsOfMm * 1000LL + 127) / 254); }

BYTE Mdl_GetSheetOrientation(const ModelRecord* model, SHORT orientation, const OEMDEV* record)
{
    if (model && model->BookletPrint == 1 && IsBookletPrintType(record->nDuplex)) return Turn(orientation);
    int n = NupCode(record);
    BYTE sheet = 0;
    if (n == 1 || n == 3) sheet = Turn(orientation);  // two or six pages per sheet
    else if (n == 0 || n == 2 || n == 4 || n == 5) sheet = Keep(orientation);
    else return static_cast<BYTE>(orientation);
    if (IsPosterLayout(*record)) return sheet;
    return record->bLayout ? Turn(sheet) : sheet;
}

BYTE Mdl_GetAutoBindingPosition(const ModelRecord* model, WORD paperId, BYTE sheetOrientation, const OEMDEV* record)
{
    LONG paper = paperId;
    if (Mdl_IsRecordSizedPaper(paper)) paper = kCustomPaperId;
    bool printerBooklet = IsBookletPrintType(record->nDuplex) && !(model && model->BookletPrint == 1);
    bool adhesive = record->bMusenToji && model && model->AdhesiveBind;
    if (printerBooklet || adhesive) return sheetOrientation == 1 ? kBindingLeft : kBindingTop;
    const PaperSizeItem* item = Mdl_FindPaperSizeItem(model, paper);
    if (!item) return kBindingLeft;
    if (item->bindingSideReversed) return sheetOrientation == 1 ? kBindingTop : kBindingLeft;
    return sheetOrientation == 1 ? kBindingLeft : kBindingTop;
}

BYTE Mdl_GetBindingPosition(const ModelRecord* model, SHORT orientation, const OEMDEV* record)
{
    if (record->nBinding != kBindingAuto) return record->nBinding;
    BYTE sheet = Mdl_GetSheetOrientation(model, orientation, record);
    SHORT paper = Mdl_ResolveOutputPaperId(model, record->nPaperSize, record->nOutPaperSize);
    return Mdl_GetAutoBindingPosition(model, static_cast<WORD>(paper), sheet, record);
}

BOOL Mdl_IsLongEdgeBinding(const ModelRecord* model, SHORT orientation, const OEMDEV* record)
{
    BYTE sheet = Mdl_GetSheetOrientation(model, orientation, record);
    BYTE position = Mdl_GetBindingPosition(model, orientation, record);
    if (position <= 3 || position == 10 || position == 12) return TRUE;
    if (position == kBindingLeft || position == kBindingRight) return sheet == 1;
    if (position == kBindingTop) return sheet != 1;
    return FALSE;
}

SHORT Mdl_GetTrayMediaType(const void*, SHORT trayId, const OEMDEV* record)
{
    if (trayId == kDefaultSourceTrayId) trayId = record->nDefaultSource;
    if (trayId == kAutoTrayId) {
        bool detail = g_modelRecord && g_modelRecord->MediaTypeDetail;
        return detail ? record->PTInfoAuto.nPaperType2 : record->nMediaType;
    }
    for (int i = 0; i < 10; ++i)
        if (record->PTInfoEach[i].nValue == trayId) return record->PTInfoEach[i].nPaperType2;
    return 0;
}

BYTE Mdl_GetTrayInfoIndex(const void*, SHORT trayId, const OEMDEV* record)
{
    if (trayId == kAutoTrayId) return kNoTrayInfo;
    for (BYTE i = 0; i < 10; ++i)
        if (record->PTInfoEach[i].nValue == trayId) return i;
    return kNoTrayInfo;
}

int Mdl_IsSheetLandscape(const OEMDEV* record)
{
    int n = NupCode(record);
    bool keeps = n == 0 || n == 2 || n == 4 || n == 5;
    bool turns = n == 1 || n == 3;
    if (!keeps && !turns) return -1;
    bool portrait = record->nOrientation == 1;
    return (portrait == turns) ? 1 : 0;
}

BOOL Mdl_IsExcelFileName(LPCWSTR path)
{
    std::u16string_view text = wstr::View(path);
    size_t slash = text.find_last_of(u"\\/:");
    std::u16string_view name = slash == std::u16string_view::npos ? text : text.substr(slash + 1);
    size_t dot = name.find_last_of(u'.');
    if (dot == std::u16string_view::npos) return FALSE;
    return wstr::EqualI(name.substr(0, dot), u"EXCEL") && wstr::EqualI(name.substr(dot), u".EXE");
}

int Mdl_GetUserCountryCode()
{
    WCHAR text[16] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 16) <= 0) return 0;
    int code = 0;
    for (const WCHAR* c = text; *c >= u'0' && *c <= u'9' && code < 100000; ++c) code = code * 10 + (*c - u'0');
    return code;
}

BOOL Mdl_IsExcelHost()
{
    WCHAR path[520] = {};
    if (GetModuleFileNameW(nullptr, path, 520) == 0) return FALSE;
    return Mdl_IsExcelFileName(path);
}
