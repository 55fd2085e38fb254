// The public DEVMODE record as applications and the spooler exchange it, with its field flags.
#pragma once

#include "win/types.h"

// Both name lengths count WCHARs including the terminator, so a name holds at most 31 characters
// and takes 64 bytes in the record.
constexpr int CCHDEVICENAME = 32;
constexpr int CCHFORMNAME = 32;

// Fixed public part of a variable-length block: the driver's private data follows it in the same
// buffer. Copying by sizeof(DEVMODEW) drops that data; with dmSize 220 and dmDriverExtra 100, the
// whole block is 320 bytes.
struct DEVMODEW {
    WCHAR dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    // Size of the public part alone. It also locates the private data, which starts dmSize bytes
    // from the record's start.
    WORD dmSize;
    WORD dmDriverExtra;
    // Tells which of the members below carry a setting, one DM_ bit each. A member whose bit is
    // clear should be ignored, whatever it holds.
    DWORD dmFields;
    SHORT dmOrientation;
    SHORT dmPaperSize;
    // Lengths and widths are in tenths of a millimetre, so A4 is 2970 by 2100.
    SHORT dmPaperLength;
    SHORT dmPaperWidth;
    SHORT dmScale;
    SHORT dmCopies;
    SHORT dmDefaultSource;
    // A positive value is a resolution in dots per inch; a negative one selects a predefined
    // quality level.
    SHORT dmPrintQuality;
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    WCHAR dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmNup;  // dmDisplayFlags for displays
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
using PDEVMODEW = DEVMODEW*;
using LPDEVMODEW = DEVMODEW*;

// The members pack without padding: 13 SHORTs from offset 76 end at 102, the form name ends at
// 166, dmLogPixels brings the offset to 168, and 13 DWORDs complete 220.
static_assert(sizeof(DEVMODEW) == 220);
PIN_FIELD(DEVMODEW, dmDeviceName, 0, 64);
PIN_FIELD(DEVMODEW, dmSpecVersion, 64, 2);
PIN_FIELD(DEVMODEW, dmDriverVersion, 66, 2);
PIN_FIELD(DEVMODEW, dmSize, 68, 2);
PIN_FIELD(DEVMODEW, dmDriverExtra, 70, 2);
PIN_FIELD(DEVMODEW, dmFields, 72, 4);
PIN_FIELD(DEVMODEW, dmOrientation, 76, 2);
PIN_FIELD(DEVMODEW, dmPaperSize, 78, 2);
PIN_FIELD(DEVMODEW, dmPaperLength, 80, 2);
PIN_FIELD(DEVMODEW, dmPaperWidth, 82, 2);
PIN_FIELD(DEVMODEW, dmScale, 84, 2);
PIN_FIELD(DEVMODEW, dmCopies, 86, 2);
PIN_FIELD(DEVMODEW, dmDefaultSource, 88, 2);
PIN_FIELD(DEVMODEW, dmPrintQuality, 90, 2);
PIN_FIELD(DEVMODEW, dmColor, 92, 2);
PIN_FIELD(DEVMODEW, dmDuplex, 94, 2);
PIN_FIELD(DEVMODEW, dmYResolution, 96, 2);
PIN_FIELD(DEVMODEW, dmTTOption, 98, 2);
PIN_FIELD(DEVMODEW, dmCollate, 100, 2);
PIN_FIELD(DEVMODEW, dmFormName, 102, 64);
PIN_FIELD(DEVMODEW, dmLogPixels, 166, 2);
PIN_FIELD(DEVMODEW, dmBitsPerPel, 168, 4);
PIN_FIELD(DEVMODEW, dmPelsWidth, 172, 4);
PIN_FIELD(DEVMODEW, dmPelsHeight, 176, 4);
PIN_FIELD(DEVMODEW, dmNup, 180, 4);
PIN_FIELD(DEVMODEW, dmICMMethod, 188, 4);
// dmICMIntent has no pin of its own, but the pins at 188 and 196 leave it exactly bytes 192 to
// 195.
PIN_FIELD(DEVMODEW, dmMediaType, 196, 4);
PIN_FIELD(DEVMODEW, dmDitherType, 200, 4);
PIN_FIELD(DEVMODEW, dmPanningHeight, 216, 4);

constexpr WORD DM_SPECVERSION = 0x0401;

// Flags combine with OR: orientation, copies and colour together give 0x00000901.
constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERSIZE = 0x00000002;
constexpr DWORD DM_PAPERLENGTH = 0x00000004;
constexpr DWORD DM_PAPERWIDTH = 0x00000008;
constexpr DWORD DM_SCALE = 0x00000010;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr DWORD DM_DEFAULTSOURCE = 0x00000200;
constexpr DWORD DM_PRINTQUALITY = 0x00000400;
constexpr DWORD DM_COLOR = 0x00000800;
constexpr DWORD DM_DUPLEX = 0x00001000;
constexpr DWORD DM_YRESOLUTION = 0x00002000;
constexpr DWORD DM_TTOPTION = 0x00004000;
constexpr DWORD DM_COLLATE = 0x00008000;
// From here up the bits no longer fit in a WORD, so a field mask must stay a DWORD.
constexpr DWORD DM_FORMNAME = 0x00010000;
constexpr DWORD DM_NUP = 0x00000040;
constexpr DWORD DM_ICMMETHOD = 0x00800000;
constexpr DWORD DM_ICMINTENT = 0x01000000;
constexpr DWORD DM_MEDIATYPE = 0x02000000;
constexpr DWORD DM_DITHERTYPE = 0x04000000;

constexpr SHORT DMORIENT_PORTRAIT = 1;
constexpr SHORT DMORIENT_LANDSCAPE = 2;
constexpr SHORT DMCOLOR_MONOCHROME = 1;
constexpr SHORT DMCOLOR_COLOR = 2;
constexpr SHORT DMDUP_SIMPLEX = 1;
constexpr SHORT DMDUP_VERTICAL = 2;
constexpr SHORT DMDUP_HORIZONTAL = 3;
// Zero is a real setting here, so only DM_COLLATE in dmFields tells "collation off" from "not
// specified".
constexpr SHORT DMCOLLATE_FALSE = 0;
constexpr SHORT DMCOLLATE_TRUE = 1;
constexpr SHORT DMTT_BITMAP = 1;
constexpr SHORT DMTT_DOWNLOAD = 2;
constexpr SHORT DMTT_SUBDEV = 3;
constexpr SHORT DMTT_DOWNLOAD_OUTLINE = 4;

constexpr SHORT DMPAPER_LETTER = 1;
constexpr SHORT DMPAPER_LEGAL = 5;
constexpr SHORT DMPAPER_A3 = 8;
constexpr SHORT DMPAPER_A4 = 9;
constexpr SHORT DMPAPER_A5 = 11;
constexpr SHORT DMPAPER_B4 = 12;
constexpr SHORT DMPAPER_B5 = 13;
// Start of the range for driver-defined paper sizes, so such forms may have this value or a higher
// one.
constexpr SHORT DMPAPER_USER = 256;
