// The text body behind DrvTextOut: rectangles, paint, the choice between a device font (also as
// a substitute for a TrueType font), a downloaded TrueType font and a downloaded bitmap font, the
// character attributes, SetFont, and one Text operator with the glyphs' spacing.
#include "pclxl/xl_graphics_state.h"
#include "pclxl/xl_path.h"
#include "paint/render_drawing.h"
#include "paint/render_text.h"
#include "text/cp932_repertoire.h"
#include "text/text_geometry.h"
#include "model/model_record.h"
#include "win/kernel32.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <new>
#include <optional>
#include <string>
#include <vector>

// A font file opened and checked, or refused (empty): one per file for the job, shared by the
// realizations of that file.
using CheckedFont = std::optional<TrueTypeFont>;

// The job's checked font files by image, size and collection directory; an entry lives while a
// realization of the file does.
struct TrueTypeFiles {
    std::map<std::tuple<const void*, ULONG, uint32_t>, std::weak_ptr<const CheckedFont>> checked;
};

namespace {

constexpr ULONG kTrueTypeInfoMagic = 0x49465454;  // "TTFI"
constexpr float kBoldValue = 0.015f;
constexpr float kItalicShear = 0.31623f;
constexpr size_t kFamilyBytes = 64;
constexpr UINT kSymbolCodePage = 42;

// The driver's record of one TrueType realization: the checked file it uses.
struct TrueTypeFontInfo {
    ULONG magic = kTrueTypeInfoMagic;
    std::shared_ptr<const CheckedFont> font;
};

enum class FontKind { Device, TrueType, Type1 };

struct TextFont {
    FontKind kind = FontKind::TrueType;
    const IFIMETRICS* ifi = nullptr;    // the FONTOBJ's own metrics
    DeviceFontEntry* device = nullptr;  // device font, or the substitute of a TrueType font
    unsigned deviceIndex = 0;
    char family[kFamilyBytes] = {};
    bool vertical = false;
    DWORD key = 0;
};

WORD StyleCode(bool bold, bool italic) { return bold && italic ? 4 : italic ? 2 : bold ? 1 : 0; }

const WCHAR* FamilyNameOf(const IFIMETRICS* ifi)
{
    return reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFamilyName);
}

int FamilyCodePage(BYTE charSet)
{
    if (charSet == ANSI_CHARSET) return 1252;
    if (charSet == SHIFTJIS_CHARSET) return 932;
    return -1;
}

std::u16string StringText(STROBJ* so)
{
    if (so->pwszOrg == nullptr) return {};
    return std::u16string(reinterpret_cast<const char16_t*>(so->pwszOrg), so->cGlyphs);
}

// The string's text in one code page, a byte a character; nothing when a character does not
// take exactly one byte.
std::optional<std::vector<BYTE>> SingleBytes(const std::u16string& text, UINT codePage)
{
    std::vector<BYTE> bytes(text.size() * 2 + 1, 0);
    const int length = WideCharToMultiByte(codePage, 0, reinterpret_cast<const WCHAR*>(text.data()), int(text.size()),
                                           reinterpret_cast<char*>(bytes.data()), int(bytes.size()), nullptr, nullptr);
    if (length != int(text.size())) return std::nullopt;
    bytes.resize(size_t(length));
    return bytes;
}

bool PassesRepertoire(const std::u16string& text, BYTE charSet, DWORD codePage)
{
    if (charSet == SHIFTJIS_CHARSET) {
        for (char16_t c : text)
            if (!Xl_IsCp932Char(c)) return false;
        return true;
    }
    if (charSet == SYMBOL_CHARSET) {
        const auto bytes = SingleBytes(text, kSymbolCodePage);
        if (!bytes) return false;
        for (BYTE b : *bytes)
            if (b == 0) return false;
        return true;
    }
    if (codePage == 1252) return true;
    for (char16_t c : text)
        if (c > 0xFF) return false;
    return true;
}

