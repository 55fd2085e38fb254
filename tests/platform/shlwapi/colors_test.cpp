// The shell's colour conversion, reached as the colour preview reaches it: SHLWAPI.DLL loaded by
// name and both functions bound. Hue, luminance and saturation run from 0 to 240; the six pure
// hues lie 40 apart from red, and a grey has no saturation.
#include <cstdlib>

#include "sandbox_fixture.h"
#include "win/kernel32.h"
#include "win/shlwapi.h"

namespace {

using ToHlsProc = void (*)(COLORREF, WORD*, WORD*, WORD*);
using ToRgbProc = COLORREF (*)(WORD, WORD, WORD);

class ShellColorTest : public testing_support::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        HMODULE module = LoadLibraryW(u"shlwapi.dll");
        ASSERT_NE(module, nullptr);
        toHls_ = GetProcAddressAs<ToHlsProc>(module, "ColorRGBToHLS");
        toRgb_ = GetProcAddressAs<ToRgbProc>(module, "ColorHLSToRGB");
        ASSERT_NE(toHls_, nullptr);
        ASSERT_NE(toRgb_, nullptr);
    }
    ToHlsProc toHls_ = nullptr;
    ToRgbProc toRgb_ = nullptr;
};

TEST_F(ShellColorTest, KnownColoursHaveTheirHueLuminanceAndSaturationAndComeBack)
{
    const struct {
        const char* name;
        COLORREF rgb;
        WORD hue, luminance, saturation;
    } cases[] = {
        {"red", RGB(255, 0, 0), 0, 120, 240},        {"yellow", RGB(255, 255, 0), 40, 120, 240},
        {"green", RGB(0, 255, 0), 80, 120, 240},     {"cyan", RGB(0, 255, 255), 120, 120, 240},
        {"blue", RGB(0, 0, 255), 160, 120, 240},     {"magenta", RGB(255, 0, 255), 200, 120, 240},
        {"dark green", RGB(0, 128, 0), 80, 60, 240}, {"orange", RGB(255, 128, 0), 20, 120, 240},
        {"black", RGB(0, 0, 0), 160, 0, 0},          {"white", RGB(255, 255, 255), 160, 240, 0},
        {"grey", RGB(128, 128, 128), 160, 120, 0},
    };
    for (const auto& c : cases) {
        WORD h = 999, l = 999, s = 999;
        toHls_(c.rgb, &h, &l, &s);
        EXPECT_EQ(h, c.hue) << c.name;
        EXPECT_EQ(l, c.luminance) << c.name;
        EXPECT_EQ(s, c.saturation) << c.name;
        EXPECT_EQ(toRgb_(c.hue, c.luminance, c.saturation), c.rgb) << c.name;
    }
}

TEST_F(ShellColorTest, HalvingTheSaturationOfRedKeepsItsHueAndLuminance)
{
    // Luminance one half and saturation one half: the strongest channel at three quarters, the
    // others at one quarter.
    EXPECT_EQ(toRgb_(0, 120, 120), RGB(191, 64, 64));
    WORD h = 0, l = 0, s = 0;
    toHls_(RGB(191, 64, 64), &h, &l, &s);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(l, 120);
    EXPECT_EQ(s, 120);
}

TEST_F(ShellColorTest, EveryColourComesBackWithinHalfAHueStep)
{
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                const COLORREF in = RGB(r, g, b);
                WORD h = 0, l = 0, s = 0;
                toHls_(in, &h, &l, &s);
                ASSERT_LE(h, 240);
                ASSERT_LE(l, 240);
                ASSERT_LE(s, 240);
                const COLORREF out = toRgb_(h, l, s);
                // A hue step moves a channel by up to 255 / 40 levels (40 steps to a sextant), so
                // a channel comes back within half of that.
                EXPECT_LE(std::abs(GetRValue(out) - r), 3) << r << "," << g << "," << b;
                EXPECT_LE(std::abs(GetGValue(out) - g), 3) << r << "," << g << "," << b;
                EXPECT_LE(std::abs(GetBValue(out) - b), 3) << r << "," << g << "," << b;
            }
}

}  // namespace
