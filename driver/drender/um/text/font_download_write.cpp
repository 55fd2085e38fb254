// Writing downloaded fonts: the font header (descriptor and segments), TrueType characters with
// their composite components, bitmap characters from the engine's glyph bits, and the download
// of one string's glyphs under the font-memory budget.
#include "font_download.h"

#include "pclxl/xl_stream.h"
#include "truetype_segment.h"

#include <cstring>

namespace {

constexpr BYTE kScalingTrueType = 1;
constexpr BYTE kScalingBitmap = 254;
constexpr DWORD kBeginFontHeaderBytes = 7;  // the operator without its name
constexpr WORD kComponentCode = 0xFFFF;

void PutBigEndian16(BYTE* at, WORD value)
{
    at[0] = BYTE(value >> 8);
    at[1] = BYTE(value);
}

void PutBigEndian32(BYTE* at, DWORD value)
{
    PutBigEndian16(at, WORD(value >> 16));
    PutBigEndian16(at + 2, WORD(value));
}

void WriteEndChar(XlWriter& xl)
{
    if (xl.font.fBeginCharSent == 0) return;
    Xl_WriteOperator(xl, XlOperator::EndChar);
    xl.font.dwFontBytes += 1;
    xl.font.fBeginCharSent = 0;
}

// One TrueType glyph as a class 1 character; its data length (0 when it cannot be sent).
DWORD SendGlyph(XlWriter& xl, const TrueTypeFont& font, const char* name, WORD code, uint16_t glyphId,
                bool defaultCharacter, bool component, bool sizeOnly)
{
    const auto range = font.GlyphRange(glyphId);
    if (!range) return 0;
    XlTrueTypeCharHeader header{};
    header.defaultCharacter = defaultCharacter ? 1 : 0;
    header.component = component ? 1 : 0;
    header.glyphId = glyphId;
    if (range->length != 0) {
        const TrueTypeDownloadMetrics metrics = font.DownloadMetrics(glyphId);
        PutBigEndian16(header.leftSideBearing, metrics.leftSideBearing);
        PutBigEndian16(header.advanceWidth, metrics.advanceWidth);
    }
    if (!sizeOnly) {
        const FontImage bytes = font.GlyphBytes(glyphId);
        Xl_WriteChar(xl, name, bytes.data(), DWORD(bytes.size()), code, &header, nullptr, false);
    }
    return range->length;
}

}  // namespace

DWORD Xl_WriteFontHeader(XlWriter& xl, const char* name, const TrueTypeFont* trueType, bool bitmap, WORD resolutionX,
                         WORD resolutionY, bool sizeOnly)
{
    std::vector<BYTE> segment;
    if (!bitmap && trueType != nullptr) Tt_AppendTrueTypeSegment(*trueType, segment);
    if (sizeOnly) return bitmap ? 32 : 34 + DWORD(segment.size());

    Xl_WriteString(xl, name);
    Xl_Emit(xl,
            XlRun().Attr(XlAttribute::FontName).UByte(0).Attr(XlAttribute::FontFormat).Op(XlOperator::BeginFontHeader));
    xl.font.dwFontBytes += kBeginFontHeaderBytes;

    // Format 0, portrait, mapping 0, scaling technology, variety 0, 1,024 characters.
    const BYTE descriptor[8] = {0, 0, 0, 0, bitmap ? kScalingBitmap : kScalingTrueType, 0, 0x04, 0x00};
    Xl_WriteReadFontHeader(xl, descriptor, sizeof descriptor);
    if (bitmap) {
        BYTE resolution[10] = {'B', 'R'};
        PutBigEndian32(resolution + 2, 4);
        PutBigEndian16(resolution + 6, resolutionX);
        PutBigEndian16(resolution + 8, resolutionY);
        Xl_WriteReadFontHeader(xl, resolution, sizeof resolution);
    } else {
        if (!segment.empty()) Xl_WriteReadFontHeader(xl, segment.data(), segment.size());
        // Galley character segment: format 0, default galley character 0xFFFF, no regions.
        BYTE galley[12] = {'G', 'C'};
        PutBigEndian32(galley + 2, 6);
        PutBigEndian16(galley + 6, 0);
        PutBigEndian16(galley + 8, 0xFFFF);
        PutBigEndian16(galley + 10, 0);
        Xl_WriteReadFontHeader(xl, galley, sizeof galley);
    }
    const BYTE nullSegment[6] = {0xFF, 0xFF, 0, 0, 0, 0};
    Xl_WriteReadFontHeader(xl, nullSegment, sizeof nullSegment);
    Xl_WriteOperator(xl, XlOperator::EndFontHeader);
    xl.font.dwFontBytes += 1;
    return 0;
}

