// QELMAR_S loaded as its users load it: every template's header and control count, the controls of
// the Basics page, the context menu of the user-built tab and its icons, read through the
// platform's resource calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

#include "sandbox_fixture.h"
#include "template_items.h"
#include "win/commctrl.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace {

// Compares the dialog, menu and icon resources of one loaded library with tables written out
// beside the tests. The fixture loads the module before a test and frees it after; Bytes copies a
// raw resource out of it, and Template passes the bytes of a dialog on to be parsed into a header
// and a list of items. Five tests walk the shared table kHeaders, so a template's row there
// decides whether those checks reach it. The up-down test takes another path: it creates real
// windows from the templates and talks to them by messages. Template 200, the menu and the icons
// are compared with closed lists, so an addition fails there too.
constexpr WORD kJapanese = 0x0411;
// A Windows language id keeps the primary language in its low 10 bits and the sublanguage above
// them: 0x0409 is primary 0x09 with sublanguage 1, and 0x0411 is primary 0x11 with sublanguage 1.
// Resources are looked up by the whole number, so a template stored under one id is not found by
// asking for the other.
constexpr WORD kEnglish = 0x0409;
// Tested against a control's own style as the template stores it, not against a live window, so a
// control inside a hidden dialog still counts as visible here.
constexpr uint32_t kWsVisible = 0x10000000;
constexpr uint32_t kWsDisabled = 0x08000000;

