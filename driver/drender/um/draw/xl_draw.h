// Drawing with the PCL XL writer: the graphics engine's paths, pens, clips, brushes and source
// bitmaps become PCL XL paths, brush and pen sources, raster patterns and compressed images.
// Operators themselves come from the writer (pclxl/); the DDI entry points that call these
// functions, their argument checks and temporary surfaces belong to the rendering core.
#pragma once

#include "pclxl/pclxl_writer.h"
#include "win/winddi.h"

// The private-settings fields drawing reads (a view of the job's OEMDEV).
struct XlDrawSettings {
    BYTE nColorMode;       // 1: monochrome, everything in grey levels
    BYTE bPrintBlack;      // print with black: every colour but pure white prints black ...
    BYTE nPrintBlack;      // ... for images and fills (1) or only where the caller asks (2)
    BYTE bStopBlankPaper;  // "SaveBlankPaper"
    BYTE bScaleAuto;
    BYTE bOverlay;  // overlay printing and form recording (gradient print with black)
    BYTE bCreateForm;
    BYTE nOverlay_Switch_op;
    BYTE wmkBackground;  // WmkInfo.bBkGrnd: the watermark is drawn behind the page
    DWORD wmkColor;      // WmkInfo.crColor, red in bits 0-7
};

// The job's image settings, fixed at job set-up.
struct XlImageJob {
    LONG compressionMode;  // 0 none, 1 RLE, 2 JPEG, 3 DeltaRow, -1 counted as RLE
    LONG jpegSampling;     // 0 2x2, 1 2x1, 2 1x1
    LONG jpegQuality;      // 1 to 100 for the encoder
    BYTE protocolClass;    // "PDLType" of the model: DeltaRow needs class 3, or a revision
    BYTE protocolRevision;
    BYTE overlayDialogKind;  // "Overlay_DlgType": 0, 1 (the default) or 2
};

// Signature of the JPEG encoder's entry (QELMAR_J's Jpeg_EncodeStart).
struct JpegEncodeParams;
using XlJpegEncodeProc = SHORT (*)(JpegEncodeParams* params, INT pass);

// What drawing asks of the rendering core beyond the writer's own host. The base answers as a
// colour job with default settings, no JPEG encoder and no watermark.
class XlDrawHost {
public:
    virtual ~XlDrawHost() = default;
    virtual const XlDrawSettings& DrawSettings();
    virtual XlImageJob ImageJob() { return {0, 0, 0, 2, 1, 1}; }
    virtual int WatermarkDrawType() { return 0; }  // "Watermark_DrawType" of the model
    // Whether the layout is a poster (a type-3 watermark changes no scale then).
    virtual bool PosterLayout() { return false; }
    // Loads the JPEG encoder for one image (null when it or its entry is missing); FreeJpegEncoder
    // unloads it again. The rendering core keeps the module handle in the PDEV meanwhile.
    virtual XlJpegEncodeProc LoadJpegEncoder() { return nullptr; }
    virtual void FreeJpegEncoder() {}
};

// One drawing call's view: the job's writer and the drawing host.
struct XlDraw {
    XlWriter& xl;
    XlDrawHost& host;
};

// ---- Paths, pens and clips (xl_draw_path.cpp, xl_draw_clip.cpp) ----

// Mode 0 writes the path for painting; mode 1 makes it the clip (nothing when the same path is
// the clip already). Always 1.
int Xl_WritePathObj(XlDraw& draw, PATHOBJ* path, int mode);
// True when every point of the path lies inside the sint16 device range.
bool Xl_PathWithinDeviceRange(PATHOBJ* path);
// Writes a path that reaches beyond that range, cut to it (never wrapped): curves as lines,
// closed figures (every figure when `regions`, as for a clip) clipped as polygons, open figures
// as their visible line pieces. Absolute points.
void Xl_WriteOutOfRangePath(XlDraw& draw, PATHOBJ* path, bool regions);
// Rewrite points in place as offsets (lines: from the point before; curves: from the start of
// each three-point curve). 1 when every offset fits a signed byte, else 3.
BYTE Xl_ToRelativeLinePoints(XlPoint16* points, XlPoint16 start, size_t count);
BYTE Xl_ToRelativeBezierPoints(XlPoint16* points, XlPoint16 start, size_t count);

