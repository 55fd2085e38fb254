// What the fuzz targets of the driver's settings, escapes and command templates share: a printer
// of this build's driver in a sandbox of their own, and a PDEV of the rendering core opened on it
// once per process, so that each input costs only the call it fuzzes.
#pragma once

#include <string>
#include <vector>

#include "render_pdev.h"
#include "win/engine_harness.h"

namespace fuzz_render {

struct FuzzPrinter {
    std::u16string name;        // "norvik 8840P"
    HANDLE printer = nullptr;   // open for everything; no spooler job is started on it
    std::vector<BYTE> devmode;  // the printer's DEVMODE with every per-page and finishing option usable
};

// Once per process: a sandbox of its own under the temporary folder (removed at exit) with its
// state kept in memory, this build's driver folder mounted as the spooler's, the model data of
// this process loaded and the 8840P printer installed. Aborts when any of it fails.
const FuzzPrinter& Printer();

// Once per process: QELMAR_G loaded and a PDEV with its surface enabled for the printer's DEVMODE
// with the per-page list in use, and the document started (the command templates are loaded).
// Writes to the spooler fail at once, as no spooler job is open: nothing reaches a file.
RenderPdev* OpenPdev(platform::engine::DriverSession** session = nullptr);

// A copy of the whole PDEV as OpenPdev left it; RestorePdev puts it back after the per-page list
// the input left behind is freed, so the next input starts from the same state.
void RestorePdev(RenderPdev* pdev);

// True when every byte of the PDEV is as OpenPdev left it (as after RestorePdev).
bool IsAsOpened(const RenderPdev* pdev);

}  // namespace fuzz_render