// The test framework builds a new fixture object for each test, so the library is loaded and freed
// once per test and no test sees a module handle left by another.
class DialogLibraryTest : public testing_support::SandboxTest {
protected:
    void SetUp() override
    {
        // The base set-up runs before the library is loaded and the base tear-down after it is
        // freed, so the module is held only while the sandbox stands. Keep the two orders
        // mirrored.
        SandboxTest::SetUp();
        module = LoadLibraryW((std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_S.DLL").c_str());
        // A fatal failure in SetUp makes the framework skip the test body but still run TearDown,
        // so the tests can use module without checking it.
        ASSERT_NE(module, nullptr) << GetLastError();
    }
    void TearDown() override
    {
        // TearDown also runs when the load failed, with module still null, hence the test before
        // freeing.
        if (module) FreeLibrary(module);
        SandboxTest::TearDown();
    }
    // The bytes of a resource of exactly that language; empty when missing.
    std::vector<uint8_t> Bytes(LPCWSTR type, WORD id, WORD language)
    {
        // The type and id alone do not identify a resource here: the language is part of the
        // lookup. A wrong language argument shows up as an empty result, which callers meet as a
        // parse failure or a failed size check.
        HRSRC found = FindResourceExW(module, type, MAKEINTRESOURCEW(id), language);
        if (!found) return {};
        // LockResource returns a pointer into the loaded module, which needs no release but dies
        // with the module. Copying the bytes into a vector gives the caller data of its own with a
        // known size.
        const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
        return std::vector<uint8_t>(data, data + SizeofResource(module, found));
    }
    // A missing or malformed template is recorded as a non-fatal failure with its id, because a
    // fatal assertion can only be used in a function returning void. The caller gets an empty
    // optional and must stop with ASSERT_TRUE before it dereferences the result.
    std::optional<test_templates::Template> Template(WORD id, WORD language)
    {
        std::vector<uint8_t> bytes = Bytes(RT_DIALOG, id, language);
        std::string error;
        auto parsed = test_templates::Read(bytes.data(), bytes.size(), &error);
        EXPECT_TRUE(parsed) << "template " << id << ": " << error;
        return parsed;
    }
    // Starts as null so that TearDown can tell a failed load from a successful one.
    HMODULE module = nullptr;
};

// What each template's header holds: format, language, caption, size in dialog units, style and
// the number of controls.
struct HeaderRow {
    WORD id;
    // True for the extended dialog template format (DLGTEMPLATEEX), false for the older
    // DLGTEMPLATE. The two lay out header and items differently, so changing a template's format
    // changes this column even if the dialog looks the same.
    bool extended;
    WORD language;
    const char16_t* caption;
    int16_t cx, cy;
    // The whole 32-bit style is compared, so any bit gained or lost fails. Later tests also read
    // single bits from this column: 0x80C820C0 contains 0x2000, which marks a dialog with a help
    // button, while 0x80C800C0 and 0x90C800C0 do not.
    uint32_t style;
    // Compared with the count stored in the template's header. For template 200 it must agree with
    // the number of rows in kBasicsControls, 67, so adding a control to that page means changing
    // both tables.
    uint16_t controls;
};
// Rows are found by id and language, so their order has no meaning. Adding one also means raising
// the expected row count in the first test and, if the template holds up-downs, the expected total
// in the up-down test.
const HeaderRow kHeaders[] = {
    {200, false, 0x0411, u"Basics", 440, 311, 0x90C800C0, 67},
    {201, false, 0x0411, u"Layout", 440, 311, 0x90C800C0, 50},
    {202, false, 0x0411, u"Finish", 440, 311, 0x90C800C0, 55},
    {203, false, 0x0411, u"Cover Page", 440, 311, 0x90C800C0, 60},
    {204, false, 0x0411, u"Overlay", 440, 311, 0x90C800C0, 49},
    {205, false, 0x0411, u"Quality", 440, 311, 0x90C800C0, 42},
    {206, false, 0x0411, u"Other", 440, 311, 0x90C800C0, 27},
    {800, false, 0x0409, u"My TAB", 445, 247, 0x90C800C0, 15},
    {207, false, 0x0411, u"Configure", 390, 287, 0x90C800C0, 22},  // with the Consumables button
    {208, false, 0x0411, u"Setting", 427, 281, 0x90C800C0, 19},
    {100, false, 0x0411, u"Basics", 440, 247, 0x90C800C0, 58},
    {101, false, 0x0411, u"Layout", 440, 245, 0x90C800C0, 49},
    {102, false, 0x0411, u"Configure", 320, 280, 0x90C800C0, 17},
    {104, false, 0x0411, u"Overlay", 440, 247, 0x90C800C0, 47},
    {105, false, 0x0411, u"Quality", 440, 245, 0x90C800C0, 60},
    {106, false, 0x0411, u"Version", 440, 245, 0x90C800C0, 8},
    {107, false, 0x0411, u"Settings", 320, 280, 0x90C800C0, 11},
    {109, false, 0x0411, u"Finish", 440, 245, 0x90C800C0, 25},
    {110, false, 0x0411, u"Finish", 440, 245, 0x90C800C0, 52},
    {112, false, 0x0411, u"Cover Page", 440, 245, 0x90C800C0, 39},
    {113, false, 0x0411, u"Cover Page", 440, 245, 0x90C800C0, 43},
    {156, false, 0x0411, u"Configure", 390, 282, 0x90C800C0, 21},
    {157, false, 0x0411, u"Setting", 427, 281, 0x90C800C0, 19},
    {161, false, 0x0411, u"Initialize", 440, 245, 0x90C800C0, 25},
    {177, false, 0x0411, u"Configure", 310, 193, 0x90C800C0, 12},
    {184, false, 0x0411, u"Setting", 306, 198, 0x90C800C0, 14},
    {187, false, 0x0411, u"Other", 440, 247, 0x90C800C0, 26},
    {190, false, 0x0411, u"Overlay", 441, 247, 0x90C800C0, 27},
    {196, false, 0x0411, u"Quality", 441, 245, 0x90C800C0, 38},
    {2288, false, 0x0411, u"Cover Page", 440, 245, 0x90C800C0, 49},
    {2531, false, 0x0411, u"Quality", 441, 245, 0x90C800C0, 35},
    {111, false, 0x0411, u"Watermark Setting", 403, 276, 0x80C820C0, 64},
    {115, false, 0x0411, u"Custom Paper Setting", 315, 270, 0x80C820C0, 25},
    {116, false, 0x0411, u"Style Setting", 325, 210, 0x80C820C0, 15},
    {117, false, 0x0411, u"Binding Margin Setting", 245, 225, 0x80C820C0, 22},
    {119, false, 0x0411, u"Overlay Information", 250, 275, 0x80C820C0, 16},
    {121, false, 0x0411, u"Font Setting", 301, 241, 0x80C820C0, 17},
    {127, false, 0x0411, u"Overlay Form file Management", 340, 255, 0x80C820C0, 22},
    {130, false, 0x0411, u"Paper Setting", 286, 275, 0x80C820C0, 16},
    {131, false, 0x0411, u"User Setting", 235, 249, 0x80C820C0, 18},
    {132, false, 0x0411, u"User Setting", 235, 275, 0x80C820C0, 26},
    {134, false, 0x0411, u"Booklet Setting", 285, 210, 0x80C820C0, 10},
    {135, false, 0x0411, u"Image Shift Setting", 319, 185, 0x80C820C0, 27},
    {136, false, 0x0411, u"Image Shift Setting", 366, 289, 0x80C820C0, 55},
    {137, false, 0x0411, u"Per Page Setting", 497, 300, 0x80C820C0, 39},
    {138, false, 0x0411, u"List Name Edit", 235, 80, 0x80C820C0, 7},
    {139, false, 0x0411, u"Punch Setting", 235, 102, 0x80C820C0, 9},
    {140, false, 0x0411, u"Index Paper Setting", 291, 282, 0x80C820C0, 29},
    {141, false, 0x0411, u"Caption Detail", 263, 262, 0x80C820C0, 21},
    {142, false, 0x0411, u"Header / Footer Detail", 298, 240, 0x80C820C0, 35},
    {143, false, 0x0411, u"Header / Footer Detail", 239, 245, 0x80C820C0, 19},
    {144, false, 0x0411, u"Tint block Detail", 395, 257, 0x80C820C0, 34},
    {151, false, 0x0411, u"User Defined Paper", 235, 150, 0x80C820C0, 16},
    {152, false, 0x0411, u"Consumables", 260, 270, 0x80C820C0, 54},
    {153, false, 0x0411, u"Staple Setting", 235, 102, 0x80C820C0, 9},
    {154, false, 0x0411, u"Acquisition Setting", 289, 89, 0x80C820C0, 9},  // the buttons under its fields
    {158, false, 0x0411, u"Attestation Setting", 235, 184, 0x80C820C0, 13},
    {159, false, 0x0411, u"Email Setting", 235, 100, 0x80C820C0, 10},
    {160, false, 0x0411, u"Department Setting", 235, 184, 0x80C820C0, 11},
    {163, false, 0x0411, u"PrintPositionSetting", 235, 151, 0x80C820C0, 14},
    {164, false, 0x0411, u"Paper Settings - auto tray", 287, 194, 0x80C820C0, 15},
    {167, false, 0x0411, u"Save Easy Set", 181, 225, 0x80C820C0, 12},
    {168, false, 0x0411, u"Edit Easy Set", 451, 311, 0x80C820C0, 28},
    {170, false, 0x0411, u"Easy Set Option Setting", 247, 237, 0x80C820C0, 15},
    {182, false, 0x0411, u"Image Shift Setting", 366, 232, 0x80C820C0, 35},
    {183, false, 0x0411, u"Dlg_ShareNumber", 238, 163, 0x80C820C0, 13},
    {185, false, 0x0411, u"Header / Footer Detail", 299, 281, 0x80C820C0, 28},
    {186, false, 0x0411, u"Version", 331, 257, 0x80C820C0, 10},
    {191, false, 0x0411, u"Date / Time / Page Edit", 315, 173, 0x80C820C0, 25},
    {193, false, 0x0411, u"Numbering", 275, 137, 0x80C820C0, 23},
    {194, false, 0x0411, u"Overlay Form file Management", 213, 269, 0x80C820C0, 18},
    {195, false, 0x0411, u"Overlay Information", 255, 179, 0x80C820C0, 15},
    {198, false, 0x0411, u"Dlg_CopyProtectEdit", 242, 123, 0x80C820C0, 9},
    {199, false, 0x0411, u"User Setting", 235, 198, 0x80C820C0, 15},
    {209, false, 0x0411, u"Index Paper Setting", 291, 325, 0x80C820C0, 31},
    {210, true, 0x0411, u"Custom Paper Setting", 282, 295, 0x80C820C0, 26},
    {211, false, 0x0411, u"Dlg_OffsetSetting", 279, 181, 0x80C820C0, 23},
    {820, true, 0x0409, u"Myタブの編集", 327, 281, 0x80C820C0, 23},
    {2055, false, 0x0411, u"Date / Time / Page Edit", 314, 238, 0x80C820C0, 39},
    {2083, false, 0x0411, u"Dlg_DateTime", 238, 163, 0x80C820C0, 11},
    {2090, false, 0x0411, u"Dlg_UCopyCAdjust", 238, 199, 0x80C820C0, 21},
    {2103, false, 0x0411, u"Dlg_PspCAdjust", 238, 163, 0x80C820C0, 14},
    {2124, false, 0x0411, u"Dlg_CopyProtectEdit", 316, 284, 0x80C820C0, 5},
    {2171, false, 0x0411, u"Authentication / Department Setting", 298, 240, 0x80C820C0, 20},
    {2178, false, 0x0411, u"Authentication Server Setting", 183, 187, 0x80C820C0, 12},
    {2297, true, 0x0411, u"Per Page Setting", 440, 300, 0x80C820C0, 40},  // as wide as the sheet, at most
    {2308, false, 0x0411, u"Perfect Binding Setting", 250, 210, 0x80C820C0, 16},
    {2309, false, 0x0411, u"Perfect Binding Setting", 250, 236, 0x80C820C0, 20},
    {2322, false, 0x0411, u"TABImageShift setting", 235, 91, 0x80C820C0, 9},
    {2551, false, 0x0411, u"Dlg_PageNumStartNum", 239, 193, 0x80C820C0, 21},
    {3002, true, 0x0411, u"Dlg_EntryNameSelect", 322, 255, 0x80C800C0, 7},
    {3108, true, 0x0411, u"DevOverlayInfo", 346, 345, 0x80C820C0, 37},
    {3141, true, 0x0411, u"Dlg_DevOvlDevFile", 407, 194, 0x80C820C0, 6},
    {3151, true, 0x0411, u"Default Paper Setting", 294, 341, 0x80C820C0, 10},  // no taller than the sheet
    {122, false, 0x0411, u"Color Setting", 405, 271, 0x80C820C0, 51},
    {123, false, 0x0411, u"Color Setting", 405, 215, 0x80C820C0, 34},
    {124, false, 0x0411, u"Color Setting", 405, 270, 0x80C820C0, 44},
    {125, false, 0x0411, u"Color Setting", 405, 216, 0x80C820C0, 28},
    {128, false, 0x0411, u"Color Setting", 406, 271, 0x80C820C0, 66},
    {2505, false, 0x0411, u"Color Setting", 405, 311, 0x80C820C0, 72},
    {2506, false, 0x0411, u"Color Setting", 405, 211, 0x80C820C0, 50},
    {2507, false, 0x0411, u"Color Setting", 405, 271, 0x80C820C0, 47},
    {2508, false, 0x0411, u"Color Setting", 405, 215, 0x80C820C0, 31},
    {2529, false, 0x0411, u"Color Setting", 410, 115, 0x80C800C0, 17},
    {2530, false, 0x0411, u"Color Setting", 410, 115, 0x80C800C0, 17},
    {2589, false, 0x0411, u"Color Setting", 406, 270, 0x80C820C0, 57},
    {2590, false, 0x0411, u"Color Setting", 406, 193, 0x80C820C0, 38},
    {126, false, 0x0411, u"Color Profile Management", 360, 270, 0x80C820C0, 22},
    {2524, false, 0x0411, u"Color Profile Management", 239, 317, 0x80C800C0, 18},
    {129, false, 0x0411, u"ICM Setting", 235, 210, 0x80C820C0, 15},
    {145, false, 0x0411, u"Color Adjustment", 315, 230, 0x80C820C0, 33},
    {146, false, 0x0411, u"Color Adjust", 310, 298, 0x80C820C0, 11},
    {197, false, 0x0411, u"Color Adjustment", 243, 177, 0x80C820C0, 29},
    {155, false, 0x0411, u"Media Type Setting", 286, 249, 0x80C820C0, 22},
    {165, false, 0x0411, u"Media Type Setting", 285, 208, 0x80C820C0, 15},
    {166, false, 0x0411, u"Media Type Setting", 285, 180, 0x80C820C0, 11},
    {108, false, 0x0411, u"", 220, 164, 0x54000444, 3},
    {147, false, 0x0411, u"", 273, 176, 0x40000440, 28},
    {148, false, 0x0411, u"", 277, 176, 0x40000440, 30},
    {149, false, 0x0411, u"", 273, 172, 0x40000440, 9},
    {162, false, 0x0411, u"", 274, 173, 0x40000440, 5},
    {169, false, 0x0411, u"", 225, 211, 0x54000444, 5},
    {173, false, 0x0411, u"", 170, 260, 0x40000440, 16},
    {174, false, 0x0411, u"", 170, 260, 0x40000440, 17},
    {175, false, 0x0411, u"", 170, 260, 0x40000440, 14},
    {176, false, 0x0411, u"", 170, 260, 0x40000440, 18},
    {189, false, 0x0411, u"", 274, 173, 0x40000440, 16},
    {192, false, 0x0411, u"", 298, 234, 0x40000440, 9},
    {2126, false, 0x0411, u"", 298, 234, 0x40000440, 21},
    {2145, false, 0x0411, u"", 298, 234, 0x40000440, 21},
    {3154, false, 0x0411, u"", 273, 190, 0x40000440, 12},
    {3155, false, 0x0411, u"", 273, 190, 0x40000440, 10},
    {802, false, 0x0409, u"", 274, 195, 0x50C00440, 6},
    {840, false, 0x0409, u"", 200, 100, 0x90040040, 3},
    {171, false, 0x0411, u"FAX", 440, 247, 0x90C800C0, 38},
    {172, false, 0x0411, u"FAX Cover Sheet Setting", 377, 327, 0x80C820C0, 14},
    {178, false, 0x0411, u"Save Cover Sheet Setting", 282, 309, 0x80C800C0, 10},
    {179, false, 0x0411, u"Edit Cover Sheet Setting", 282, 309, 0x80C800C0, 13},
    {180, false, 0x0411, u"Fax popup", 398, 331, 0x80C800C0, 29},
    {181, false, 0x0411, u"Fax mode details", 199, 247, 0x80C800C0, 20},
    {2575, false, 0x0411, u"Confirm Fax Number", 178, 177, 0x80C800C0, 11},
    {188, false, 0x0411, u"ﾀﾞｲｱﾛｸﾞ", 187, 93, 0x80C800C0, 2},
};

TEST_F(DialogLibraryTest, EveryTemplateHasItsHeaderAndControlCount)
{
    // Fixes the size of the table itself: a row deleted by accident would otherwise just leave its
    // template unchecked in the five tests that loop over kHeaders.
    ASSERT_EQ(std::size(kHeaders), 142u);
    for (const HeaderRow& row : kHeaders) {
        SCOPED_TRACE("template " + std::to_string(row.id));
        auto t = Template(row.id, row.language);
        // Fatal, since the lines below dereference t. The field checks that follow are non-fatal,
        // so one run reports all the differences of a template and goes on to the next row.
        ASSERT_TRUE(t);
        EXPECT_EQ(t->extended, row.extended);
        // Both sides are converted to UTF-8 so that a mismatch prints as text, Japanese captions
        // included.
        EXPECT_EQ(wstr::ToUtf8(t->caption), wstr::ToUtf8(row.caption));
        EXPECT_EQ(t->x, 0);
        EXPECT_EQ(t->y, 0);
        EXPECT_EQ(t->cx, row.cx);
        EXPECT_EQ(t->cy, row.cy);
        // The framework prints integers in decimal, where 0x90C800C0 reads 2429026496. The added
        // message repeats both values in hexadecimal so that the differing bits can be seen.
        EXPECT_EQ(t->style, row.style) << std::hex << t->style << " instead of " << row.style;
        EXPECT_EQ(t->count, row.controls);
        EXPECT_EQ(t->pointSize, 9);
        // Template 188 is the single exception to the common font face; its point size is still
        // the common 9.
        EXPECT_EQ(wstr::ToUtf8(t->face), row.id == 188 ? "ＭＳ Ｐゴシック" : "MS Shell Dlg");
    }
}

TEST_F(DialogLibraryTest, TemplatesKeepTheConventionsTheirCodeUses)
{
    // The hint area sits at the foot of every sheet page but My Tab (whose panel 802 holds it).
    for (WORD id : {200, 201, 202, 203, 204, 205, 206, 207, 208, 802}) {
        SCOPED_TRACE("template " + std::to_string(id));
        // Panel 802 is stored under the English language id and the nine sheet pages under the
        // Japanese one, so asking for one language throughout would fail to find some of them.
        auto t = Template(id, id == 802 ? kEnglish : kJapanese);
        ASSERT_TRUE(t);
        const test_templates::Item* icon = nullptr;
        const test_templates::Item* text = nullptr;
        // The pointers refer to elements of t->items and hold only while t lives, which is the
        // rest of this pass. The loop does not stop at the first match, so with a duplicated id
        // the last item would be the one checked.
        for (const auto& item : t->items) {
            if (item.id == 1015) icon = &item;
            if (item.id == 1016) text = &item;
        }
        // Both controls must have been found before the lines below dereference them, so this
        // check ends the test where a plain expectation would let it run into a null pointer.
        ASSERT_TRUE(icon && text);
        EXPECT_EQ(test_templates::ClassName(icon->windowClass), u"BUTTON");
        // The low four bits of a button's style hold its type as a number, not as separate flags,
        // so they are masked and compared whole. 0xB is BS_OWNERDRAW.
        EXPECT_EQ(icon->style & 0xF, 0xBu) << "owner-drawn";
        EXPECT_EQ(std::make_pair(icon->cx, icon->cy), std::make_pair(int16_t{20}, int16_t{20}));
        EXPECT_EQ(test_templates::ClassName(text->windowClass), u"EDIT");
        EXPECT_TRUE(text->style & 0x0800) << "read-only";
    }
    // Every setting dialog with a help button can be closed with a button: Cancel (2), or the version
    // dialog's Close (2265), which ends it as OK does.
    for (const HeaderRow& row : kHeaders) {
        // The help button is recognised from the style expected in the table, not the one read
        // from the template. That is sound as long as the header test passes, because it proves
        // the two equal.
        bool helpButton = (row.style & 0x2000) != 0;  // DS_CONTEXTHELP
        if (!helpButton) continue;
        SCOPED_TRACE("template " + std::to_string(row.id));
        auto t = Template(row.id, row.language);
        ASSERT_TRUE(t);
        // Example: template 186 must hold a control 2265, while template 111 must hold a control
        // 2, the id Windows sends for Cancel and for the Escape key. A new help-button dialog that
        // closes by another id needs its own case here.
        uint32_t closeId = row.id == 186 ? 2265 : 2;
        bool closes =
            std::any_of(t->items.begin(), t->items.end(), [closeId](const auto& item) { return item.id == closeId; });
        EXPECT_TRUE(closes);
    }
}

// Returning TRUE for WM_INITDIALOG lets Windows give the focus to the default control; FALSE for
// other messages leaves them to the dialog manager. No application code runs, so what the up-down
// test sees comes from the templates and the control classes alone.
INT_PTR CALLBACK QuietProcedure(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// Every up-down of every template, made as its dialog makes it and put at 1000, writes "1000" into
// the field it fills: the dialogs read their fields as plain digits ("1,000" read back as 1).
TEST_F(DialogLibraryTest, EveryUpDownWritesAThousandWithoutASeparator)
{
    // Registers the common control classes, the up-down among them. Without it CreateDialogParamW
    // could not create those controls and would return null for the templates that hold them.
    InitCommonControls();
    // The pages and panels are child dialogs: they are made in a dialog of their own.
    HWND host = CreateDialogParamW(module, MAKEINTRESOURCEW(143), nullptr, QuietProcedure, 0);
    ASSERT_NE(host, nullptr);
    int upDowns = 0;
    for (const HeaderRow& row : kHeaders) {
        SCOPED_TRACE("template " + std::to_string(row.id));
        // No language is passed here, unlike in Template: CreateDialogParamW leaves that choice to
        // the platform. The host is given as parent to all the templates, pop-up dialogs as well
        // as child panels.
        HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(row.id), host, QuietProcedure, 0);
        ASSERT_NE(dialog, nullptr);
        // Walks the direct children of the dialog, which are the controls made from the template's
        // items.
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            WCHAR name[32] = {};
            GetClassNameW(child, name, 32);
            // Window class names are case-insensitive, and a live window reports its registered
            // spelling, so the comparison ignores case. The tests that read templates compare with
            // upper-case names instead, the form they expect from test_templates::ClassName.
            if (!wstr::EqualI(wstr::View(name), u"msctls_updown32")) continue;
            // Counted before the buddy test below, so the total includes up-downs that never write
            // a field themselves.
            ++upDowns;
            SCOPED_TRACE("up-down " + std::to_string(GetDlgCtrlID(child)));
            // The range has to come first. An up-down starts with the range 100 to 0 and clamps a
            // position to its range, so setting 1000 straight away would store 100 and the
            // separator would never be put to the test.
            SendMessageW(child, UDM_SETRANGE32, 0, 9999);
            SendMessageW(child, UDM_SETPOS32, 0, 1000);
            HWND field = reinterpret_cast<HWND>(SendMessageW(child, UDM_GETBUDDY, 0, 0));
            // An up-down writes its position into its buddy window only if it has a buddy and the
            // UDS_SETBUDDYINT style. Without both there is no text to compare, so the control is
            // passed over.
            if (!field || !(GetWindowLongW(child, GWL_STYLE) & UDS_SETBUDDYINT)) continue;  // its dialog writes it
            WCHAR text[16] = {};
            GetWindowTextW(field, text, 16);
            // An up-down groups digits by thousands unless it has the UDS_NOTHOUSANDS style. 1000
            // is the smallest position where the difference shows: 999 reads the same either way.
            EXPECT_EQ(wstr::ToUtf8(text), "1000");
        }
        // The dialog is destroyed before the next template is made, so only the host and one
        // dialog exist at a time.
        DestroyWindow(dialog);
    }
    DestroyWindow(host);
    // Guards the loop itself: if the class name stopped matching or the dialogs came up without
    // their controls, no comparison would run and the test would otherwise pass. Adding or
    // removing an up-down in any listed template changes this number.
    EXPECT_EQ(upDowns, 85);
}

// These bits have these meanings only on controls; on a window with a caption the same values
// stand for the minimize and maximize boxes. They are therefore tested on items and never on the
// dialog style in kHeaders.
constexpr uint32_t kWsGroup = 0x00020000, kWsTabStop = 0x00010000;

// The kind of a Button item (BS_ bits), -1 for an item of another class.
int ButtonKind(const test_templates::Item& item)
{
    // The class has to be checked first because the same low bits mean other things elsewhere: a
    // static control of type 7 is a black frame, but would pass for a group box. -1 equals none of
    // the types callers compare with.
    return test_templates::ClassName(item.windowClass) == u"BUTTON" ? static_cast<int>(item.style & 0xF) : -1;
}

// Tab reaches every push button, check box, combo box, list box and editable field of every
// template, and never what only shows something: a label, a group box, the hint area (icon 1015
// and text 1016, which shrink to nothing when there is no hint), a stop icon (owner-drawn,
// 14 x 14) or a picture the code enables (1104, 1896, 1897).
TEST_F(DialogLibraryTest, EveryTemplateMakesTabStopsOfWhatAPersonActsOn)
{
    constexpr uint32_t kEsReadOnly = 0x0800;
    for (const HeaderRow& row : kHeaders) {
        SCOPED_TRACE("template " + std::to_string(row.id));
        auto t = Template(row.id, row.language);
        ASSERT_TRUE(t);
        for (const test_templates::Item& item : t->items) {
            // The id is cut to 16 signed bits, so an item without an id of its own shows as -1
            // whether it was stored as 0xFFFF or as 0xFFFFFFFF.
            SCOPED_TRACE("control " + std::to_string(static_cast<int16_t>(item.id)));
            const std::u16string cls = test_templates::ClassName(item.windowClass);
            const int kind = ButtonKind(item);
            const bool ownerDrawn = kind == 0xB;
            // The exceptions are narrow on purpose of the rule they serve: an owner-drawn button
            // counts as display only by its 14 x 14 size or by one of four ids. A stop icon drawn
            // at another size would drop out of this set and no longer be checked.
            const bool showsOnly =
                cls == u"STATIC" || kind == 7 ||  // BS_GROUPBOX
                (cls == u"EDIT" && item.id == 1016) || (ownerDrawn && item.cx == 14 && item.cy == 14) ||
                (ownerDrawn && (item.id == 1015 || item.id == 1104 || item.id == 1896 || item.id == 1897));
            // Types 0, 1 and 3 are push button, default push button and automatic check box. Radio
            // buttons are left to the next test, since only the first of a group has to be a tab
            // stop. Up-downs and other owner-drawn buttons fall in neither set, so either setting
            // is accepted for them.
            const bool field = kind == 0 || kind == 1 || kind == 3 || cls == u"COMBOBOX" || cls == u"LISTBOX" ||
                               (cls == u"EDIT" && !(item.style & kEsReadOnly));
            // The two conditions are tested separately, not as alternatives. Edit 1016 belongs to
            // the first set by its id and would join the second if it lost its read-only style;
            // then one of the two checks must fail, whatever its tab stop bit.
            if (showsOnly) {
                EXPECT_FALSE(item.style & kWsTabStop) << "Tab stops at what only shows something";
            }
            if (field) {
                EXPECT_TRUE(item.style & kWsTabStop) << "Tab does not reach it";
            }
        }
    }
}

// A group of controls runs from one with WS_GROUP up to the next one with it, and the arrows go
// round it. In every template a group holding radio buttons starts at its first radio button (a
// tab stop, where Tab enters the choice) and ends at its last, so that the arrows neither reach
// the controls before or after the choice nor wander into another choice's group box. Controls
// of an option that sit between its radio buttons (its field, its stop icon) belong to the group.
TEST_F(DialogLibraryTest, EveryChoiceOfRadioButtonsIsAGroupOfItsOwn)
{
    const auto isRadio = [](const test_templates::Item& item) {
        return ButtonKind(item) == 4 || ButtonKind(item) == 9;  // BS_RADIOBUTTON, BS_AUTORADIOBUTTON
    };
    for (const HeaderRow& row : kHeaders) {
        SCOPED_TRACE("template " + std::to_string(row.id));
        auto t = Template(row.id, row.language);
        ASSERT_TRUE(t);
        const std::vector<test_templates::Item>& items = t->items;
        // Cuts the item list into consecutive runs, each ending just before the next item with
        // WS_GROUP. Item 0 opens a run whether or not it has the bit. begin jumps to end at the
        // foot of the loop, so no item is visited in two runs.
        for (size_t begin = 0; begin < items.size();) {
            size_t end = begin + 1;
            while (end < items.size() && !(items[end].style & kWsGroup)) ++end;
            // end serves as the mark for no radio button found, as it is not an index inside the
            // run. With radio buttons at 3 and 5 in a run from 3 up to 6, first becomes 3 and last
            // 5, which equals end - 1 and passes.
            size_t first = end, last = end;
            for (size_t i = begin; i < end; ++i) {
                if (!isRadio(items[i])) continue;
                if (first == end) first = i;
                last = i;
            }
            if (first != end) {
                SCOPED_TRACE("group of radio button " + std::to_string(static_cast<int16_t>(items[first].id)));
                // On the Basics page, group box 1063 and picture 1211 come before radio button
                // 1020, so 1020 itself must carry WS_GROUP. Without it the run would begin at an
                // earlier control and this comparison would fail.
                EXPECT_EQ(first, begin) << "the group starts at control " << static_cast<int16_t>(items[begin].id)
                                        << " before its radio buttons";
                // The end of a group is set by the control after it. On the Basics page, edit
                // field 1033 follows the radio buttons 1227 and 1228, so 1033 must carry WS_GROUP,
                // or it becomes the last item of their run.
                EXPECT_EQ(last, end - 1) << "the group runs on to control " << static_cast<int16_t>(items[end - 1].id)
                                         << " after its radio buttons";
                bool box = false;
                // A group box between the first and last radio button means that a second choice
                // starts there without a WS_GROUP of its own. The two checks above cannot see
                // this, since such a merged run can still begin and end with a radio button.
                for (size_t i = first; i < last; ++i) box = box || ButtonKind(items[i]) == 7;
                EXPECT_FALSE(box) << "two choices, each in its group box, are one group";
                EXPECT_TRUE(items[first].style & kWsTabStop) << "Tab does not reach the choice";
            }
            begin = end;
        }
    }
}

TEST_F(DialogLibraryTest, TemplatesTheUserBuiltTabCopiesHoldEveryControlOfItsCatalogue)
{
    // The groups of controls the user-built tab can show, by the template it copies them from. The
    // Basics groups headed 1287 and 1898 are left out: template 200 has neither control.
    struct Case {
        // All six templates are read under the Japanese language id. Only presence by id is
        // checked here; kind, place and order are not, so the lists may be written in any order.
        WORD id;
        std::vector<uint32_t> controls;
    } cases[] = {
        {200, {1063, 1211, 1020, 1023, 1001, 1000, 1036, 1141, 1040, 1178, 1115, 1227, 1228, 1033,
               1206, 1067, 1008, 1006, 1110, 1005, 1003, 1108, 1136, 1138, 1140, 1285, 2170, 2504,
               1064, 1011, 1012, 1126, 2260, 1014, 1111, 1203, 1018, 2242, 1145, 3051, 1193, 1195}},
        {101, {1779, 1112, 1025, 1124, 1125, 1296, 2210, 1031, 1289, 1290, 2279, 1294, 2211, 1035, 1147, 1204, 1065,
               1286, 1113, 1230, 2209, 1128, 1049, 1046, 2223, 1288, 1052, 2224, 1291, 2212, 1212, 2306, 2307}},
        {110, {1026, 2197, 1047, 1780, 2200, 1029, 2198, 1050, 1037, 2199, 1053, 1781, 2201,
               1044, 2202, 1182, 2203, 1021, 1184, 1185, 1186, 1177, 2204, 1179, 1142, 2205,
               1144, 2117, 2206, 2118, 1183, 2207, 1055, 2208, 2304, 2303, 2305}},
        {104, {1208, 2216, 1280, 2215, 1255, 3103, 3105, 3104, 1326, 3106, 3107, 1276, 2533, 1205, 1219, 1279,
               1164, 1166, 2191, 2113, 2192, 2114, 2193, 2115, 1202, 2116, 1162, 2194, 2338, 2339, 2340}},
        {187, {2263, 2264, 2261, 2262, 1218, 1880, 2501, 2527, 2528, 2592, 2591, 1865}},
        {105,
         {1292, 1060, 1061, 1832, 2280, 1833, 1834, 1835, 2220, 2355, 2356, 2354, 1295, 1019, 1117, 1028, 1007, 1119,
          1165, 1297, 1013, 3156, 3159, 3157, 3160, 3158, 1304, 1307, 1299, 2544, 1300, 1298, 2213, 1009, 1167, 1301}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("template " + std::to_string(c.id));
        auto t = Template(c.id, kJapanese);
        ASSERT_TRUE(t);
        for (uint32_t id : c.controls) {
            bool present =
                std::any_of(t->items.begin(), t->items.end(), [id](const auto& item) { return item.id == id; });
            // Non-fatal, so a single run names all the controls a template lacks.
            EXPECT_TRUE(present) << "control " << id;
        }
    }
}

// The controls of the Basics page as the dialog manager will create them.
enum Kind {
    kStaticFrame,
    kOwnerDraw,
    kLabel,
    kComboBox,
    kPushButton,
    kGroupBox,
    kAutoRadio,
    kAutoCheck,
    kEdit,
    kUpDown
};
// The three states exclude one another, because the comparison tests both style bits for each row:
// kHidden requires an enabled control, kDisabled a visible one, and kShown one that is both
// visible and enabled.
enum State { kShown, kHidden, kDisabled };
// A row has no position number: its place in the table is the place the item must have in the
// template. That order is also the order in which Tab moves through the controls, so moving a row
// describes a change in behaviour.
struct ControlRow {
    uint32_t id;
    Kind kind;
    const char16_t* text;
    int16_t x, y, cx, cy;
    State state;
};
const ControlRow kBasicsControls[] = {
    {1199, kStaticFrame, u"", 3, 5, 165, 276, kShown},
    {1235, kOwnerDraw, u"Summary", 7, 9, 159, 134, kDisabled},
    {1123, kOwnerDraw, u"Summary", 7, 145, 159, 74, kDisabled},
    {1131, kLabel, u"Easy Set", 175, 7, 70, 8, kShown},
    {1132, kComboBox, u"", 246, 4, 90, 163, kShown},
    {1133, kPushButton, u"Save", 338, 4, 45, 14, kShown},
    {1134, kPushButton, u"Edit", 385, 4, 45, 14, kShown},
    {1069, kStaticFrame, u"", 173, 23, 262, 1, kShown},
    {1063, kGroupBox, u"Orientation", 186, 30, 115, 36, kShown},
    {1211, kOwnerDraw, u"Button1", 192, 41, 25, 23, kDisabled},
    {1020, kAutoRadio, u"Portrait", 218, 41, 80, 10, kShown},
    {1023, kAutoRadio, u"Landscape", 218, 52, 80, 10, kShown},
    {1001, kLabel, u"Original Document Size", 186, 73, 115, 8, kShown},
    {1000, kComboBox, u"", 186, 83, 115, 163, kShown},
    {1141, kOwnerDraw, u"Button3", 186, 102, 10, 10, kDisabled},
    {1036, kLabel, u"Output Paper Size", 198, 103, 103, 8, kShown},
    {1040, kComboBox, u"", 186, 115, 115, 130, kShown},
    {2600, kOwnerDraw, u"", 170, 134, 14, 14, kShown},
    {2500, kAutoCheck, u"FullBleed", 186, 139, 55, 10, kShown},
    {1178, kGroupBox, u"Zoom  [25_400%]", 186, 162, 115, 36, kShown},
    {1115, kOwnerDraw, u"", 171, 162, 14, 14, kShown},
    {1227, kAutoRadio, u"Auto", 194, 173, 55, 10, kShown},
    {1228, kAutoRadio, u"Manual", 194, 184, 55, 10, kShown},
    {1033, kEdit, u"", 252, 176, 42, 14, kShown},
    {1206, kUpDown, u"Spin2", 277, 172, 9, 14, kShown},
    {1067, kLabel, u"%", 290, 179, 8, 8, kShown},
    {1008, kLabel, u"Paper Input Tray", 186, 207, 115, 8, kShown},
    {1006, kComboBox, u"", 186, 218, 115, 140, kShown},
    {1110, kOwnerDraw, u"", 171, 204, 14, 14, kShown},
    {3102, kLabel, u"Entry Paper Name", 186, 237, 96, 8, kShown},
    {3014, kComboBox, u"", 186, 247, 115, 85, kShown},
    {3070, kOwnerDraw, u"", 171, 235, 14, 14, kShown},
    {1005, kLabel, u"Paper Type", 186, 193, 115, 8, kHidden},
    {1003, kComboBox, u"", 186, 205, 115, 150, kHidden},
    {1108, kOwnerDraw, u"", 171, 193, 14, 14, kShown},
    {1135, kStaticFrame, u"", 303, 28, 1, 249, kShown},  // left of the right column's stop icons
    {1136, kLabel, u"Store Job", 320, 30, 115, 8, kShown},
    {1138, kComboBox, u"", 320, 40, 115, 326, kShown},
    {1140, kOwnerDraw, u"", 305, 30, 14, 14, kShown},
    {1285, kPushButton, u"User Setting...", 320, 76, 115, 14, kShown},
    {2170, kPushButton, u"Authentication/Department...", 320, 96, 115, 14, kShown},
    {2504, kOwnerDraw, u"", 305, 92, 14, 14, kShown},
    {1064, kLabel, u"Copies", 320, 121, 115, 8, kShown},
    {1011, kEdit, u"", 320, 131, 40, 14, kShown},
    {1012, kUpDown, u"Spin1", 349, 135, 9, 14, kShown},
    {1126, kLabel, u"[1...9999]", 366, 134, 50, 8, kShown},
    {2260, kOwnerDraw, u"", 305, 125, 14, 14, kShown},
    {1111, kOwnerDraw, u"", 307, 161, 14, 14, kShown},
    {1203, kOwnerDraw, u"Button2", 322, 160, 35, 22, kDisabled},
    {1014, kAutoCheck, u"Collate", 366, 166, 65, 10, kShown},
    {2242, kOwnerDraw, u"", 307, 199, 14, 14, kShown},
    {1145, kOwnerDraw, u"Button4", 322, 196, 35, 22, kDisabled},
    {1018, kAutoCheck, u"Divide", 366, 199, 50, 10, kShown},
    {3051, kPushButton, u"Offset Setting...", 366, 211, 68, 14, kShown},
    {1195, kOwnerDraw, u"", 305, 181, 14, 14, kShown},
    {1193, kAutoCheck, u"Paper Option1", 320, 185, 115, 10, kShown},
    // The openers of the per-tray media dialogs (130) and of the automatic tray's (164): Tab
    // reaches them after the controls above them in their column.
    {1287, kPushButton, u"Paper Sett&ing...", 320, 229, 115, 14, kShown},
    {1898, kPushButton, u"Paper Setting (Auto Tray)...", 320, 246, 115, 14, kShown},
    {1074, kStaticFrame, u"", 173, 280, 262, 1, kShown},
    {1015, kOwnerDraw, u"", 175, 285, 20, 20, kDisabled},
    {1016, kEdit, u"", 197, 285, 173, 20, kShown},
    {1032, kPushButton, u"Default", 372, 283, 58, 14, kShown},
    {1130, kPushButton, u"Printer Figure", 7, 222, 78, 14, kShown},
    {1201, kPushButton, u"Printer Info", 87, 222, 78, 14, kShown},
    {3165, kStaticFrame, u"", 8, 239, 157, 1, kShown},
    {3150, kPushButton, u"Default Paper Type...", 7, 243, 158, 14, kShown},
    {3010, kPushButton, u"EntryNameSelect...", 7, 259, 158, 14, kShown},
};

bool IsKind(const test_templates::Item& item, Kind kind)
{
    std::u16string cls = test_templates::ClassName(item.windowClass);
    // Each class keeps its type in a different number of low bits: five for a static control, four
    // for a button, two for a combo box. Higher bits are flags that may vary without changing the
    // kind.
    uint32_t low = item.style & 0x1F;
    switch (kind) {
    case kStaticFrame: return cls == u"STATIC" && low >= 0x10 && low <= 0x12;  // etched lines and frames
    case kOwnerDraw: return cls == u"BUTTON" && (item.style & 0xF) == 0xB;
    case kLabel: return cls == u"STATIC" && low == 0;
    // The two bits form a number, where 1 is a simple combo box, 2 one with an editable field and
    // 3 the drop-down list. Testing for a nonzero result would accept all three.
    case kComboBox: return cls == u"COMBOBOX" && (item.style & 0x3) == 0x3;  // drop-down list
    case kPushButton: return cls == u"BUTTON" && (item.style & 0xF) == 0;
    case kGroupBox: return cls == u"BUTTON" && (item.style & 0xF) == 7;
    case kAutoRadio: return cls == u"BUTTON" && (item.style & 0xF) == 9;
    case kAutoCheck: return cls == u"BUTTON" && (item.style & 0xF) == 3;
    case kEdit: return cls == u"EDIT";
    case kUpDown: return cls == u"MSCTLS_UPDOWN32";
    }
    // Reached only by a value outside the enumeration, since the ten kinds all return above.
    return false;
}

TEST_F(DialogLibraryTest, BasicsPageHasItsControlsInOrder)
{
    auto t = Template(200, kJapanese);
    ASSERT_TRUE(t);
    // Must be fatal: the loop below uses one index for both lists, and a template with more items
    // than the table would read past its end. It also stops an inserted control from being
    // reported as a long run of shifted rows.
    ASSERT_EQ(t->items.size(), std::size(kBasicsControls));
    for (size_t n = 0; n < t->items.size(); ++n) {
        const ControlRow& want = kBasicsControls[n];
        const test_templates::Item& got = t->items[n];
        SCOPED_TRACE("item " + std::to_string(n) + ", id " + std::to_string(want.id));
        EXPECT_EQ(got.id, want.id);
        EXPECT_TRUE(IsKind(got, want.kind)) << "class " << wstr::ToUtf8(test_templates::ClassName(got.windowClass))
                                            << ", style " << std::hex << got.style;
        EXPECT_EQ(wstr::ToUtf8(got.text.name), wstr::ToUtf8(want.text));
        // The four numbers are compared as one list, so a failure shows the whole expected and
        // actual rectangle together.
        EXPECT_EQ((std::vector<int16_t>{got.x, got.y, got.cx, got.cy}),
                  (std::vector<int16_t>{want.x, want.y, want.cx, want.cy}));
        EXPECT_EQ((got.style & kWsVisible) == 0, want.state == kHidden);
        EXPECT_EQ((got.style & kWsDisabled) != 0, want.state == kDisabled);
    }
}

// The controls of the other sheet pages, the user-built tab, its panel, waiting box and editing
// dialog as the page templates list them: each one there with its kind, hidden or disabled as
// listed. Codes: S static frame or line, O owner-drawn button, L label, T centred label, C
// drop-down list, P push button, D default push button, X check box, R radio button, E edit, G
// group box, B list box, U up-down, V list view, A tab control, Q progress bar, Z scroll bar, I
// icon; "!" disabled, "~" hidden.
TEST_F(DialogLibraryTest, PageTemplatesHoldTheirControls)
{
    struct Case {
        WORD id;
        WORD language;
        // Adjacent string literals are joined with nothing between them, so a line that continues
        // on the next needs its trailing space. Without it "2210O " and "1031C" would become the
        // one word "2210O1031C", which reads as control 2210 of kind O, and 1031 would go
        // unchecked.
        const char* controls;
    } cases[] = {
        {201, kJapanese,
         "1199S 1235O! 1123O! 1131L 1132C 1133P 1134P 1069S 1779X 1112O 1025C 1124P 1125O 1296X 2210O "
         "1031C 2279O 1290X 2211O 1294X 1035L 1147E 3145O 1204P 1135S 1065L 1286C 1113O 2209O 1230X 1128P "
         "1049L 1046C 2223O 1288X 1052P 2224O 2212O 1291X 1212P 2306X 2307P 1074S 1015O! 1016E 1032P 1130P "
         "1201P 3165S 3150P"},
        {202, kJapanese,
         "1199S 1235O! 1123O! 1131L 1132C 1133P 1134P 1069S 2197O 1026X 1047C 2200O 1780X 2198O 1029X "
         "1050C 2199O 1037X 1053C 2201O 1781X 2202O 1044X 2203O 1182X 1021L 1184E 1185U 1186L 1135S 2204O "
         "1177L 1179C 2205O 1142L 1144C 2206O 2117L 2118C 2207O 1183X 2208O 1055X 2303O 2304X 2305P 1074S "
         "1015O! 1016E 1032P 1130P 1201P 3165S 3150P 3010P"},
        {203, kJapanese,
         "1199S 1235O! 1123O! 1131L 1132C 1133P 1134P 1069S 1148X 1305C 1217O 1308L 1311C 1151O 3101L "
         "3020C 3071O 1150X 1152O 1314C 1315L 1316C 1153O 3100L 3023C 3072O 1135S 2214O 1159X 1222C 1215P "
         "1216X 2277O 1325C 2289L 2290E 2291U 2292L 1157X 2278O 1328C 2293L 2294E 2295U 2296L 1214X 1320C "
         "1154O 1321L 1322C 1155O 1074S 1015O! 1016E 1032P 1130P 1201P 3165S 3150P 3010P"},
        {204, kJapanese,
         "1199S 1235O! 1123O! 1131L 1132C 1133P 1134P 1069S 2216O 2523O 1208X 1280B 2215O 1255P 2533O "
         "1276X 1205X 1219O 1326B 1279P 1135S 1164X 2191O 1166P 2113X 2192O 2114X 2193O 2115P 1202X 2194O "
         "2116C 1162P 2340O 2338X 2339P 1074S 1015O! 1016E 1032P 1130P 1201P 3165S 3150P"},
        {205, kJapanese,
         "1199S 1236O! 1123O! 1131L 1132C 1133P 1134P 1069S 2344X 2343O 2345C 1167O 1009X 2349O 2350X "
         "1295P 1135S 1297O 1165L 1013C 1304L 1307C 2544O 1299L 1300C 2352X 2351O 2353C 3193L 3192C 2355X "
         "2354O 2356C 1301P 1074S 1015O! 1016E 1032P 1130P 1201P 3165S 3150P"},
        {206, kJapanese,
         "1199S 1235O! 1123O! 1131L 1132C 1133P 1134P 1069S 2264O 2263X 2262O 2261X 2501O 1218X 1880E "
         "2528O 2527X 2591O 2592X 1865P 1074S 1015O! 1016E 1032P 1130P 1201P 3165S"},
        {207, kJapanese,
         "1200S 1104O! 1329G 1078B 2502O 1079L 1081C 1845G 1844V 1847P 1120O 1062P 1858P 2187X 2188E 1840L "
         "1841C 2222O 1842P 1015O! 1016E"},
        {208, kJapanese,
         "1200S 1104O! 2503O 2266X 1106X 1238X 1864X 1863X 2534O 2189X 2535O 2190X 2584O 2583X 2586O 2585X "
         "1232P 1015O! 1016E"},
        {800, kEnglish, "1199S 1235O! 1123O! 1131L 1132C 1133P 1134P 836Z 1069S 1878S~ 1074S 811O 1032P 1130P 1201P"},
        {802, kEnglish, "1135S 812G 1015O 1016E 813P 814X"},
        {840, kEnglish, "-1G 841T 842Q"},
        {820, kEnglish,
         "821L 843A 851L 822B 827O 828O 844A 852L 845I 823L 824B 846I 825L 826B 830O 831O 838O 829P 1D 2P "
         "1032P 9P -1S"},
    };
    // Looser than IsKind for static controls: S accepts any type from 4 up, which takes in filled
    // rectangles and plain frames as well as etched lines. Types 0, 1 and 3 have letters of their
    // own, and type 2, right-aligned text, matches none.
    auto kindMatches = [](const test_templates::Item& item, char kind) {
        const std::u16string cls = test_templates::ClassName(item.windowClass);
        const uint32_t low = item.style & 0x1F, button = item.style & 0xF;
        switch (kind) {
        case 'S': return cls == u"STATIC" && low >= 4;
        case 'O': return cls == u"BUTTON" && button == 0xB;
        case 'L': return cls == u"STATIC" && low == 0;
        case 'T': return cls == u"STATIC" && low == 1;
        case 'I': return cls == u"STATIC" && low == 3;
        case 'C': return cls == u"COMBOBOX" && (item.style & 0x3) == 0x3;
        case 'P': return cls == u"BUTTON" && button == 0;
        case 'D': return cls == u"BUTTON" && button == 1;
        case 'X': return cls == u"BUTTON" && button == 3;
        case 'R': return cls == u"BUTTON" && button == 9;
        case 'G': return cls == u"BUTTON" && button == 7;
        case 'E': return cls == u"EDIT";
        case 'B': return cls == u"LISTBOX";
        case 'Z': return cls == u"SCROLLBAR";
        case 'U': return cls == u"MSCTLS_UPDOWN32";
        case 'V': return cls == u"SYSLISTVIEW32";
        case 'A': return cls == u"SYSTABCONTROL32";
        case 'Q': return cls == u"MSCTLS_PROGRESS32";
        }
        // An unknown letter matches nothing, so a typing error in a list makes the test fail
        // instead of passing unnoticed.
        return false;
    };
    // Looks up the listed controls only; an extra control in the template is not noticed here. The
    // counts in kHeaders cover that: template 208 has 19 words in its list and 19 controls in its
    // row.
    for (const Case& c : cases) {
        SCOPED_TRACE("template " + std::to_string(c.id));
        auto t = Template(c.id, c.language);
        ASSERT_TRUE(t);
        std::istringstream words(c.controls);
        for (std::string word; words >> word;) {
            SCOPED_TRACE(word);
            size_t end = 0;
            // stoi reads the sign and digits and reports where it stopped. For "1235O!" that gives
            // id 1235 and end 4, so the kind is the O at index 4 and the mark after it means
            // disabled. For "-1S" it gives -1 and end 2.
            const int id = std::stoi(word, &end);
            // A word made only of digits has no kind letter, and stoi would then leave end at the
            // word's length.
            ASSERT_LT(end, word.size());
            const char kind = word[end];
            const bool disabled = word.find('!') != std::string::npos, hidden = word.find('~') != std::string::npos;
            const auto item = std::find_if(t->items.begin(), t->items.end(), [&](const auto& i) {
                // Several items may share the id -1, so for that id the kind has to match as well;
                // otherwise "-1G" could find an unrelated label first. For other ids the kind is
                // left out of the search, so that a wrong kind is reported as such and not as a
                // missing control.
                return static_cast<int>(static_cast<int16_t>(i.id)) == id && (id != -1 || kindMatches(i, kind));
            });
            ASSERT_NE(item, t->items.end());
            EXPECT_TRUE(kindMatches(*item, kind)) << std::hex << item->style;
            // Both bits are compared for each word, marked or not, so a control without a mark
            // must be visible and enabled.
            EXPECT_EQ((item->style & kWsVisible) == 0, hidden);
            EXPECT_EQ((item->style & kWsDisabled) != 0, disabled);
        }
    }
}

TEST_F(DialogLibraryTest, MyTabMenuHasItsTwoLevels)
{
    std::vector<uint8_t> menu = Bytes(RT_MENU, 900, kEnglish);
    ASSERT_FALSE(menu.empty());
    // Items as (flags, id or -1 for a pop-up, text), read in order.
    struct MenuItem {
        // Bit 0x10 marks a pop-up and 0x80 the last item of its level. The value 0x90 is therefore
        // a pop-up that closes the level it stands in.
        int flags;
        int id;
        std::u16string text;
        // Comparing the two vectors needs an equality operator for their elements; the defaulted
        // one covers all three members, so a field added later is compared too.
        bool operator==(const MenuItem&) const = default;
    };
    std::vector<MenuItem> items;
    size_t at = 4;  // version and header size
    // Menu data is a row of little-endian 16-bit words. The bytes 0x85 0x03 give 0x85 | 0x0300 =
    // 0x0385, which is 901. The lambda reads offset + 1 as well, so the loops test at + 2 against
    // the size first.
    auto word = [&](size_t offset) { return menu[offset] | menu[offset + 1] << 8; };
    while (at + 2 <= menu.size()) {
        MenuItem item{word(at), -1, u""};
        at += 2;
        // A pop-up has no id: its text follows the flags directly. Reading an id here regardless
        // would swallow the first character of its caption and shift what comes after.
        if (!(item.flags & 0x10)) {
            item.id = word(at);
            at += 2;
        }
        while (at + 2 <= menu.size() && word(at) != 0) {
            item.text.push_back(static_cast<char16_t>(word(at)));
            at += 2;
        }
        // Steps over the zero that ends the text. An item with empty text consists of that zero
        // alone, so the separator is read correctly by the same path.
        at += 2;
        items.push_back(item);
    }
    // The children of a pop-up follow it directly, so the flat list still shows the nesting. The
    // first pop-up is the only top-level item; Help, a separator and the second pop-up are inside
    // it; items 902 to 906 are inside the second, where 0x80 on 906 ends the level.
    std::vector<MenuItem> want = {
        {0x90, -1, u"MyTAB"},   {0, 901, u"Help"}, {0, 0, u""},        {0x90, -1, u"MyTAB"},    {0, 902, u"to &left"},
        {0, 903, u"to &right"}, {0, 904, u"&up"},  {0, 905, u"&down"}, {0x80, 906, u"dele&te"},
    };
    EXPECT_EQ(items, want);
}

TEST_F(DialogLibraryTest, IconsAreGroupsOfOneImage)
{
    struct Case {
        WORD id;
        int width, height;
    } cases[] = {{920, 16, 16}, {921, 16, 16}, {922, 16, 16}, {923, 16, 16},
                 {925, 14, 11}, {926, 14, 11}, {927, 16, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE("icon " + std::to_string(c.id));
        std::vector<uint8_t> group = Bytes(RT_GROUP_ICON, c.id, kEnglish);
        // A group holds a 6-byte header followed by a 14-byte entry per image, so 20 bytes leave
        // room for exactly one image. The check is fatal because the offsets up to 19 are read
        // below.
        ASSERT_EQ(group.size(), 6u + 14u);
        EXPECT_EQ(group[4] | group[5] << 8, 1) << "one image";
        // Width and height are single bytes at the start of the first entry, right after the
        // 6-byte header. The colour depth is 6 bytes into the entry, at offset 12, and the image
        // id 12 bytes in, at offset 18.
        EXPECT_EQ(group[6], c.width);
        EXPECT_EQ(group[7], c.height);
        EXPECT_EQ(group[12] | group[13] << 8, 8) << "256 colours";
        // The group holds no pixels, only the id of an RT_ICON resource. Following that id proves
        // that the image the group names is really present, under the same language.
        WORD image = static_cast<WORD>(group[18] | group[19] << 8);
        std::vector<uint8_t> dib = Bytes(RT_ICON, image, kEnglish);
        // The image starts with a 40-byte BITMAPINFOHEADER, with the width at offset 4 and the
        // height at offset 8. A missing image comes back empty and stops here, before those bytes
        // are copied.
        ASSERT_GE(dib.size(), 40u);
        int32_t width, height;
        std::memcpy(&width, &dib[4], 4);
        std::memcpy(&height, &dib[8], 4);
        EXPECT_EQ(width, c.width);
        // An icon's bitmap header counts the colour rows and the mask rows together, so the 14 x
        // 11 icons must store a height of 22 and the 16 x 16 ones 32.
        EXPECT_EQ(height, 2 * c.height) << "image and mask";
    }
}

}  // namespace