// The device font that replaces a TrueType font through the substitution table, or nothing.
std::optional<unsigned> SubstituteFont(RenderPdev* pdev, FONTOBJ* fo, STROBJ* so, const TextFont& font, DWORD codePage,
                                       bool glyphIndex)
{
    const OEMDEV& oem = pdev->currentBlock->oem;
    const bool codePageTaken =
        codePage == 0 || codePage == 932 || codePage == 1252 || (font.ifi->flInfo & FM_INFO_DSIG);
    if (oem.nTTFont != 0 || oem.SubFontEntryNum == 0 || !codePageTaken || glyphIndex) return std::nullopt;
    DWORD sum = 0;
    for (const char* c = font.family + (font.vertical ? 1 : 0); *c != 0; ++c) sum += BYTE(*c);
    const unsigned rows = std::min<unsigned>(oem.SubFontEntryNum, std::size(oem.SubTTFontNameNumber));
    unsigned row = 0;
    while (row < rows && oem.SubTTFontNameNumber[row] != sum) ++row;
    if (row == rows) return std::nullopt;
    const BYTE charSet = font.ifi->jWinCharSet;
    if (!PassesRepertoire(StringText(so), charSet, codePage)) return std::nullopt;
    const unsigned family = oem.bySubPrnFontIndex[row];
    const bool bold = (fo->flFontType & FO_SIM_BOLD) || (font.ifi->fsSelection & FM_SEL_BOLD);
    const bool italic = (fo->flFontType & FO_SIM_ITALIC) || (font.ifi->fsSelection & FM_SEL_ITALIC);
    if (family == 0) return std::nullopt;
    const unsigned index = (family - 1) * 4 + (bold ? 1 : 0) + (italic ? 2 : 0);
    if (index >= Rnd_DeviceFontCount(pdev) || pdev->deviceFonts == nullptr) return std::nullopt;
    const DeviceFontEntry& entry = pdev->deviceFonts[index];
    if (entry.metrics == nullptr || entry.metrics->jWinCharSet != charSet) return std::nullopt;
    return index;
}

// The checked TrueType image of a realization (kept with the font object), or null when the
// engine has none or it fails a check: such fonts go out as bitmaps. A file is opened and checked
// once for the job: later realizations of it (other sizes and angles) share that check for as
// long as any of them lives, so that an entry never outlives the image it reads.
const TrueTypeFont* RealizationFont(RenderPdev* pdev, FONTOBJ* fo, const IFIMETRICS* ifi)
{
    auto* info = static_cast<TrueTypeFontInfo*>(fo->pvConsumer);
    if (info == nullptr || info->magic != kTrueTypeInfoMagic) {
        if (info != nullptr) return nullptr;  // another owner's pointer: leave it alone
        info = new (std::nothrow) TrueTypeFontInfo;
        if (info == nullptr) return nullptr;
        fo->pvConsumer = info;
        ULONG size = 0;
        const auto* image = static_cast<const uint8_t*>(FONTOBJ_pvTrueTypeFontFile(fo, &size));
        if (image != nullptr && size != 0) {
            const FontImage bytes(image, size);
            const uint32_t directory =
                Tt_IsCollection(bytes)
                    ? Tt_FindCollectionFont(bytes, reinterpret_cast<const char16_t*>(FamilyNameOf(ifi)),
                                            ifi->jWinCharSet)
                    : 0;
            auto*& files = pdev->downloadedFonts.trueTypeFiles;
            if (files == nullptr) files = new (std::nothrow) TrueTypeFiles;
            std::weak_ptr<const CheckedFont>* entry =
                files != nullptr ? &files->checked[{image, size, directory}] : nullptr;
            info->font = entry != nullptr ? entry->lock() : nullptr;
            if (!info->font) {
                info->font = std::make_shared<const CheckedFont>(TrueTypeFont::Open(bytes, directory));
                if (entry != nullptr) *entry = info->font;
            }
        }
    }
    return info->font && *info->font ? &**info->font : nullptr;
}

