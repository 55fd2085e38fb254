// The checks a sheet runs when its first page starts, whichever page that is: the secure-print ID
// a forced secure print needs, the warning about an incomplete user for device authentication,
// and the reload of the registered entry papers the printer interface asked for.
#include <cstring>

#include "model/device_options.h"
#include "docpages/page_basics.h"
#include "papers/entry_papers.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_messages.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "ui/ui_modal.h"
#include "win/advapi32.h"

namespace sc = sheet_context;

namespace {

// Runs the start checks in a fixed order and skips them all when the settings or the device
// options are absent. The secure-print question and the user warning each have a mark in the work
// area and happen once for it. The entry papers have no such mark: there the model and a flag in
// the printer's registry key decide, and the flag is reset after each look.
constexpr int kUserSettingTemplate = 132;
constexpr LONG kSecureBit = 8, kBoxBit = 16;

// The mark is set before the check runs, so a page started while the check's dialog is open does
// not ask again, and a cancelled dialog does not come back.
bool TakeOnce(PageContext* context, size_t offset)
{
    if (Ui_WorkAreaField<LONG>(context, offset)) return false;
    Ui_SetWorkAreaField<LONG>(context, offset, 1);
    return true;
}

void SetFlags(PageContext* context, LONG set, LONG clear)
{
    const LONG flags = Ui_WorkAreaField<LONG>(context, sc::kWorkAreaConstraintFlags);
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaConstraintFlags, (flags & ~clear) | set);
}

void AskSecurePrintId(HWND page, PageContext* context, OEMDEV& oem, const DevOption& devices)
{
    const ModelRecord* model = Ui_Model();
    if (!model || !model->PopupUserSettingDlg || devices.PopupUserSettingDlg || oem.szSecurePrintId[0]) return;
    FixSettingList fixed{};
    if (const BYTE* area = Mdl_GetPageWorkArea(context))
        std::memcpy(&fixed, area + sc::kWorkAreaFixSettings, sizeof fixed);
    if (!Mdl_IsSecurePrintForced(model, &devices, g_deviceOptionTable, &fixed)) return;
    // The flags hold for the time of the dialog only; both bits are cleared after it, however it
    // ended.
    SetFlags(context, kSecureBit, kBoxBit);
    const INT_PTR result = MyDialogBox(Ui_DialogLibrary(), page, kUserSettingTemplate, Dlg_UserSettingProc,
                                       reinterpret_cast<LPARAM>(context));
    if (result == IDOK) {
        SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
        Es_MarkSettingsUntitled(page, &oem);
    }
    SetFlags(context, 0, kSecureBit | kBoxBit);
}

// Device authentication needs a complete user: a public user, or a recorded user with a name. The
// middle server asks for its own login and needs nothing here.
void WarnIncompleteUser(HWND page, const OEMDEV& oem, const DevOption& devices)
{
    const char* option = "DevUserAuthentication";
    bool on = !Mdl_IsDevOptionValue(&devices, g_deviceOptionTable, option, "DevUserAuthentic_Dis");
    const bool server = Mdl_IsDevOptionValue(&devices, g_deviceOptionTable, option, "DevUserAuthentic_InterSV") != 0;
    if (server && !(Ui_Model() && Ui_Model()->InterimAuthenticSetting)) on = false;
    // A bNamedUser of 0 needs no name, 1 needs a non-empty one, and any other value counts as
    // incomplete.
    const bool complete = server || oem.bNamedUser == 0 || (oem.bNamedUser == 1 && oem.szUserName[0] != 0);
    if (on && !complete) Ui_MsgBoxNum(page, 7, 281, 0, MB_ICONWARNING, 0, 0);
}

void ReloadEntryPapers(HWND page, PageContext* context, OEMDEV& oem)
{
    HKEY key = nullptr;
    if (!Prn_OpenPrinterUserKey(Mdl_GetPrinterHandle(context), &key)) return;
    DWORD flag = 0, size = sizeof flag, type = 0;
    const bool set = RegQueryValueExW(key, u"EntryPaperNameUpdateFlag", nullptr, &type, reinterpret_cast<BYTE*>(&flag),
                                      &size) == ERROR_SUCCESS &&
                     (flag & 0xFF) != 0;
    if (set) {
        Prn_LoadEntryPaperCache(context);
        // The printer is asked only when the first load leaves the field at 0; the second load
        // then picks up what the query brought.
        if (Ui_WorkAreaField<LONG>(context, sc::kWorkAreaEntryPapers) == 0) Prn_QueryEntryPapersQuietly(page, context);
        if (Prn_LoadEntryPaperCache(context) &&
            Prn_EnableEntryPapers(oem.abEntryPaperEnable, Ui_WorkAreaField<LONG>(context, sc::kWorkAreaEntryPapers)) ==
                1)
            Prn_ClearDisabledPageEntryPapers(context);
    }
    // Written whether or not the flag was set or the load worked, so one request leads to one
    // reload.
    const DWORD cleared = 0;
    RegSetValueExW(key, u"EntryPaperNameUpdateFlag", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&cleared),
                   sizeof cleared);
    RegCloseKey(key);
}

}  // namespace

void Prn_RunPageInitChecks(HWND page, PageContext* context)
{
    OEMDEV* oem = Mdl_GetOEMDev(context);
    const DevOption* devices = Mdl_GetDevOption(context);
    if (!oem || !devices) return;
    if (TakeOnce(context, sc::kWorkAreaSecurePromptDone)) AskSecurePrintId(page, context, *oem, *devices);
    if (TakeOnce(context, sc::kWorkAreaAuthWarningDone)) WarnIncompleteUser(page, *oem, *devices);
    if (Ui_Model() && Ui_Model()->EntryPaperName) ReloadEntryPapers(page, context, *oem);
}
