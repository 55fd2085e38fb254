// The common property-sheet host, loaded by the driver as "compstui.dll". CommonPropertySheetUIW
// calls the caller's sheet callback with INIT (the callback adds its pages through
// pfnComPropSheet), GET_INFO_HEADER (title and flags of the sheet), shows the sheet, and ends
// with DESTROY. A page that accepts the sheet asks for SET_RESULT through CPSFUNC_SET_RESULT,
// which calls the callback at once; the caller's result is the Result field the callback left.
#include <memory>

#include "comctl32/propsheet.h"
#include "user32/win.h"
#include "win/compstui.h"
#include "win/kernel32.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace platform::ui {
namespace {

// Collects property pages through a callback, shows them as one sheet and reports the outcome.
// CommonPropertySheetUIW owns a CommonSheet for the length of the call and hands its address out
// as hComPropSheet; ComPropSheet turns that handle back into the sheet when the callback or a page
// calls in. One PROPSHEETUI_INFO serves all calls to the callback, so Reason must be set before
// each of them, and what the callback writes to Result carries over to the end.
struct CommonSheet {
    PFNPROPSHEETUI callback = nullptr;
    PROPSHEETUI_INFO info{};
    std::vector<HPROPSHEETPAGE> pages;
    int startPage = 0;
    bool resultSet = false;
};

// Zero means failure throughout; adding a page answers its handle, which can later name the start
// page.
LONG_PTR ComPropSheet(HANDLE handle, UINT function, LPARAM lParam1, LPARAM lParam2)
{
    auto* sheet = static_cast<CommonSheet*>(handle);
    if (!sheet) return 0;
    switch (function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE: {
        if (SheetRefusalIs(static_cast<int>(SheetRefusal::AddPage)) || !lParam1) return 0;
        auto page = reinterpret_cast<HPROPSHEETPAGE>(lParam1);
        sheet->pages.push_back(page);
        return reinterpret_cast<LONG_PTR>(page);
    }
    case CPSFUNC_ADD_PROPSHEETPAGEW: {
        if (SheetRefusalIs(static_cast<int>(SheetRefusal::AddPage))) return 0;
        HPROPSHEETPAGE page = CreatePropertySheetPageW(reinterpret_cast<const PROPSHEETPAGEW*>(lParam1));
        if (!page) return 0;
        sheet->pages.push_back(page);
        return reinterpret_cast<LONG_PTR>(page);
    }
    case CPSFUNC_GET_PAGECOUNT: return static_cast<LONG_PTR>(sheet->pages.size());
    // Looks among the pages added so far, so a page must be added before it can be chosen; an
    // unknown handle leaves the start page unchanged.
    case CPSFUNC_SET_HSTARTPAGE:
        for (size_t i = 0; i < sheet->pages.size(); ++i)
            if (reinterpret_cast<LPARAM>(sheet->pages[i]) == lParam1) {
                sheet->startPage = static_cast<int>(i);
                return 1;
            }
        return 0;
    case CPSFUNC_SET_RESULT: {
        // Lives on the stack, which is enough because the callback has finished with it when the
        // call returns.
        SETRESULT_INFO result{sizeof(SETRESULT_INFO), 0, reinterpret_cast<HANDLE>(lParam1), lParam2};
        sheet->info.Reason = PROPSHEETUI_REASON_SET_RESULT;
        sheet->callback(&sheet->info, reinterpret_cast<LPARAM>(&result));
        sheet->resultSet = true;
        return 1;
    }
    default: LogNotImplemented(("CPSFUNC function " + std::to_string(function)).c_str()); return 0;
    }
}

}  // namespace
}  // namespace platform::ui

WINBASEAPI LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI callback, LPARAM lParam, LPDWORD result)
{
    using namespace platform::ui;
    // Set first, so that the early failures below also leave a defined result.
    if (result) *result = static_cast<DWORD>(CPSUI_CANCEL);
    if (!callback) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERR_CPSUI_GETLASTERROR;
    }
    if (SheetRefusalIs(static_cast<int>(platform::SheetRefusal::Sheet))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return ERR_CPSUI_GETLASTERROR;
    }
    auto sheet = std::make_unique<CommonSheet>();
    sheet->callback = callback;
    PROPSHEETUI_INFO& info = sheet->info;
    info.cbSize = sizeof(PROPSHEETUI_INFO);
    info.Version = PROPSHEETUI_INFO_VERSION;
    info.hComPropSheet = sheet.get();
    info.pfnComPropSheet = &ComPropSheet;
    info.lParamInit = lParam;

    info.Reason = PROPSHEETUI_REASON_INIT;
    // Zero or less refuses the sheet. Pages already added will not be shown, so they are destroyed
    // here, and the callback gets no DESTROY call.
    if (callback(&info, lParam) <= 0) {
        for (HPROPSHEETPAGE page : sheet->pages) DestroyPropertySheetPage(page);
        return ERR_CPSUI_GETLASTERROR;
    }

    PROPSHEETUI_INFO_HEADER header{};
    header.cbSize = sizeof header;
    header.hWndParent = owner;
    info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
    callback(&info, reinterpret_cast<LPARAM>(&header));

    SheetSpec spec;
    spec.owner = owner;
    // pTitle may be a resource identifier instead of a pointer and must not be read as text then;
    // it counts as no title.
    std::u16string title =
        header.pTitle && !IS_INTRESOURCE(header.pTitle) ? std::u16string(wstr::View(header.pTitle)) : u"";
    // With the flag, "Printer" becomes "Printer Properties" and an empty title becomes
    // "Properties".
    spec.caption =
        (header.Flags & PSUIHDRF_PROPTITLE) ? (title.empty() ? u"Properties" : title + u" Properties") : title;
    spec.noApply = (header.Flags & PSUIHDRF_NOAPPLYNOW) != 0;
    spec.pages = sheet->pages;
    spec.startPage = sheet->startPage;
    // A sheet without pages counts as failed, yet the callback still gets its DESTROY call below.
    INT_PTR shown = spec.pages.empty() ? -1 : RunPropertySheet(spec);
    if (spec.pages.empty()) LogWarning("common property sheet without pages");

    info.Reason = PROPSHEETUI_REASON_DESTROY;
    callback(&info, shown > 0 ? TRUE : FALSE);
    // Read after DESTROY, so the callback can change its result up to that last call.
    if (result) *result = static_cast<DWORD>(info.Result);
    if (shown < 0) return ERR_CPSUI_GETLASTERROR;
    return shown > 0 ? CPSUI_OK : CPSUI_CANCEL;
}
