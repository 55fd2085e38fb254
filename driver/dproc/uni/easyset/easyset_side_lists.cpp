#include "easyset/easyset_side_lists.h"

#include <cstring>

#include "auth/auth_records.h"
#include "auth/auth_settings.h"
#include "cipher/secret.h"
#include "devmode/user_registry.h"
#include "model/device_options.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "pagekit/perpage_lists.h"
#include "papers/entry_papers.h"
#include "printer_facts.h"
#include "proc/proc_context.h"
#include "proc/proc_state.h"
#include "settings_file/resident_profiles.h"
#include "sheet_context.h"
#include "ui/ui_common.h"
#include "ui/ui_watermarks.h"
#include "win/kernel32.h"

namespace sc = sheet_context;

namespace {

struct PrinterNames {
    WCHAR printer[MAX_PATH] = {};
    WCHAR driver[MAX_PATH] = {};
};

bool ReadNames(const PageContext* context, PrinterNames& names)
{
    const HANDLE printer = Mdl_GetPrinterHandle(context);
    return Mdl_GetPrinterName(printer, names.printer, MAX_PATH) &&
           Mdl_GetPrinterDriverName(printer, names.driver, nullptr);
}

bool ModelHas(LONG ModelRecord::*feature) { return Ui_Model() && Ui_Model()->*feature != 0; }

// The three resident profile lists: loaders, stores and their places in the work area.
struct ProfileKind {
    void (*load)(HANDLE, ResidentProfileEntry**, DWORD*);
    void (*save)(HANDLE, const ResidentProfileEntry*, DWORD);
};
constexpr ProfileKind kProfileKinds[3] = {
    {Es_LoadResidentRgbSourceProfiles, Es_SaveResidentRgbSourceProfiles},
    {Es_LoadResidentSimulationProfiles, Es_SaveResidentSimulationProfiles},
    {Es_LoadResidentDestinationProfiles, Es_SaveResidentDestinationProfiles},
};
size_t ProfileSlot(int kind) { return sc::kWorkAreaResidentProfiles + static_cast<size_t>(kind) * sizeof(void*); }
size_t ProfileCountSlot(int kind)
{
    return sc::kWorkAreaResidentProfileCounts + static_cast<size_t>(kind) * sizeof(DWORD);
}

void LoadPerPageLists(BYTE* area, const PrinterNames& names)
{
    for (int number = 1; number <= kInterSheetLists; ++number) {
        if (Dlg_SheetList(area, number - 1)) continue;
        InterSheetList* list =
            Mdl_LoadInterSheetList(nullptr, nullptr, Mdl_VendorWord(), names.printer, names.driver, number);
        if (!list) continue;
        // Stored lists are held to what the dialogs can walk; a list never stored gets its
        // default name and tab sets.
        Dlg_BoundInterSheetList(list);
        Dlg_InitInterSheetList(list, number);
        Dlg_ReplaceSheetList(area, number - 1, list);
    }
}

void LoadProfiles(const PageContext* context, HANDLE printer)
{
    for (int kind = 0; kind < 3; ++kind) {
        if (Ui_WorkAreaField<ResidentProfileEntry*>(context, ProfileSlot(kind))) continue;
        ResidentProfileEntry* list = nullptr;
        DWORD count = 0;
        kProfileKinds[kind].load(printer, &list, &count);
        if (!list) continue;
        Ui_SetWorkAreaField(context, ProfileSlot(kind), list);
        Ui_SetWorkAreaField<DWORD>(context, ProfileCountSlot(kind),
                                   count > kResidentProfileMax ? kResidentProfileMax : count);
    }
}

// The sheet's copy of the middle-server answers, kept in its work area.
InterimUI* SheetAnswers(const PageContext* context)
{
    BYTE* area = Mdl_GetPageWorkArea(context);
    return area ? reinterpret_cast<InterimUI*>(area + sc::kWorkAreaInterimAnswers) : nullptr;
}

void LoadAuthentication(const PageContext* context, HANDLE printer)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    if (settings && !Ui_WorkAreaField<LONG>(context, sc::kWorkAreaAuthValuesLoaded)) {
        Auth_LoadAuthSetting(printer, settings, Mdl_GetDevOption(context));
        Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaAuthValuesLoaded, 1);
    }
    if (ModelHas(&ModelRecord::InterimAuthenticSetting) &&
        !Ui_WorkAreaField<LONG>(context, sc::kWorkAreaInterimAnswersRead)) {
        // The sheet's copy of the answers lies in its work area; the flag says whether it holds
        // what the user stored (2) or could not be read (1).
        InterimUI* answers = SheetAnswers(context);
        const bool read = answers && Auth_ReadInterimUI(printer, answers);
        if (read) Auth_WriteInterimUITmp(printer, answers);
        Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaInterimAnswersRead, read ? 2 : 1);
    }
    LONG count = 0;
    if (!Auth_ReadUpdateCount(printer, &count)) count = 0;
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaInterimUpdateCount, count);
    if (BYTE* area = Mdl_GetPageWorkArea(context))
        Mdl_ReadFixSettingList(printer, reinterpret_cast<FixSettingList*>(area + sc::kWorkAreaFixSettings));
}

}  // namespace

