// The PCL XL writer's state and its two connections to the rendering core: the byte sink its
// output goes to and the host it asks for settings, model data and page geometry. The state is
// a plain record (no constructors, heap copies held by pointer) that the PDEV embeds; nothing of
// a job lives outside it, so two jobs can be written on two threads at once.
#pragma once

#include "win/types.h"

// Where the writer's bytes go. The rendering core routes them into its output buffer or into
// the stored stream being recorded; tests collect them in memory. Returns false when the bytes
// were not taken; the writer then notes a sticky stream error and goes on.
class XlByteSink {
public:
    virtual ~XlByteSink() = default;
    virtual bool Write(const BYTE* bytes, size_t count) = 0;
};

// The private-settings fields the writer reads (a view of the job's OEMDEV, current page).
struct XlDocumentSettings {
    BYTE bStopBlankPaper;       // "SaveBlankPaper": drawing writers mark the page's content
    BYTE nColorMode;            // 1: the document prints in grey
    BYTE nColorPattern;         // nonzero: 8 x 8 patterns are drawn four times larger
    BYTE bNup;                  // N-up on ...
    BYTE nNup;                  // ... and its mode (7, 8, 9 are posters)
    BYTE bScaleAuto;            // fit to the output paper
    SHORT nScale;               // zoom percentage when bScaleAuto is 0
    BYTE nDuplex;               // print type; 3 and 4 are booklets, 2 long-edge duplex
    BYTE bMusenToji;            // stapleless binding (booklet-like)
    SHORT nPaperSize;           // document paper id
    SHORT nOutPaperSize;        // output paper id; 357 means "as the document paper"
    BYTE nFullBleed;            // the document asks for full bleed
    BYTE bUsePerPageSet;        // CoverMFP.bUsePerPageSet: per-page settings in use
    SHORT nAutoTrayPaperType2;  // PTInfoAuto.nPaperType2: media type of the automatic tray
    SHORT nTrayPaperType2[10];  // PTInfoEach[n].nPaperType2 for trays 1 to 10
};

// The snapshot of one page's settings that BeginPage and the orientation latch read.
struct XlPageSettings {
    SHORT nPaperSize;  // paper id
    SHORT sizPaperCx;  // paper width and length (0.1 mm)
    SHORT sizPaperCy;
    SHORT nMediaType;      // media type id
    SHORT nDefaultSource;  // input tray id ("InTrayAuto" 7, tray n is 256 + n)
    BYTE nOrientation;     // 1 portrait, 2 landscape
    BYTE nDuplex;          // DoubleSides: 1 one-sided
    BYTE bRotate180;
};

// Page geometry of the job in dots (and the printable size in 0.1 mm for the zoom percentages).
struct XlPageGeometry {
    LONG paperWidth;
    LONG paperLength;
    LONG printableWidth;
    LONG printableLength;
    LONG leftMargin;
    LONG topMargin;
    LONG printableWidthTenthMm;
    LONG printableLengthTenthMm;
};

// One per-page entry of the user's inter-sheet list, as the tab-sheet test reads it.
struct XlInterSheetEntry {
    BYTE fgUseTabPaper;    // 0, or tab paper 1 or 2
    BYTE nPrintType;       // 0 and 4 print the tab text on the page itself
    const char* pageList;  // page list text; its first number names the page
    bool hasTabText;       // the entry's tab text is not empty
};

struct XlInterSheetView {
    const XlInterSheetEntry* entries;  // the list's pages
    WORD pageCount;
    SHORT tabPaperSize[2];  // nPaperSize of TabPaper 1 and 2
    LONG tabPaperWidth[2];  // the tab stock of TabPaper 1 and 2, tab included: 0.1 mm
    LONG tabPaperLength[2];
};

enum class XlModelList { InTray, PaperSize, OutPaperSize, MediaType };
enum class XlModelFeature { MediaTypeDetail, FullBleed, BookletCentering };

