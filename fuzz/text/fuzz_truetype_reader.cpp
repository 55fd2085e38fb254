// Opens the input as a TrueType font (each font of a collection), asks an opened font all that
// the font download asks (glyph ranges, components, metrics, codes and the 'GT' segment), and
// downloads a string of it in both code forms through a writer whose bytes go nowhere.
#include "font_download.h"
#include "truetype_font.h"
#include "truetype_segment.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class DiscardingSink : public XlByteSink {
public:
    bool Write(const BYTE*, size_t) override { return true; }
};

void Download(const TrueTypeFont& font)
{
    DiscardingSink sink;
    XlRenderHost host;
    XlWriter xl{};
    Xl_InitWriter(xl, &sink, &host, 600, 600);
    DownloadedFontList list{};
    Xl_CreateDownloadedFontList(list);
    WORD characters[96];
    GLYPHPOS glyphs[96] = {};
    for (WORD i = 0; i < 96; ++i) {
        characters[i] = WORD(0x20 + i);
        glyphs[i].hg = i;
    }
    std::vector<WORD> codes;
    char name[kDownloadedNameLength];
    for (bool glyphIndex : {false, true}) {
        const StringDownload download{nullptr, {1, 0, glyphIndex, false, "Fuzz"}, &font, 0x1F, 5000, 600, 600};
        if (Xl_TrueTypeGlyphsFit(font, characters, glyphs, 96, glyphIndex))
            Xl_DownloadString(xl, list, download, characters, glyphs, 96, codes, name);
    }
    Xl_FreeDownloadedFontList(list);
    Xl_FreeWriter(xl);
}

void Exercise(const TrueTypeFont& font)
{
    const uint16_t glyphs = font.NumGlyphs();
    for (uint32_t glyph = 0; glyph <= glyphs && glyph < 512; ++glyph) {
        const FontImage bytes = font.GlyphBytes(uint16_t(glyph));
        volatile uint8_t sink = bytes.empty() ? 0 : bytes.back();
        (void)sink;
        for (const TrueTypeComponent& component : font.Components(uint16_t(glyph))) font.GlyphRange(component.glyphId);
        font.DownloadMetrics(uint16_t(glyph));
        uint16_t advance;
        int16_t bearing;
        font.HorizontalMetrics(uint16_t(glyph), advance, bearing);
    }
    for (uint32_t code = 0; code <= 0xFFFF; code += 97) font.GlyphIdForCharacter(char16_t(code));
    font.LookupCmapFormat4(0xFFFF);
    std::vector<uint8_t> segment;
    Tt_AppendTrueTypeSegment(font, segment);
    Download(font);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FontImage image(data, size);
    if (const auto count = Tt_CollectionFontCount(image)) {
        for (uint32_t index = 0; index < *count && index < 4; ++index)
            if (const auto font = TrueTypeFont::Open(image, *Tt_CollectionFontOffset(image, index))) Exercise(*font);
        Tt_FindCollectionFont(image, u"IPAGothic", 0);
        return 0;
    }
    if (const auto font = TrueTypeFont::Open(image, 0)) Exercise(*font);
    return 0;
}
