// The option lists the texts of the description data rebuild rather than name, and the watermark
// faces and default watermarks they fill (proc_text_lists.cpp).
#pragma once

#include "model/model_items.h"
#include "oemdev.h"
#include "win/types.h"

// The printer binding-edge lists (four records and the end record each).
OptionListItem* Ui_PrinterBindingEdgeList(bool landscape);
// The N-up page-order list of a page-order kind (Mdl_GetNupOrderKind): 1 top/bottom orders, 2 the
// corner orders, any other kind the left/right orders. Named like the records of "NupStyle".
OptionListItem* Ui_NupOrderList(int kind);
// The full RGB source lists of the text, image and graphics objects (16 records and the end
// record); the short lists are the index's "Text_RGBProf", "Img_RGBProf" and "Graph_RGBProf".
enum class ColorObject { Text, Image, Graphics };
OptionListItem* Ui_FullRgbSourceList(ColorObject object);

// ---- Watermarks ----
constexpr int kDefaultWatermarkCount = 20;
constexpr int kWatermarkFaceCount = 32;
WatermarkInfo* Ui_DefaultWatermarks();  // 20 records; an empty key marks an unused one
WatermarkInfo& Ui_NewWatermarkTemplate();
const WCHAR (*Ui_WatermarkFaces())[32];  // 32 faces of 32 characters