void SelectAreaPaint(RenderPdev* pdev, BRUSHOBJ* brush, int mix, const RECTL& rect)
{
    Rnd_SelectTextBrush(pdev, brush, 1);
    const LONG rop = Xl_Rop2ToRop3(mix);
    Xl_SelectRop(pdev->xl, rop < 0 ? 0xFC : BYTE(rop >> 16));
    Rnd_SelectNullPen(pdev, 1);
    Xl_WriteSetFillMode(pdev->xl, 1);
    const XlBox16 box{Xl_ClampToSInt16(rect.left), Xl_ClampToSInt16(rect.top), Xl_ClampToSInt16(rect.right),
                      Xl_ClampToSInt16(rect.bottom)};
    Xl_WriteRectangle(pdev->xl, &box);
}

void SelectTextPaint(RenderPdev* pdev, BRUSHOBJ* fore)
{
    Rnd_SelectTextBrush(pdev, fore, 3);
    const ModelRecord* model = Rnd_Model();
    if (model != nullptr && DrawsWatermarkBehind(model) && pdev->watermarkDraw != 0 &&
        pdev->currentBlock->oem.WmkInfo.bBkGrnd != 0)
        Xl_WriteSetROP(pdev->xl, kRopWatermarkBehind);
    else Xl_SelectRop(pdev->xl, 0xFC);
    Rnd_SelectNullPen(pdev, 3);
    Xl_WriteSetFillMode(pdev->xl, 1);
}

// Character attributes: none in effect for bitmap glyphs, which carry their own shape.
void WriteBitmapAttributes(XlWriter& xl)
{
    Xl_WriteSetCharBoldValue(xl, 0);
    Xl_WriteSetCharShear(xl, 0, 0);
    Xl_WriteSetCharScale(xl, 1, 1);
    Xl_WriteSetCharAngle(xl, 0);
}

void WriteOutlineAttributes(XlWriter& xl, bool bold, bool italic, const TextTransform& t)
{
    const float boldValue = bold ? kBoldValue : 0.0f;
    const float shear = italic ? kItalicShear : 0.0f;
    if ((boldValue != 0 || shear != 0) && t.angle != 0) Xl_WriteSetCharAngle(xl, 0);
    Xl_WriteSetCharBoldValue(xl, boldValue);
    Xl_WriteSetCharShear(xl, shear, 0);
    LONG x = t.t11, y = t.t22;
    if (x == 0 || y == 0) {
        x = std::abs(t.t12);
        y = std::abs(t.t21);
    }
    if (y != 0 && float(x) / float(y) != 0) Xl_WriteSetCharScale(xl, float(x) / float(y), 1.0f);
    Xl_WriteSetCharAngle(xl, t.angle);
}

void WriteSetFont(RenderPdev* pdev, const BYTE* name, size_t length, WORD charSize, WORD symbolSet, DWORD key,
                  FONTOBJ* fo)
{
    DownloadedFontList& list = pdev->downloadedFonts;
    char padded[kDownloadedNameLength] = {};
    std::memcpy(padded, name, std::min(length, sizeof padded - 1));
    if (key != list.currentFontKey || fo->iUniq == 0 || std::memcmp(padded, list.currentFontName, sizeof padded) != 0) {
        Xl_WriteUByteArray(pdev->xl, name, length);
        Xl_Emit(pdev->xl, XlRun()
                              .Attr(XlAttribute::FontName)
                              .UInt16(charSize == 0 ? 1 : charSize)
                              .Attr(XlAttribute::CharSize)
                              .UInt16(symbolSet)
                              .Attr(XlAttribute::SymbolSet)
                              .Op(XlOperator::SetFont));
        std::memcpy(list.currentFontName, padded, sizeof padded);
    }
    list.currentFontKey = key;
}

