// QELMAR_U's export that gives a printer its per-printer random data for the password key.
// QELMAR_C calls it by name from its printer-initialise event.
#include "printer_key.h"
#include "proc/proc_state.h"

DLLEXPORT void SetUIAesKeyInfo(HANDLE printer)
{
    Ui_EnsureAttachComplete();
    Auth_SetUIAesKeyInfo(printer);
}
