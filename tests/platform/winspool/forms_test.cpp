// Forms: the built-in papers with their sizes, and user forms added, changed and deleted.
#include "spool_fixture.h"

namespace {

using spool_test::Fetch;

// Drives the spooler's form calls and compares the results with known papers and with forms made
// here. Built-in papers are read through a printer handle; adding, changing, deleting and refusing
// go through the server handle. Get does the size query and the read, and its error is left for
// the test to look at. An error code has to be read straight after the refused call, since a later
// call may replace it.
class FormsTest : public spool_test::SpoolerTest {
protected:
    // The server's handle, as form lists are the print server's.
    HANDLE Server()
    {
        HANDLE handle = nullptr;
        EXPECT_TRUE(OpenPrinterW(nullptr, &handle, nullptr));
        opened_.push_back(handle);
        return handle;
    }
    // Asks for the size with no buffer, then reads into keep. The struct copied to out still has
    // its strings inside keep, so keep has to outlive out. A size query that fails for another
    // reason than a short buffer ends here, with that error still readable.
    bool Get(HANDLE handle, const char16_t* name, FORM_INFO_1W& out, std::vector<BYTE>& keep)
    {
        // GetFormW takes a writable string, so the constant name is copied first.
        std::u16string text = name;
        DWORD needed = 0;
        if (GetFormW(handle, text.data(), 1, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return false;
        keep.resize(needed);
        if (!GetFormW(handle, text.data(), 1, keep.data(), needed, &needed)) return false;
        std::memcpy(&out, keep.data(), sizeof(out));
        return true;
    }
};

TEST_F(FormsTest, BuiltInFormsHaveTheirPaperSizes)
{
    struct Case {
        const char16_t* name;
        // In thousandths of a millimetre: A4 is 210 mm by 297 mm, so 210000 by 297000.
        LONG width, height;
    } cases[] = {{u"Letter", 215900, 279400},  {u"Legal", 215900, 355600}, {u"A3", 297000, 420000},
                 {u"A4", 210000, 297000},      {u"A5", 148000, 210000},    {u"B4 (JIS)", 257000, 364000},
                 {u"B5 (JIS)", 182000, 257000}};
    HANDLE printer = Open(PRINTER_ACCESS_USE);
    for (const Case& c : cases) {
        FORM_INFO_1W form;
        std::vector<BYTE> keep;
        ASSERT_TRUE(Get(printer, c.name, form, keep));
        EXPECT_EQ(std::u16string(form.pName), c.name);
        EXPECT_EQ(form.Flags, FORM_BUILTIN);
        EXPECT_EQ(form.Size.cx, c.width);
        EXPECT_EQ(form.Size.cy, c.height);
        // The printable area of a built-in paper reaches the full right and bottom edges of the
        // sheet.
        EXPECT_EQ(form.ImageableArea.right, c.width);
        EXPECT_EQ(form.ImageableArea.bottom, c.height);
    }
    FORM_INFO_1W form;
    std::vector<BYTE> keep;
    EXPECT_FALSE(Get(printer, u"No Such Form", form, keep));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FORM_NAME);
}

TEST_F(FormsTest, UserFormsCanBeAddedChangedAndDeleted)
{
    HANDLE server = Server();
    std::u16string name = u"Custom Ticket";
    FORM_INFO_1W form{FORM_USER, name.data(), {100000, 50000}, {1000, 1000, 99000, 49000}};
    ASSERT_TRUE(AddFormW(server, 1, reinterpret_cast<BYTE*>(&form))) << GetLastError();
    // The name identifies a form, so the same struct sent again is refused.
    EXPECT_FALSE(AddFormW(server, 1, reinterpret_cast<BYTE*>(&form)));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);

    DWORD returned = 0;
    auto all = Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return EnumFormsW(server, 1, b, s, n, &returned); });
    // Seven papers are checked by name in the test above, so a list with the added form must be
    // longer than that.
    ASSERT_GT(returned, 7u);
    auto* forms = reinterpret_cast<FORM_INFO_1W*>(all.data());
    // The list has a fixed order: built-in forms come first and the added one stands at the end.
    EXPECT_EQ(std::u16string(forms[0].pName), u"Letter");
    EXPECT_EQ(std::u16string(forms[returned - 1].pName), name);
    EXPECT_EQ(forms[returned - 1].Flags, FORM_USER);

    form.Size = {120000, 60000};
    ASSERT_TRUE(SetFormW(server, name.data(), 1, reinterpret_cast<BYTE*>(&form)));
    Reload();
    // The handle opened before the reload is not used again; a new one reads what was stored.
    server = Server();
    FORM_INFO_1W stored;
    std::vector<BYTE> keep;
    // Asked for in lower case, as form names match whatever their case. The changed width of
    // 120000 must come back, with the left margin still at 1000.
    ASSERT_TRUE(Get(server, u"custom ticket", stored, keep));
    EXPECT_EQ(stored.Size.cx, 120000);
    EXPECT_EQ(stored.ImageableArea.left, 1000);

    ASSERT_TRUE(DeleteFormW(server, name.data()));
    EXPECT_FALSE(DeleteFormW(server, name.data()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FORM_NAME);
    std::u16string letter = u"Letter";
    // A built-in form exists but may not be deleted, so the error differs from the one for a
    // missing name.
    EXPECT_FALSE(DeleteFormW(server, letter.data()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(FormsTest, BadFormsAreRefused)
{
    HANDLE server = Server();
    std::u16string name = u"Bad";
    std::u16string longName(64, u'n');
    struct Case {
        LPWSTR name;
        SIZEL size;
        RECTL area;
        // In order: no width, a right edge of 101 on a sheet 100 wide, a left edge of 50 beyond a
        // right edge of 40, a negative left edge, no name, and a name of 64 characters.
        DWORD error;
    } cases[] = {
        {name.data(), {0, 100}, {0, 0, 0, 100}, ERROR_INVALID_FORM_SIZE},
        {name.data(), {100, 100}, {0, 0, 101, 100}, ERROR_INVALID_FORM_SIZE},
        {name.data(), {100, 100}, {50, 0, 40, 100}, ERROR_INVALID_FORM_SIZE},
        {name.data(), {100, 100}, {-1, 0, 100, 100}, ERROR_INVALID_FORM_SIZE},
        {nullptr, {100, 100}, {0, 0, 100, 100}, ERROR_INVALID_FORM_NAME},
        {longName.data(), {100, 100}, {0, 0, 100, 100}, ERROR_INVALID_FORM_NAME},
    };
    for (const Case& c : cases) {
        FORM_INFO_1W form{FORM_USER, c.name, c.size, c.area};
        EXPECT_FALSE(AddFormW(server, 1, reinterpret_cast<BYTE*>(&form)));
        EXPECT_EQ(GetLastError(), c.error);
    }
    // Sound in each field, so the refusals below come from the level, the null pointer or the
    // missing form.
    FORM_INFO_1W good{FORM_USER, name.data(), {100, 100}, {0, 0, 100, 100}};
    EXPECT_FALSE(AddFormW(server, 2, reinterpret_cast<BYTE*>(&good)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
    EXPECT_FALSE(AddFormW(server, 1, nullptr));
    EXPECT_FALSE(SetFormW(server, name.data(), 1, reinterpret_cast<BYTE*>(&good)));  // not there to change
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FORM_NAME);
    DWORD needed = 0, returned = 0;
    EXPECT_FALSE(EnumFormsW(reinterpret_cast<HANDLE>(0x1234), 1, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
