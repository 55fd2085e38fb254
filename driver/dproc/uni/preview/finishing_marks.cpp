// The finishing marks of the paper view: binding edge, punch holes, staples, the edge a duplex
// sheet turns over, and for booklets the shaded half and the small finishing icon.
#include "model/model_record.h"
#include "model/sheet_helpers.h"
#include "preview/paper_draw.h"
#include "proc/proc_state.h"
#include "ui/ui_common.h"

namespace {

// The page area inset by 1 on every side.
RECT Inset(const RECT& r) { return RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}; }

// True selects drawing by the raw nBinding code in Ui_DrawBindingEdge and suppresses the punch
// marks altogether. Without a model it is false.
bool FourBind() { return Ui_Model() && Ui_Model()->BindingEdge; }

BYTE BindingPosition(const OEMDEV* record) { return Mdl_GetBindingPosition(Ui_Model(), record->nOrientation, record); }

enum class Corner { TopLeft, TopRight, BottomLeft };

// Places the picture with its own corner on the matching corner of p, which is why the right and
// bottom cases subtract the picture's size. A picture that did not load draws nothing.
void DrawAt(HDC dc, int picture, const RECT& p, Corner corner)
{
    const MaskedPicture pair(picture);
    if (!pair.ok()) return;
    const SIZE size = pair.size();
    switch (corner) {
    case Corner::TopLeft: pair.Draw(dc, p.left, p.top); break;
    case Corner::TopRight: pair.Draw(dc, p.right - size.cx, p.top); break;
    case Corner::BottomLeft: pair.Draw(dc, p.left, p.bottom - size.cy); break;
    }
}

// The picture of `value` among sets of values: {set, picture} rows ending with a zero picture.
struct ValueSet {
    // Unused places are 0, and PictureOf skips them.
    BYTE values[3];
    int picture;
};
// Searches exactly count rows and returns the first match. A value of 0 never matches, and a
// result of 0 tells the callers to draw nothing.
int PictureOf(const ValueSet* sets, int count, BYTE value)
{
    for (int i = 0; i < count; ++i)
        for (BYTE v : sets[i].values)
            if (v != 0 && v == value) return sets[i].picture;
    return 0;
}

}  // namespace

// Booklets get a fold line in the middle and nothing else. Other sheets get an edge picture chosen
// either by the raw nBinding code, when FourBind() holds, or by the binding position.
void Ui_DrawBindingEdge(HDC dc, const RECT* pageArea, const OEMDEV* record, int a)
{
    if (!record || !pageArea || record->bMusenToji) return;
    const RECT p = Inset(*pageArea);
    const bool thick = record->bBinding != 0;
    const PaperFacts facts = Ui_GetPaperFacts(record);
    if (facts.booklet) {
        // The fold line, drawn as a black line over the sheet.
        const PreviewPicture fold(a == 0 ? (thick ? 11022 : 11062) : (thick ? 11023 : 11063));
        if (!fold.ok()) return;
        int ox, oy;
        if (!facts.driverBooklet) {
            if (a == 0) ox = -2, oy = -4;
            else ox = record->nBinding == 16 ? 4 : -4, oy = -2;
        } else if (a == 0) {
            ox = -2, oy = record->nBookletOrder == 4 ? 4 : -4;
        } else {
            ox = record->nBookletOrder == 2 ? 4 : -4, oy = -2;
        }
        const SIZE size = fold.size();
        // SRCAND keeps the sheet visible under the white parts of the picture, so only its dark
        // parts show.
        fold.Draw(dc, p.left + (p.right - p.left) / 2 - size.cx / 2 + ox,
                  p.top + (p.bottom - p.top) / 2 - size.cy / 2 + oy, SRCAND);
        return;
    }
    const int step = thick ? 2 : 0;  // the thick picture follows the thin one's pair
    if (FourBind()) {
        // Indexed by nBinding 0 to 7, without regard to a. Code 3 with a thick edge gives 433 + 2
        // = 435 at the bottom left. Only codes 10 and 11 depend on a, and the remaining codes draw
        // nothing.
        static constexpr struct {
            int picture;
            Corner corner;
        } kCodes[8] = {{437, Corner::TopLeft},    {437, Corner::TopRight},  {433, Corner::TopLeft},
                       {433, Corner::BottomLeft}, {445, Corner::TopLeft},   {445, Corner::TopRight},
                       {441, Corner::TopLeft},    {441, Corner::BottomLeft}};
        const BYTE code = record->nBinding;
        if (code < 8) DrawAt(dc, kCodes[code].picture + step, p, kCodes[code].corner);
        else if (code == 10) DrawAt(dc, (a == 1 ? 433 : 437) + step, p, Corner::TopLeft);
        else if (code == 11) DrawAt(dc, (a == 1 ? 445 : 441) + step, p, Corner::TopLeft);
        return;
    }
    const BYTE c = BindingPosition(record);
    if (c >= 14 && c <= 16) {
        // The picture depends on the binding position c, but the corner depends on the record's
        // own nBinding.
        DrawAt(dc, (a == 1 ? 445 : 437) + step, p, record->nBinding == 16 ? Corner::TopRight : Corner::TopLeft);
    } else if (c == 17) {
        DrawAt(dc, (a == 1 ? 433 : 441) + step, p, Corner::TopLeft);
    }
}