uint16_t Xl_TrueTypeGlyphId(const TrueTypeFont& font, WORD code, HGLYPH engineGlyph, bool glyphIndex)
{
    if (glyphIndex) return code;
    const uint16_t glyph = font.GlyphIdForCharacter(char16_t(code));
    return glyph != 0 ? glyph : uint16_t(engineGlyph);
}

DWORD Xl_DownloadTrueTypeChar(XlWriter& xl, const TrueTypeFont& font, const char* name, WORD code, HGLYPH engineGlyph,
                              bool defaultCharacter, bool glyphIndex, bool sizeOnly)
{
    if (!font.HasCmapFormat4()) return 0;
    const uint16_t glyphId = Xl_TrueTypeGlyphId(font, code, engineGlyph, glyphIndex);
    if (glyphId >= font.NumGlyphs()) return 0;
    DWORD bytes =
        SendGlyph(xl, font, name, defaultCharacter ? kComponentCode : code, glyphId, defaultCharacter, false, sizeOnly);
    // Components of a composite glyph follow as characters of their own (one level deep).
    for (const TrueTypeComponent& part : font.Components(glyphId))
        if (part.glyphId < font.NumGlyphs())
            bytes += SendGlyph(xl, font, name, kComponentCode, part.glyphId, false, true, sizeOnly);
    return bytes;
}

bool Xl_TrueTypeGlyphsFit(const TrueTypeFont& font, const WORD* codes, const GLYPHPOS* glyphs, ULONG count,
                          bool glyphIndex)
{
    constexpr uint32_t kLargestGlyph = 0xFFFF - 8;  // class 1 counts glyph and 8 bytes in 16 bits
    auto fits = [&](uint16_t glyphId) {
        const auto range = font.GlyphRange(glyphId);
        return !range || range->length <= kLargestGlyph;
    };
    for (ULONG i = 0; i < count; ++i) {
        const uint16_t glyphId = Xl_TrueTypeGlyphId(font, codes[i], glyphs[i].hg, glyphIndex);
        if (!fits(glyphId)) return false;
        for (const TrueTypeComponent& part : font.Components(glyphId))
            if (!fits(part.glyphId)) return false;
    }
    return true;
}

DWORD Xl_DownloadBitmapChar(XlWriter& xl, FONTOBJ* fo, GLYPHPOS& glyph, const char* name, WORD code, bool sizeOnly)
{
    HGLYPH handle = glyph.hg;
    GLYPHDATA* data = nullptr;
    if (FONTOBJ_cGetGlyphs(fo, FO_GLYPHBITS, 1, &handle, reinterpret_cast<PVOID*>(&data)) != 1 || data == nullptr ||
        data->gdf.pgb == nullptr)
        return 0;
    glyph.pgdf = reinterpret_cast<GLYPHDEF*>(&data->gdf);
    const GLYPHBITS& bits = *data->gdf.pgb;
    const LONG width = bits.sizlBitmap.cx;
    const LONG height = bits.sizlBitmap.cy;
    // The printer's row width is a multiple of 32 pixels, held in 16 bits.
    if (width < 0 || height < 0 || width > 0xFFE0 || height > 0xFFFF) return 0;
    const DWORD paddedWidth = (DWORD(width) + 31) & ~31u;
    const DWORD size = DWORD(height) * paddedWidth / 8;
    if (sizeOnly) return size;
    XlBitmapCharHeader header{};
    header.leftOffset = SHORT(bits.ptlOrigin.x);
    header.topOffset = SHORT(-bits.ptlOrigin.y);
    header.width = WORD(paddedWidth);
    header.height = WORD(height);
    header.trueWidth = WORD(width);
    const DWORD sourceLength = DWORD(height) * ((DWORD(width) + 7) / 8);
    Xl_WriteChar(xl, name, bits.aj, sourceLength, code, nullptr, &header, true);
    return size;
}

