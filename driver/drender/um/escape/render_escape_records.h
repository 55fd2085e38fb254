// Records handed over by escape: the job description copy, the per-page list, the user's
// authentication and settings records, and whole private settings and device-option records.
// Every record is checked before any of it is used; a refused record changes nothing.
#pragma once

#include "job/render_job.h"
#include "job/render_tab_pages.h"

// The job description: the PDEV copied into `out` (35,984 bytes) with the renderer's own heap
// pointers zeroed. With `forPage`, the copy's DEVMODE pointer points into the copy and its
// settings are those of the first spooled page.
void Rnd_CopyJobDescription(const RenderPdev* pdev, BYTE* out, bool forPage);
// Header and `count` entries, count at input offset 34 (at most 256); 0 for a short record.
ULONG Rnd_StoreInterSheetList(RenderPdev* pdev, const BYTE* in, ULONG inSize);
// The stored password lengths of a record lie within their fields (a record that fails is refused).
bool Rnd_AuthSettingLengthsFit(const BYTE* record);
bool Rnd_UserAuthLengthsFit(const BYTE* record);
void Rnd_UnpackAuthSetting(OEMDEV* oem, const BYTE* record);
void Rnd_UnpackUserAuth(OEMDEV* oem, const BYTE* record);
// A whole private settings record: refused unless its size, header, model code and checksum
// are this driver's; the printer's forced secure print and fixed output method then stand.
ULONG Rnd_ReplaceOemDev(RenderPdev* pdev, const BYTE* in, ULONG inSize);
// A whole DevOption: refused when a selection lies outside its option's value list.
ULONG Rnd_ReplaceDevOption(RenderPdev* pdev, const BYTE* in, ULONG inSize);
// For every device option keyed `optionKey`, the value keyed `valueKey` becomes its selection.
BOOL Rnd_SelectDevOptionValue(DevOption* devOption, const char* optionKey, const char* valueKey);
// Sets the selection of every option keyed `optionKey`; FALSE (nothing set) when `index` lies
// beyond any such option's value list.
BOOL Rnd_SetDevOptionIndex(DevOption* devOption, const char* optionKey, DWORD index);
BOOL Rnd_SetOutputMethodIfNotFixed(BYTE* target, BYTE value, HANDLE printer);
// The printer's forced secure print applied again after the settings changed.
void Rnd_ApplyForcedSecurePrint(RenderPdev* pdev);
void Rnd_ClearRemoteAuth(RenderPdev* pdev);