struct PenAttributes {
    SHORT style;  // 7 with a dash array, 1 solid
    LONG width;   // device units
    LONG dashCount;
    LONG dashes[20];
};
// 0 without line attributes (the null pen is selected), else 1. Request bit 1 asks for print
// with black; with nPrintBlack 2 bit 2 is needed as well.
int Xl_SelectPen(XlDraw& draw, LINEATTRS* lineAttributes, BRUSHOBJ* brush, XFORMOBJ* transform, DWORD request);
int Xl_GetPenAttributes(XlDraw& draw, const LINEATTRS* lineAttributes, XFORMOBJ* transform, PenAttributes& pen);
// Sends the clip unless the same clip is in force. Always 1.
int Xl_SelectClip(XlDraw& draw, CLIPOBJ* clip);

// ---- Brushes and raster patterns (xl_draw_brush.cpp) ----

// What DrvRealizeBrush knows of a brush.
struct BrushDesc {
    SHORT patternId;  // low 16 bits of the pattern surface's iUniq, -2 when that is 0
    SHORT style;      // 0 solid, 1 null, 2 hatch, 3 pattern
    DWORD color;
    LONG hatchIndex;  // HS_* 0 to 5
    DWORD backColor;
};

namespace XlBrushKind {
constexpr SHORT Null = -1;
constexpr SHORT SolidDark = 1;  // solid, near black
constexpr SHORT Solid = 11;     // any other solid colour
constexpr SHORT Hatch = 21;
constexpr SHORT Pattern = 22;
}  // namespace XlBrushKind

// The realization the engine keeps with a brush: this header, then the pattern rows (each padded
// to 4 bytes) and the palette (one colour per entry) at paletteOffset.
struct RealizedBrush {
    DWORD valid;
    SHORT patternId;
    SHORT kind;        // XlBrushKind
    SHORT hatchStyle;  // 1 to 6 for hatches, 0 solid and pattern, -1 null
    BYTE reserved_10[2];
    DWORD foreColor;
    DWORD backColor;
    BYTE cellWidth;
    BYTE cellHeight;
    BYTE reserved_22[2];
    DWORD paletteCount;   // entries, with 0x2 set when a palette is present
    DWORD paletteOffset;  // from the start of the record
    LONG width;
    LONG height;
    DWORD format;  // 1, 2, 3 (1, 4, 8 bits indexed) or 5 (24 bits RGB)
    WORD flags;    // 0x1: rows stored top-down
    BYTE reserved_46[10];
};
static_assert(sizeof(RealizedBrush) == 56);
constexpr DWORD kRealizedBrushHeader = sizeof(RealizedBrush);
constexpr DWORD kBrushHasPalette = 0x2;
constexpr WORD kBrushTopDown = 0x1;

// 56 without a record; else fills the header and notes in the cache whether the pattern id and
// colours changed. 1.
DWORD Xl_InitRealizedBrush(XlDraw& draw, const BrushDesc& desc, RealizedBrush* brush);
// 0 without a brush (the null brush is selected) or when a pattern's buffers cannot be had, else 1.
int Xl_SelectBrush(XlDraw& draw, BRUSHOBJ* brush, DWORD request);
// Kind of the brush's realization, -1 when there is none.
int Xl_GetBrushKind(BRUSHOBJ* brush);
int Xl_SelectWatermarkBrush(XlDraw& draw);

// A hatch over a kept background is painted in two fills of its path, as a transparent pattern
// would make interpreters combine each colour bit of the hatch with the page (a green hatch
// over red comes out black): Mask paints the lines black and leaves the gaps, Ink then paints
// the lines in the hatch's colour and leaves the gaps again. Each selects its pattern, its
// raster operation and opaque transfer modes. 0, with nothing written, when the brush is no
// hatch.
enum class XlHatchPass { Mask, Ink };
int Xl_SelectHatchPass(XlDraw& draw, BRUSHOBJ* brush, DWORD request, XlHatchPass pass);