const ProfileRef* Es_SheetResidentProfiles(const PageContext* context, int kind, int* count)
{
    if (count) *count = 0;
    if (kind < 0 || kind >= 3) return nullptr;
    const auto* list = Ui_WorkAreaField<ResidentProfileEntry*>(context, ProfileSlot(kind));
    const DWORD stored = Ui_WorkAreaField<DWORD>(context, ProfileCountSlot(kind));
    if (!list) return nullptr;
    if (count) *count = static_cast<int>(stored > kResidentProfileMax ? kResidentProfileMax : stored);
    return list;
}

void Es_LoadSideLists(const PageContext* context)
{
    BYTE* area = Mdl_GetPageWorkArea(context);
    PrinterNames names;
    if (!area || !ReadNames(context, names)) return;
    const HANDLE printer = Mdl_GetPrinterHandle(context);
    // The overlay forms: an empty list turns the overlay off, as no form could be printed.
    Ovl_LoadSheetFormList(context);
    Ui_LoadSheetWatermarks(context);
    LoadPerPageLists(area, names);
    LoadProfiles(context, printer);
    LoadAuthentication(context, printer);
}

void Es_SaveSideLists(const PageContext* context)
{
    BYTE* area = Mdl_GetPageWorkArea(context);
    PrinterNames names;
    if (!area || !ReadNames(context, names)) return;
    const HANDLE printer = Mdl_GetPrinterHandle(context);
    Ovl_SaveSheetFormList(context);
    Ui_SaveSheetWatermarks(context);
    for (int number = 1; number <= kInterSheetLists; ++number)
        if (const InterSheetList* list = Dlg_SheetList(area, number - 1))
            Mdl_SaveInterSheetList(nullptr, nullptr, Mdl_VendorWord(), names.printer, names.driver, number, list);
    for (int kind = 0; kind < 3; ++kind)
        if (const auto* list = Ui_WorkAreaField<ResidentProfileEntry*>(context, ProfileSlot(kind)))
            kProfileKinds[kind].save(printer, list, Ui_WorkAreaField<DWORD>(context, ProfileCountSlot(kind)));
    if (const OEMDEV* settings = Mdl_GetOEMDev(context)) Auth_SaveAuthSetting(printer, settings);
    // The interim answers go back only while nobody renewed the middle-server form since the
    // sheet read them.
    if (ModelHas(&ModelRecord::InterimAuthenticSetting) && Auth_IsMiddleServerAuth(context)) {
        LONG count = 0;
        const LONG atLoad = Ui_WorkAreaField<LONG>(context, sc::kWorkAreaInterimUpdateCount);
        const InterimUI* answers =
            Ui_WorkAreaField<LONG>(context, sc::kWorkAreaInterimAnswersRead) == 2 ? SheetAnswers(context) : nullptr;
        if (answers && atLoad != 0 && Auth_ReadUpdateCount(printer, &count) && count == atLoad) {
            Auth_WriteInterimUI(printer, answers);
            Auth_WriteInterimUITmp(printer, answers);
        }
    }
    if (ModelHas(&ModelRecord::EntryPaperName)) Prn_SaveEntryPaperCache(const_cast<PageContext*>(context));
}

void Es_FreeSideLists(const PageContext* context)
{
    BYTE* area = Mdl_GetPageWorkArea(context);
    if (!area) return;
    Ovl_FreeSheetFormList(context);
    Ui_FreeSheetWatermarks(context);
    Mdl_FreeSheetInterSheetLists(area);
    for (int kind = 0; kind < 3; ++kind) {
        if (auto* list = Ui_WorkAreaField<ResidentProfileEntry*>(context, ProfileSlot(kind))) LocalFree(list);
        Ui_SetWorkAreaField<ResidentProfileEntry*>(context, ProfileSlot(kind), nullptr);
        Ui_SetWorkAreaField<DWORD>(context, ProfileCountSlot(kind), 0);
    }
    if (InterimUI* answers = SheetAnswers(context)) Auth_WipeSecret(answers, sizeof *answers);
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaInterimAnswersRead, 0);
}
