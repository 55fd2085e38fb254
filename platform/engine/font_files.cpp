// The fonts the engine knows: a small table from the face names documents use to freely
// licensed TrueType files of the Debian font packages (fonts-dejavu-core for Latin text,
// fonts-ipafont-gothic for Japanese), each file mapped once and shared: only the parts a
// driver reads are ever read from the disk.
#include <mutex>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A read-only mapping of a whole file, unmapped with its last holder; false when the file cannot
// be opened, no bytes for an empty file.
bool MapFile(const char* path, FontBytes& bytes)
{
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    struct stat status {};
    void* mapping = MAP_FAILED;
    size_t size = 0;
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        size = static_cast<size_t>(status.st_size);
        mapping = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
    }
    close(descriptor);
    if (mapping == MAP_FAILED) {
        bytes = {};
        return true;
    }
    std::shared_ptr<const void> owner(mapping, [size](const void* at) { munmap(const_cast<void*>(at), size); });
    bytes = FontBytes(static_cast<const BYTE*>(mapping), size, std::move(owner));
    return true;
}

}  // namespace

std::shared_ptr<const FontFile> SubstituteFontFile(const std::string& faceName, const std::u16string& text)
{
    const bool fixedPitch = HasWord(faceName, "mono") || HasWord(faceName, "fixed");
    const char* substitute = "DejaVu Sans";
    if (HasJapanese(text)) substitute = fixedPitch ? "IPAGothic" : "IPAPGothic";
    else if (fixedPitch) substitute = "DejaVu Sans Mono";
    else if (HasWord(faceName, "serif") && !HasWord(faceName, "sans"))
        substitute = HasWord(faceName, "bold") ? "DejaVu Serif Bold" : "DejaVu Serif";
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
        FontBytes image;
        if (!MapFile(known.path, image)) return nullptr;
        auto file = std::make_shared<FontFile>();
        file->faceName = faceName;
        file->charSet = known.charSet;
        file->familyClass = known.familyClass;
        file->image = std::move(image);
        opened[faceName] = file;
        return file;
    }
    return nullptr;
}

std::shared_ptr<const FontFile> InstalledFaceFile(const std::string& family, BYTE charSet, BYTE pitchAndFamily)
{
    constexpr BYTE kFixedPitch = 0x01;
    const bool fixedPitch = (pitchAndFamily & 0x03) == kFixedPitch || (pitchAndFamily & 0xF0) == FF_MODERN;
    const char* nearest = "DejaVu Sans";
    if (charSet == SHIFTJIS_CHARSET) nearest = fixedPitch ? "IPAGothic" : "IPAPGothic";
    else if (fixedPitch) nearest = "DejaVu Sans Mono";
    else if ((pitchAndFamily & 0xF0) == FF_ROMAN) nearest = "DejaVu Serif";
    const std::shared_ptr<const FontFile> source = OpenFontFile(nearest);
    if (!source) return nullptr;
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const FontFile>> named;
    std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<const FontFile>& file = named[family];
    if (!file || file->image.data() != source->image.data()) {
        auto made = std::make_shared<FontFile>(*source);
        made->faceName = family;
        file = std::move(made);
    }
    return file;
}

std::shared_ptr<const FontFile> DocumentFontFile(const std::string& faceName,
                                                 std::shared_ptr<const std::vector<uint8_t>> image)
{
    auto file = std::make_shared<FontFile>();
    file->faceName = faceName;
    file->charSet = ANSI_CHARSET;
    file->familyClass = FF_SWISS;
    // The document's image itself, not a copy of it.
    if (image) file->image = FontBytes(image->data(), image->size(), image);
    return file;
}

}  // namespace platform::engine