// Text of a device font in the form its character set takes.
void WriteDeviceText(RenderPdev* pdev, const DeviceFontEntry& entry, const std::u16string& text,
                     const std::vector<SHORT>& spacing, WORD count)
{
    XlWriter& xl = pdev->xl;
    const SHORT* xs = spacing.data();
    const SHORT* ys = spacing.data() + count;
    const BYTE charSet = entry.metrics->jWinCharSet;
    std::optional<std::vector<BYTE>> bytes;
    if (charSet == ANSI_CHARSET) bytes = SingleBytes(text, 1252);
    else if (charSet == SYMBOL_CHARSET) bytes = SingleBytes(text, kSymbolCodePage);
    if (charSet == SHIFTJIS_CHARSET) {
        bool singleBytes = true;
        for (char16_t c : text) singleBytes = singleBytes && (c <= 0x7E || (c >= 0xFF61 && c <= 0xFF9F));
        if (singleBytes) bytes = SingleBytes(text, 932);
        if (bytes) {
            Xl_WriteText(xl, false, false, true, bytes->data(), xs, ys, count);
            return;
        }
        std::vector<WORD> codes;
        for (char16_t c : text) {
            char pair[2] = {};
            const int length =
                WideCharToMultiByte(932, 0, reinterpret_cast<const WCHAR*>(&c), 1, pair, 2, nullptr, nullptr);
            codes.push_back(length == 2 ? WORD(BYTE(pair[0]) << 8 | BYTE(pair[1])) : BYTE(pair[0]));
        }
        Xl_WriteText(xl, true, false, true, codes.data(), xs, ys, count);
        return;
    }
    if (bytes) Xl_WriteText(xl, false, false, false, bytes->data(), xs, ys, count);
    else Xl_WriteText(xl, true, false, false, text.data(), xs, ys, count);
}

}  // namespace

void Rnd_FreeTrueTypeFiles(RenderPdev* pdev)
{
    delete pdev->downloadedFonts.trueTypeFiles;
    pdev->downloadedFonts.trueTypeFiles = nullptr;
}

void Rnd_FreeTrueTypeFontInfo(FONTOBJ* fo)
{
    auto* info = static_cast<TrueTypeFontInfo*>(fo->pvConsumer);
    if (info == nullptr || info->magic != kTrueTypeInfoMagic) return;
    info->magic = 0;
    delete info;
    fo->pvConsumer = nullptr;
}

