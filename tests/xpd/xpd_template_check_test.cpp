// The whole-file check of the command template file: the shipped file passes; damaged copies of
// it (cut, with counts, offsets and links that leave the file, with control bytes or a broken
// command in a line text, without the job start or the language switch) are each refused with a
// reason that names the damage. And the check of one expanded line as whole PJL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "xpd/xpd_template_check.h"

namespace {

std::vector<BYTE> ShippedFile()
{
    std::ifstream in(std::string(QELMAR_DRIVER_DIR) + "/QELMAR_M.XPD", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Offset of the first occurrence of `text` (its bytes, without a terminator unless given).
size_t Find(const std::vector<BYTE>& image, const std::string& text)
{
    const auto at = std::search(image.begin(), image.end(), text.begin(), text.end());
    EXPECT_NE(at, image.end()) << text;
    return static_cast<size_t>(at - image.begin());
}

void Put32(std::vector<BYTE>& image, size_t offset, uint32_t value) { std::memcpy(image.data() + offset, &value, 4); }
uint32_t Get32(const std::vector<BYTE>& image, size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, image.data() + offset, 4);
    return value;
}

void Replace(std::vector<BYTE>& image, const std::string& from, const std::string& to)
{
    ASSERT_EQ(from.size(), to.size());
    std::memcpy(image.data() + Find(image, from), to.data(), to.size());
}

TEST(TemplateFileCheck, ShippedFilePasses)
{
    const std::vector<BYTE> image = ShippedFile();
    ASSERT_GT(image.size(), 1000u);
    std::string reason;
    EXPECT_TRUE(Xpd_CheckTemplateFile(image.data(), image.size(), reason)) << reason;
}

TEST(TemplateFileCheck, DamagedFilesAreRefusedWithTheirReason)
{
    using Damage = std::function<void(std::vector<BYTE>&)>;
    struct Case {
        const char* name;
        Damage damage;
        const char* reason;  // part of the message
    } cases[] = {
        {"empty", [](auto& f) { f.clear(); }, "too short for its head"},
        {"8 bytes", [](auto& f) { f.resize(8); }, "its head says"},
        {"cut in half", [](auto& f) { f.resize(f.size() / 2); }, "its head says"},
        {"directory end past the file", [](auto& f) { Put32(f, 4, static_cast<uint32_t>(f.size()) + 48); },
         "directory end"},
        {"section linking back", [](auto& f) { Put32(f, 8 + 36, 8); }, "links back"},
        {"template count past the file",
         [](auto& f) { Put32(f, Find(f, std::string("PJL_StartCommand\0", 17)) + 40, 100000); },
         "templates, more than 512"},
        {"line count one too many",
         [](auto& f) {
             const size_t item = Find(f, std::string("NonUI1\0", 7));
             Put32(f, item + 32, Get32(f, item + 32) + 1);
         },
         "lies outside the file"},
        {"line count one too few",
         [](auto& f) {
             const size_t item = Find(f, std::string("NonUI1\0", 7));
             Put32(f, item + 32, Get32(f, item + 32) - 1);
         },
         "more lines chained than its count"},
        {"line count huge", [](auto& f) { Put32(f, Find(f, std::string("NonUI1\0", 7)) + 32, 0x7FFFFFFF); },
         "beyond what the file holds"},
        {"text offset past the end",
         [](auto& f) { Put32(f, Find(f, std::string("CollateOFF\0", 11)) + 36, static_cast<uint32_t>(f.size()) + 5); },
         "past the end of the file"},
        {"text size without its terminator",
         [](auto& f) {
             const size_t line = Find(f, std::string("CollateOFF\0", 11));
             Put32(f, line + 32, Get32(f, line + 32) - 1);
         },
         "not terminated"},
        {"control byte in a line text", [](auto& f) { f[Find(f, "@PJL SET COLLATE=OFF") + 9] = 0x0A; },
         "control byte 0x0A"},
        {"DEL in a line text", [](auto& f) { f[Find(f, "@PJL SET COLLATE=OFF") + 9] = 0x7F; }, "control byte 0x7F"},
        {"NUL in a line text", [](auto& f) { f[Find(f, "@PJL SET COLLATE=OFF") + 9] = 0x00; }, "control byte 0x00"},
        {"space in a line name", [](auto& f) { f[Find(f, std::string("CollateOFF\0", 11)) + 7] = ' '; },
         "has no readable name"},
        {"escape turned into a letter", [](auto& f) { Replace(f, "COLLATE=OFF\\r", "COLLATE=OFFXr"); },
         "whole PJL command lines"},
        {"command word damaged", [](auto& f) { Replace(f, "@PJL JOB", "@PJL JO@"); }, "whole PJL command lines"},
        {"SET damaged", [](auto& f) { Replace(f, "@PJL SET STAPLE=OFF", "@PJL SE  STAPLE=OFF"); },
         "whole PJL command lines"},
        {"job start missing", [](auto& f) { Replace(f, std::string("StartJob\0", 9), std::string("StartJoX\0", 9)); },
         "no line \"StartJob\""},
        {"language switch missing",
         [](auto& f) { Replace(f, std::string("EnterLang\0", 10), std::string("EnterLanX\0", 10)); },
         "no line \"EnterLang\""},
        {"job end missing", [](auto& f) { Replace(f, std::string("Trailer\0", 8), std::string("Trailex\0", 8)); },
         "no line \"EndJob\""},
        {"job start in a template of another name",
         [](auto& f) { Replace(f, std::string("NonUI1\0", 7), std::string("NonUIx\0", 7)); }, "no line \"StartJob\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> image = ShippedFile();
        c.damage(image);
        // A damage that keeps the size keeps the head's size word right, so the deeper check is reached.
        std::string reason;
        EXPECT_FALSE(Xpd_CheckTemplateFile(image.data(), image.size(), reason));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

TEST(TemplateFileCheck, ExpandedLinesMustBeWholePjlCommands)
{
    struct Case {
        const char* text;
        bool wellFormed;
    } cases[] = {
        {"\x1B%-12345X@PJL JOB\r\n", true},
        {"@PJL SET COLLATE=OFF\r\n", true},
        {"@PJL SET HOLD=STORE\r\n@PJL SET HOLDTYPE=PRIVATE\r\n", true},
        {"@PJL SET USERNAME=\"J\xC3\xA9r\xC3\xB4me\"\r\n", true},  // UTF-8 in a value
        {"@PJL EOJ\r\n\x1B%-12345X", true},
        {"@PJL SET COLLATE=OFFXr\n", false},  // LF without CR
        {"@PJL SET COLLATE=OFF", false},      // no line end
        {"@PJL JO@\r\n", false},              // not a command
        {"@PJL SE STAPLE=OFF\r\n", false},
        {"@PJL SET =OFF\r\n", false},              // no variable
        {"@PJL SET JOBNAME=\"a\"b\"\r\n", false},  // a quote left open
        {"@PJL SET JOBNAME=\"x\r\n@PJL SET HOLD=ON\"\r\n", false},
        {"@PJL SET A=1\r\nSTRAY\r\n", false},
        {"@PJL SET A=\x07\r\n", false},  // control byte in a value
        {"@PJL SET A=\x7F\r\n", false},  // DEL in a value
        {"", false},
        {"@PJL\r\n", true},  // a line without a command
        {"@PJL DEFAULT LANG_2=FR\r\n", true},
        {"@PJL ECHO an \"odd quote\r\n", true},     // free text
        {"@PJL set A=1\r\n", false},                // words are upper case
        {"@PJL SET A=1\r", false},                  // CR without LF at the end
        {"@PJL SET A=1\r@PJL SET B=2\r\n", false},  // a lone CR inside
        {"@PJL SET\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Pjl_IsWellFormedCommandText(c.text, std::strlen(c.text), false), c.wellFormed);
    }
    EXPECT_TRUE(Pjl_IsWellFormedCommandText("", 0, true));
    // A NUL inside the text (as a "\x00" escape gives) is no text byte.
    for (const std::string& text :
         {std::string("@PJL SET A=1\r\n\0@PJL SET B=2\r\n", 30), std::string("@PJL SET A=\0\r\n", 15)}) {
        SCOPED_TRACE(text.size());
        EXPECT_FALSE(Pjl_IsWellFormedCommandText(text.data(), text.size(), false));
    }
}

TEST(TemplateFileCheck, TemplateTextsResolveToTheBytesTheySend)
{
    struct Case {
        const char* text;
        const char* resolved;
        bool closed;
    } cases[] = {
        {R"("@PJL SET A=\"%s{STR(X),5,,}\"\r\n"/OMIT)", "@PJL SET A=\"0\"\r\n", true},
        {R"(@PJL\x20JOB\x1b)", "@PJL JOB\x1B", true},
        {R"(50% %s done)", "50% %s done", true},  // no reference
        {R"(%s{STR(X),5,,}%s{STR(Y),5,,}!)", "00!", true},
        {R"(A=%s{STR(X),5,,)", "", false},  // a reference not closed
        {R"(AB\)", "AB\\", true},           // a last backslash stands
        {R"(A\x4)", "Ax4", true},           // a cut escape gives its letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out = "left over";
        EXPECT_EQ(Pjl_ResolveTemplateText(c.text, std::strlen(c.text), out), c.closed);
        if (c.closed) {
            EXPECT_EQ(out, c.resolved);
        }
    }
}

}  // namespace