namespace {

DWORD CharacterSize(XlWriter& xl, const StringDownload& download, const char* name, WORD code, GLYPHPOS& glyph)
{
    if (download.font.bitmap) return Xl_DownloadBitmapChar(xl, download.fo, glyph, name, code, true);
    return Xl_DownloadTrueTypeChar(xl, *download.trueType, name, code, glyph.hg, false, download.font.glyphIndex, true);
}

// Removes every font when this string's download would pass the printer's font memory.
void KeepWithinBudget(XlWriter& xl, DownloadedFontList& list, const StringDownload& download, const char* name,
                      const WORD* characters, GLYPHPOS* glyphs, ULONG count)
{
    DWORD& sent = xl.font.dwFontBytes;
    if (download.budget == 0) {
        sent = 0;
        return;
    }
    const bool trueType = !download.font.bitmap;
    DWORD estimate = 0;
    if (!Xl_IsFontDownloaded(list, download.font)) {
        estimate = Xl_WriteFontHeader(xl, name, download.trueType, download.font.bitmap, 0, 0, true) + 3;
        if (trueType)
            estimate +=
                Xl_DownloadTrueTypeChar(xl, *download.trueType, name, download.defaultCharacter, 0, true, false, true);
        if (uint64_t(estimate) + sent + 1 < download.budget) {
            estimate += 1;
        } else {
            Xl_RemoveDownloadedFonts(xl, list);
            sent = 0;
            estimate = 0;
        }
    }
    estimate += 3;
    for (ULONG i = 0; i < count; ++i)
        if (!Xl_TestAndMarkChar(list, characters[i], true))
            estimate += CharacterSize(xl, download, name, characters[i], glyphs[i]);
    if (uint64_t(estimate) + sent + 1 >= download.budget) {
        Xl_RemoveDownloadedFonts(xl, list);
        sent = 0;
    }
}

}  // namespace

void Xl_DownloadString(XlWriter& xl, DownloadedFontList& list, const StringDownload& download, const WORD* characters,
                       GLYPHPOS* glyphs, ULONG count, std::vector<WORD>& codes, char (&name)[kDownloadedNameLength])
{
    Xl_MakeDownloadFontName(download.font, name);
    const bool bitmap = download.font.bitmap;
    if (!bitmap && download.trueType == nullptr) return;  // the caller sends such fonts as bitmaps
    KeepWithinBudget(xl, list, download, name, characters, glyphs, count);

    if (!Xl_FindOrAddDownloadedFont(xl, list, download.font)) {
        Xl_WriteFontHeader(xl, name, download.trueType, bitmap, download.resolutionX, download.resolutionY, false);
        if (!bitmap)
            Xl_DownloadTrueTypeChar(xl, *download.trueType, name, download.defaultCharacter, 0, true, false, false);
        WriteEndChar(xl);
    }
    codes.clear();
    codes.reserve(count);
    for (ULONG i = 0; i < count; ++i) {
        const WORD code = characters[i];
        if (!Xl_TestAndMarkChar(list, code, false)) {
            if (bitmap) Xl_DownloadBitmapChar(xl, download.fo, glyphs[i], name, code, false);
            else
                Xl_DownloadTrueTypeChar(xl, *download.trueType, name, code, glyphs[i].hg, false,
                                        download.font.glyphIndex, false);
        }
        codes.push_back(code);
    }
    WriteEndChar(xl);
}
