// The driver's private document settings record OEMDEV: every print setting the public DEVMODEW
// cannot carry. It is a stored, exchanged format (DEVMODE driver extra, printer data, settings
// files, the renderer's PDEV), so it is packed and little-endian with every byte at a fixed place.
// The offset, type, built-in value and settings key of each field live in oemdev_fields.def, which
// pins this declaration byte for byte at compile time (oemdev_table.cpp).
#pragma once

#include "win/types.h"

// The record's identity: the three header words FindOEMDevPtr searches for, the size word checked
// again by the validators, and the model and page-description language this driver writes.
constexpr DWORD kOemRecordSize = 8984;
constexpr DWORD kOemSignature = 0x584C5053;  // the bytes 'S', 'P', 'L', 'X' read as a u32
constexpr DWORD kOemVersion = 1;
constexpr char kOemModelCode[] = "NV8840";
constexpr char kOemPdlName[] = "PCLXL";
// The checksum word covers the 2,244 u32 words before it; the four bytes after it are outside.
constexpr size_t kOemChecksumOffset = 8976;
constexpr size_t kOemChecksumWords = kOemChecksumOffset / 4;

#pragma pack(push, 1)

// The extra-data header every DEVMODE extension of a printer driver starts with.
struct OEM_DMEXTRAHEADER {
    DWORD dwSize;
    DWORD dwSignature;
    DWORD dwVersion;
};

// Sizes, margins and positions as stored inside the record (lengths in tenths of a millimetre
// unless the field says otherwise).
struct SizeI16 {
    SHORT cx;
    SHORT cy;
};
struct SizeI32 {
    LONG cx;
    LONG cy;
};
struct RectI16 {
    SHORT left;
    SHORT top;
    SHORT right;
    SHORT bottom;
};
struct PointI32 {
    LONG x;
    LONG y;
};

// Media loaded in one input tray.
struct PTInfo {
    CHAR szKey[32];         // key of the tray in the model's tray table; empty for the automatic set
    LONG nValue;            // tray id
    SHORT nPaperType2;      // media type id
    SHORT nPaperWeight;     // paper weight id
    SHORT nPaperColor;      // paper colour id
    BYTE nPaperPrePunched;  // pre-punched paper id
};

// Image shift of one side of the sheet, in 0.1 mm and in 0.001 in.
struct ImageShiftSide {
    BYTE byHShift;  // horizontal direction code, 0 left
    BYTE byVShift;  // vertical direction code, 0 top
    SHORT nX;
    SHORT nY;
    SHORT nInterval;
    SHORT nOffset;
    SHORT nX_Inch;
    SHORT nY_Inch;
    SHORT nInterval_Inch;
    SHORT nOffset_Inch;
};

// Covers from the post inserter and the per-page list switch.
struct CoverInsertion {
    BYTE bPIFCover;
    SHORT nPIFCoverTray;
    SHORT nPIFCoverNum;
    BYTE bPIBCover;
    SHORT nPIBCoverTray;
    SHORT nPIBCoverNum;
    BYTE bUsePerPageSet;
    SHORT nPerPageList;  // per-page list number 1 to 10
};

// One watermark, as the watermark lists keep it; the record holds the current one.
struct WatermarkInfo {
    CHAR szKey[32];
    WCHAR szWmkTitle[32];
    WCHAR szWmkStr[129];
    WCHAR szFontName[32];
    SHORT nStyle;   // 1 regular, 2 italic, 3 bold, 4 bold italic
    WORD wSize;     // points
    DWORD crColor;  // COLORREF 0x00BBGGRR
    SHORT nAngle;   // degrees
    PointI32 ptWmkPos;
    PointI32 ptStrPOS;
    WORD wFrame;       // 1 none, 2 circle, 3 square
    BYTE bBkGrnd;      // drawn behind the page
    BYTE bFstPg;       // first page only
    BYTE bMultiStamp;  // repeated over the page
};

// Date/time and page numbers printed by the device.
struct DateTimePageNumber {
    BYTE bDateTime;
    SHORT nDT_PagetoPrint;
    SHORT nDT_Color;
    SHORT nDT_Position;
    BYTE bPageNo;
    LONG nPN_StartPage;
    LONG nPN_StartNum;
    LONG nPN_ChapterNum;
    BYTE bPN_PageNumFormat;
    BYTE bPN_PrintCoverCK;
    SHORT nPN_PrintCover;
    SHORT nPN_PrintNumColor;
    SHORT nPN_PrintNumPos;
};

