// QELMAR_R loaded as its users load it: the bitmaps at their ids and sizes with their masks, the
// icon groups and cursors, and the string table, read through the platform's resource calls.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "sandbox_fixture.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/gdi32.h"
#include "win/user32.h"
#include "win/wstr.h"

namespace {

constexpr WORD kJapanese = 0x0411;

class ImageLibraryTest : public testing_support::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        module = LoadLibraryW((std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_R.DLL").c_str());
        ASSERT_NE(module, nullptr) << GetLastError();
    }
    void TearDown() override
    {
        if (module) FreeLibrary(module);
        SandboxTest::TearDown();
    }
    std::vector<uint8_t> Bytes(LPCWSTR type, WORD id)
    {
        HRSRC found = FindResourceExW(module, type, MAKEINTRESOURCEW(id), kJapanese);
        if (!found) return {};
        const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
        return std::vector<uint8_t>(data, data + SizeofResource(module, found));
    }
    // Every entry of the library's table by type: the count of each.
    std::map<ULONG, int> CountsByType()
    {
        auto tableOf = GetProcAddressAs<MODULE_RESOURCE_TABLE_PROC>(module, MODULE_RESOURCE_TABLE_EXPORT);
        ULONG count = 0;
        const MODULE_RESOURCE* table = tableOf ? tableOf(&count) : nullptr;
        std::map<ULONG, int> counts;
        for (ULONG i = 0; i < count; ++i) {
            ++counts[table[i].type];
            EXPECT_EQ(table[i].language, kJapanese) << "type " << table[i].type << " id " << table[i].id;
        }
        return counts;
    }
    HMODULE module = nullptr;
};

struct DibHeader {
    int32_t width = 0, height = 0;
    uint16_t bits = 0;
};

DibHeader HeaderOf(const std::vector<uint8_t>& dib)
{
    DibHeader h;
    if (dib.size() < 40) return h;
    std::memcpy(&h.width, &dib[4], 4);
    std::memcpy(&h.height, &dib[8], 4);
    std::memcpy(&h.bits, &dib[14], 2);
    return h;
}

TEST_F(ImageLibraryTest, HoldsItsBitmapsIconsCursorsAndStringBlocks)
{
    std::map<ULONG, int> counts = CountsByType();
    EXPECT_EQ(counts[2], 1042) << "bitmaps";
    EXPECT_EQ(counts[14], 36) << "icon groups";
    EXPECT_EQ(counts[3], 48) << "icon images";
    EXPECT_EQ(counts[12], 2) << "cursor groups";
    EXPECT_EQ(counts[1], 2) << "cursor images";
}

TEST_F(ImageLibraryTest, BitmapsHaveTheSizesTheirCallersCutThemBy)
{
    struct Case {
        const char* what;
        WORD id;
        int width, height;
        bool mask;  // a 1-bit mask
    } cases[] = {
        {"Easy Set strip image: 80 pictures of 16 x 16", 480, 16, 1280, false},
        {"Easy Set strip mask", 481, 16, 1280, true},
        {"stop icon image", 198, 21, 22, false},
        {"stop icon mask", 199, 21, 22, true},
        {"second stop icon image, same size as 198", 403, 21, 22, false},
        {"second stop icon mask", 404, 21, 22, true},
        {"hint bulb image", 410, 32, 32, false},
        {"hint bulb mask", 411, 32, 32, true},
        {"grey dither", 204, 204, 200, false},
        {"combo strip of five document pictures", 178, 32, 160, false},
        {"its mask, named with it by the cover pages", 180, 32, 160, true},
        {"strip of five cover pictures, front and back covers", 185, 32, 160, false},
        {"its mask", 186, 32, 160, true},
        {"print-side strip of four pictures, lying sheet", 449, 32, 128, false},
        {"its mask", 450, 32, 128, true},
        {"print-side strip of four pictures, upright sheet", 451, 32, 128, false},
        {"its mask", 452, 32, 128, true},
        {"strip of 28 pictures", 6050, 32, 896, false},
        {"page-order strip of 16 pictures", 5191, 32, 512, false},
        {"its mask, the id before it", 5190, 32, 512, true},
        {"border strip of four pictures", 1008, 32, 128, false},
        {"its mask, the id before it", 1007, 32, 128, true},
        {"binding margin picture", 1024, 65, 93, false},
        {"its mask, 12 numbers on", 1036, 65, 93, true},
        {"strip of 18 pictures", 1064, 32, 576, false},
        {"text angle strip: three pictures, the third for +45 degrees", 11100, 32, 96, false},
        {"its mask", 11101, 32, 96, true},
        {"colour chip", 1067, 16, 16, false},
        {"the chips' one mask, cut at 16 x 16 with them", 1063, 16, 16, true},
        {"quality sample picture", 369, 144, 135, false},
        {"print position picture", 469, 109, 83, false},
        {"paper direction sign mask", 472, 19, 17, true},
        {"summary panel icon", 801, 39, 34, false},
        {"tab paper illustration", 463, 174, 183, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DibHeader h = HeaderOf(Bytes(RT_BITMAP, c.id));
        EXPECT_EQ(h.width, c.width);
        EXPECT_EQ(h.height, c.height);
        if (c.mask) {
            EXPECT_EQ(h.bits, 1);
        } else {
            EXPECT_TRUE(h.bits == 4 || h.bits == 8 || h.bits == 24) << h.bits;
        }
    }
}

TEST_F(ImageLibraryTest, EveryIdOfTheListIsABitmap)
{
    // The complete id list in ascending runs.
    const std::pair<WORD, WORD> runs[] = {
        {178, 178},   {180, 217},    {219, 231},     {236, 256},     {258, 326},     {331, 350},     {369, 406},
        {408, 411},   {415, 452},    {455, 455},     {457, 457},     {459, 459},     {461, 472},     {480, 483},
        {485, 540},   {551, 782},    {801, 957},     {963, 1008},    {1012, 1012},   {1015, 1015},   {1016, 1016},
        {1019, 1053}, {1063, 1065},  {1067, 1089},   {5190, 5190},   {5191, 5191},   {6050, 6050},   {6051, 6051},
        {6069, 6077}, {9956, 10031}, {10034, 10061}, {11000, 11065}, {11100, 11100}, {11101, 11101}, {11104, 11144},
    };
    int total = 0;
    for (auto [first, last] : runs) {
        for (int id = first; id <= last; ++id, ++total) {
            EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(static_cast<WORD>(id)), RT_BITMAP), nullptr) << id;
        }
    }
    EXPECT_EQ(total, 1042);
}

