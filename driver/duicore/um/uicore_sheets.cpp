// The sheet context of a property sheet: made in a private heap of its own when the sheet starts,
// checked at every callback, destroyed with its heap when the sheet ends; the page tables of the
// two sheets with their titles from the description data, and the page thunks.
#include "uicore_sheets.h"

#include <algorithm>
#include <cstring>

#include "devmode/user_registry.h"
#include "printer_facts.h"
#include "sibling.h"
#include "uicore_proc.h"
#include "win/advapi32.h"
#include "win/wstr.h"

namespace {

namespace sc = sheet_context;

constexpr WCHAR kUiLibraryName[] = u"QELMAR_U.DLL";
constexpr size_t kTextUnits = 290;  // the longest text of a description file

INT_PTR Thunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int row);

// One row of the page tables: template of QELMAR_S, page procedure of QELMAR_U, title.
struct PageRow {
    LONG templateId;
    LPCSTR exportName;
    LPCSTR titleEntry;
    LPCSTR titleKey;
    DLGPROC thunk;
};

template <int Row>
INT_PTR CALLBACK RowThunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Thunk(window, message, wParam, lParam, Row);
}

enum PageRowIndex {
    kRowMyTab,
    kRowDocumentFirst,
    kRowDocumentLast = kRowDocumentFirst + 6,
    kRowPrinterFirst,
    kRowPrinterLast
};

const PageRow kPageRows[] = {
    {kMyTabTemplate, "Prc_DocMyTabProc", "Property_MT1", "Prop_MyTab1", &RowThunk<0>},
    {200, "Prc_DocPaper1Proc", "Property_1", "Prop_Basic", &RowThunk<1>},
    {201, "Prc_DocPaper2Proc", "Property_2", "Prop_Layout", &RowThunk<2>},
    {202, "Prc_DocFinishingProc_T2", "Property_12", "Prop_Finisher", &RowThunk<3>},
    {203, "Prc_DocCoverPageProc_T3", "Property_3", "Prop_CoverPage", &RowThunk<4>},
    {204, "Prc_DocWOProc", "Property_4", "Prop_WatermarksForms", &RowThunk<5>},
    {205, "Prc_DocQualityMonoProc", "Property_6", "Prop_Quality", &RowThunk<6>},
    {206, "Prc_DocOtherProc", "Property_Other", "Prop_Other", &RowThunk<7>},
    {207, "Prc_PrnDeviceOptionProc", "Property_10", "Prop_Configure", &RowThunk<8>},
    {208, "Prc_PrnSettingsProc", "Property_11", "Prop_Settings", &RowThunk<9>},
};
static_assert(std::size(kPageRows) == kRowPrinterLast + 1);

const PageRow* RowOfTemplate(LONG templateId)
{
    for (const PageRow& row : kPageRows)
        if (row.templateId == templateId) return &row;
    return nullptr;
}

template <typename T>
void WriteWorkArea(SheetContext* context, size_t offset, T value)
{
    std::memcpy(context->workArea + offset, &value, sizeof value);
}

template <typename T>
T ReadWorkArea(const SheetContext* context, size_t offset)
{
    T value{};
    std::memcpy(&value, context->workArea + offset, sizeof value);
    return value;
}

// A device list buffer of the size QELMAR_U's `sizeExport` answers, zero-filled from the global
// heap; absent when the export or the memory is missing.
void AllocateDeviceList(SheetContext* context, LPCSTR sizeExport, size_t sizeOffset, size_t pointerOffset)
{
    auto sizeOf = Udc_BindUiProc<DWORD (*)()>(sizeExport);
    if (!sizeOf) return;
    const DWORD size = sizeOf();
    BYTE* buffer = size ? static_cast<BYTE*>(GlobalAlloc(GPTR, size)) : nullptr;
    if (!buffer) return;
    WriteWorkArea<DWORD>(context, sizeOffset, size);
    WriteWorkArea<BYTE*>(context, pointerOffset, buffer);
}