namespace {

// The font that prints a string: a device font named by the face index, else the TrueType or
// Type 1 font of the FONTOBJ (with the device font that substitutes it, if any). False when
// nothing prints the string (a device font without metrics, a font without IFIMETRICS, a font of
// another kind).
bool ChooseFont(RenderPdev* pdev, STROBJ* so, FONTOBJ* fo, DWORD codePage, bool glyphIndex, unsigned deviceCount,
                TextFont& font)
{
    if (fo->iFace >= 1 && fo->iFace <= deviceCount && (fo->flFontType & FO_TYPE_DEVICE) && pdev->deviceFonts) {
        font.kind = FontKind::Device;
        font.deviceIndex = fo->iFace - 1;
        font.device = &pdev->deviceFonts[font.deviceIndex];
        font.key = fo->iUniq;
        return font.device->metrics != nullptr;
    }
    if (!(fo->flFontType & FO_TYPE_TRUETYPE) && !Rnd_IsType1Font(fo, font.ifi)) return false;
    if (font.ifi == nullptr) return false;
    font.kind = (fo->flFontType & FO_TYPE_TRUETYPE) ? FontKind::TrueType : FontKind::Type1;
    Xl_WideToAnsi(FamilyNameOf(font.ifi), -1, font.family, sizeof font.family, FamilyCodePage(font.ifi->jWinCharSet));
    font.vertical = font.family[0] == '@';
    if (font.kind == FontKind::TrueType)
        if (const auto index = SubstituteFont(pdev, fo, so, font, codePage, glyphIndex)) {
            font.deviceIndex = *index;
            font.device = &pdev->deviceFonts[*index];
        }
    return true;
}

// A string laid out for the Text operator: its characters, glyphs, transform and spacing (x
// advances, then y advances).
struct TextRun {
    std::u16string text;
    std::vector<GLYPHPOS> glyphs;
    WORD count = 0;
    TextTransform transform{};
    LONG ownEm = 0;
    std::vector<SHORT> spacing;
};

// Lays the string out before anything of it is written. False when there is nothing to print:
// no glyph, or spacing that does not match the glyphs.
bool LayOutRun(RenderPdev* pdev, STROBJ* so, FONTOBJ* fo, XFORMOBJ* xo, const TextFont& font, unsigned deviceCount,
               TextRun& run)
{
    const IFIMETRICS* metricsInUse = font.device != nullptr ? font.device->metrics : font.ifi;
    run.transform = Xl_GetTextTransform(xo, metricsInUse->fwdUnitsPerEm);
    run.ownEm = font.ifi != nullptr ? font.ifi->fwdUnitsPerEm : metricsInUse->fwdUnitsPerEm;
    run.text = StringText(so);
    run.glyphs = Xl_StringGlyphs(so);
    run.count = WORD(std::min<size_t>(run.glyphs.size(), 0xFFFF));
    run.glyphs.resize(run.count);
    if (run.count == 0) return false;
    const bool deviceGlyphs = font.kind == FontKind::Device;
    const SpacingFont spacingFont{fo, deviceGlyphs ? pdev->deviceFonts : nullptr, deviceCount,
                                  pdev->currentBlock->oem.nResoV};
    run.spacing = Xl_GetTextSpacing(spacingFont, so, run.transform.angle);
    return run.spacing.size() == 2u * run.count;
}

// A TrueType or Type 1 string: its characters downloaded (as outlines, or as bitmaps for bitmap
// download, vertical and Type 1 fonts and fonts that cannot go as outlines) with the character
// attributes, and SetFont of the downloaded font. `codes` receives the codes the Text operator
// sends.
void SelectDownloadedFont(RenderPdev* pdev, FONTOBJ* fo, XFORMOBJ* xo, const TextFont& font, bool glyphIndex,
                          TextRun& run, std::vector<WORD>& codes)
{
    XlWriter& xl = pdev->xl;
    const OEMDEV& oem = pdev->currentBlock->oem;
    std::vector<WORD> characters(run.count);
    for (WORD i = 0; i < run.count; ++i)
        characters[i] = glyphIndex || i >= run.text.size() ? WORD(run.glyphs[i].hg) : WORD(run.text[i]);
    bool bitmap = Is(oem.nFontDownLoad, FontDownload::Bitmap) || font.vertical || font.kind == FontKind::Type1;
    const TrueTypeFont* trueType = bitmap ? nullptr : RealizationFont(pdev, fo, font.ifi);
    // A font without a sound image, without a format-4 'cmap' to find its glyphs by, or with a
    // glyph too long for a class 1 character, goes out as bitmaps.
    if (!bitmap && (trueType == nullptr || !trueType->HasCmapFormat4() ||
                    !Xl_TrueTypeGlyphsFit(*trueType, characters.data(), run.glyphs.data(), run.count, glyphIndex)))
        bitmap = true;
    if (bitmap) WriteBitmapAttributes(xl);
    const bool bold = font.ifi->fsSelection & FM_SEL_BOLD, italic = font.ifi->fsSelection & FM_SEL_ITALIC;
    StringDownload download{fo,
                            {font.key, StyleCode(bold, italic), glyphIndex, bitmap, font.family},
                            bitmap ? nullptr : trueType,
                            font.ifi->wcDefaultChar,
                            pdev->fontMemorySize,
                            WORD(oem.nResoH),
                            WORD(oem.nResoV)};
    char downloadName[kDownloadedNameLength] = {};
    Xl_DownloadString(xl, pdev->downloadedFonts, download, characters.data(), run.glyphs.data(), run.count, codes,
                      downloadName);
    if (!bitmap) {
        const bool simBold = fo->flFontType & FO_SIM_BOLD, simItalic = fo->flFontType & FO_SIM_ITALIC;
        WriteOutlineAttributes(xl, simBold, simItalic, run.transform);
    }
    WriteSetFont(pdev, reinterpret_cast<const BYTE*>(downloadName), std::strlen(downloadName),
                 Xl_GetEmHeight(xo, run.ownEm), 0, font.key, fo);
}

// A device font (or the substitute of a TrueType font): the emulated bold and italic of its slot
// and SetFont by its name, with '@' in front for vertical text.
void SelectDeviceFont(RenderPdev* pdev, FONTOBJ* fo, XFORMOBJ* xo, const TextFont& font, const TextRun& run)
{
    const unsigned slot = font.deviceIndex % 4;
    WriteOutlineAttributes(pdev->xl, (slot == 1 || slot == 3) && font.device->boldEmulation,
                           (slot == 2 || slot == 3) && font.device->italicEmulation, run.transform);
    BYTE name[16];
    if (font.vertical) {
        name[0] = '@';
        std::memcpy(name + 1, font.device->xlName, 15);
    } else {
        std::memcpy(name, font.device->xlName, 16);
    }
    WriteSetFont(pdev, name, sizeof name, Xl_GetEmHeight(xo, run.ownEm), font.device->symbolSet, font.key, fo);
}

}  // namespace