TEST_F(ImageLibraryTest, ImageAndMaskPairsDrawOverAnyBackground)
{
    // Where the mask is white (AND keeps the background) the image must be black (XOR changes
    // nothing); checked over every pixel of each image and mask the pages and dialogs draw
    // together, in the order they name them: the hint bulb, the stop icons, the combo-box strips
    // (cover modes 178/180 and 181/182), the paper page's orientation and collate pictures, the
    // layout modes (978 over 977) and the fold modes, some of whose masks are not the next id, and
    // the pictures of the N-up and binding margin dialogs.
    const std::pair<WORD, WORD> pairs[] = {
        {410, 411},
        {198, 199},
        {403, 404},
        {405, 406},
        {202, 203},
        {178, 180},
        {181, 182},
        {183, 184},
        {185, 186},
        {192, 193},
        {408, 409},
        {194, 195},
        {196, 197},
        {431, 432},
        {449, 450},
        {451, 452},
        {482, 483},
        {767, 768},
        {769, 770},
        {771, 772},
        {773, 774},
        {775, 776},
        {777, 778},
        {779, 780},
        {781, 782},
        {963, 964},
        {965, 966},
        {967, 968},
        {969, 970},
        {971, 972},
        {973, 974},
        {975, 976},
        {978, 977},
        {1002, 1003},
        {988, 979},
        {990, 991},
        {992, 993},
        {994, 995},
        {1004, 1005},
        {1006, 999},
        {980, 981},
        {982, 983},
        {984, 985},
        {986, 987},
        {998, 989},
        {1000, 1001},
        {996, 997},
        {6050, 6051},
        {6069, 6070},
        {6071, 6072},
        {6073, 6074},
        {6075, 6076},
        {11141, 11142},
        {11143, 11144},
        // The page-order and border strips of the N-up dialog, mask first, and the binding margin
        // pictures, whose masks are 12 numbers on (the bottom-bound ones the next id).
        {5191, 5190},
        {1008, 1007},
        {1024, 1036},
        {1025, 1037},
        {1026, 1038},
        {1027, 1039},
        {1028, 1040},
        {1029, 1041},
        {1030, 1042},
        {1031, 1043},
        {1032, 1044},
        {1033, 1045},
        {1034, 1046},
        {1035, 1047},
        {1074, 1075},
        {1076, 1077},
        {1078, 1079},
        {1080, 1081},
        // The stamp pages' colour chips over their one mask, the printing positions, the angles
        // of a copy-protection text, and the state marks.
        {1067, 1063},
        {1068, 1063},
        {1069, 1063},
        {1070, 1063},
        {1071, 1063},
        {1072, 1063},
        {1073, 1063},
        {1064, 1065},
        {11100, 11101},
        {1048, 1049},
        {1050, 1051},
        {1052, 1053},
        {1088, 1089},
    };
    for (auto [image, mask] : pairs) {
        SCOPED_TRACE("pair " + std::to_string(image) + "/" + std::to_string(mask));
        std::vector<uint8_t> i = Bytes(RT_BITMAP, image);
        std::vector<uint8_t> m = Bytes(RT_BITMAP, mask);
        DibHeader hi = HeaderOf(i), hm = HeaderOf(m);
        ASSERT_EQ(hi.bits, 4);
        ASSERT_EQ(hm.bits, 1);
        const size_t imageStride = (hi.width * 4 + 31) / 32 * 4, maskStride = (hm.width + 31) / 32 * 4;
        const uint8_t* imagePixels = i.data() + 40 + 16 * 4;
        const uint8_t* maskPixels = m.data() + 40 + 2 * 4;
        ASSERT_EQ(i.size(), 40 + 16 * 4 + imageStride * hi.height);
        ASSERT_EQ(m.size(), 40 + 2 * 4 + maskStride * hm.height);
        int drawn = 0;
        for (int y = 0; y < hi.height; ++y) {
            for (int x = 0; x < hi.width; ++x) {
                bool white = maskPixels[y * maskStride + x / 8] & (0x80 >> (x % 8));
                int index = (imagePixels[y * imageStride + x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
                if (white) {
                    EXPECT_EQ(index, 0) << x << "," << y;
                }
                drawn += !white;
            }
        }
        EXPECT_GT(drawn, hi.width * hi.height / 8) << "a legible drawing, not an empty picture";
    }
}

// The pictures a page shows for the two values of one setting are told apart at a glance: they
// differ in their drawing, not only in their ids (portrait and landscape, collated and not, offset
// on and off, an output method and the cross of an unavailable one, the print sides of a lying
// sheet and an upright one).
TEST_F(ImageLibraryTest, PicturesOfTheTwoValuesOfASettingDiffer)
{
    const std::pair<WORD, WORD> pairs[] = {{192, 408}, {194, 196}, {6073, 6075}, {767, 779}, {769, 779}, {449, 451}};
    for (auto [first, second] : pairs) {
        SCOPED_TRACE(std::to_string(first) + " and " + std::to_string(second));
        const std::vector<uint8_t> a = Bytes(RT_BITMAP, first), b = Bytes(RT_BITMAP, second);
        ASSERT_EQ(a.size(), b.size());
        size_t differing = 0;
        for (size_t i = 40 + 16 * 4; i < a.size(); ++i) differing += a[i] != b[i];
        EXPECT_GT(differing, (a.size() - 40 - 16 * 4) / 8);
    }
}

// Each Pages per Sheet item shows a picture of its own: in strip 6050, for an upright and for a
// lying document alike, the pictures of 1 page, of 2, 4, 6, 9 and 16 pages a sheet and of the
// 2 x 2, 3 x 3 and 4 x 4 posters differ from one another, and each differs for the two documents.
TEST_F(ImageLibraryTest, EveryPagesPerSheetItemHasAPictureOfItsOwn)
{
    const std::vector<uint8_t> strip = Bytes(RT_BITMAP, 6050);
    const DibHeader h = HeaderOf(strip);
    ASSERT_EQ(h.width, 32);
    ASSERT_EQ(h.height, 28 * 32);
    ASSERT_EQ(h.bits, 4);
    constexpr size_t kPictureBytes = 32 * 16;  // 32 rows of 32 pixels of 4 bits
    ASSERT_EQ(strip.size(), 40 + 16 * 4 + 28 * kPictureBytes);
    // Picture p of the strip, its rows counted from the top, in a DIB stored bottom up.
    const auto picture = [&](int p) {
        const size_t first = 40 + 16 * 4 + static_cast<size_t>(27 - p) * kPictureBytes;
        return std::vector<uint8_t>(strip.begin() + first, strip.begin() + first + kPictureBytes);
    };
    const auto differing = [&](int a, int b) {
        const std::vector<uint8_t> first = picture(a), second = picture(b);
        size_t count = 0;
        for (size_t i = 0; i < kPictureBytes; ++i) count += first[i] != second[i];
        return count;
    };
    const int kinds[] = {0, 1, 2, 3, 4, 5, 8, 9, 10};  // 1 page, 2 to 16 pages, the three posters
    for (int side : {0, 1})
        for (int a : kinds) {
            EXPECT_GT(differing(2 * a + side, 2 * a + 1 - side), kPictureBytes / 16) << "kind " << a;
            for (int b : kinds)
                if (a < b) {
                    EXPECT_GT(differing(2 * a + side, 2 * b + side), kPictureBytes / 16) << a << " and " << b;
                }
        }
}

// The colour lists of the date, page-number and copy-protection stamps show a chip of each colour
// beside its name: the chip's middle is that colour (1067 blue, 1068 black, 1069 cyan, 1070
// green, 1071 magenta, 1072 red, 1073 yellow).
TEST_F(ImageLibraryTest, ColourChipsShowTheColourTheyName)
{
    const struct {
        WORD id;
        COLORREF colour;
    } chips[] = {{1067, RGB(0, 0, 255)},   {1068, RGB(0, 0, 0)},   {1069, RGB(0, 255, 255)}, {1070, RGB(0, 255, 0)},
                 {1071, RGB(255, 0, 255)}, {1072, RGB(255, 0, 0)}, {1073, RGB(255, 255, 0)}};
    for (const auto& chip : chips) {
        SCOPED_TRACE(chip.id);
        const std::vector<uint8_t> dib = Bytes(RT_BITMAP, chip.id);
        const DibHeader h = HeaderOf(dib);
        ASSERT_EQ(h.bits, 4);
        const size_t stride = (h.width * 4 + 31) / 32 * 4;
        ASSERT_EQ(dib.size(), 40 + 16 * 4 + stride * h.height);
        const int x = h.width / 2, y = h.height / 2;  // bottom-up rows: the middle either way
        const int index = (dib[40 + 16 * 4 + y * stride + x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
        const uint8_t* quad = &dib[40 + index * 4];
        EXPECT_EQ(RGB(quad[2], quad[1], quad[0]), chip.colour);
    }
}

// The information icons beside the watermark dialog's position sliders (405 over mask 406 for the
// vertical slider, 200 over 201 for the horizontal one) look like information, not a warning:
// their balloon is blue, with no red in it.
TEST_F(ImageLibraryTest, TheSliderInformationIconsAreBlueBalloons)
{
    for (auto [image, mask] : {std::pair<WORD, WORD>{405, 406}, std::pair<WORD, WORD>{200, 201}}) {
        SCOPED_TRACE(image);
        const std::vector<uint8_t> i = Bytes(RT_BITMAP, image), m = Bytes(RT_BITMAP, mask);
        const DibHeader hi = HeaderOf(i);
        ASSERT_EQ(hi.bits, 4);
        const size_t imageStride = (hi.width * 4 + 31) / 32 * 4, maskStride = (hi.width + 31) / 32 * 4;
        const uint8_t* pixels = i.data() + 40 + 16 * 4;
        const uint8_t* maskPixels = m.data() + 40 + 2 * 4;
        int drawn = 0, blue = 0, red = 0;
        for (int y = 0; y < hi.height; ++y)
            for (int x = 0; x < hi.width; ++x) {
                if (maskPixels[y * maskStride + x / 8] & (0x80 >> (x % 8))) continue;  // not drawn
                const int index = (pixels[y * imageStride + x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
                const uint8_t* quad = &i[40 + index * 4];
                const COLORREF colour = RGB(quad[2], quad[1], quad[0]);
                ++drawn;
                blue += colour == RGB(0, 0, 255);
                red += GetRValue(colour) > 0 && GetGValue(colour) == 0 && GetBValue(colour) == 0;
            }
        EXPECT_EQ(red, 0);
        EXPECT_GT(blue, drawn / 2) << "the balloon is blue";
    }
}

TEST_F(ImageLibraryTest, IconGroupsAndCursorsPointAtTheirImages)
{
    struct Case {
        LPCWSTR groupType;
        LPCWSTR imageType;
        WORD id;
        int images;
    } cases[] = {
        {RT_GROUP_ICON, RT_ICON, 153, 9},       {RT_GROUP_ICON, RT_ICON, 140, 2},
        {RT_GROUP_ICON, RT_ICON, 473, 1},       {RT_GROUP_ICON, RT_ICON, 1092, 1},
        {RT_GROUP_ICON, RT_ICON, 135, 2},       {RT_GROUP_ICON, RT_ICON, 136, 2},
        {RT_GROUP_ICON, RT_ICON, 137, 1},       {RT_GROUP_ICON, RT_ICON, 138, 1},
        {RT_GROUP_ICON, RT_ICON, 453, 1},       {RT_GROUP_ICON, RT_ICON, 454, 1},
        {RT_GROUP_ICON, RT_ICON, 458, 1},       {RT_GROUP_CURSOR, RT_CURSOR, 10032, 1},
        {RT_GROUP_CURSOR, RT_CURSOR, 10033, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id));
        std::vector<uint8_t> group = Bytes(c.groupType, c.id);
        ASSERT_GE(group.size(), 6u);
        int count = group[4] | group[5] << 8;
        ASSERT_EQ(count, c.images);
        ASSERT_EQ(group.size(), 6u + 14u * count);
        for (int n = 0; n < count; ++n) {
            const uint8_t* entry = &group[6 + 14 * n];
            uint32_t bytes;
            std::memcpy(&bytes, entry + 8, 4);
            WORD image = static_cast<WORD>(entry[12] | entry[13] << 8);
            EXPECT_EQ(Bytes(c.imageType, image).size(), bytes) << "image " << image;
        }
    }
}

TEST_F(ImageLibraryTest, StringTableHoldsItsTextsAndKeys)
{
    int present = 0;
    WCHAR buffer[512];
    for (UINT id = 0; id <= 0xFFFF; ++id) present += LoadStringW(module, id, buffer, 512) > 0;
    EXPECT_EQ(present, 512);

    struct Case {
        UINT id;
        const char16_t* text;
    } cases[] = {
        {9002, u"InstalledMemory"},
        {9004, u"OptionalDuplexer"},
        {9005, u"ManualFeeder"},
        {9006, u"HardDisk"},
        {9062, u"MemoryCard1"},
        {9015, u"None"},
        {9016, u"DuplexNoTumble"},
        {9017, u"DuplexTumble"},
        {9950, u"PaperCassette1"},
        {9953, u"PaperCassette4"},
        {9955, u"PaperCassette5"},
        {8971, u"Uncompressed"},
        {8975, u"JPEG"},
        {8554, u"Native TrueType"},
    };
    for (const Case& c : cases) {
        ASSERT_GT(LoadStringW(module, c.id, buffer, 512), 0) << c.id;
        EXPECT_EQ(std::u16string(buffer), c.text) << c.id;
    }
}

}  // namespace