void FreeDeviceList(SheetContext* context, size_t sizeOffset, size_t pointerOffset)
{
    if (BYTE* buffer = ReadWorkArea<BYTE*>(context, pointerOffset)) GlobalFree(buffer);
    WriteWorkArea<BYTE*>(context, pointerOffset, nullptr);
    WriteWorkArea<DWORD>(context, sizeOffset, 0);
}

bool CanAdministerPrinter(LPCWSTR printerName)
{
    if (!printerName || !*printerName) return false;
    std::u16string name(wstr::View(printerName));
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, &defaults)) return false;
    ClosePrinter(printer);
    return true;
}

// Windows 2000 Explorer asks for the user's printing defaults as an application's document
// settings (same input and output DEVMODE, no output size): the sheet then edits the defaults.
bool IsExplorerDefaultsCall(const DOCUMENTPROPERTYHEADER* doc)
{
    if (Udc_GetOsVersionClass() != 103 || doc->pdmIn != doc->pdmOut || doc->cbOut != 0) return false;
    WCHAR windows[MAX_PATH] = {};
    WCHAR program[MAX_PATH] = {};
    if (!GetWindowsDirectoryW(windows, MAX_PATH) || !GetModuleFileNameW(nullptr, program, MAX_PATH)) return false;
    std::u16string explorer = std::u16string(wstr::View(windows)) + u"\\explorer.exe";
    return lstrcmpiW(program, explorer.c_str()) == 0;
}

void SetDocumentSheetFields(SheetContext* context, const DOCUMENTPROPERTYHEADER* doc)
{
    context->printer = doc->hPrinter;
    if (doc->pszPrinterName) wstr::Copy(context->printerName, 260, wstr::View(doc->pszPrinterName).substr(0, 259));
    else Udc_GetPrinterNameFromHandle(doc->hPrinter, context->printerName);
    if (doc->fMode & DM_ADVANCED) context->mode = kSheetModeAdvanced;
    else if (doc->fMode & DM_USER_DEFAULT) context->mode = kSheetModeUserDefault;
    else context->mode = IsExplorerDefaultsCall(doc) ? kSheetModeUserDefault : kSheetModeDocument;
    context->permission = (doc->fMode & DM_NOPERMISSION) ? 0 : 1;
}

void SetPrinterSheetFields(SheetContext* context, const DEVICEPROPERTYHEADER* dev)
{
    context->printer = dev->hPrinter;
    if (dev->pszPrinterName) wstr::Copy(context->printerName, 260, wstr::View(dev->pszPrinterName).substr(0, 259));
    else Mdl_GetPrinterName(dev->hPrinter, context->printerName, 260);
    context->mode = kSheetModePrinter;
    context->permission = (dev->Flags & DPS_NOPERMISSION) ? 0 : 1;
}

SheetContext* SheetOfPage(HWND window)
{
    const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(GetWindowLongPtrW(window, DWLP_USER));
    return page ? reinterpret_cast<SheetContext*>(page->lParam) : nullptr;
}

INT_PTR Thunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int row)
{
    return Udc_PageProc(window, message, wParam, lParam, kPageRows[row].exportName);
}

}  // namespace

void Udc_CopyPageTitle(WCHAR title[kPageTitleUnits], LPCWSTR text)
{
    std::u16string_view view = text ? wstr::View(text) : std::u16string_view();
    size_t length = std::min(view.size(), kPageTitleUnits - 1);
    // A high surrogate whose low half was cut away would leave half a character.
    if (length < view.size() && length > 0 && view[length - 1] >= 0xD800 && view[length - 1] <= 0xDBFF) --length;
    std::memset(title, 0, kPageTitleUnits * sizeof(WCHAR));
    std::memcpy(title, view.data(), length * sizeof(WCHAR));
}

int Udc_MyTabMode(HANDLE printer, LPCWSTR printerName)
{
    if (!Udc_Model()) return 0;
    BYTE value = 0;
    if (Mdl_IsPrinterConnection(printer)) value = Udc_Model()->MyTab_Open_Client;
    else if (CanAdministerPrinter(printerName)) value = Udc_Model()->MyTab_Open;
    else value = Udc_Model()->MyTab_Open_User;
    return value == 1 || value == 2 ? value : 0;
}

