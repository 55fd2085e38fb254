// Page geometry and the model lookups the renderer makes at print time: which paper a job prints
// on, with which margins, how large that is in dots at the job's resolution, the paper's names,
// and the model switches that decide what the driver itself does.
#pragma once

#include "model.h"
#include "core/render_page.h"

// The model switch by index: 0 "BookletPrint" is "Driver", 1 "ImageShiftPrint" is "Driver",
// 2 "FCoverPrint", 3 "BCoverPrint", 4 "OHPPrint", 5 "SeparatePagePrint" (each "Driver"),
// 6 "AccountTrackSetting", 7 "MultiDepartmentMng", 8 "SeparatePagePrint" not "Disable"; any
// other index gives 1.
LONG Rnd_GetModelFlag(int index);

// Full bleed applies: the model offers it and the record asks for it.
bool Rnd_IsFullBleed(const OEMDEV& record);

// Four margins in dots for `resolution`: the model's margins of that resolution, else its margins
// in 0.1 mm converted; all 0 under full bleed.
void Rnd_GetResolutionMargins(const DModeBlock* block, LONG resolution, LONG margins[4]);
// Geometry of the document paper (OEMDEV paper fields and the model's paper table) for the
// orientation (1 portrait). `reserved16` (16 bytes) is cleared.
void Rnd_GetDocumentGeometry(PageGeometry* out, void* reserved16, const DModeBlock* block, DWORD orientation);

// Size (w, l) and margins (left, top, right, bottom) in 0.1 mm of the paper printed on; 1/0.
int Rnd_GetPaperSizeAndMargins(const ModelRecord* model, const OEMDEV* record, LONG size[2], LONG margins[4]);
// 1 when the output size is the document paper itself.
int Rnd_IsOutputSizeAsPaper(const ModelRecord* model, const OEMDEV* record);
// Geometry of the output paper for the sheet orientation `orientation` (1 portrait). May replace
// an output paper "as the document" by the default paper when the model cannot print the
// document paper.
void Rnd_ComputePageGeometry(PageGeometry* out, OEMDEV* record, DWORD orientation);
// Key, id, size with margins, and PCL XL / PJL name (kDeviceValueChars bytes) of the paper
// printed on; each output optional. A booklet prints on the page paper of its sheet
// (Rnd_GetBookletPaperInfo). 1/0.
int Rnd_GetPaperPjlName(const ModelRecord* model, const OEMDEV* record, char* key, LONG* paperId,
                        BookletPageGeometry* geometry, char* pjlName);
// The booklet page paper of sheet `paperId`: record-sized papers (user size, server and device
// custom papers) keep their id and take the user-size item's key and name, with half the sheet
// (the output size when `useOutputSize`) as page; listed papers need a booklet sheet and give its
// page paper's key, id and name (the full-bleed or normal part of a "normal,full-bleed" name).
// 0 when the paper has no booklet page.
int Rnd_GetBookletPaperInfo(const ModelRecord* model, LONG paperId, BOOL useOutputSize, const OEMDEV* record, char* key,
                            LONG* bookletPaperId, BookletPageGeometry* geometry, char* pjlName);

// The automatic binding position (15 left, 17 top) for a paper and sheet orientation (1 portrait),
// the orientation exchanged when the record lays two pages out as one (`bLayout`).
BYTE Rnd_GetAutoBindingPosition(const ModelRecord* model, LONG paperId, BYTE sheetOrientation, const OEMDEV* record);
// `nBinding`, with the automatic position resolved for the output paper and `orientation`.
BYTE Rnd_GetBindingPosition(const ModelRecord* model, BYTE orientation, const OEMDEV* record);
// 1 when the output paper lets the job choose a print position: the user size, server and device
// custom papers, papers the model does not list, and listed papers whose item allows it.
int Rnd_IsFeedFlagPaper(SHORT paperId, SHORT outputPaperId);

// Key and id of the paper a page with `page` settings prints on (Rnd_GetPaperPjlName of the PDEV's
// settings with the page's applied).
int Rnd_GetPagePaperName(const ModelRecord* model, const RenderPdev* pdev, const PageSettings* page, char* key,
                         LONG* paperId);

// N-up mode of a block: 0 when off or a poster layout (7, 8, 9), else nNup.
BYTE Rnd_GetNupMode(const DModeBlock* block);
bool Rnd_IsDriverBooklet(const RenderPdev* pdev);
