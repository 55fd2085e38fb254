// What the drawing entries share: the drawing host over a PDEV, the brush realization check and
// the mirrored copy of a source bitmap (render_draw_support.cpp).
#pragma once

#include <optional>

#include "draw/xl_draw.h"
#include "core/render_ddi.h"
#include "core/render_pdev.h"

// The drawing layer's questions answered from one PDEV: its OEMDEV, the job's image settings,
// the model record and QELMAR_J loaded beside QELMAR_X for one image at a time.
class RenderDrawHost final : public XlDrawHost {
public:
    explicit RenderDrawHost(RenderPdev* pdev);
    const XlDrawSettings& DrawSettings() override { return settings_; }
    XlImageJob ImageJob() override;
    int WatermarkDrawType() override;
    bool PosterLayout() override;
    XlJpegEncodeProc LoadJpegEncoder() override;
    void FreeJpegEncoder() override;

private:
    RenderPdev* pdev_;
    XlDrawSettings settings_{};
};

// ROP3 of a fill or text drawn while the model draws the watermark behind the page (DPSoa: the
// destination ANDed with the pattern ORed with the source), so that what the page already holds
// stays over the watermark.
constexpr BYTE kRopWatermarkBehind = 0xA8;

// The PDEV of a drawing call's surface, or null (the engine then draws, or the call fails).
RenderPdev* Rnd_DrawingPdev(SURFOBJ* surface);
// Marks the page drawn on; true when output is cancelled (the call then draws nothing).
bool Rnd_DrawingCancelled(RenderPdev* pdev);
// The checked context of a drawing entry that draws on its own: the PDEV of the call's surface,
// the page marked drawn on, the entry's drawing switch on, and the drawing layer over the PDEV.
// When the entry must not draw, Refusal() holds what it returns: FALSE without a PDEV of this
// driver or with the switch off, TRUE (nothing drawn) when output is cancelled.
class DrawingEntry {
public:
    // `requiredSwitches`: bits of the settings' drawing switches the entry needs.
    DrawingEntry(SURFOBJ* surface, DWORD requiredSwitches);
    std::optional<BOOL> Refusal() const { return refusal_; }
    // Only when there is no refusal.
    RenderPdev* Pdev() const { return pdev_; }
    XlDraw& Draw() { return *draw_; }
    RenderDrawHost& Host() { return *host_; }

private:
    RenderPdev* pdev_;
    std::optional<BOOL> refusal_;
    std::optional<RenderDrawHost> host_;
    std::optional<XlDraw> draw_;
};

// NewPath, written by the drawing entries themselves.
void Rnd_WriteNewPath(RenderPdev* pdev);

// 1 when the brush draws (a solid colour, or a realization of kind 1, 11, 21 or 22), else 0.
// Realizes a brush that has no realization yet (BRUSHOBJ_pvGetRbrush calls DrvRealizeBrush).
int Rnd_EnsureBrushRealized(RenderPdev* pdev, BRUSHOBJ* brush);

// Mirror flags of Rnd_MirrorBits.
constexpr DWORD kMirrorHorizontal = 0x1;
constexpr DWORD kMirrorVertical = 0x2;
// A mirrored copy of a bitmap's rows (rowBytes apart, negative for bottom-up), allocated with
// Rnd_AllocZeroed; null without a mirror flag, for an unknown format or without memory.
// `padding` receives the bits beyond the pixels at the end of each row for a horizontal mirror.
BYTE* Rnd_MirrorBits(const BYTE* bits, LONG width, LONG height, ULONG format, LONG rowBytes, DWORD mirror,
                     LONG* padding);

// The body of DrvRealizeBrush: a hatch, pattern or solid realization stored with the brush.
// False when memory runs out (ERROR_INSUFFICIENT_BUFFER) or a grey conversion fails.
bool Rnd_RealizeBrush(XlDraw& draw, RenderPdev* pdev, BRUSHOBJ* brush, SURFOBJ* pattern, XLATEOBJ* xlate, ULONG hatch);