// Picks a strip in two steps: binding position and a choose a table, then nPunchNum chooses the
// row. Booklets and four-edge binding models get no punch marks.
void Ui_DrawPunchMarks(HDC dc, const RECT* pageArea, OEMDEV* record, int a)
{
    if (!record || !pageArea || !record->bPunch || record->bMusenToji || FourBind()) return;
    if (Ui_GetPaperFacts(record).booklet) return;
    // Must run before the binding position and nPunchNum are read, so that both come from the
    // adjusted record. This call is why record is not const here.
    Ui_AdjustPunchNum(record);  // the caller restores the record after the paint
    const BYTE c = BindingPosition(record);
    // Strips of the groups of punch values, by binding position and sheet.
    static constexpr ValueSet kTopLandscape[] = {{{1, 6}, 10008}, {{2, 9}, 10012}, {{3, 12}, 10016}, {{15}, 10054}};
    static constexpr ValueSet kSidePortrait[] = {
        {{1, 4, 5}, 10010}, {{2, 7, 8}, 10014}, {{3, 10, 11}, 10018}, {{13, 14}, 10056}};
    static constexpr ValueSet kTopPortrait[] = {{{1, 6}, 10020}, {{2, 9}, 10024}, {{3, 12}, 10028}, {{15}, 10058}};
    static constexpr ValueSet kSideLandscape[] = {
        {{1, 4, 5}, 10022}, {{2, 7, 8}, 10026}, {{3, 10, 11}, 10030}, {{13, 14}, 10060}};
    const ValueSet* sets = nullptr;
    int count = 4;
    switch (c) {
    case 10: sets = a == 1 ? kTopLandscape : kSidePortrait; break;
    // The comma sets count for both tables. With 3 rows the last one is out of reach, so punch
    // values 13 to 15 draw nothing at position 11.
    case 11: sets = a == 1 ? kTopPortrait : kSideLandscape, count = 3; break;
    case 15:
    case 16: sets = a == 1 ? kSideLandscape : kSidePortrait; break;
    case 17: sets = a == 1 ? kTopLandscape : kTopPortrait; break;
    default: return;
    }
    // For example, position 17 with a of 1 and nPunchNum 9 finds the second row of kTopLandscape,
    // picture 10012.
    const int picture = PictureOf(sets, count, record->nPunchNum);
    if (picture) DrawAt(dc, picture, Inset(*pageArea), record->nBinding == 16 ? Corner::TopRight : Corner::TopLeft);
}