struct DateTimeFormat {
    WORD wDateFormat;
    DWORD bTimeFormat;
    WORD wTimeFormat;
};

// A device overlay on one side of the sheet.
struct DeviceOverlaySide {
    BYTE nDevOvlNo;
    BYTE nDevOvlColor;
    BYTE nDevOvlDensity;  // percent
    BYTE nDevOvlPlacement;
};

struct DeviceOverlayInfo {
    BYTE bDevOvlSurfacePrint;
    DeviceOverlaySide DevOvlSurface;
    BYTE bDevOvlBackPrint;
    DeviceOverlaySide DevOvlBack;
    BYTE bDevOvlSameSurface;
    BYTE nDevOvlPages;
};

// Colour adjustment of one object class; adjustments are signed offsets around 0.
struct ColorMatch {
    BYTE nType;  // 0 auto, 1 vivid, 2 photo, 3 colour
    int8_t nBrightness;
    int8_t nContrast;
    int8_t nSaturation;
};
struct ColorBalance {
    int8_t nCyan;
    int8_t nMagenta;
    int8_t nYellow;
    int8_t nBlack;
};
struct ColorOthers {
    int8_t nPureBlack;
    int8_t nScreen;
    int8_t nSmoothing;
};
struct ColorAdjustSet {
    ColorMatch Match;
    ColorBalance Balance;
    ColorOthers Others;
};
struct ColorAdjustEtc {
    int8_t nMatchBalance;  // other objects match as: 1 auto, 2 text, 3 photo
    int8_t nScreenSmooth;
};

// The adjustment for all objects keeps its own member names (MatchAll ...), the per-object sets
// nest Match, Balance and Others; the settings keys follow these names.
struct ColorAdjustment {
    BYTE nMatchSettings;
    BYTE nMatchType;
    ColorMatch MatchAll;
    ColorBalance BalanceAll;
    ColorOthers OthersAll;
    ColorAdjustSet EachText;
    ColorAdjustSet EachPhoto;
    ColorAdjustEtc EachEtc;
    ColorAdjustSet EachEtcType2;
};

struct ColorICMSetting {
    BYTE nMethod;  // codes of the public DEVMODE
    BYTE nIntent;
};

// Colour handling of images, text or graphics.
struct ObjectColorSetting {
    BYTE nColorChg;
    BYTE nScreen;
    BYTE nMkBlack;
    BYTE nDestProfile;
};

// One colour profile by name.
struct ProfileRef {
    WCHAR szProfileName[41];
    WCHAR szDownloadName[41];
    DWORD dwSrcType;  // id of the model's "Prof_Location" table
    BYTE reserved[4];
};

// The device entry paper chosen for one paper source.
struct TrayEntryName {
    SHORT nEntryNameIndex;
    WCHAR szValueEntryName[128];
    SHORT nValueTray;
    SHORT nValueMediaType;
    SHORT nValueMediaWeight;
    SHORT nValueMediaColor;
    BYTE nValueMediaPunch;
    BYTE reserved;
};

// The member names keep their historic spelling ("Tary"): the settings keys are built from them.
struct TrayEntryNameSet {
    TrayEntryName InTaryEntryName;
    TrayEntryName PBTaryEntryName;
    TrayEntryName FCTaryEntryName;
    TrayEntryName BCTaryEntryName;
};

// The record. Members named reserved_<offset> are kept zero by writers and copied unchanged.
// Members are read and written by name (record.sizPaper.cx = ...): the record may sit at any byte
// address inside a DEVMODE's driver extra, so never take a pointer or reference of a wider type
// than char to one of its members; copy texts and arrays with memcpy.
struct OEMDEV {
    // Header and identity
    OEM_DMEXTRAHEADER dmExtraHeader;
    DWORD dwRecordSize;
    CHAR szModelCode[16];
    CHAR szPdlName[16];
    DWORD bPassthruOff;
    BYTE reserved_52[4];
    QWORD hPrinter;  // printer handle of the current call, 8 bytes on every build; meaningless once stored

