// The fonts the engine knows: a small table from the face names documents use to freely
// licensed TrueType files of the Debian font packages (fonts-dejavu-core for Latin text,
// fonts-ipafont-gothic for Japanese), each file read once and shared.
#include <fstream>
#include <iterator>
#include <mutex>

#include "engine/engine_objects.h"

namespace platform::engine {
namespace {

constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;

struct KnownFont {
    const char* faceName;
    const char* path;
    BYTE charSet;
    BYTE familyClass;
};

constexpr KnownFont kKnownFonts[] = {
    {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", ANSI_CHARSET, FF_SWISS},
    {"DejaVu Sans Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", ANSI_CHARSET, FF_SWISS},
    {"DejaVu Sans Oblique", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf", ANSI_CHARSET, FF_SWISS},
    {"DejaVu Serif", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", ANSI_CHARSET, FF_ROMAN},
    {"DejaVu Serif Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", ANSI_CHARSET, FF_ROMAN},
    {"DejaVu Sans Mono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", ANSI_CHARSET, FF_MODERN},
    {"IPAGothic", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", SHIFTJIS_CHARSET, FF_MODERN},
    {"IPAPGothic", "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf", SHIFTJIS_CHARSET, FF_SWISS},
};

// Words of a face name that choose the substitute for a face the engine does not have.
bool HasWord(const std::string& faceName, const char* word)
{
    std::string lower;
    for (char c : faceName) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    return lower.find(word) != std::string::npos;
}

// Japanese text: kana, CJK ideographs and full-width forms, which only the Japanese faces carry.
bool HasJapanese(const std::u16string& text)
{
    for (char16_t c : text)
        if ((c >= 0x3000 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF)) return true;
    return false;
}

}  // namespace

std::shared_ptr<const FontFile> SubstituteFontFile(const std::string& faceName, const std::u16string& text)
{
    const bool fixedPitch = HasWord(faceName, "mono") || HasWord(faceName, "fixed");
    const char* substitute = "DejaVu Sans";
    if (HasJapanese(text)) substitute = fixedPitch ? "IPAGothic" : "IPAPGothic";
    else if (fixedPitch) substitute = "DejaVu Sans Mono";
    else if (HasWord(faceName, "serif") && !HasWord(faceName, "sans")) substitute = HasWord(faceName, "bold") ? "DejaVu Serif Bold" : "DejaVu Serif";
    else if (HasWord(faceName, "bold")) substitute = "DejaVu Sans Bold";
    else if (HasWord(faceName, "italic") || HasWord(faceName, "oblique")) substitute = "DejaVu Sans Oblique";
    std::shared_ptr<const FontFile> file = OpenFontFile(substitute);
    return file ? file : OpenFontFile("DejaVu Sans");
}

std::shared_ptr<const FontFile> OpenFontFile(const std::string& faceName)
{
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const FontFile>> opened;
    std::lock_guard<std::mutex> lock(mutex);
    if (auto found = opened.find(faceName); found != opened.end()) return found->second;
    for (const KnownFont& known : kKnownFonts) {
        if (faceName != known.faceName) continue;
        std::ifstream in(known.path, std::ios::binary);
        if (!in) return nullptr;
        auto file = std::make_shared<FontFile>();
        file->faceName = faceName;
        file->charSet = known.charSet;
        file->familyClass = known.familyClass;
        file->image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        opened[faceName] = file;
        return file;
    }
    return nullptr;
}

std::shared_ptr<const FontFile> DocumentFontFile(const std::string& faceName, const std::vector<uint8_t>& image)
{
    auto file = std::make_shared<FontFile>();
    file->faceName = faceName;
    file->charSet = ANSI_CHARSET;
    file->familyClass = FF_SWISS;
    file->image.assign(image.begin(), image.end());
    return file;
}

}  // namespace platform::engine
