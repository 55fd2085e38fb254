// The caption of a tab drawn by the renderer: the lines of the per-page entry's text laid out in
// the tab with the font the entry names, measured and drawn as glyph outlines through a screen
// device context mapped at 0.1 mm.
#pragma once

#include "devmode/user_registry.h"
#include "pclxl/xl_writer.h"

// Where the caption's lines go across and along the tab, by the entry's positions (device units).
struct TabCaptionOffsets {
    LONG across;  // y0: from the tab's anchor to the first line, across the lines
    LONG along;   // m: from the anchor to the widest line's start, along the lines
};
// `vertical` is the entry's orientation 1 (the text runs along the tab); `tabWidth` and
// `tabHeight` are the tab's extent across and along its lines; `textPosition` the entry's text
// position in device units.
TabCaptionOffsets Xl_TabTextOffsets(bool vertical, LONG positionH, LONG positionV, LONG tabWidth, LONG tabHeight,
                                    LONG widest, LONG linesHeight, LONG textPosition);
// The start of a line within its block along the lines: centred (1), at one end (2) or the other.
LONG Xl_TabLineOffset(bool vertical, LONG positionV, LONG widest, LONG width);
// (u along the line, v across) turned into device offsets for the sheet and the text direction.
POINT Xl_TurnTabPoint(bool portrait, bool vertical, bool notL270, LONG u, LONG v);
// The angle the caption's text runs at, degrees counter-clockwise.
int Xl_TabTextAngle(bool portrait, bool vertical, bool notL270);

// Draws the entry's caption with its anchor at `anchor` (device units): on a portrait sheet the
// tab's lower left corner for orientation 1, its upper right one otherwise; on a landscape sheet
// the upper left and lower right corners. `tabWidth` and `tabHeight` are 0.1 mm, the resolutions
// dots per inch across (rx) and down (ry) the sheet. Without a screen device context nothing is
// drawn.
void Xl_DrawTabCaption(XlWriter& xl, const ISPerPage& entry, POINT anchor, bool portrait, LONG tabWidth, LONG tabHeight,
                       LONG textPosition, LONG rx, LONG ry);
