// Services of the pages whose parts are not built yet: each does nothing, and each dialog closes
// as cancelled when it starts, so that the pages run before these land. The part that builds one
// deletes its line here.
#include "pages/page_services.h"

namespace {
INT_PTR CancelAtStart(HWND dialog, UINT message)
{
    if (message != WM_INITDIALOG) return FALSE;
    EndDialog(dialog, IDCANCEL);
    return TRUE;
}
}  // namespace


// ---- Finishing page ----
// ---- Layout page ----
// ---- Cover Page ----
// ---- Stamp/Composition page ----