    // Paper, scaling and source
    BYTE nOrientation;
    BYTE reserved_65;
    SHORT nPaperSize;
    SizeI16 sizPaper;
    RectI16 rcMargin;
    BYTE byUnitInUserDefPaper;
    SizeI16 sizInUserDefPaperMM;
    BYTE reserved_85[3];
    SizeI32 sizInUserDefPaperIN;
    SHORT nOutPaperSize;
    SizeI16 sizOutPaper;
    BYTE byUnitOutUserDefPaper;
    SizeI16 sizOutUserDefPaperMM;
    BYTE reserved_107;
    SizeI32 sizOutUserDefPaperIN;
    BYTE bScaleAuto;
    BYTE reserved_117;
    SHORT nScale;
    SHORT nDefaultSource;
    SHORT nMediaType;
    BYTE byWeightUnitDoc;

    // Media set of the automatic tray, then of each other tray in tray-table order
    PTInfo PTInfoAuto;
    PTInfo PTInfoEach[10];

    // Copies, output method and authentication data
    WORD nCopies;
    BYTE bCollate;
    BYTE bJobOffset;
    BYTE nPrintPosition;
    BYTE nOutputMethod;
    WCHAR szSecurePrintId[17];
    BYTE abSecurePrintPass[73];
    BYTE reserved_711;
    SHORT nSecurePrintPassLen;
    WCHAR szBoxFileName[31];
    WCHAR szBoxNumber[17];
    BYTE bPaperOption1;
    BYTE bPaperOption2;
    BYTE bUserAuth;
    BYTE nBoxHoldType;
    CHAR szZQUserName[193];
    CHAR szZQUserKey[73];
    BYTE bAccountTrack;
    CHAR szZQSectionName[9];
    CHAR szZQSectionKey[17];
    BYTE reserved_1107;
    SHORT nServerSetting;
    WCHAR szTreeDomainName[81];
    WCHAR szExpenseCode[9];
    BYTE abExpenseCodePass[73];
    BYTE reserved_1363;
    SHORT nExpenseCodePassLen;

    // Page layout: N-up, posters, chapters
    SHORT nFullBleed;
    BYTE bNup;
    BYTE nNup;
    BYTE nPageLayout;
    BYTE bNupBorder_ui;
    BYTE bPageBorder;
    BYTE nPosterMarginLine;
    BYTE bRotate180;
    BYTE bStopBlankPaper;
    BYTE bChapterMode;
    BYTE reserved_1377;
    WCHAR szChapterPage[512];

    // Print type, booklet and binding
    BYTE nDuplex;
    BYTE bMusenToji;
    BYTE nBookletOrder;
    BYTE bBookletBorder;
    BYTE bPrintOrder;
    BYTE byNupPages;
    BYTE byNupOrder;
    BYTE bNupBorder;
    BYTE byPosterPages;
    BYTE bPosterBorder;
    BYTE byBookletOrder;
    BYTE reserved_2413;
    WORD wBookletSheets;
    WORD wBookletMargin;
    BYTE bBinding;
    BYTE nBinding;
    BYTE bBindingSame;
    BYTE byBindingUnit;
    SHORT nBindingUp;
    SHORT nBindingDown;
    SHORT nBindingUp_Inch;
    SHORT nBindingDown_Inch;
    BYTE nBindingMode;

    // Image shift
    BYTE bImgShift;
    BYTE byImageShiftUnit;
    BYTE nImgShiftSetting;
    ImageShiftSide ImgShiftFronSide;
    ImageShiftSide ImgShiftBackSide;
    BYTE bImgShiftBackAuto;
    BYTE reserved_2471;
    SHORT nFrontImgShiftGap;
    SHORT nFrontImgShiftOutOfs;
    SHORT nBackImgShiftGap;
    SHORT nBackImgShiftOutOfs;

    // Finishing and output
    BYTE bStaple;
    BYTE nStapleMode;
    BYTE bPunch;
    BYTE nPunchNum;
    SHORT nOutBin;
    BYTE nOutputMode;
    BYTE bCenterStapleFold;
    BYTE bCenterErase;
    BYTE bFolding;
    BYTE nFoldingMode;
    BYTE bTrim;
    BYTE bLayout;
    BYTE nLayoutMode;
    BYTE bPageLoop;
    BYTE reserved_2495;
    SHORT nPageLoopNum;
    BYTE bPileMode;
    BYTE bTandem;
    BYTE bPerfectBinding;
    BYTE bTABImageShift;
    BYTE bPaperArrangement;
    BYTE nCoverMode;
    BYTE nCoverTray;
    BYTE bCoverDuplex;
    BYTE bCoverTrim;
    BYTE reserved_2507;
    SHORT nSpinWidth_mm;
    SHORT nTABWidth_mm;

