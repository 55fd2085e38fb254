// The harness's font realizations: one per face, size and transform for the whole document, as
// an engine keeps a realized font while a document uses it, so that a driver keying its
// downloaded fonts on iUniq sends each font once. Unknown face names get a substitute face.
#include "engine/engine_objects.h"
#include "gdi32/font_faces.h"
#include "win/engine_harness.h"
#include "win/wstr.h"

namespace platform::engine {

// Realizations a document may keep at once; past this many they are all given up and made
// again on use, with new iUniq values.
constexpr size_t kMaxRealizations = 256;

Font* DriverSession::RealizeFont(const TextItem& text, double emPixels, std::string& why)
{
    if (!fonts_) fonts_ = std::make_unique<RealizedFonts>();
    // A face the system lists as installed keeps its family name (spelled as listed), as the
    // system reports the family an application asked for: a driver that matches families by name
    // (font substitution tables) sees the name the font dialogs offered.
    gdi::EnumeratedFace installed;
    const bool listed = gdi::FindEnumeratedFace(wstr::FromUtf8(text.font), installed);
    const std::string family = listed ? wstr::ToUtf8(installed.name) : text.font;
    std::shared_ptr<const FontFile> file;
    if (text.fontImage) {
        auto& carried = fonts_->carried[{text.fontImage.get(), family}];
        if (!carried.second) carried = {text.fontImage, DocumentFontFile(family, text.fontImage)};
        file = carried.second;
    } else {
        file = OpenFontFile(text.font);
        if (!file && listed) file = InstalledFaceFile(family, installed.charSet, installed.pitchAndFamily);
        if (!file) file = SubstituteFontFile(text.font, text.text);
    }
    if (!file) {
        why = "no font file for the face name \"" + text.font + "\" nor a face to substitute";
        return nullptr;
    }
    // One realization per file, size and angle: face names that lead to one file share it.
    const RealizedFonts::Key key{file.get(), emPixels, static_cast<LONG>(gdiInfo_.ulLogPixelsY), text.angle};
    if (auto found = fonts_->fonts.find(key); found != fonts_->fonts.end()) return found->second.get();
    if (fonts_->fonts.size() == kMaxRealizations) ReleaseFonts();
    std::unique_ptr<Font> font = MakeFont(file, emPixels, key.dpi, text.angle);
    if (!font) {
        why = "the font \"" + text.font + "\" cannot be realized";
        return nullptr;
    }
    return (fonts_->fonts[key] = std::move(font)).get();
}

void DriverSession::ReleaseFonts()
{
    if (!fonts_) return;
    auto destroy = device_ ? Function<PFN_DrvDestroyFont>(INDEX_DrvDestroyFont) : nullptr;
    for (auto& [key, font] : fonts_->fonts)
        if (destroy) destroy(&font->fo);
    fonts_->fonts.clear();
    fonts_->carried.clear();
}

}  // namespace platform::engine