// What the writer asks of the rendering core and the model data. The rendering core overrides
// every query over its PDEV; the base answers as a job without layout, templates or model items
// (used by tests and benchmarks that need no more).
class XlRenderHost {
public:
    virtual ~XlRenderHost() = default;
    virtual const XlDocumentSettings& DocumentSettings();
    // Layout of the job: N-up mode (0 none, posters 7-9 count as none) and driver booklets.
    virtual int NupMode() { return 0; }
    virtual bool IsDriverBooklet() { return false; }
    // The page settings snapshot of the current DEVMODE; false when there is none.
    virtual bool GetPageSettings(XlPageSettings& out) { return false; }
    // Key of the paper a page is printed on and its id; false leaves both untouched.
    virtual bool GetPagePaperName(const XlPageSettings& page, char (&key)[32], int& paperId) { return false; }
    virtual bool IsPageLongEdgeBinding(BYTE orientation) { return true; }
    // Process-wide default paper id, -1 for none.
    virtual int DefaultPaperId() { return -1; }
    // Key of the model's option item with this id in one list, or null.
    virtual const char* ModelItemKey(XlModelList list, int id) { return nullptr; }
    // Width and length of the model's PaperSize item with this id.
    virtual bool ModelPaperSize(int id, SHORT& width, SHORT& length) { return false; }
    virtual bool ModelFeature(XlModelFeature feature) { return false; }
    virtual int TabPaperSetting() { return 0; }  // "PPS_TabPaperSetting"
    virtual const XlInterSheetView* InterSheetList() { return nullptr; }
    // Clip-to-page geometry.
    virtual bool IsOutputSizeAsPaper() { return true; }
    virtual bool PaperSizeMatchesPageGeometry() { return true; }
    virtual XlPageGeometry JobPageGeometry() { return {}; }
    virtual XlPageGeometry DevmodePageGeometry() { return {}; }
    virtual int OutPaperZoom() { return 100; }
    virtual int ModelFlag() { return 0; }
    // The page scale (millionths) the page's drawing has, which a watermark drawn with a pattern
    // (drawing type 3) puts back after defining the pattern at scale 1.
    virtual LONG WatermarkPageScale() { return 1000000; }
};

// Kinds of the brush, pen, colour-space and dash entries of the cache.
namespace XlKind {
constexpr BYTE Unknown = 0xFF;
constexpr BYTE Null = 1;  // null brush or pen, solid line, colour space without palette
constexpr BYTE Gray = 2;  // also: colour space with palette, dash array
constexpr BYTE Rgb = 3;
constexpr BYTE Pattern = 4;  // raster pattern selected
constexpr BYTE PatternDefined = 5;
}  // namespace XlKind

