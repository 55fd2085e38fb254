// The submitting user's per-page lists read by the renderer: the list of the job's user for the
// job's printer, found under the key path the user's own computer stored it with, and whether it
// carries any tab caption (then the document must be journaled so the captions can be drawn).
#include "entry/render_user_lists.h"

#include <string>
#include <vector>

#include "job/render_form.h"
#include "win/winspool.h"

namespace {

// The computer that submitted job `jobId` of the printer, without leading backslashes; empty when
// the job cannot be read (before the document has started, say).
std::u16string SubmittingMachine(HANDLE printer, DWORD jobId)
{
    if (printer == nullptr || jobId == 0) return {};
    DWORD needed = 0;
    GetJobW(printer, jobId, 1, nullptr, 0, &needed);
    if (needed < sizeof(JOB_INFO_1W)) return {};
    std::vector<BYTE> buffer(needed);
    if (!GetJobW(printer, jobId, 1, buffer.data(), needed, &needed)) return {};
    LPCWSTR machine = reinterpret_cast<const JOB_INFO_1W*>(buffer.data())->pMachineName;
    if (machine == nullptr) return {};
    while (*machine == u'\\') ++machine;
    return machine;
}

}  // namespace

InterSheetList* Xl_ReadInterSheetList(LPCWSTR machineName, LPCWSTR printerName, LPCWSTR driverName, int listNumber)
{
    InterSheetList* list =
        Mdl_LoadInterSheetList(nullptr, machineName, Mdl_VendorWord(), printerName, driverName, listNumber);
    // An entry whose media the constraint check marked is not printed from the renderer's copy.
    Mdl_DropConflictingPages(list);
    return list;
}

int Xl_InterSheetListHasText(const InterSheetList* list)
{
    if (list == nullptr || list->pages == nullptr) return 0;
    const LONG count = list->pageCount;
    for (LONG i = 0; i < count; ++i) {
        const ISPerPage& page = list->pages[i];
        if (page.fgUseTabPaper != 0 && page.szTabText[0] != 0) return 1;
    }
    return 0;
}

BOOL Rnd_JobListHasTabText(const RenderPdev* pdev)
{
    const OEMDEV& oem = pdev->currentBlock->oem;
    if (oem.CoverMFP.bUsePerPageSet == 0) return FALSE;
    const WCHAR* printerName = pdev->printerName;
    while (*printerName == u'\\') ++printerName;
    WCHAR driverName[MAX_PATH];
    Rnd_GetPrinterDriverName(pdev->printerName, driverName);
    const std::u16string machine = SubmittingMachine(pdev->printer, static_cast<DWORD>(pdev->documentJobId));
    InterSheetList* list = Xl_ReadInterSheetList(machine.empty() ? nullptr : machine.c_str(), printerName, driverName,
                                                 oem.CoverMFP.nPerPageList);
    const int hasText = Xl_InterSheetListHasText(list);
    Mdl_FreeInterSheetList(list);
    return hasText != 0 ? TRUE : FALSE;
}