void Udc_SetPageTitles(PageEntry* pages, int count)
{
    HMODULE ui = Drv_LoadSibling(Drv_ModuleInstance(), kUiLibraryName);
    if (!ui) return;
    using SetDispStringSingleProc = int (*)(HINSTANCE module, LPCSTR entry, LPCSTR key, LPWSTR out);
    if (auto single = GetProcAddressAs<SetDispStringSingleProc>(ui, "SetDispStringSingle")) {
        for (int i = 0; i < count; ++i) {
            const PageRow* row = RowOfTemplate(pages[i].templateId);
            if (!row) continue;
            WCHAR text[kTextUnits + 1] = {};
            if (single(Drv_ModuleInstance(), row->titleEntry, row->titleKey, text))
                Udc_CopyPageTitle(pages[i].title, text);
        }
    }
    FreeLibrary(ui);
}

void Udc_BuildPageTable(SheetContext* context, LPCWSTR printerName, LONG mode)
{
    int first = kRowPrinterFirst;
    int last = kRowPrinterLast;
    if (mode != kSheetModePrinter) {
        const int myTab = Udc_MyTabMode(context->printer, printerName);
        first = myTab == 0 ? kRowDocumentFirst : kRowMyTab;
        last = myTab == 2 ? kRowMyTab : kRowDocumentLast;
    }
    context->pageCount = 0;
    for (int row = first; row <= last && context->pageCount < kMaxSheetPages; ++row) {
        PageEntry& entry = context->pages[context->pageCount++];
        entry.procedure = kPageRows[row].thunk;
        // The Stamp/Composition page is template 204 for every overlay kind: it is as tall as its
        // siblings and holds the device-overlay controls, which the page hides for other kinds.
        entry.templateId = kPageRows[row].templateId;
    }
    Udc_SetPageTitles(context->pages, context->pageCount);
    for (int i = 0; i < context->pageCount; ++i) context->pages[i].flags |= kPageHasHelp;
}

void Udc_ResetSheetWorkState(SheetContext* context, bool create)
{
    // A sheet being created lies in memory allocated zeroed: clearing it again would only bring
    // every page of it into memory, most of which the sheet never uses.
    if (!create) {
        FreeDeviceList(context, sc::kWorkAreaHeaderFooterListSize, sc::kWorkAreaHeaderFooterList);
        FreeDeviceList(context, sc::kWorkAreaOverlayListSize, sc::kWorkAreaOverlayList);
        Mdl_FreeSheetInterSheetLists(context->workArea);
        sc::ReleaseOwnedObject(context->workArea, sc::kWorkAreaConstraintEngine);
        context->subDialogOpen = 0;
        std::memset(&context->defaultRecord, 0, sizeof(OEMDEV));
        std::memset(&context->backup, 0, sizeof(OEMDEV));
        context->pluginMode = 0;
        std::memset(context->workArea, 0, sizeof context->workArea);
    }
    const bool hasMyTab = context->pageCount > 0 && context->pages[0].templateId == kMyTabTemplate;
    WriteWorkArea<LONG>(context, sc::kWorkAreaHasMyTab, hasMyTab ? 1 : 0);
    WriteWorkArea<LONG>(context, sc::kWorkAreaMyTabOnly, hasMyTab && context->pageCount == 1 ? 1 : 0);
    if (create) {
        AllocateDeviceList(context, "DVCX_Sizeof_HeaderFooter", sc::kWorkAreaHeaderFooterListSize,
                           sc::kWorkAreaHeaderFooterList);
        AllocateDeviceList(context, "DVCX_Sizeof_OverlayList", sc::kWorkAreaOverlayListSize, sc::kWorkAreaOverlayList);
    }
}

