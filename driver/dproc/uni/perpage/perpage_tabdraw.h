// One tab of a tab sheet drawn to scale with its caption, for the previews of the per-page
// dialogs: the outline of the tab fitted into an area, and the caption lines placed in it by the
// entry's orientation and positions. The figures are computed apart from the drawing so that the
// previews and their tests share them.
#pragma once

#include <string>
#include <vector>

#include "devmode/user_registry.h"
#include "proc/proc_context.h"
#include "win/gdi32.h"
#include "win/user32.h"

// The outline of a tab: P0..P7 from the sheet's cut edge round the tab, the inset B of its
// slanted ends and the caption height T in pixels. `drawn` is false when there is nothing to draw.
struct TabShape {
    bool drawn = false;
    POINT outline[8] = {};
    LONG inset = 0;
    LONG textHeight = 0;
};
// The tab of `tab` for the entry's caption size on paper `paper` (width, length in 0.1 mm), fitted
// into `area`, whose left and top edges move to where the tab is placed. Nothing for a caption
// size or paper length of 0, a tab count outside 1 to 15 or a paper too short for its spaces.
TabShape Dlg_TabShapeOf(const ISPerPage& entry, const TabPaper& tab, RECT* area, SIZE paper);

// One caption line as it is drawn: its start, its text alignment (TA_LEFT, TA_CENTER or TA_RIGHT
// with TA_TOP) and its text.
struct TabCaptionLine {
    POINT at;
    UINT align;
    std::u16string text;
};
// The lines of the entry's caption in the tab of `outline` (empty lines are counted, not drawn).
std::vector<TabCaptionLine> Dlg_TabCaptionLines(const POINT outline[8], const ISPerPage& entry, LONG inset,
                                                LONG textHeight);

void Dlg_DrawTabShape(HDC dc, const PageContext* context, const ISPerPage* entry, const TabPaper* tab, RECT* area,
                      SIZE paper);
void Dlg_DrawTabText(HDC dc, const POINT outline[8], const ISPerPage* entry, LONG inset, LONG textHeight);

// ---- Pictures of the image library in the previews ----
// Picture `image` of the image library drawn at (x, y) at its own size through mask `mask` (the
// mask with AND, then the picture with XOR); the picture's size, or {0, 0} when either cannot be
// loaded (nothing is drawn then).
SIZE Dlg_DrawLibraryPicture(HDC dc, int x, int y, WORD image, WORD mask);
// The size of picture `image` of the image library; {0, 0} when it cannot be loaded.
SIZE Dlg_LibraryPictureSize(WORD image);
// Picture `image` of the image library repeated over `area`, from its top-left corner; nothing
// when it cannot be loaded.
void Dlg_TileLibraryPicture(HDC dc, const RECT& area, WORD image);

// An owner-drawn item's picture composed off screen: a memory context of the item's size, copied
// to the item at once when the canvas goes, so that a preview never shows half drawn. `dc()` is
// null for an empty item or when no canvas could be made; nothing is copied then.
class ItemCanvas {
public:
    explicit ItemCanvas(const DRAWITEMSTRUCT* item);
    ~ItemCanvas();
    ItemCanvas(const ItemCanvas&) = delete;
    ItemCanvas& operator=(const ItemCanvas&) = delete;
    HDC dc() const { return dc_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    const DRAWITEMSTRUCT* item_;
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP canvas_ = nullptr;
    HGDIOBJ old_ = nullptr;
};
