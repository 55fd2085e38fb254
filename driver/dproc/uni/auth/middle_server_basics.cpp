// The Basics page's authentication button where the model offers middle-server login: the
// device's authentication type against the stored "AuthType", and the form's update count against
// the counts the sheet and the user last saw, decide whether the user login is dropped and
// whether the middle-server dialog or the user authentication dialog opens.
#include <cstring>

#include "auth/auth_options.h"
#include "auth/auth_settings.h"
#include "auth/dvcx_connection.h"
#include "auth/middle_server_dialog.h"
#include "model/device_options.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "sheet_context.h"

namespace {

constexpr BYTE kStoredMiddleServer = 4;  // "AuthType" of a device that asks a middle server

void DropUserLogin(HANDLE printer, OEMDEV* oem)
{
    oem->bNamedUser = 0;
    Auth_WriteUserType(printer, 0);
}

}  // namespace

int Auth_RunBasicsMiddleServerPath(HWND page, PageContext* context)
{
    const ModelRecord* model = Ui_Model();
    OEMDEV* oem = Mdl_GetOEMDev(context);
    DevOption* devOption = Mdl_GetDevOption(context);
    const HANDLE printer = Mdl_GetPrinterHandle(context);
    if (!model || !model->InterimAuthenticSetting || !oem || !devOption) return 0;
    const bool middleServerSet = Auth_IsMiddleServerAuth(context) != FALSE;
    BYTE storedType = 0;
    if (!devOption->AutoAcquisition && !middleServerSet) {
        if (Auth_ReadAuthType(printer, &storedType) && storedType == kStoredMiddleServer) DropUserLogin(printer, oem);
        return 0;
    }

    // What the device uses now.
    DWORD resetBefore = 0;
    Auth_ReadResetFlag(printer, &resetBefore);
    Auth_WriteUpdateFlag(printer, 2);
    char address[64] = {};
    Mdl_GetDeviceAddress(nullptr, printer, devOption, address);
    SHORT deviceType = 0;
    if (DvcxSession* session = DVCX_StartupAndGetAuth(printer, address)) {
        deviceType = DVCX_GetAuthType(session);
        DVCX_Cleanup(session);
    }
    Auth_WriteUpdateFlag(printer, 1);
    const bool middleServer = deviceType == kStoredMiddleServer || (middleServerSet && !devOption->AutoAcquisition);

    // A new form, or answers reset to a new form's defaults: the sheet reloads the accepted
    // answers; else a device that changed between middle server and not drops the login.
    storedType = 0;
    Auth_ReadAuthType(printer, &storedType);
    LONG updateCount = 0, lastUpdateCount = 0;
    Auth_ReadUpdateCount(printer, &updateCount);
    Auth_ReadLastUpdateCount(printer, &lastUpdateCount);
    DWORD resetNow = 0;
    Auth_ReadResetFlag(printer, &resetNow);
    const bool resetJustSet = resetBefore != 1 && resetNow == 1;
    if (updateCount != Ui_WorkAreaField<LONG>(context, sheet_context::kWorkAreaInterimUpdateCount) || resetJustSet) {
        Ui_SetWorkAreaField<LONG>(context, sheet_context::kWorkAreaInterimUpdateCount, updateCount);
        if (BYTE* area = Mdl_GetPageWorkArea(context))
            Auth_ReadInterimUI(printer, reinterpret_cast<InterimUI*>(area + sheet_context::kWorkAreaInterimAnswers));
    } else if ((storedType == kStoredMiddleServer) != middleServer) {
        oem->bNamedUser = 0;
        if (middleServer) Auth_WriteAuthType(printer, kStoredMiddleServer);
        Auth_WriteUserType(printer, oem->bNamedUser);
    }
    if (updateCount != lastUpdateCount || resetJustSet) {
        Auth_WriteLastUpdateCount(printer, updateCount);
        if (!middleServer) return 0;
        DropUserLogin(printer, oem);
    }
    if (!middleServer) return 0;
    return Auth_RunMiddleServerDlg(context, page, oem, devOption, printer);
}
