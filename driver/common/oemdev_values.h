// Named values of the private settings' fields that more than one place tests, beside the field
// table (oemdev_fields.def): the renderer, the job header and the settings pages share one meaning
// for each value. Values not named here are tested where they are read, with their meaning said.
#pragma once

#include "oemdev.h"

// `nOrientation`.
enum class PageOrientation : BYTE { Portrait = 1, Landscape = 2 };
// `nDuplex`, the print type: 3 and 4 are booklets, made by the driver or by the printer as the
// model's "BookletPrint" switch says.
enum class PrintType : BYTE { Simplex = 1, Duplex = 2, Booklet = 3, BookletNoReduction = 4 };
// `nFontDownLoad`, the form in which fonts are downloaded.
enum class FontDownload : BYTE { Automatic = 0, Outline = 1, Bitmap = 2, NativeTrueType = 3 };

// `nNup` below 7 is an N-up layout (1 to 5: 2, 4, 6, 9 and 16 pages a sheet); 7, 8 and 9 enlarge each
// page over 2 x 2, 3 x 3 and 4 x 4 sheets.
constexpr BYTE kPosterNupFirst = 7;
constexpr BYTE kPosterNupLast = 9;

// A field (of any width) holds the value.
constexpr bool Is(long long field, PageOrientation value) { return field == static_cast<BYTE>(value); }
constexpr bool Is(long long field, PrintType value) { return field == static_cast<BYTE>(value); }
constexpr bool Is(long long field, FontDownload value) { return field == static_cast<BYTE>(value); }

constexpr bool IsPosterNupValue(BYTE nNup) { return nNup >= kPosterNupFirst && nNup <= kPosterNupLast; }
// N-up on with a poster value.
inline bool IsPosterLayout(const OEMDEV& oem) { return oem.bNup != 0 && IsPosterNupValue(oem.nNup); }
// Print type 3 or 4.
constexpr bool IsBookletPrintType(BYTE nDuplex)
{
    return Is(nDuplex, PrintType::Booklet) || Is(nDuplex, PrintType::BookletNoReduction);
}