BOOL Xl_TextOut(RenderPdev* pdev, SURFOBJ*, STROBJ* so, FONTOBJ* fo, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL*, MIX mix)
{
    if (so == nullptr || fo == nullptr) return TRUE;
    const DWORD codePage = STROBJ_dwGetCodePage(so);
    const bool glyphIndex = (so->flAccel & SO_GLYPHINDEX_TEXTOUT) != 0;
    TextFont font;
    font.ifi = FONTOBJ_pifi(fo);
    font.key = codePage + fo->iUniq;

    Rnd_SelectTextClip(pdev, clip);
    if (extra != nullptr) SelectAreaPaint(pdev, fore, int(mix & 0xFF), extra[0]);
    if (opaque != nullptr) SelectAreaPaint(pdev, opaqueBrush, int((mix >> 8) & 0xFF), *opaque);
    SelectTextPaint(pdev, fore);

    // Every step that may find nothing to print runs before NewPath, so that no path is left open.
    const unsigned deviceCount = Rnd_DeviceFontCount(pdev);
    if (!ChooseFont(pdev, so, fo, codePage, glyphIndex, deviceCount, font)) return TRUE;
    XFORMOBJ* xo = FONTOBJ_pxoGetXform(fo);
    if (xo == nullptr) return TRUE;
    TextRun run;
    if (!LayOutRun(pdev, so, fo, xo, font, deviceCount, run)) return TRUE;

    Xl_WriteOperator(pdev->xl, XlOperator::NewPath);
    std::vector<WORD> codes;
    if (font.device == nullptr) SelectDownloadedFont(pdev, fo, xo, font, glyphIndex, run, codes);
    else SelectDeviceFont(pdev, fo, xo, font, run);
    Xl_WriteSetCursor(pdev->xl, run.glyphs[0].ptl.x, run.glyphs[0].ptl.y);
    if (font.device != nullptr && run.text.size() >= run.count)
        WriteDeviceText(pdev, *font.device, run.text, run.spacing, run.count);
    else
        Xl_WriteText(pdev->xl, true, false, false, codes.data(), run.spacing.data(), run.spacing.data() + run.count,
                     run.count);
    return TRUE;
}
