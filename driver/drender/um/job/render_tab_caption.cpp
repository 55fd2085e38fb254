// Tab captions as glyph outlines: the entry's font made at its size on a screen context mapped
// at 0.1 mm (window extent 254, viewport extent the device resolution), its lines measured
// there, laid out in the tab by the entry's positions, and written as filled paths.
#include "job/render_tab_caption.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/truetype_lookup.h"
#include "text/glyph_outline_path.h"
#include "win/gdi32.h"

namespace {

LONG MulDiv254(LONG value, LONG resolution)
{
    return static_cast<LONG>(static_cast<long long>(value) * resolution / 254);
}

// The caption's lines, split at CR LF (a bare LF also ends a line).
std::vector<std::u16string> CaptionLines(const ISPerPage& entry)
{
    std::vector<std::u16string> lines(1);
    for (size_t i = 0; i < 301 && entry.szTabText[i] != 0; ++i) {
        const char16_t c = entry.szTabText[i];
        if (c == u'\r') continue;
        if (c == u'\n') lines.emplace_back();
        else lines.back() += c;
    }
    return lines;
}

// The entry's caption font, as QELMAR_C's print-time tab text chooses it.
HFONT CaptionFont(HDC dc, const ISPerPage& entry, bool portrait, bool notL270)
{
    const LOGFONTW font = Mdl_TabCaptionFont(dc, entry, portrait, notL270);
    return CreateFontIndirectW(&font);
}

}  // namespace

void Xl_DrawTabCaption(XlWriter& xl, const ISPerPage& entry, POINT anchor, bool portrait, LONG tabWidth, LONG tabHeight,
                       LONG textPosition, LONG rx, LONG ry, bool notL270)
{
    const bool vertical = entry.nOrient == 1;
    // A screen context of its own serves as the reference for the font's metrics and outlines.
    HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    if (!dc) return;
    const int saved = SaveDC(dc);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 254, 254, nullptr);
    SetViewportExtEx(dc, rx, ry, nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    HFONT font = CaptionFont(dc, entry, portrait, notL270);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    if (font) {
        // Lines measured in 0.1 mm; an empty line takes the height of a blank.
        const std::vector<std::u16string> lines = CaptionLines(entry);
        std::vector<SIZE> extents;
        LONG widest = 0, heights = 0;
        for (const std::u16string& line : lines) {
            SIZE size{};
            if (line.empty()) GetTextExtentPoint32W(dc, u" ", 1, &size), size.cx = 0;
            else GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
            extents.push_back(size);
            widest = std::max(widest, size.cx);
            heights += size.cy;
        }
        const LONG across = portrait ? rx : ry;
        const LONG along = portrait ? ry : rx;
        const LONG widestDevice = Xl_LogicalToDevice(dc, widest);
        // The text position (millimetres, from the stored list) in device units, held to the
        // page's coordinate range: a wild value would overflow here and in the layout's sums.
        const LONG textOffset = static_cast<LONG>(
            std::clamp<long long>(static_cast<long long>(MulDiv254(textPosition, across)) * 10, -32767, 32767));
        const TabTextOffsets offsets =
            Udc_TabTextOffsets(vertical, entry.nPositionH, entry.nPositionV, MulDiv254(tabWidth, across),
                               MulDiv254(tabHeight, along), widestDevice, Xl_LogicalToDevice(dc, heights), textOffset);
        const int angle = Udc_TabTextAngle(portrait, vertical, notL270);
        // Each line fills its measured cell across the lines: the glyphs stand on the baseline,
        // the font's ascent below the cell's top, so that descenders stay within the block the
        // layout measured (as text drawn top-aligned on the job's device context stands).
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        LONG top = offsets.across;
        for (size_t i = 0; i < lines.size(); ++i) {
            const LONG cell = Xl_LogicalToDevice(dc, extents[i].cy);
            const LONG v =
                top + (metrics.tmHeight > 0
                           ? static_cast<LONG>(static_cast<long long>(cell) * metrics.tmAscent / metrics.tmHeight)
                           : cell);
            top += cell;
            if (lines[i].empty()) continue;
            const LONG u = offsets.along + Udc_TabLineOffset(vertical, entry.nPositionV, widestDevice,
                                                             Xl_LogicalToDevice(dc, extents[i].cx));
            const POINT turned = Udc_TurnTabPoint(portrait, vertical, notL270, u, v);
            Xl_WriteGlyphOutlineText(xl, dc, reinterpret_cast<const WCHAR*>(lines[i].c_str()),
                                     static_cast<int>(lines[i].size()), 0, angle, anchor.x + turned.x,
                                     anchor.y + turned.y);
        }
        SelectObject(dc, old);
        DeleteObject(font);
    }
    RestoreDC(dc, saved);
    DeleteDC(dc);
}
