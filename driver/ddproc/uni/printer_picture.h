// The printer picture of the preview pane: which options are installed, which finisher
// combination they make, and the layer bitmaps of QELMAR_D that draw it. The tables live in
// printer_picture_tables.cpp, the drawing in printer_picture.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "printer_view_request.h"
#include "win/gdi32.h"

// What the device options say is installed (0 = not installed).
struct InstalledOptionSummary {
    int32_t machine;           // 1 for the 8471 engines ("OpMachine2", "OpMachine2NoBinder")
    int32_t inTrayUnit;        // 1 to 4 for "OpInTrayUnit1" to "OpInTrayUnit4"
    int32_t postInserterUnit;  // 1 for "OpPIInTrayUnit1"
    int32_t punchKit;          // 1 or 2 for "OpPunchKit1" or "OpPunchKit2"
    int32_t saddleKit;         // 1 for "SaddleKit1"
    int32_t stacker;           // 1 to 4 for "OpStacker1" to "OpStacker4"
    int32_t staplerUnit;       // 1 for "OpStaplerUnit1"
    int32_t perfectBinder;     // 1 for "OpPerfectBinder1"
    int32_t streamPunch;       // 1 for "OpStreamPunch1"
};

// The summary of a request's option table and DevOption; all zero when either pointer is null.
// An option without a value list, or whose selection lies outside it, counts as not installed.
InstalledOptionSummary Dev_SummariseInstalledOptions(const PrinterViewRequest& request);

// ---- Tables ----
// The finisher combination of the installed set; 0 when no row of the table matches it.
int Dev_FinisherCombination(const InstalledOptionSummary& summary);
// The finisher layers of a combination in drawing order; empty for 0 and unknown combinations.
std::vector<int> Dev_CombinationLayers(int combination);
// The feeder layers of an input tray unit (1 to 4) in drawing order; empty for any other value.
std::vector<int> Dev_FeederLayers(int inTrayUnit);

// A highlight: a darkening layer (drawn with SRCAND) and, unless 0, a colour layer (SRCINVERT).
struct HighlightLayers {
    int darken = 0;
    int colour = 0;
};
// The highlight of an input tray key ("InTray1" .. "InTray8"); none ({0, 0}) for another key.
HighlightLayers Dev_InTrayHighlight(const char* trayKey);
// The highlight of output mark `mark` (1 to 13) for a combination; none when the table has none.
HighlightLayers Dev_OutputHighlight(int mark, int combination);
// The highlight of post-inserter tray mark `mark` (1 to 5) under the installed set.
HighlightLayers Dev_PostInserterHighlight(int mark, int combination, const InstalledOptionSummary& summary);
// Every bitmap id the tables above can draw, ascending, without repeats (the body 101 included).
std::vector<int> Dev_PictureBitmapIds();

// ---- Drawing ----
// Draws layer `id` of this library centred on `area` (shifted 20 to the right) with SRCAND
// (Dev_DrawLayer) or SRCINVERT (Dev_DrawLayerInvert); nothing when the bitmap is missing.
void Dev_DrawLayer(HDC dc, const RECT& area, int id);
void Dev_DrawLayerInvert(HDC dc, const RECT& area, int id);
// Body, feeder, finishers and, with bShowSelection, the highlights of the request's choices.
void Dev_ComposePrinterPicture(HDC dc, const RECT& area, const PrinterViewRequest& request,
                               const InstalledOptionSummary& summary);
void Dev_DrawCombinationLayers(HDC dc, const RECT& area, int combination);
// The highlight of the first set output mark in the order 1, 2, 4, 5, 6, 7, 8, 11, 12, 13.
void Dev_DrawOutputHighlight(HDC dc, const RECT& area, const PrinterViewRequest& request, int combination);
// The display name of the selected "OpMachine" value at the top left of `area`, in bold.
void Dev_DrawMachineCaption(HDC dc, const RECT& area, const PrinterViewRequest& request);

// ---- Logos ----
BOOL Dev_DrawLogoImage(HDC dc, HWND page, int pageKind);
BOOL Dev_DrawLogoVersionTab(HDC dc, int centreX, int centreY);

// Exports to QELMAR_U.
DLLEXPORT void DrawPrinterView(HDC dc, RECT* area, PrinterViewRequest* request);
DLLEXPORT BOOL DrawLogoImage(HDC dc, HWND page, RECT* clientArea, int pageKind);
DLLEXPORT BOOL DrawLogoVersionTab(HDC dc, HWND window, int centreX, int centreY);
