// The layers of the paper view that show the sheet and what is printed on it: the background, the
// sheet picture, the page contents, the overlay mark, the page frame and the watermark text.
#include <algorithm>
#include <cstdlib>

#include "model/model_record.h"
#include "oemdev_values.h"
#include "preview/paper_draw.h"
#include "proc/proc_state.h"
#include "ui/ui_common.h"

namespace {

// Each layer paints into the device context it is given, choosing a numbered bitmap from the
// record's settings, and draws nothing if that bitmap does not load. Ui_DrawSheetPicture must run
// early, because it yields the sheet flag `a` and the page area on which the contents, the overlay
// mark and the page frame are centred. Ui_DrawPageFrame in turn yields the frame rectangle that
// Ui_DrawWatermarkText divides up, so it has to come before the text. Later layers paint over
// earlier ones, which makes the call order part of the picture.
constexpr int kLabelBand = 27;  // pixels at the top kept free for the label
constexpr int kBackgroundTile = 204;
constexpr int kPortraitSheet = 213;
constexpr int kLandscapeSheet = 215;

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

OEMDEV* Ui_PaperViewRecord(PageContext* context, int fromSnapshot)
{
    return fromSnapshot ? Mdl_GetOEMDevViewCopy(context) : Mdl_GetOEMDev(context);
}

void Ui_DrawPaperBackground(HDC dc, const RECT* inner, const OEMDEV* record)
{
    if (!inner) return;
    const PreviewPicture tile(kBackgroundTile);
    const SIZE step = tile.size();
    const int width = std::abs(Width(*inner)), height = std::abs(Height(*inner));
    // The step tests keep a picture of zero size from looping for ever. The last column and row
    // are cut to what remains, so a 64 pixel tile in a width of 150 is drawn 64, 64 and 22 wide.
    for (int y = 0; tile.ok() && step.cy > 0 && y < height; y += step.cy)
        for (int x = 0; step.cx > 0 && x < width; x += step.cx)
            tile.Draw(dc, inner->left + x, inner->top + y, std::min<int>(step.cx, width - x),
                      std::min<int>(step.cy, height - y), SRCCOPY);
    if (!record || !Is(record->nColorMode, ColorSelection::TwoColor)) return;
    static constexpr int kPairBadges[6] = {9956, 9964, 9960, 9962, 9966, 9958};
    // This test guards the index into the six badge ids.
    if (record->nSelectTwoColors >= 6) return;
    const PaperFacts facts = Ui_GetPaperFacts(record);
    const int a = Ui_GetSheetFlag(record);
    const PreviewPicture sheet(a ? kLandscapeSheet : kPortraitSheet);
    if (!sheet.ok()) return;
    const int d = record->nOrientation == 1 && a == 0 && !facts.booklet ? 0 : 4;
    // Centres on the area below the label band: with an inner height of 227 and d = 4 the result
    // is 27 + (200 + 4) / 2 = 129 below the inner top.
    const int y = inner->top + kLabelBand + (std::abs(Height(*inner)) - kLabelBand + d) / 2;
    Ui_DrawMaskedAt(dc, kPairBadges[record->nSelectTwoColors], 15, y);
}

// All three results are set before the first return, so the caller may pass uninitialised
// rectangles. They stay empty whenever no sheet is drawn, while `a` is still valid if there is a
// record.
void Ui_DrawSheetPicture(HDC dc, const RECT* inner, const OEMDEV* record, RECT* pageArea, int* a, RECT* sheet)
{
    *pageArea = RECT{0, 0, 0, 0};
    *sheet = RECT{0, 0, 0, 0};
    *a = record ? Ui_GetSheetFlag(record) : 0;
    if (!record || !inner) return;
    const PaperFacts facts = Ui_GetPaperFacts(record);
    const BYTE orientation = record->nOrientation;
    // A layout without booklet passes with any orientation value; the other cases need 1 or 2.
    if ((facts.booklet || !record->bLayout) && orientation != 1 && orientation != 2) return;
    int picture = 0, mask = 0, dx = 4, dy = 4;
    if (facts.booklet) {
        picture = *a ? kLandscapeSheet : kPortraitSheet;
    } else if (facts.poster) {
        // Ids advance by two per tile count because each picture is paired with a mask. A
        // landscape 3 x 3 poster without margin line setting gives 9977 + 2 = 9979, with its mask
        // at 9978.
        const int tiles = PosterSheetsPerSide(record->nNup) - 2;  // 0, 1, 2 for 2 x 2, 3 x 3, 4 x 4 tiles
        const bool landscape = orientation == 2;
        if (record->nPosterMarginLine == 0) picture = (landscape ? 9977 : 9983) + 2 * tiles;
        else picture = (landscape ? 530 : 536) + 2 * tiles;
        mask = picture - 1;
    } else if (record->bMusenToji) {
        const BYTE binding = record->nBinding;
        if (*a) {
            if (binding <= 7 || binding == 11 || (binding >= 14 && binding <= 17)) picture = 9968, dx = 30, dy = 0;
        } else if (binding == 1 || binding == 3 || binding == 5 || binding == 7 || binding == 16) {
            picture = 9974, dx = 10, dy = 30;
        } else if (binding == 0 || binding == 2 || binding == 4 || binding == 6 || binding == 10 || binding == 14 ||
                   binding == 15 || binding == 17) {
            picture = 9972, dx = 0, dy = 30;
        }
        // Bindings 8, 9, 12 and 13 have no picture for either sheet flag, 10 has none when the
        // flag is set and 11 none when it is clear. The rectangles then stay empty.
        if (!picture) return;
    } else {
        picture = *a ? kLandscapeSheet : kPortraitSheet;
    }
    // Zero means that no branch chose a mask. Only the posters keep it one id below the picture;
    // the others have it one above.
    if (!mask) mask = picture + 1;
    const MaskedPicture pair(picture, mask);
    if (!pair.ok()) return;
    const SIZE size = pair.size();
    // dx and dy are the parts of the picture at its right and bottom that do not belong to the
    // page. Adding them here centres the page rather than the whole picture: for a width of 200, a
    // picture 130 wide and dx = 30, x is 50 and the page area spans 50 to 150.
    const int x = inner->left + (std::abs(Width(*inner)) + dx - size.cx) / 2;
    const int y = inner->top + kLabelBand + (std::abs(Height(*inner)) - kLabelBand + dy - size.cy) / 2;
    pair.Draw(dc, x, y);
    *sheet = RECT{x, y, x + size.cx, y + size.cy};
    *pageArea = RECT{x, y, x + size.cx - dx, y + size.cy - dy};
}

void Ui_DrawPageContent(HDC dc, const RECT* pageArea, PageContext* context, int a, int fromSnapshot)
{
    const OEMDEV* record = Ui_PaperViewRecord(context, fromSnapshot);
    if (!record || !pageArea) return;
    const PaperFacts facts = Ui_GetPaperFacts(record);
    // Column 0 stands for automatic scaling or a scale equal to the fitting zoom, 1 for a larger
    // scale and 2 for a smaller one.
    int column = 0;
    if (!record->bScaleAuto) {
        const LONG fit = Ui_CalcFitZoom(record);
        if (record->nScale < fit) column = 2;
        else if (record->nScale > fit) column = 1;
    }
    // -1 means not split. The modes that split for a given flag must agree with Ui_IsLayoutSplit,
    // by which Ui_DrawPageFrame picks the frame around these contents.
    int row = -1;
    if (facts.booklet) {
        row = a == 1 ? 2 : 3;
    } else if (record->bLayout) {
        switch (record->nLayoutMode) {
        case 0:
        case 1: row = a == 1 ? 2 : 3; break;
        case 2: row = a == 1 ? 4 : -1; break;
        case 3: row = a == 1 ? 5 : -1; break;
        case 4: row = a == 0 ? 6 : -1; break;
        case 5: row = a == 0 ? 7 : -1; break;
        default: break;
        }
    }
    if (row < 0) row = a == 1 ? 0 : 1;
    const int n = facts.nup;
    int id;
    if (row <= 1) {
        static constexpr int kBase[3] = {259, 283, 271};
        // Each base covers twelve ids, two flags for each nup from 0 to 5. With nup 2, an enlarged
        // scale and a = 1 this is 283 + 4 + 0 = 287.
        id = kBase[column] + 2 * n + row;
    } else {
        // Split pages take 18 ids per nup, six rows of three scale columns. Nup 1, row 3 and
        // column 2 give 659 + 18 + 3 + 2 = 682.
        id = 659 + 18 * n + 3 * (row - 2) + column;
    }
    const PreviewPicture picture(id);
    if (!picture.ok()) return;
    const SIZE size = picture.size();
    const int x = pageArea->left + Width(*pageArea) / 2 - size.cx / 2;
    const int y = pageArea->top + Height(*pageArea) / 2 - size.cy / 2;
    // SRCAND lets the dark lines of the poster sheet beneath show through; SRCCOPY would wipe them
    // out.
    picture.Draw(dc, x, y, facts.poster ? SRCAND : SRCCOPY);
}

void Ui_DrawOverlayMark(HDC dc, const RECT* pageArea, const OEMDEV* record, int a)
{
    if (!record || !pageArea) return;
    // Without a model the type counts as 1, so bOverlay decides. For type 2 only the switch values
    // 2 and 3 show the mark, and for other types it is never shown.
    const LONG dialogType = Ui_Model() ? Ui_Model()->Overlay_DlgType : 1;
    const bool on = ((dialogType == 0 || dialogType == 1) && record->bOverlay) ||
                    (dialogType == 2 && (record->nOverlay_Switch_op == 2 || record->nOverlay_Switch_op == 3));
    if (!on) return;
    const PaperFacts facts = Ui_GetPaperFacts(record);
    const int W = Width(*pageArea), H = Height(*pageArea);
    if (!facts.booklet) {
        const PreviewPicture mark(a == 1 ? 331 : 332);
        if (!mark.ok()) return;
        mark.Draw(dc, pageArea->left + W / 2 - mark.size().cx / 2, pageArea->top + H / 2 - mark.size().cy / 2, SRCAND);
        return;
    }
    const MaskedPicture mark(a == 1 ? 11020 : 11018);
    if (!mark.ok()) return;
    // The offsets move the mark from the fold into one half, stopping 4 pixels short of that
    // half's centre. With H = 200, oy = 46 puts it in the lower half and -46 in the upper.
    int ox = 0, oy = 0;
    if (!facts.driverBooklet) {
        if (a == 0) oy = H / 4 - 4;
        else ox = record->nBinding == 16 ? 4 - W / 4 : W / 4 - 4;
    } else if (a == 0) {
        oy = record->nBookletOrder == 4 ? 4 - H / 4 : H / 4 - 4;
    } else {
        ox = record->nBookletOrder == 2 ? 4 - W / 4 : W / 4 - 4;
    }
    mark.Draw(dc, pageArea->left + W / 2 - mark.size().cx / 2 + ox, pageArea->top + H / 2 - mark.size().cy / 2 + oy);
}

void Ui_DrawPageFrame(HDC dc, const RECT* pageArea, const OEMDEV* record, int a, RECT* frame)
{
    *frame = RECT{0, 0, 0, 0};
    if (!record || !pageArea) return;
    const PaperFacts facts = Ui_GetPaperFacts(record);
    const bool split = Ui_IsLayoutSplit(record, a) || facts.booklet;
    const int cx = pageArea->left + Width(*pageArea) / 2, cy = pageArea->top + Height(*pageArea) / 2;
    const PreviewPicture picture(split ? (a == 1 ? 348 : 350) : (a == 1 ? 295 : 296));
    if (!picture.ok()) return;
    const SIZE size = picture.size();
    const int x = cx - size.cx / 2, y = cy - size.cy / 2;
    *frame = RECT{x, y, x + size.cx, y + size.cy};
    const int n = facts.nup;
    // The frame rectangle is already filled in here, so later layers can place themselves by it
    // even when no border is drawn.
    if ((n != 0 && record->bNupBorder_ui && record->bPageBorder == 1) ||
        (facts.booklet && facts.driverBooklet && record->bBookletBorder))
        picture.Draw(dc, x, y, SRCAND);
    if (!record->bNupBorder_ui || n < 1 || n > 5) return;
    int lines;
    if (!split) lines = (a == 1 ? 297 : 298) + 2 * (n - 1);
    else if (n == 1) lines = a == 1 ? 334 : 337;
    else lines = (a == 1 ? 337 : 338) + 2 * (n - 1);
    const PreviewPicture dividers(lines);
    if (dividers.ok()) dividers.Draw(dc, cx - dividers.size().cx / 2, cy - dividers.size().cy / 2, SRCAND);
}

void Ui_DrawWatermarkText(HDC dc, const RECT* frame, const OEMDEV* record, int a)
{
    if (!record || !frame || !record->bWmk) return;
    const WatermarkInfo& info = record->WmkInfo;
    const PaperFacts facts = Ui_GetPaperFacts(record);
    const BYTE mode = record->nLayoutMode;
    // The parts of the frame the text repeats in, and which of them a layout turns.
    RECT parts[2] = {*frame, *frame};
    int count = 1;
    bool vertical = false;  // halves one over the other
    // Two parts arise for a booklet and for the same mode and flag pairs that Ui_IsLayoutSplit
    // accepts.
    if (facts.booklet) {
        count = 2;
        vertical = a == 0;
    } else if (record->bLayout && a == 0 && (mode < 2 || mode == 4 || mode == 5)) {
        count = 2;
        vertical = true;
    } else if (record->bLayout && a == 1 && mode < 4) {
        count = 2;
    }
    if (count == 2) {
        if (vertical) {
            // The second half starts exactly where the first ends and takes the odd pixel: a
            // height of 101 gives 50 and 51.
            parts[0].bottom = frame->top + Height(*frame) / 2;
            parts[1].top = parts[0].bottom;
        } else {
            parts[0].right = frame->left + Width(*frame) / 2;
            parts[1].left = parts[0].right;
        }
    }
    // Names the part whose text position is mirrored below; -1 matches neither.
    int flipped = -1;
    if (record->bLayout && (mode == 2 || mode == 4)) flipped = 0;
    if (record->bLayout && (mode == 3 || mode == 5)) flipped = 1;
    // Halving a sheet turns its proportions, so the flag is inverted for the halves: a landscape
    // sheet with nup 1 gets one column and two rows in each half.
    const int u = count == 1 ? a : !a;
    int columns = 1, rows = 1, points = 10;
    switch (facts.nup) {
    case 1: columns = u ? 2 : 1, rows = u ? 1 : 2, points = 6; break;
    case 2: columns = 2, rows = 2, points = 4; break;
    case 3: columns = u ? 3 : 2, rows = u ? 2 : 3, points = 4; break;
    case 4: columns = 3, rows = 3, points = 3; break;
    case 5: columns = 4, rows = 4, points = 2; break;
    default: break;
    }
    if (count == 2) {
        static constexpr int kHalfPoints[6] = {6, 4, 3, 2, 1, 1};
        points = facts.nup >= 0 && facts.nup <= 5 ? kHalfPoints[facts.nup] : points;
    }
    // GDI takes the escapement in tenths of a degree, so -45 degrees becomes -450 and then 3150.
    int escapement = info.nAngle * 10;
    if (escapement < 0) escapement += 3600;
    else if (escapement > 3600) escapement -= 3600;
    LOGFONTW logical{};
    static constexpr char16_t kFace[] = u"Times New Roman";
    for (size_t i = 0; i < sizeof kFace / sizeof kFace[0]; ++i) logical.lfFaceName[i] = kFace[i];
    logical.lfWeight = 400;
    logical.lfCharSet = DEFAULT_CHARSET;
    // A negative height asks for the character height without internal leading; 6 points at 96 dpi
    // give -8.
    logical.lfHeight = -Ui_MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
    logical.lfEscapement = logical.lfOrientation = escapement;
    BYTE red = GetRValue(info.crColor), green = GetGValue(info.crColor), blue = GetBValue(info.crColor);
    if (info.bBkGrnd) {
        // Halving before adding 125 keeps the value within a byte: 0 becomes 125 and 255 becomes
        // 252.
        red = static_cast<BYTE>(red / 2 + 125);
        green = static_cast<BYTE>(green / 2 + 125);
        blue = static_cast<BYTE>(blue / 2 + 125);
    }
    // The weights add up to 100, so the result stays within a byte. Pure red gives 76, or 163
    // after the lightening above.
    const BYTE grey = static_cast<BYTE>((red * 30 + green * 59 + blue * 11) / 100);
    static constexpr char16_t kText[] = u"********";
    constexpr int kTextLength = 8;
    // The tables' row; an angle beyond one turn either way (a stored record may hold any value)
    // is brought into the tables' range rather than read outside them.
    const int e = escapement >= 0 && escapement <= 3600 ? escapement : (escapement % 3600 + 3600) % 3600;
    // 3600 is a possible index, so both tables need 3601 entries. Their values are in thousandths,
    // hence the division by 1000 below.
    const int s = Ui_SineTable()[e], c = Ui_CosineTable()[e];
    SetBkMode(dc, TRANSPARENT);
    for (int p = 0; p < count; ++p) {
        const RECT& part = parts[p];
        // If no font can be created, the text is still drawn in the font the context already has.
        HFONT font = CreateFontIndirectW(&logical);
        HGDIOBJ previousFont = font ? SelectObject(dc, font) : nullptr;
        const COLORREF previousColour = SetTextColor(dc, RGB(grey, grey, grey));
        const int width = Width(part), height = Height(part);
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < columns; ++i) {
                // Both edges are scaled from the full size, so neighbouring cells meet without
                // gaps: a width of 100 in three columns is cut at 33 and 67.
                RECT cell{part.left + Ui_MulDiv(width, i, columns), part.top + Ui_MulDiv(height, j, rows),
                          part.left + Ui_MulDiv(width, i + 1, columns), part.top + Ui_MulDiv(height, j + 1, rows)};
                SIZE extent{};
                GetTextExtentPoint32W(dc, kText, kTextLength, &extent);
                const int cx = Ui_MulDiv(extent.cx, 1, 2), cy = Ui_MulDiv(extent.cy, 1, 2);
                const int cellWidth = cell.right - cell.left, cellHeight = cell.bottom - cell.top;
                // Finds the text origin that puts the middle of the rotated text on the cell
                // centre. For an extent of 40 x 10 it lies 20 left and 5 above at 0 degrees, and 5
                // left and 20 below at 90 degrees.
                int x = Ui_MulDiv(-s * cy - c * cx, 1, 1000) + cell.left + cellWidth / 2;
                int y = Ui_MulDiv(s * cx - c * cy, 1, 1000) + cell.top + cellHeight / 2;
                // A position of 34 to 100 either way shifts the text by a third of the cell;
                // anything else leaves it centred on that axis. sy is negative because a positive
                // py means up while y grows downwards.
                int sx = cellWidth / 3, sy = -(cellHeight / 3);
                if (p == flipped) sx = -sx, sy = -sy;
                const LONG px = info.ptWmkPos.x, py = info.ptWmkPos.y;
                if (px >= -100 && px <= -34) x -= sx;
                else if (px >= 34 && px <= 100) x += sx;
                if (py >= -100 && py <= -34) y -= sy;
                else if (py >= 34 && py <= 100) y += sy;
                // Clipping to the cell keeps long or slanted text out of its neighbours.
                ExtTextOutW(dc, x, y, ETO_CLIPPED, &cell, kText, kTextLength, nullptr);
            }
        }
        SetTextColor(dc, previousColour);
        if (font) {
            // The font must be out of the context before it is deleted.
            SelectObject(dc, previousFont);
            DeleteObject(font);
        }
    }
}