    // Covers, transparency interleave and per-page settings
    BYTE bFrontCover;
    BYTE nFrontCoverMode;
    SHORT nFrontCoverTray;
    BYTE bBackCover;
    BYTE nBackCoverMode;
    SHORT nBackCoverTray;
    BYTE bOHP;
    BYTE nOHPMode;
    SHORT nOHPTray;
    CoverInsertion CoverMFP;

    // Watermark, header/footer and numbering
    BYTE bWmk;
    WORD wWmkListPos;
    WatermarkInfo WmkInfo;
    BYTE bHeadFooter;
    BYTE bNumbering;
    BYTE nNumberingType;
    BYTE nNumberingDensity;
    BYTE nNumberingColor;
    BYTE nNumberingMode;
    BYTE reserved_2995;
    SHORT nNumberingStartNum;
    BYTE bDateStamp;
    BYTE nDateStampType;
    BYTE nDateStampMode;
    BYTE bPageStamp;
    BYTE nPageStampMode;
    BYTE reserved_3003;
    SHORT nPageStampStartPage;
    SHORT nPageStampStartNum;
    SHORT nHFE_DevSetting;
    BYTE bHFE_PrintHeader;
    BYTE bHFE_PrintFooter;
    DWORD dwHFE_StartNumber;
    BYTE bHFE_Digit;
    BYTE nHFE_PagetoPrint;
    SHORT nHFE_TextColor;
    BYTE nHFE_HeaderPos;
    BYTE nHFE_FooterPos;

    // Copy protection and date, time and page-number stamps
    BYTE bCopyProtect;
    BYTE bStamp;
    BYTE nStampType;
    BYTE nFixedStamp;
    BYTE nRecordStamp;
    BYTE bTimeDate;
    BYTE nDateFormat;
    BYTE nTimeFormat;
    BYTE nPattern;
    BYTE nPatternSize;
    SHORT nAngle;
    BYTE bSerialNo;
    BYTE bDistributionNumber;
    BYTE bJobNumber;
    BYTE bCompositeMethod;
    BYTE nCPE_CP_Placement;
    BYTE nCPE_SS_Placement;
    BYTE nBackPattern;
    BYTE reserved_3041;
    SHORT nCPE_CP_Color;
    SHORT nCPE_CP_Density;
    SHORT nCPE_CP_Contrast;
    SHORT nCPE_SS_Color;
    SHORT nCPE_SS_Density;
    DateTimePageNumber DateTimePageNo;
    DateTimeFormat CP_DateTime;
    DateTimeFormat DPE_DateTime;
    DWORD dwStartNumber;
    DWORD bDigit;

    // Overlays
    BYTE bOverlay;
    BYTE reserved_3105;
    SHORT nFormListPos;
    BYTE bCreateForm;
    BYTE reserved_3109;
    WCHAR szOvlFname_PS[41];
    DWORD dwOvlSrcType;
    BYTE nOverlay;
    BYTE nFormLaying;
    BYTE nOverlay_Switch_op;
    DeviceOverlayInfo DevOvlInfo;

    // Colour mode, colour adjustment and quality
    BYTE nColorMode;
    BYTE nColorMatch;
    BYTE reserved_3213[4];
    ColorAdjustment ColorAdjustMFP;
    int8_t nMonoDensity;
    int8_t nMonoBrightness;
    int8_t nMonoContrast;
    BYTE nSelectTwoColors;
    ColorICMSetting ColorICM;
    BYTE byResolution;
    SHORT nResoH;
    SHORT nResoV;
    SHORT nResoHV;
    SHORT nBitsPixel;
    BYTE nColorPattern;
    BYTE nCompressMode;
    BYTE bGlossyMode;
    BYTE bTonerSave;
    BYTE bPoint4Char;
    BYTE bDiminBarcode;
    BYTE bColorSeparation;
    BYTE bSmoothing;
    BYTE nSmoothing;
    BYTE bDraftPrint;
    BYTE bThinning;
    BYTE nThinning;
    BYTE bPrintBlack;
    BYTE nPrintBlack;
    BYTE bEdgeType;
    BYTE nEdgeType;
    BYTE bAutoTrapping;
    BYTE bBlackOverPrint;
    BYTE nBlackOverPrint;
    ObjectColorSetting ColorImage;
    ObjectColorSetting ColorChar;
    ObjectColorSetting ColorGraphics;
    BYTE nColorGraphics;

