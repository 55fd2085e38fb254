// Painting the paper view, which the pages repaint after every change: every layer's pictures
// loaded from QELMAR_R, composed in a memory bitmap and copied to a pane of 240 x 218 pixels. A
// plain portrait page, and a busy sheet (booklet of 4-up pages with staples, folding, watermark
// text and two-sided printing).
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_sheet.h"
#include "devmode/doc_defaults.h"
#include "preview/preview.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "win/gdi32.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/prsht.h"
#include "win/user32_paint.h"

namespace {

void PaintPaperView(benchmark::State& state, bool busy)
{
    bench_sheet::AttachedLibrary library(state, "qelmar-paper-bench");
    if (!library.loaded()) return;
    bench_sheet::Sheet sheet;
    if (busy) {
        OEMDEV& r = sheet.block->oem;
        r.nDuplex = 3;
        r.bNup = 1;
        r.nNup = 2;
        r.nPageLayout = 4;
        r.bStaple = r.bFolding = 1;
        r.bNupBorder_ui = r.bPageBorder = 1;
        r.bWmk = 1;
        r.WmkInfo.nAngle = 45;
    }
    HDC screen = GetDC(nullptr);
    HDC pane = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 240, 218);
    HGDIOBJ previous = SelectObject(pane, bitmap);
    const RECT item{0, 0, 240, 218};
    for (auto _ : state) Ui_DrawPaperView(pane, &item, &sheet.page, 0);
    SelectObject(pane, previous);
    DeleteObject(bitmap);
    DeleteDC(pane);
    ReleaseDC(nullptr, screen);
}

BENCHMARK_CAPTURE(PaintPaperView, PortraitPage, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PaintPaperView, BookletWithFinishing, true)->Unit(benchmark::kMicrosecond);

}  // namespace