// What was last sent to the printer, so that unchanged state costs no bytes. Reset with
// Xl_ResetGraphicsState at every page start and around stored sections.
struct XlGraphicsState {
    LONG nRop3Cache;      // ROP3 last sent, -1 unknown
    BYTE bPatternTxMode;  // 0xFF unknown
    BYTE bSourceTxMode;   // 0xFF unknown
    WORD wPenWidth;       // 0xFFFF unknown
    BYTE bFillMode;
    BYTE bClipMode;
    BYTE bLineCap;         // 0xFF unknown
    BYTE bLineJoin;        // 0xFF unknown
    LONG fClipToPage;      // nonzero while the clip is the printable page area
    WORD wPatternId;       // id of the current raster pattern
    BYTE bBrushKind;       // XlKind
    BYTE fBrushWhite;      // the brush in force paints white (not reset)
    LONG fPatternPending;  // the current pattern id still has to be defined
    BYTE* pBrushValue;     // heap copy of the brush source's value bytes
    WORD wBrushValueLen;
    BYTE bPenKind;
    BYTE fPenWhite;
    BYTE bColorSpaceKind;  // Unknown, Null (no palette) or Gray (with palette)
    BYTE bColorSpace;      // its ColorSpace value
    WORD wPenValueLen;
    BYTE* pPenValue;
    BYTE* pPalette;  // heap copy of the palette last sent
    WORD wPaletteLen;
    BYTE fPaletteHasInk;
    BYTE bDashKind;      // Unknown, Null (solid) or Gray (dash array)
    WORD wDashValueLen;  // elements
    BYTE reserved[2];
    SHORT* pDashValue;
    DWORD dwBrushForeColor;  // colours of the last raster-pattern brush defined
    DWORD dwBrushBackColor;
    float fCharScaleX;  // character attributes last sent
    float fCharScaleY;
    float fCharShearX;
    float fCharShearY;
    float fCharBoldValue;
    WORD wCharAngle;
    BYTE reserved2[2];
};
PIN_FIELD(XlGraphicsState, nRop3Cache, 0, 4);
PIN_FIELD(XlGraphicsState, bPatternTxMode, 4, 1);
PIN_FIELD(XlGraphicsState, bSourceTxMode, 5, 1);
PIN_FIELD(XlGraphicsState, wPenWidth, 6, 2);
PIN_FIELD(XlGraphicsState, bFillMode, 8, 1);
PIN_FIELD(XlGraphicsState, bClipMode, 9, 1);
PIN_FIELD(XlGraphicsState, bLineCap, 10, 1);
PIN_FIELD(XlGraphicsState, bLineJoin, 11, 1);
PIN_FIELD(XlGraphicsState, fClipToPage, 12, 4);
PIN_FIELD(XlGraphicsState, wPatternId, 16, 2);
PIN_FIELD(XlGraphicsState, bBrushKind, 18, 1);
PIN_FIELD(XlGraphicsState, fBrushWhite, 19, 1);
PIN_FIELD(XlGraphicsState, fPatternPending, 20, 4);
PIN_FIELD(XlGraphicsState, pBrushValue, 24, 8);
PIN_FIELD(XlGraphicsState, wBrushValueLen, 32, 2);
PIN_FIELD(XlGraphicsState, bPenKind, 34, 1);
PIN_FIELD(XlGraphicsState, fPenWhite, 35, 1);
PIN_FIELD(XlGraphicsState, bColorSpaceKind, 36, 1);
PIN_FIELD(XlGraphicsState, bColorSpace, 37, 1);
PIN_FIELD(XlGraphicsState, wPenValueLen, 38, 2);
PIN_FIELD(XlGraphicsState, pPenValue, 40, 8);
PIN_FIELD(XlGraphicsState, pPalette, 48, 8);
PIN_FIELD(XlGraphicsState, wPaletteLen, 56, 2);
PIN_FIELD(XlGraphicsState, fPaletteHasInk, 58, 1);
PIN_FIELD(XlGraphicsState, bDashKind, 59, 1);
PIN_FIELD(XlGraphicsState, wDashValueLen, 60, 2);
PIN_FIELD(XlGraphicsState, pDashValue, 64, 8);
PIN_FIELD(XlGraphicsState, dwBrushForeColor, 72, 4);
PIN_FIELD(XlGraphicsState, dwBrushBackColor, 76, 4);
PIN_FIELD(XlGraphicsState, fCharScaleX, 80, 4);
PIN_FIELD(XlGraphicsState, fCharScaleY, 84, 4);
PIN_FIELD(XlGraphicsState, fCharShearX, 88, 4);
PIN_FIELD(XlGraphicsState, fCharShearY, 92, 4);
PIN_FIELD(XlGraphicsState, fCharBoldValue, 96, 4);
PIN_FIELD(XlGraphicsState, wCharAngle, 100, 2);
static_assert(sizeof(XlGraphicsState) == 104);

// Font download progress (kept across pages; the font download clears it).
struct XlFontDownloadState {
    DWORD fBeginCharSent;  // BeginChar sent for the font being downloaded
    DWORD dwFontBytes;     // running count of font-download bytes
};
PIN_FIELD(XlFontDownloadState, fBeginCharSent, 0, 4);
PIN_FIELD(XlFontDownloadState, dwFontBytes, 4, 4);

// Page state of one job: what BeginPage and EndPage last decided. Starts zero-filled.
struct XlPageState {
    WORD wLastInTray;         // InTray of the last MediaSource written
    WORD wLastMediaType;      // MediaType of the last page (written or not)
    BYTE bLastDoubleSides;    // DoubleSides of the last page; read by EndPage
    BYTE bLastDuplexWritten;  // DoubleSides for which the page mode was last decided
    WORD wSheetOrientation;   // orientation of the last page, 0 before the first
    BYTE bFirstOrientation;   // N-up and driver booklets: orientation of the first page
    BYTE reserved[3];
    DWORD nSideCount;      // sides (page faces) used so far
    DWORD nCopySideCount;  // sides used, weighted by copies
    WORD wLastCopies;      // copies of the last EndPage
    WORD wCopiesOverride;  // nonzero: the PageCopies of every page
    DWORD fPageEndsSheet;  // the current page must be the last face of its sheet
    SHORT ptPageOriginX;   // page origin for SetPageOrigin
    SHORT ptPageOriginY;
    DWORD fTabMode;      // tab drawing on
    DWORD fTabTextPage;  // the page prints inter-sheet texts
    DWORD nTabEntry;     // index of that inter-sheet entry
};
PIN_FIELD(XlPageState, wLastInTray, 0, 2);
PIN_FIELD(XlPageState, wLastMediaType, 2, 2);
PIN_FIELD(XlPageState, bLastDoubleSides, 4, 1);
PIN_FIELD(XlPageState, bLastDuplexWritten, 5, 1);
PIN_FIELD(XlPageState, wSheetOrientation, 6, 2);
PIN_FIELD(XlPageState, bFirstOrientation, 8, 1);
PIN_FIELD(XlPageState, nSideCount, 12, 4);
PIN_FIELD(XlPageState, nCopySideCount, 16, 4);
PIN_FIELD(XlPageState, wLastCopies, 20, 2);
PIN_FIELD(XlPageState, wCopiesOverride, 22, 2);
PIN_FIELD(XlPageState, fPageEndsSheet, 24, 4);
PIN_FIELD(XlPageState, ptPageOriginX, 28, 2);
PIN_FIELD(XlPageState, ptPageOriginY, 30, 2);
PIN_FIELD(XlPageState, fTabMode, 32, 4);
PIN_FIELD(XlPageState, fTabTextPage, 36, 4);
PIN_FIELD(XlPageState, nTabEntry, 40, 4);
static_assert(sizeof(XlPageState) == 44);