// Tries three cases in order: booklets get a mark at the fold, centre stapling gets a mark at the
// middle of one edge, and everything else goes through the tables by binding position and staple
// mode. Either bStaple or bCenterStapleFold is enough to get past the first checks.
void Ui_DrawStapleMarks(HDC dc, const RECT* pageArea, const OEMDEV* record, int a)
{
    if (!record || !pageArea || record->bMusenToji) return;
    if (!record->bStaple && !record->bCenterStapleFold) return;
    const PaperFacts facts = Ui_GetPaperFacts(record);
    const BYTE c = BindingPosition(record);
    if (facts.booklet) {
        // Saddle stitching at the fold, centred on the page area.
        int picture = 0, ox = 0, oy = 0;
        // Without a driver booklet, the side for a nonzero a comes from the binding position, and
        // a position not listed leaves picture at 0, so nothing is drawn. A driver booklet goes by
        // nBookletOrder and always ends up with a picture.
        if (!facts.driverBooklet) {
            if (a == 0) picture = 10002, oy = -4;
            else if (c == 16) picture = 10006, ox = 5;
            else if (c == 14 || c == 15 || c == 17) picture = 10004, ox = -4;
        } else if (a == 0) {
            if (record->nBookletOrder == 4) picture = 11064, oy = 5;
            else picture = 10002, oy = -4;
        } else if (record->nBookletOrder == 2) {
            picture = 10006, ox = 5;
        } else {
            picture = 10004, ox = -4;
        }
        const MaskedPicture pair(picture);
        if (!picture || !pair.ok()) return;
        const RECT& p = *pageArea;
        pair.Draw(dc, p.left + (p.right - p.left) / 2 - pair.size().cx / 2 + ox,
                  p.top + (p.bottom - p.top) / 2 - pair.size().cy / 2 + oy);
        return;
    }
    const RECT p = Inset(*pageArea);
    // When both staple flags are set, bStaple wins and the tables below apply, unless the mode is
    // 8. The mark sits at the middle of the left edge when a is 0, otherwise at the middle of the
    // top edge.
    if ((record->bCenterStapleFold && !record->bStaple) || record->nStapleMode == 8) {
        const MaskedPicture pair(a == 0 ? 10002 : 10004);
        if (!pair.ok()) return;
        if (a == 0) pair.Draw(dc, p.left, p.top + (p.bottom - p.top) / 2 - pair.size().cy / 2);
        else pair.Draw(dc, p.left + (p.right - p.left) / 2 - pair.size().cx / 2, p.top);
        return;
    }
    static constexpr ValueSet kLeftPortrait[] = {{{1, 3}, 9990}, {{2, 5}, 9998}};
    static constexpr ValueSet kLeftLandscape[] = {{{1, 3}, 9988}, {{2, 5}, 10004}};
    static constexpr ValueSet kRightPortrait[] = {{{1, 4}, 9994}, {{2, 6}, 10000}};
    static constexpr ValueSet kRightLandscape[] = {{{1, 4}, 9992}, {{2, 6}, 10006}};
    static constexpr ValueSet kTopPortrait[] = {{{1, 3}, 9990}, {{4}, 9994}, {{2, 7}, 10002}};
    static constexpr ValueSet kTopLandscape[] = {{{1, 3}, 9988}, {{4}, 9992}, {{2, 7}, 9996}};
    static constexpr ValueSet kCode2Landscape[] = {{{4}, 9992}};
    static constexpr ValueSet kCode6Portrait[] = {{{3}, 9988}};
    const ValueSet* sets = nullptr;
    int count = 0;
    switch (c) {
    case 0:
    case 14:
    case 15: sets = a ? kLeftLandscape : kLeftPortrait, count = 2; break;
    case 5:
    case 16: sets = a ? kRightLandscape : kRightPortrait, count = 2; break;
    case 17: sets = a ? kTopLandscape : kTopPortrait, count = 3; break;
    // Positions 2 and 6 have a table for only one value of a. The other leaves sets null, so the
    // check below must come before PictureOf uses it.
    case 2: sets = a ? kCode2Landscape : nullptr, count = 1; break;
    case 6: sets = a ? nullptr : kCode6Portrait, count = 1; break;
    default: break;
    }
    if (!sets) return;
    const BYTE mode = record->nStapleMode;
    const int picture = PictureOf(sets, count, mode);
    if (!picture) return;
    // The tables hold no corner, so it is worked out here. Position 17 goes right only for mode 4
    // with a of 0, where picture 9994 is used; with a nonzero, the same mode draws 9992 at the
    // left.
    const bool right = c == 2 || c == 5 || c == 16 || (c == 17 && mode == 4 && a == 0);
    DrawAt(dc, picture, p, right ? Corner::TopRight : Corner::TopLeft);
}