    // Colour profiles
    SHORT nSimProfileMode;
    ProfileRef SimProfile;
    SHORT nDestProfileMode;
    ProfileRef DestProfile;
    DWORD dwProfSrcType;
    SHORT nCommonRGBColor;
    SHORT nImageRGBColor;
    SHORT nCharRGBColor;
    SHORT nGraphicsRGBColor;
    ProfileRef CharRGBSc;
    ProfileRef ImageRGBSc;
    ProfileRef GraphRGBSc;
    SHORT nCharDestColor;
    SHORT nImageDestColor;
    SHORT nGraphDestColor;
    ProfileRef CharDestSc;
    ProfileRef ImageDestSc;
    ProfileRef GraphDestSc;
    BYTE byImageEdge;
    BYTE byTextEdge;
    BYTE byGraphicsEdge;
    BYTE bMatchPaperColor;
    SHORT nSimCMYKGray;
    BYTE nJpegCompressRatio;
    BYTE nJpegSamplingRate;

    // Fonts and the TrueType substitution list
    BYTE nTTFont;
    BYTE nFontDownLoad;
    CHAR SubTTFontName[27][32];   // TrueType face of substitution pair i
    BYTE bySubPrnFontIndex[27];   // index of its device font in the device-font list
    CHAR SubPrnFontName[27][32];  // name of that device font
    BYTE reserved_6475;
    WORD SubFontEntryNum;  // valid pairs, at most 27
    BYTE reserved_6478[2];
    DWORD SubTTFontNameNumber[27];  // byte sum of SubTTFontName[i], a quick pre-test before comparing

    // Application tweaks, authentication and job data
    DWORD bPPTRmvWhiteBkg;
    BYTE bRectOutMode;
    BYTE b2ColorGradation;
    BYTE bUserAuthentication;
    BYTE bAccountTrackOn;
    BYTE bEmailNotify;
    BYTE reserved_6597;
    WCHAR szEmailAddress[129];
    BYTE bNamedUser;
    BYTE reserved_6857;
    WCHAR szUserName[81];
    BYTE abUserPass[81];
    BYTE reserved_7101;
    SHORT nUserPassLen;
    WCHAR szDepartmentName[13];
    BYTE abDepartmentPass[73];
    BYTE reserved_7203;
    SHORT nDepartmentPassLen;
    CHAR szAccessNumber[5];
    BYTE nLowDensity;
    SizeI16 sizServerPaper;
    BYTE bRotate270;
    BYTE byDeviceFontCount;
    BYTE byEasySetKind;
    BYTE reserved_7219;
    WCHAR szEasySetName[32];
    WCHAR szHostApp[16];
    DWORD dwHostAppVersion;
    BYTE byHostFlag;
    BYTE reserved_7321;

    // Entry paper names of trays and covers
    TrayEntryNameSet TrayEntryNameSetInfo;
    BYTE reserved_8394[536];
    BYTE abEntryPaperEnable[32];

    // Offset sorting, thinning area and checksum
    BYTE bOffset_SortOn;
    BYTE reserved_8963;
    WORD Offset_SortOnCopies;
    WORD Offset_SortOnSheets;
    BYTE bOffset_SortOnSheetsCopies;
    BYTE reserved_8969;
    WORD Offset_SortOffSheets;
    BYTE bOffset_SortOffCopiesRelay;
    BYTE nThinningArea;
    BYTE reserved_8974[2];
    DWORD dwChecksum;  // Es_OEMDevChecksum of the bytes before it
    BYTE reserved_8980[4];
};

#pragma pack(pop)

static_assert(sizeof(OEM_DMEXTRAHEADER) == 12 && sizeof(PTInfo) == 43 && sizeof(ImageShiftSide) == 18);
static_assert(sizeof(CoverInsertion) == 13 && sizeof(WatermarkInfo) == 449);
static_assert(sizeof(DateTimePageNumber) == 28 && sizeof(DateTimeFormat) == 8);
static_assert(sizeof(DeviceOverlayInfo) == 12 && sizeof(ColorAdjustSet) == 11 && sizeof(ColorAdjustment) == 48);
static_assert(sizeof(ProfileRef) == 172 && sizeof(TrayEntryName) == 268 && sizeof(TrayEntryNameSet) == 1072);
static_assert(sizeof(OEMDEV) == kOemRecordSize && alignof(OEMDEV) == 1);
