// A page of 5,000 glyphs in a downloaded TrueType font (DejaVu Sans): 100 lines of 50 characters,
// each line one string as the text output sends it (download of new characters, then one Text
// operator with its spacing). "FirstPage" starts every iteration with an empty font list, so the
// font header and every distinct character go out; "LaterPage" finds them all sent already.
#include "font_download.h"
#include "pclxl/xl_font.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class CountingSink : public XlByteSink {
public:
    bool Write(const BYTE*, size_t count) override
    {
        bytes += count;
        return true;
    }
    size_t bytes = 0;
};

struct Line {
    std::vector<WORD> characters;
    std::vector<GLYPHPOS> glyphs;
    std::vector<SHORT> spacing;
};

std::vector<Line> PageOfLines(const TrueTypeFont& font)
{
    const std::u16string words =
        u"The quick brown fox jumps over the lazy dog; 0123456789, \u00e9\u00e4\u00f6\u00fc\u00c7! ";
    std::vector<Line> lines(100);
    size_t next = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        Line& line = lines[l];
        for (int i = 0; i < 50; ++i) {
            const char16_t c = words[next++ % words.size()];
            GLYPHPOS glyph{};
            glyph.hg = font.GlyphIdForCharacter(c);
            glyph.ptl = {LONG(300 + 40 * i), LONG(300 + 60 * l)};
            line.characters.push_back(c);
            line.glyphs.push_back(glyph);
        }
        line.spacing.assign(100, 0);
        for (int i = 0; i < 49; ++i) line.spacing[i] = 40;
    }
    return lines;
}

void PrintPage(XlWriter& xl, DownloadedFontList& list, const TrueTypeFont& font, std::vector<Line>& lines)
{
    const StringDownload download{nullptr, {1253, 0, false, false, "DejaVu Sans"}, &font, 0x1F, 0, 600, 600};
    std::vector<WORD> codes;
    char name[kDownloadedNameLength];
    for (Line& line : lines) {
        Xl_DownloadString(xl, list, download, line.characters.data(), line.glyphs.data(), ULONG(line.characters.size()),
                          codes, name);
        Xl_WriteText(xl, true, false, false, codes.data(), line.spacing.data(), line.spacing.data() + codes.size(),
                     WORD(codes.size()));
    }
}

void TextPage(benchmark::State& state, bool fontsSent)
{
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const std::vector<uint8_t> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto font = image.empty() ? std::nullopt : TrueTypeFont::Open(image, 0);
    if (!font) {
        state.SkipWithError("font not installed (scripts/setup.sh)");
        return;
    }
    std::vector<Line> lines = PageOfLines(*font);
    CountingSink sink;
    XlRenderHost host;
    XlWriter xl{};
    Xl_InitWriter(xl, &sink, &host, 600, 600);
    DownloadedFontList list{};
    Xl_CreateDownloadedFontList(list);
    if (fontsSent) PrintPage(xl, list, *font, lines);
    for (auto _ : state) {
        if (!fontsSent) {
            Xl_FreeDownloadedFontList(list);
            Xl_CreateDownloadedFontList(list);
        }
        PrintPage(xl, list, *font, lines);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 5000);
    state.counters["bytes_per_page"] = double(sink.bytes) / double(state.iterations() + (fontsSent ? 1 : 0));
    Xl_FreeDownloadedFontList(list);
    Xl_FreeWriter(xl);
}

}  // namespace

BENCHMARK_CAPTURE(TextPage, FirstPage, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TextPage, LaterPage, true)->Unit(benchmark::kMicrosecond);