SheetContext* Udc_CreateSheetContext(const DOCUMENTPROPERTYHEADER* doc, const DEVICEPROPERTYHEADER* dev)
{
    if (!doc && !dev) return nullptr;
    HANDLE heap = HeapCreate(0, kSheetContextSize, 0);
    if (!heap) return nullptr;
    auto* context = static_cast<SheetContext*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, kSheetContextSize));
    if (!context) {
        HeapDestroy(heap);
        return nullptr;
    }
    context->self = context;
    context->lastSelf = context;
    context->size = kSheetContextSize;
    context->heap = heap;
    if (doc) SetDocumentSheetFields(context, doc);
    else SetPrinterSheetFields(context, dev);
    context->kind = context->mode == kSheetModePrinter ? kSheetKindPrinter : kSheetKindDocument;

    const DEVMODEW* in = doc ? doc->pdmIn : nullptr;
    LPCWSTR name = context->printerName[0] ? context->printerName : nullptr;
    context->working = &context->block;
    Udc_BuildDModeBlock(context->working, in, context->printer, name, DMB_FULLCOPY | (in ? DMB_MERGEIN : 0));

    Udc_BuildPageTable(context, context->printerName, context->mode);
    context->pageCount = std::min(context->pageCount, kMaxSheetPages);
    Udc_ResetSheetWorkState(context, true);

    DWORD excel = 0;
    if (!Udc_ReadExcelJobCtrl(context->printer, &excel)) Udc_WriteExcelJobCtrl(context->printer, excel);
    WriteWorkArea<LONG>(context, sc::kWorkAreaExcelJobCtrl, static_cast<LONG>(excel));
    return context;
}

void Udc_DestroySheetContext(SheetContext* context)
{
    if (!context) return;
    FreeDeviceList(context, sc::kWorkAreaHeaderFooterListSize, sc::kWorkAreaHeaderFooterList);
    FreeDeviceList(context, sc::kWorkAreaOverlayListSize, sc::kWorkAreaOverlayList);
    // The Cover Page frees the per-page lists when it goes; a sheet closed without it ever shown
    // (or whose page the device hook ended) leaves them to this.
    Mdl_FreeSheetInterSheetLists(context->workArea);
    sc::ReleaseOwnedObject(context->workArea, sc::kWorkAreaConstraintEngine);
    HeapDestroy(context->heap);
}

SheetContext* Udc_CheckedSheetContext(ULONG_PTR userData)
{
    auto* context = reinterpret_cast<SheetContext*>(userData);
    if (!context || context->self != context || context->size != kSheetContextSize || context->lastSelf != context)
        return nullptr;
    return context;
}

INT_PTR Udc_PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LPCSTR exportName)
{
    // Looked up at every message. A page whose procedure is missing is left to the dialog
    // manager's default handling: claiming every message would leave WM_PAINT unpainted and hand
    // back 1 as the brush of WM_CTLCOLOR*. The sheet's own steps below run all the same, so that
    // OK still accepts the sheet.
    HMODULE ui = Udc_GetUiLibrary();
    auto procedure = ui ? GetProcAddressAs<DLGPROC>(ui, exportName) : nullptr;
    auto call = [&] { return procedure ? procedure(window, message, wParam, lParam) : FALSE; };
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        return call();
    }
    if (message != WM_NOTIFY) return call();

    SheetContext* context = SheetOfPage(window);
    const INT_PTR answer = call();
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!context || !header) return answer;
    if (header->code == PSN_KILLACTIVE) {
        // The public DEVMODE follows the private settings whenever the user leaves a page.
        Udc_UpdatePublicDevMode(context->working, context->printer, context->printerName);
    } else if (header->code == PSN_APPLY && context->pageCount > 0 && context->pfnComPropSheet) {
        context->pfnComPropSheet(context->hComPropSheet, CPSFUNC_SET_RESULT, context->compstuiPages[0], CPSUI_OK);
    }
    return answer;
}

LONG Udc_RunCommonPropertySheet(HWND parent, PFNPROPSHEETUI callback, LPARAM header, LONG* result)
{
    HMODULE compstui = IsolationAwareLoadLibraryW(u"compstui.dll");
    if (!compstui) return -1;
    LONG answer = -1;
    if (auto run = GetProcAddressAs<PFNCOMMONPROPERTYSHEETUIW>(compstui, "CommonPropertySheetUIW")) {
        DWORD sheetResult = 0;
        answer = run(parent, callback, header, &sheetResult);
        if (result) *result = static_cast<LONG>(sheetResult);
    }
    FreeLibrary(compstui);
    return answer;
}
