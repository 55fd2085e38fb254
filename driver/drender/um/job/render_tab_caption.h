// The caption of a tab drawn by the renderer: the lines of the per-page entry's text laid out in
// the tab with the font the entry names, measured and drawn as glyph outlines through a screen
// device context mapped at 0.1 mm.
#pragma once

#include "devmode/user_registry.h"
#include "pclxl/xl_writer.h"
#include "tab_layout.h"

// Draws the entry's caption with its anchor at `anchor` (device units): on a portrait sheet the
// tab's lower left corner for orientation 1, its upper right one otherwise; on a landscape sheet
// the upper left and lower right corners. `tabWidth` and `tabHeight` are 0.1 mm, the resolutions
// dots per inch across (rx) and down (ry) the sheet. Without a screen device context nothing is
// drawn.
void Xl_DrawTabCaption(XlWriter& xl, const ISPerPage& entry, POINT anchor, bool portrait, LONG tabWidth, LONG tabHeight,
                       LONG textPosition, LONG rx, LONG ry);