// Reduces the binding to an index k from 0 to 7, which selects both the strip picture and the edge
// it lies on. Only nDuplex 2 to 4 draws anything, and bMusenToji is not consulted here, unlike in
// the other edge marks.
void Ui_DrawDuplexEdge(HDC dc, const RECT* pageArea, const OEMDEV* record, int a)
{
    if (!record || !pageArea || record->nDuplex < 2 || record->nDuplex > 4) return;
    const BYTE c = BindingPosition(record);
    int k;
    switch (c) {
    case 10: k = a == 1 ? 2 : 0; break;
    case 11: k = a == 1 ? 4 : 6; break;
    case 15: k = a == 1 ? 4 : 0; break;
    case 16: k = a == 1 ? 5 : 1; break;
    case 17: k = a == 1 ? 2 : 6; break;
    // Other positions use nBinding itself as the index, so k can be out of range until the check
    // before kStrips is read.
    default: k = record->nBinding; break;
    }
    // The booklet order replaces the k found above; an order outside 1 to 4 keeps it.
    if (Ui_GetPaperFacts(record).driverBooklet) {
        switch (record->nBookletOrder) {
        case 1: k = a == 1 ? 4 : 0; break;
        case 2: k = a == 1 ? 5 : 1; break;
        case 3: k = a == 1 ? 2 : 6; break;
        case 4: k = a == 1 ? 3 : 7; break;
        default: break;
        }
    }
    static constexpr int kStrips[8] = {11008, 11006, 11004, 11048, 11002, 11000, 11010, 11050};
    if (k < 0 || k > 7) return;
    const MaskedPicture strip(kStrips[k]);
    if (!strip.ok()) return;
    const RECT& p = *pageArea;
    const SIZE size = strip.size();
    // The offsets let the strip stick out past the page area. With p.right at 200 and a strip 20
    // wide, k of 0 draws from 186 to 206.
    switch (k) {
    case 0:
    case 4: strip.Draw(dc, p.right - size.cx + 6, p.top - 2); break;
    case 1:
    case 5: strip.Draw(dc, p.left - 2, p.top - 2); break;
    case 2:
    case 6: strip.Draw(dc, p.left - 2, p.bottom - size.cy + 6); break;
    default: strip.Draw(dc, p.left - 2, p.top - 4); break;
    }
}

// Shades one half of the sheet, measured from the sheet rectangle; the page area is not used. With
// a of 0 the halves are upper and lower, otherwise left and right.
void Ui_DrawBookletHalf(HDC dc, const RECT*, const RECT* sheet, const OEMDEV* record, int a)
{
    if (!record || !sheet) return;
    const PaperFacts facts = Ui_GetPaperFacts(record);
    if (!facts.booklet) return;
    const RECT& s = *sheet;
    const int width = s.right - s.left, height = s.bottom - s.top;
    // Without a driver booklet the second half is possible only when a is 1, so a of 0 always
    // shades the upper half.
    const bool secondHalf = facts.driverBooklet ? (a == 0 ? record->nBookletOrder == 4 : record->nBookletOrder == 2)
                                                : (a == 1 && record->nBinding == 16);
    if (a == 0) {
        if (secondHalf) Ui_DrawMaskedAt(dc, 11052, s.left - 2, s.top + height / 2 - 3);
        else Ui_DrawMaskedAt(dc, 11016, s.left - 2, s.top);
    } else if (secondHalf) {
        Ui_DrawMaskedAt(dc, 11014, s.left + width / 2 - 3, s.top - 2);
    } else {
        Ui_DrawMaskedAt(dc, 11012, s.left, s.top - 2);
    }
}

// Combines a direction and a finishing state into one picture number. For a of 0 or 1, the
// direction follows the same conditions as the half shaded by Ui_DrawBookletHalf.
void Ui_DrawBookletFinishIcon(HDC dc, const RECT* sheet, const OEMDEV* record, int a)
{
    if (!record || !sheet) return;
    const PaperFacts facts = Ui_GetPaperFacts(record);
    if (!facts.booklet) return;
    int direction;
    if (!facts.driverBooklet) direction = a == 1 ? (record->nBinding == 16 ? 1 : 0) : 2;
    else if (a == 0) direction = record->nBookletOrder == 4 ? 3 : 2;
    else direction = record->nBookletOrder == 2 ? 1 : 0;
    int state;
    // The combined state is tested first, since a record with both flags would otherwise stop at
    // folding alone.
    if ((record->bStaple && record->bFolding) || record->bCenterStapleFold) state = 3;
    else if (record->bFolding) state = 2;
    else if (record->bStaple) state = 1;
    else state = 0;
    // Each direction has four pictures, two numbers apart. Direction 1 with state 3 gives 11040 +
    // 6 = 11046.
    static constexpr int kFirstIcon[4] = {11032, 11040, 11024, 11054};
    Ui_DrawMaskedAt(dc, kFirstIcon[direction] + 2 * state, 5, sheet->top);
}
