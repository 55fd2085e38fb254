// The caption of a tab drawn by the renderer: the lines of the per-page entry's text laid out in
// the tab with the font the entry names, measured and drawn as glyph outlines through a screen
// device context mapped at 0.1 mm.
#pragma once

#include "devmode/user_registry.h"
#include "pclxl/xl_writer.h"
#include "tab_layout.h"

// Draws the entry's caption with its anchor at `anchor` (device units), the tab's text corner
// that Udc_TabPosition gives. `tabWidth` and `tabHeight` are 0.1 mm, the resolutions dots per inch
// across (rx) and down (ry) the sheet; `notL270` is false for a landscape sheet turned by 270
// degrees. The face is the entry's TrueType face (its vertical-writing "@" face first for text
// across the tab), else the face name alone. Without a screen device context nothing is drawn.
void Xl_DrawTabCaption(XlWriter& xl, const ISPerPage& entry, POINT anchor, bool portrait, LONG tabWidth, LONG tabHeight,
                       LONG textPosition, LONG rx, LONG ry, bool notL270 = true);
