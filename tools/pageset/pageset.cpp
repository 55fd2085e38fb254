// Writer of the benchmark page set (see pageset.h). Every value comes from the page number and a
// small linear congruential generator, so the same count gives the same bytes.
#include "pageset.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace pageset {
namespace {

constexpr double kPageWidth = 595.28;  // A4 in points
constexpr double kPageHeight = 841.89;
constexpr int kBodyLines = 36;
constexpr int kShapes = 24;

// Numerical Recipes' 32-bit generator: enough to vary words, colours and noise.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    uint32_t Next()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return state_;
    }
    int Below(int limit) { return static_cast<int>((Next() >> 8) % static_cast<uint32_t>(limit)); }

private:
    uint32_t state_;
};

// A line of made-up words from syllables, about `length` characters.
std::string BodyLine(Random& random, size_t length)
{
    static const char* const kSyllables[] = {"ka", "lo",  "ven", "tri", "sa", "mor", "de", "qua", "ri", "nel",
                                             "po", "tes", "ul",  "bra", "mi", "gon", "fe", "las", "zu", "ther"};
    std::string line;
    while (line.size() < length) {
        if (!line.empty()) line.push_back(' ');
        const int syllables = 1 + random.Below(3);
        for (int i = 0; i < syllables; ++i) line += kSyllables[random.Below(20)];
        if (random.Below(9) == 0) line.push_back(',');
    }
    line.push_back('.');
    return line;
}

void Colour(std::string& out, uint32_t rgb)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", rgb & 0xFFFFFF);
    out += text;
}

// A closed blob of four cubic curves around (cx, cy), rounder or squarer from shape to shape.
void Shape(std::string& out, Random& random, double cx, double cy, double rx, double ry)
{
    const double k = 0.35 + random.Below(50) / 100.0;  // 0.5523 draws an ellipse
    const double kx = k * rx, ky = k * ry;
    char text[512];
    std::snprintf(text, sizeof text,
                  "move %.2f %.2f\n"
                  "bezier %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f\n"
                  "bezier %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f\n"
                  "close\n",
                  cx + rx, cy,                                       //
                  cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry,   // to the bottom
                  cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy,   // to the left
                  cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry,   // to the top
                  cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);  // back
    out += text;
}

// A photograph-like picture: a sky-to-ground gradient, soft waves and fine grain.
void Image(std::string& out, int page, int columns, int rows)
{
    static const char kDigits[] = "0123456789abcdef";
    Random grain(static_cast<uint32_t>(page) * 7919u + 13);
    const double phase = page * 0.37;
    std::string row;
    for (int y = 0; y < rows; ++y) {
        row.assign("hex ");
        for (int x = 0; x < columns; ++x) {
            const double u = double(x) / columns, v = double(y) / rows;
            const double wave = std::sin(u * 9.0 + phase) * std::cos(v * 7.0 - phase) * 40.0;
            const int noise = grain.Below(17) - 8;
            const double horizon = v < 0.45 ? 1.0 : 0.0;
            double r = horizon * (90 + 120 * v) + (1 - horizon) * (70 + 80 * u) + wave + noise;
            double g = horizon * (140 + 90 * v) + (1 - horizon) * (110 + 60 * (1 - v)) + wave * 0.7 + noise;
            double b = horizon * (220 - 40 * v) + (1 - horizon) * (50 + 40 * u) - wave * 0.5 + noise;
            for (double c : {r, g, b}) {
                const int level = c < 0 ? 0 : c > 255 ? 255 : static_cast<int>(c);
                row.push_back(kDigits[level >> 4]);
                row.push_back(kDigits[level & 15]);
            }
        }
        row.push_back('\n');
        out += row;
    }
}

void Page(std::string& out, int page, const PageSetOptions& options)
{
    Random random(static_cast<uint32_t>(page));
    char text[256];
    std::snprintf(text, sizeof text, "page %.2f %.2f\n", kPageWidth, kPageHeight);
    out += text;
    std::snprintf(text, sizeof text, "text 56 64 \"DejaVu Sans Bold\" 20 \"Quarterly report, page %d\" #1f3a68\n",
                  page);
    out += text;
    for (int line = 0; line < kBodyLines; ++line) {
        std::snprintf(text, sizeof text, "text 56 %.1f \"DejaVu Serif\" 9.5 \"", 92.0 + line * 12.5);
        out += text;
        out += BodyLine(random, 88);
        out += "\"\n";
    }
    // The picture below the text, the shapes beside and under it.
    std::snprintf(text, sizeof text, "image 56 560 240 160 24 %dx%d hex\n", options.imageColumns, options.imageRows);
    out += text;
    Image(out, page, options.imageColumns, options.imageRows);
    for (int i = 0; i < kShapes; ++i) {
        const bool beside = i < 12;
        const double cx = beside ? 320 + (i % 4) * 62 + 28 : 56 + (i - 12) % 6 * 82 + 36;
        const double cy = beside ? 575 + (i / 4) * 52 : 750 + ((i - 12) / 6) * 42;
        Shape(out, random, cx, cy, 24 + random.Below(6), 16 + random.Below(6));
        out += "fillstroke ";
        Colour(out, random.Next() >> 4);
        out += ' ';
        Colour(out, random.Next() >> 12);
        std::snprintf(text, sizeof text, " %.1f\n", 0.5 + random.Below(4) * 0.75);
        out += text;
    }
    out += "end\n";
}

}  // namespace

bool WritePageSet(std::FILE* out, const PageSetOptions& options)
{
    std::string text = "qdoc 1\ndocument \"page set\"\n";
    bool ok = true;
    for (int page = 1; ok && page <= options.pages; ++page) {
        Page(text, page, options);
        ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        text.clear();
    }
    return ok && std::fflush(out) == 0;
}

bool WritePageSetFile(const std::string& path, const PageSetOptions& options, std::string& error)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    bool ok = out != nullptr && WritePageSet(out, options);
    if (out != nullptr) ok = std::fclose(out) == 0 && ok;
    if (!ok) error = "cannot write " + path;
    return ok;
}

}  // namespace pageset
