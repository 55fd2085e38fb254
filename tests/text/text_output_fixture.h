// Reading downloaded fonts and character attributes back from a decoded PCL XL job.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pclxl_reader.h"

namespace text_test {

struct DownloadedCharacter {
    int code = 0;
    int charClass = -1;  // 1 TrueType, 0 bitmap
    // Class 1
    uint16_t glyphId = 0;
    uint16_t advance = 0;
    int16_t leftSideBearing = 0;
    std::vector<uint8_t> glyph;
    // Class 0
    int bitmapWidth = 0, bitmapHeight = 0;
    size_t bitmapBytes = 0;
};

struct DownloadedFontView {
    std::string name;
    int scaling = -1;                                            // descriptor byte 4: 1 TrueType, 254 bitmap
    std::pair<int, int> resolution{0, 0};                        // of the "BR" segment
    std::map<std::string, std::vector<uint8_t>> trueTypeTables;  // tables of the "GT" segment
    std::vector<DownloadedCharacter> characters;                 // in stream order
};

// The fonts a job defines, in order, with the characters sent for each (BeginChar names the font).
std::vector<DownloadedFontView> ReadDownloadedFonts(const pclxl::Stream& stream);

// Character attributes in force while a stream is read.
struct CharacterState {
    std::vector<double> scale{0, 0}, shear{0, 0};
    double bold = 0, angle = 0;
    void Apply(const pclxl::Operation& op);
    bool Neutral() const;  // scale (1, 1), shear (0, 0), bold 0, angle 0
    std::string Describe() const;
};

}  // namespace text_test