// Raster-pattern ids whose every row is white; the array is replaced whole at each change.
struct WhitePatternList {
    WORD count;
    SHORT* ids;
};

struct BeginPageTemplate;
struct XlWriter;

// The clip last sent: the clip object's id, its complexity bytes and, for a rectangle, its bounds.
struct XlClipCache {
    DWORD id;
    BYTE iDComplexity;
    BYTE iFComplexity;
    BYTE iMode;
    BYTE fjOptions;
    LONG bounds[4];  // left, top, right, bottom
};
static_assert(sizeof(XlClipCache) == 24);

// A copy of the points of every record of the last clip path, to send an equal path only once.
struct XlClipPathCache {
    DWORD count;     // records
    BYTE** copies;   // per record: its points (8 bytes each), or null
    DWORD* lengths;  // per record: bytes of its copy
};
static_assert(sizeof(XlClipPathCache) == 24);
// Frees the copies and the arrays; the count becomes 0.
void Xl_FreeClipPathCache(XlWriter& xl);

// Sticky stream status, checked by the rendering core at page end.
enum class XlStreamStatus : DWORD {
    Ok = 0,
    SinkFailed = 1,    // the sink refused bytes: the stream is short
    ValueTooLong = 2,  // a value did not fit its length field and was not written
};

// The writer's whole state for one job.
struct XlWriter {
    XlByteSink* sink;
    XlRenderHost* host;
    const BeginPageTemplate* beginPageTemplates;  // "BeginPage" section of the model, or null
    LONG xResolution;                             // dots per inch
    LONG yResolution;
    XlGraphicsState gs;
    XlFontDownloadState font;
    XlPageState page;
    DWORD dwPageContent;  // page-content bits of the blank-page test
    WhitePatternList whitePatterns;
    BOOL fWatermarkDraw;    // the watermark is being drawn: nothing marks the page
    XlStreamStatus status;  // first stream error since the last Xl_ClearStreamStatus
    XlClipCache clipCache;  // the clip in force on the printer (cleared with the graphics state)
    XlClipPathCache clipPathCache;
};

// Page-content bits, one per kind of drawing.
namespace XlContent {
constexpr DWORD Text = 0x1;
constexpr DWORD Image = 0x2;
constexpr DWORD CloseSubPath = 0x4;
constexpr DWORD PaintPath = 0x8;
constexpr DWORD BezierPath = 0x20;
constexpr DWORD LinePath = 0x40;
constexpr DWORD BezierRelPath = 0x80;
constexpr DWORD LineRelPath = 0x100;
constexpr DWORD RectanglePath = 0x400;
constexpr DWORD Rectangle = 0x1000;
}  // namespace XlContent

// Zero-fills the writer, connects it and leaves the graphics state as after a page reset.
void Xl_InitWriter(XlWriter& xl, XlByteSink* sink, XlRenderHost* host, LONG xResolution, LONG yResolution);
// Sets the cache to "nothing known" and frees its heap copies, the white-pattern list with them
// (the patterns are defined anew after it). In N-up layouts the character attributes become
// values that match nothing (-1.0 and angle 0xFFFF), else 0.
void Xl_ResetGraphicsState(XlWriter& xl, bool nupLayout);
// Frees every heap copy of the writer (cache and white-pattern list); for PDEV disable.
void Xl_FreeWriter(XlWriter& xl);

XlStreamStatus Xl_GetStreamStatus(const XlWriter& xl);
void Xl_ClearStreamStatus(XlWriter& xl);
