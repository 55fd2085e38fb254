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
    platform::SetSandboxRoot((std::filesystem::temp_directory_path() / "qelmar-paper-bench").string());
    platform::MountDirectory(platform::kPrinterDriverDirectory, QELMAR_DRIVER_DIR);
    const std::u16string path = std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_U.DLL";
    HMODULE library = LoadLibraryW(path.c_str());
    if (!library) {
        state.SkipWithError("QELMAR_U cannot be loaded");
        return;
    }
    Mdl_LibraryEntry(library, DLL_PROCESS_ATTACH, nullptr);
    std::vector<BYTE> sheet(sheet_context::kSize);
    auto block = std::make_unique<DModeBlock>();
    std::memset(block.get(), 0, sizeof(DModeBlock));
    block->oem = Mdl_DefaultOEMDev();
    if (busy) {
        OEMDEV& r = block->oem;
        r.nDuplex = 3;
        r.bNup = 1;
        r.nNup = 2;
        r.nPageLayout = 4;
        r.bStaple = r.bFolding = 1;
        r.bNupBorder_ui = r.bPageBorder = 1;
        r.bWmk = 1;
        r.WmkInfo.nAngle = 45;
    }
    DModeBlock* pointer = block.get();
    std::memcpy(sheet.data() + sheet_context::kDModeBlock, &pointer, sizeof pointer);
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.lParam = reinterpret_cast<LPARAM>(sheet.data());
    HDC screen = GetDC(nullptr);
    HDC pane = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 240, 218);
    HGDIOBJ previous = SelectObject(pane, bitmap);
    const RECT item{0, 0, 240, 218};
    for (auto _ : state) Ui_DrawPaperView(pane, &item, &page, 0);
    SelectObject(pane, previous);
    DeleteObject(bitmap);
    DeleteDC(pane);
    ReleaseDC(nullptr, screen);
    Mdl_LibraryEntry(library, DLL_PROCESS_DETACH, nullptr);
    FreeLibrary(library);
}

BENCHMARK_CAPTURE(PaintPaperView, PortraitPage, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PaintPaperView, BookletWithFinishing, true)->Unit(benchmark::kMicrosecond);

}  // namespace
