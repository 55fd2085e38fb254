// The option lists that the texts of the description data rebuild rather than name (binding
// edges, overlay modes, colour settings, ...), the watermark faces and the default watermarks.
// Internal to the text loading of QELMAR_U.
#pragma once

#include "model/model_record.h"
#include "proc/proc_text_rows.h"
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
// The N-up order sublists take the names of the records with their keys in "NupStyle".
void Txt_NameNupOrderLists();
// The RGB source, colour matching, gray and halftone lists of the text, image and graphics objects.
void Txt_LoadObjectColorLists(XpdFile* file);

// Column titles: built-in titles back (and no value lists bound: detach calls it after the
// lists and the model are freed); the titles a dialog's text-only rows give, by key; the
// model's value lists of the per-page columns of print type, paper source and staple.
void Txt_ResetColumns();
void Txt_TakeColumnTitles(const DlgDispStringRow* table, ColumnTable which);
void Txt_TakePerPageColumnTitles(const DlgDispStringRow* table);
void Txt_BindPerPageColumnValues(const ModelRecord* model);
