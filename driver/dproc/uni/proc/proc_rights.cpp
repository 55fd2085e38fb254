// Whether the user may administer a printer.
#include "proc/proc_rights.h"

#include "win/winspool.h"

BOOL Ui_CanAdministerPrinter(LPCWSTR printerName)
{
    if (!printerName) return FALSE;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, &defaults)) return FALSE;
    ClosePrinter(printer);
    return TRUE;
}