// Print with black for a request (see Xl_SelectPen).
bool Xl_PrintWithBlackRequested(XlDraw& draw, DWORD request);
// Grey level of a colour under print with black: 255 stays, everything else is 0.
BYTE Xl_PrintWithBlackLevel(BYTE grey);

// ---- Raster images (xl_draw_image.cpp, xl_draw_blit.cpp) ----

// Engine colour translation as the row conversions of the writer take it.
class XlEngineTranslate final : public XlColorTranslate {
public:
    explicit XlEngineTranslate(XLATEOBJ* xlate) : xlate_(xlate) {}
    DWORD Translate(DWORD pixel) override { return xlate_ ? XLATEOBJ_iXlate(xlate_, pixel) : pixel; }

private:
    XLATEOBJ* xlate_;
};

// The transfers' bodies. 1 when handled, 0 when a temporary surface cannot be made (or, for the
// stretched transfer, the reduction fails).
int Xl_BitBltImage(XlDraw& draw, SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   RECTL* destination, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin,
                   ROP4 rop4);
int Xl_StretchBltImage(XlDraw& draw, CLIPOBJ* clip, SURFOBJ* source, SIZEL sourceSize, POINTL* sourcePoint,
                       RECTL* destination, XLATEOBJ* xlate, COLORADJUSTMENT* colorAdjustment, POINTL* halftoneOrigin,
                       BRUSHOBJ* brush, ROP4 rop4, bool skipClip, bool gradient);
// One source rectangle as an image at the destination's top-left corner. The clip is the one
// the caller has sent already; it never moves the image. 1 when written or empty, 0 on failure
// (nothing written).
int Xl_WriteImage(XlDraw& draw, CLIPOBJ* clip, SURFOBJ* source, SIZEL size, POINTL sourcePoint,
                  const RECTL& destination, XLATEOBJ* xlate, bool noJpeg, bool gradient);

// The compression an image gets: the job's mode, the JPEG size thresholds, DeltaRow only where
// the model's protocol has it, and no JPEG for plain transfers.
BYTE Xl_ChooseCompression(const XlImageJob& job, LONG width, LONG height, bool noJpeg);
bool Xl_DeltaRowAllowed(const XlImageJob& job);

// Conversion code of a 16-, 24- or 32-bit source: 0 copy, 2 translate, 6 swap red and blue,
// 8 drop the fourth byte, 10 (gradients) drop it untranslated.
BYTE Xl_GetSourceConversion(XLATEOBJ* xlate, int sourceBits, bool gradient);
void Xl_ShiftRowBits(const BYTE* source, BYTE* target, size_t rowBits, int shift);
// One row of `width` pixels of a 16-, 24- or 32-bit source as red, green, blue bytes, by the
// conversion code above. Reads exactly the row's pixels and writes exactly 3 x width bytes; source
// and target must not overlap.
void Xl_ConvertRowToRgb(const BYTE* source, BYTE* target, XLATEOBJ* xlate, BYTE code, int sourceBits, LONG width);

// The instruction sets the plain conversions (red and blue swapped, the fourth byte dropped) take
// whole blocks of pixels with: SSSE3 or AVX2 byte shuffles where the processor has them (found at
// run time), pixel by pixel elsewhere. All give the same bytes; Portable is the reference.
enum class XlRowShuffle { Portable, Ssse3, Avx2 };
XlRowShuffle Xl_BestRowShuffle();
// Xl_ConvertRowToRgb with the given instruction set; one the processor lacks falls back to the
// best it has.
void Xl_ConvertRowToRgbWith(XlRowShuffle shuffle, const BYTE* source, BYTE* target, XLATEOBJ* xlate, BYTE code,
                            int sourceBits, LONG width);
