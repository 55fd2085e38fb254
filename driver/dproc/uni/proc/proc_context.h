// The page context accessors: every page and sub-dialog of QELMAR_U reaches the state of its
// property sheet (working DEVMODE block, printer, work area, backup and preview records) only
// through these, with the page record it keeps in its window data. A missing context answers
// null or 0; the hosted plug-in layout is not built, so its operations answer 0 and change nothing.
#pragma once

#include <cstring>

#include "devmode_block.h"
#include "win/prsht.h"
#include "win/user32.h"

using PageContext = PROPSHEETPAGEW;

// The window's page record, or the empty context (all zero, with an all-zero sheet) for a window
// that has none yet.
PageContext* Mdl_GetPageContext(HWND window);

DEVMODEW* Mdl_GetCmnDMode(const PageContext* context);
OEMDEV* Mdl_GetOEMDev(const PageContext* context);
DevOption* Mdl_GetDevOption(const PageContext* context);
HANDLE Mdl_GetPrinterHandle(const PageContext* context);  // the -1 handle for a null context
BYTE* Mdl_GetPageWorkArea(const PageContext* context);
OEMDEV* Mdl_GetOEMDevBackup(const PageContext* context);
OEMDEV* Mdl_GetOEMDevViewCopy(const PageContext* context);
LONG Mdl_IsSubDialogOpen(const PageContext* context);
BYTE* Mdl_GetAcquiredDevInfo(const PageContext* context);
BOOL Mdl_CanChangeDocSettings(const PageContext* context);
BOOL Mdl_CanChangeDevSettings(const PageContext* context);
BOOL Mdl_IsDocumentPropertiesMode(const PageContext* context);
DWORD Mdl_GetPluginSheetFlags(const PageContext* context);
LONG Mdl_GetPluginModeFlag(const PageContext* context);
void* Mdl_GetNupItemList(const PageContext* context);

// The sheet's default-record slot, refreshed on each call: the printer's "DefaultOEMDEV" when it
// is a valid record of this driver, else the built-in defaults for the user's locale (monochrome
// on a driver whose name ends in "Mono"). Null only without a sheet.
OEMDEV* Mdl_GetDefaultOEMDev(const PageContext* context);
// Stores the sub-dialog-open flag; opening freezes the preview copy of the working record.
void Mdl_SetSubDialogOpen(const PageContext* context, LONG open);
// The printer data "DefaultOEMDEV": TRUE only when exactly one record of 8,984 bytes is stored and
// it passes the record checks (size, header, model code, checksum); then copied to `out` if given.
BOOL Mdl_ReadDefaultOEMDev(HANDLE printer, OEMDEV* out);

// Operations on the host's items of the plug-in layout: nothing on a sheet of this driver.
BOOL Mdl_SyncInstallableOptionItems(const PageContext* context, const DevOption* devOption);
BOOL Mdl_SaveFreeMem(const PageContext* context);
BOOL Mdl_CallApplyNow(const PageContext* context, void* reserved, LONG reason);
BOOL Mdl_SetDrvOptItemSel(const PageContext* context, LONG dmPubId, LONG selection);
BOOL Mdl_SelectDrvOptItemParam(const PageContext* context, LONG dmPubId, ULONG_PTR value);
BOOL Mdl_SetNupItemSelNt4(const PageContext* context, void* reserved, LONG selection);
BOOL Mdl_SelectCustomFormItem(const PageContext* context);
BOOL Mdl_SetPluginCollateItem(const PageContext* context, void* reserved, LONG collate);

// ---- Fields of the sheet's work area (unaligned: copied in and out) ----
template <typename T>
T Ui_WorkAreaField(const PageContext* context, size_t offset)
{
    T value{};
    if (const BYTE* area = Mdl_GetPageWorkArea(context)) std::memcpy(&value, area + offset, sizeof value);
    return value;
}
template <typename T>
void Ui_SetWorkAreaField(const PageContext* context, size_t offset, T value)
{
    if (BYTE* area = Mdl_GetPageWorkArea(context)) std::memcpy(area + offset, &value, sizeof value);
}
