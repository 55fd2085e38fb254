// The option lists that the texts of the description data rebuild rather than name (binding
// edges, overlay modes, colour settings, ...), the watermark faces and the default watermarks.
// Internal to the text loading of QELMAR_U.
#pragma once

#include "model/model_record.h"
#include "win/types.h"
#include "xpd/xpd_file.h"

void Txt_ResetLists();
void Txt_LoadPrinterBindingEdges(XpdFile* file);
void Txt_RebuildTabPaperChoices(const ModelRecord* model);
void Txt_LoadOverlaySwitch(XpdFile* file);
void Txt_LoadWatermarkFaces(XpdFile* file);
// Fills the default watermarks; the "WM_None" item's name goes to `noWatermarkText` (48 units).
void Txt_LoadWatermarks(XpdFile* file, WCHAR* noWatermarkText);
void Txt_LoadColorSetting(XpdFile* file);
void Txt_LoadBlackLists(XpdFile* file);
void Txt_LoadProfileLists(XpdFile* file);
void Txt_LoadColorDestinations(XpdFile* file);
