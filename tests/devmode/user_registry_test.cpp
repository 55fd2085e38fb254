// The per-user key and the per-page lists: the hive of the thread's user, printer key paths,
// list round trips and the bad-input forms of stored lists.
#include <cstring>
#include <string>

#include "devmode/user_registry.h"
#include "devmode_fixture.h"
#include "win/errors.h"

namespace {

using devmode_test::DevmodeTest;

// The two SIDs differ only in their last number, so a key written to the wrong hive can only be
// told apart by the complete SID text.
constexpr char16_t kUserA[] = u"S-1-5-21-1000-2000-3000-1101";
constexpr char16_t kUserB[] = u"S-1-5-21-1000-2000-3000-1102";
constexpr char16_t kDriverName[] = u"Test PCL XL Driver";

// Adds two defined users to the devmode fixture, along with helpers that build a list in global
// memory and probe for a key. Tests that don't impersonate anyone work in the process user's hive.
class UserRegistryTest : public DevmodeTest {
protected:
    void SetUp() override
    {
        DevmodeTest::SetUp();
        ASSERT_TRUE(platform::DefineUser(u"Alice", kUserA));
        ASSERT_TRUE(platform::DefineUser(u"Bob", kUserB));
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test at once, possibly while the thread still impersonates
        // Alice or Bob. Reverting here, before the base teardown, keeps that identity from
        // reaching later cleanup or the next test.
        platform::RevertImpersonation();
        DevmodeTest::TearDown();
    }
    // Builds a list of the given number of pages whose sources count up from source:
    // MakeList(u"C", 3, 10) gives 10, 11 and 12. The caller owns the result and hands it to
    // Mdl_FreeInterSheetList.
    static InterSheetList* MakeList(const char16_t* name, int pages, LONG source)
    {
        // GPTR zero-fills the block, and the name depends on that: the copy below takes the
        // characters without their terminator.
        auto* list = static_cast<InterSheetList*>(GlobalAlloc(GPTR, sizeof(InterSheetList)));
        std::memcpy(list->name, name, std::char_traits<char16_t>::length(name) * 2);
        list->pageCount = pages;
        list->pages = static_cast<ISPerPage*>(GlobalAlloc(GPTR, sizeof(ISPerPage) * pages));
        for (int i = 0; i < pages; ++i) {
            list->pages[i].nPaperSource = source + i;
            // One digit per page, so the text is a proper number only up to nine pages; the rest
            // of the field stays zero and ends it.
            list->pages[i].szPageNumber[0] = static_cast<WCHAR>(u'1' + i);
        }
        // A marker outside the page array; finding 7 after a load shows that the tab settings are
        // stored too, not just the pages.
        list->tab2.nGap = 7;
        return list;
    }
    // Opens the key for reading only, so the probe can't create the key it is looking for.
    static bool KeyExists(HKEY root, const std::u16string& path)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }
};

TEST_F(UserRegistryTest, ListsOfTwoImpersonatedUsersDoNotCross)
{
    // Both users save under the same printer, driver and list number before either one loads. If
    // they shared a hive, Bob's save would replace Alice's list and her name, count and source
    // checks would fail.
    for (auto [sid, source] : {std::pair{kUserA, 100}, std::pair{kUserB, 200}}) {
        ASSERT_TRUE(platform::ImpersonateUser(sid));
        // Comparing sid with kUserA compares addresses, which works because the pair holds a
        // pointer to that very array.
        InterSheetList* list = MakeList(sid == kUserA ? u"Alice list" : u"Bob list", sid == kUserA ? 3 : 1, source);
        EXPECT_TRUE(Mdl_SaveInterSheetList(nullptr, 0, nullptr, spool_test::kPrinter, kDriverName, 4, list));
        Mdl_FreeInterSheetList(list);
        platform::RevertImpersonation();
    }
    for (auto [sid, source] : {std::pair{kUserA, 100}, std::pair{kUserB, 200}}) {
        ASSERT_TRUE(platform::ImpersonateUser(sid));
        InterSheetList* list = Mdl_LoadInterSheetList(nullptr, 0, nullptr, spool_test::kPrinter, kDriverName, 4);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(std::u16string(list->name), sid == kUserA ? u"Alice list" : u"Bob list");
        EXPECT_EQ(+list->pageCount, sid == kUserA ? 3 : 1);
        EXPECT_EQ(+list->pages[0].nPaperSource, source);
        EXPECT_EQ(+list->tab2.nGap, 7);
        Mdl_FreeInterSheetList(list);
        platform::RevertImpersonation();
    }
    // Looks the key up through HKEY_USERS by Alice's SID, after impersonation has ended, so the
    // check doesn't depend on how the library picks a hive.
    const std::u16string path = std::u16string(kUserA) + u"\\Software\\VARDEN TESSORA\\" + kDriverName + u"\\" +
                                spool_test::kPrinter + u"\\InterSheetList4";
    EXPECT_TRUE(KeyExists(HKEY_USERS, path));
    // The process user never saved a list: it sees an empty one.
    InterSheetList* own = Mdl_LoadInterSheetList(nullptr, 0, nullptr, spool_test::kPrinter, kDriverName, 4);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(+own->pageCount, 0);
    EXPECT_EQ(+own->name[0], 0);
    Mdl_FreeInterSheetList(own);
}

TEST_F(UserRegistryTest, ShorterSaveAndMissingPagesLoadWhatIsThere)
{
    InterSheetList* five = MakeList(u"L", 5, 1);
    ASSERT_TRUE(Mdl_SaveInterSheetList(nullptr, 0, nullptr, spool_test::kPrinter, kDriverName, 1, five));
    // Only the count is lowered; the block still holds five pages. The second save must therefore
    // go by pageCount, and the load must not bring back pages 3 to 5 from the first save.
    five->pageCount = 2;
    ASSERT_TRUE(Mdl_SaveInterSheetList(nullptr, 0, nullptr, spool_test::kPrinter, kDriverName, 1, five));
    Mdl_FreeInterSheetList(five);
    InterSheetList* list = Mdl_LoadInterSheetList(nullptr, 0, nullptr, spool_test::kPrinter, kDriverName, 1);
    EXPECT_EQ(+list->pageCount, 2);
    Mdl_FreeInterSheetList(list);

    // The count says 4, but only pages 1 and 2 exist; a count far beyond the limit is clamped.
    HKEY key = Mdl_OpenInterSheetListKey(nullptr, 0, nullptr, spool_test::kPrinter, kDriverName, 1);
    ASSERT_NE(key, nullptr);
    // Makes sure that just pages 1 and 2 are left, whether or not the shorter save already removed
    // the others. The results are ignored because a value may be gone already.
    for (const char16_t* stale : {u"ISPageListData3", u"ISPageListData4", u"ISPageListData5"})
        RegDeleteValueW(key, stale);
    for (DWORD count : {4u, 0x7FFFFFFFu}) {
        RegSetValueExW(key, u"ISPageListNum", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4);
        list = Mdl_LoadInterSheetList(nullptr, 0, nullptr, spool_test::kPrinter, kDriverName, 1);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(+list->pageCount, 2) << count;
        Mdl_FreeInterSheetList(list);
    }
    // Unterminated texts are cut inside their fields.
    WCHAR longName[17];
    // Seventeen characters with no terminator among them; the load has to keep 16 and end the text
    // itself.
    std::fill(std::begin(longName), std::end(longName), u'N');
    RegSetValueExW(key, u"InterSheetListName", 0, REG_SZ, reinterpret_cast<const BYTE*>(longName), sizeof(longName));
    ISPerPage page;
    // Every WCHAR of the page becomes 0x4141, so no text field contains an end. The zeros checked
    // below can only have been put there by the load.
    std::memset(&page, 0x41, sizeof(page));
    RegSetValueExW(key, u"ISPageListData1", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&page), sizeof(page));
    RegCloseKey(key);
    list = Mdl_LoadInterSheetList(nullptr, 0, nullptr, spool_test::kPrinter, kDriverName, 1);
    EXPECT_EQ(std::u16string(list->name).size(), 16u);
    EXPECT_EQ(+list->pages[0].szPageNumber[32], 0);
    EXPECT_EQ(+list->pages[0].szTabText[300], 0);
    EXPECT_EQ(+list->pages[0].szFontName[31], 0);
    EXPECT_EQ(+list->pages[0].szUserMediaName[127], 0);
    Mdl_FreeInterSheetList(list);
}

TEST_F(UserRegistryTest, CopyAndDeletePage)
{
    InterSheetList* list = MakeList(u"C", 3, 10);
    InterSheetList* copy = Mdl_CopyInterSheetList(list);
    ASSERT_NE(copy, nullptr);
    // The copy must have a page array of its own; otherwise the deletions below would also shift
    // the pages of the original, whose first source is still expected to be 10.
    EXPECT_NE(+copy->pages, +list->pages);
    // Deleting index 0 moves the later pages down: sources 10, 11, 12 become 11, 12.
    Mdl_DeleteInterSheetPage(copy, 0);
    EXPECT_EQ(+copy->pageCount, 2);
    EXPECT_EQ(+copy->pages[0].nPaperSource, 11);
    EXPECT_EQ(+copy->pages[1].nPaperSource, 12);
    // Two pages are left, so index 2 is one past the end and the call must change nothing.
    Mdl_DeleteInterSheetPage(copy, 2);
    EXPECT_EQ(+copy->pageCount, 2);
    EXPECT_EQ(+list->pages[0].nPaperSource, 10);
    Mdl_FreeInterSheetList(copy);
    Mdl_FreeInterSheetList(list);
    Mdl_FreeInterSheetList(nullptr);
}

TEST_F(UserRegistryTest, PrinterKeyPaths)
{
    struct Case {
        const char16_t* name;
        const char16_t* prefix;
        DWORD result;
        const char16_t* path;
    };
    const std::u16string tooLong(260, u'P');
    // Leading backslashes are dropped, and the prefix is added unless the name already starts with
    // it as a whole component. HOST\P therefore stays as it is, while HOSTX\P only shares the
    // letters and becomes HOST\HOSTX\P.
    const Case cases[] = {
        {u"\\\\server\\P", nullptr, 0, u"server\\P"},
        {u"HOST\\P", u"HOST", 0, u"HOST\\P"},
        {u"P", u"HOST", 0, u"HOST\\P"},
        {u"HOSTX\\P", u"HOST", 0, u"HOST\\HOSTX\\P"},
        {tooLong.c_str(), nullptr, ERROR_INSUFFICIENT_BUFFER, nullptr},
        {u"CSR|server", nullptr, ERROR_INVALID_PARAMETER, nullptr},
        {nullptr, nullptr, ERROR_INVALID_PARAMETER, nullptr},
    };
    for (const Case& c : cases) {
        WCHAR out[kKeyPathChars] = {};
        EXPECT_EQ(Mdl_PrinterNameToKeyPath(c.name, c.prefix, out, kKeyPathChars), +c.result);
        // Failing cases carry no path, so only their result code is checked and the buffer's
        // content is left open.
        if (c.path) {
            EXPECT_EQ(std::u16string(out), +c.path);
        }
    }
    // A printer name that yields no key path still loads as an empty list rather than null, and
    // that list has to be freed like any other.
    InterSheetList* list = Mdl_LoadInterSheetList(nullptr, 0, nullptr, u"CSR|server", kDriverName, 2);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(+list->pageCount, 0);
    Mdl_FreeInterSheetList(list);
}

TEST_F(UserRegistryTest, SidTextSizesAndComposedForm)
{
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD size = 0;
    // Sizes are counted in characters including the terminator. Asking without a buffer reports
    // the needed size, which the later calls use.
    EXPECT_EQ(Mdl_GetTokenUserSidText(token, nullptr, &size), ERROR_INSUFFICIENT_BUFFER);
    const std::u16string process = platform::ProcessUserSid();
    EXPECT_EQ(size, process.size() + 1);
    std::u16string text(size, u'\0');
    // One character too few must fail and write the full size back, so small ends up equal to size
    // again.
    DWORD small = size - 1;
    EXPECT_EQ(Mdl_GetTokenUserSidText(token, text.data(), &small), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(small, size);
    EXPECT_EQ(Mdl_GetTokenUserSidText(token, text.data(), &size), 0u);
    EXPECT_EQ(std::u16string(text.c_str()), process);
    EXPECT_EQ(Mdl_GetTokenUserSidText(token, text.data(), nullptr), ERROR_INVALID_PARAMETER);
    CloseHandle(token);

    // A binary SID: revision 1, two sub-authorities, a six-byte big-endian authority of 5, then
    // the little-endian values 21 and 0x3039, which is 12345.
    BYTE bytes[16] = {1, 2, 0, 0, 0, 0, 0, 5, 21, 0, 0, 0, 0x39, 0x30, 0, 0};
    WCHAR composed[64] = {};
    Mdl_ComposeSidText(reinterpret_cast<const SID*>(bytes), composed, 64);
    EXPECT_EQ(std::u16string(composed), u"S-1-5-21-12345");
    // Sets the authority's highest byte, making it 0x120000000005. That no longer fits 32 bits,
    // and the text switches to twelve hex digits for this part alone.
    bytes[2] = 0x12;
    Mdl_ComposeSidText(reinterpret_cast<const SID*>(bytes), composed, 64);
    EXPECT_EQ(std::u16string(composed), u"S-1-0x120000000005-21-12345");
}

TEST_F(UserRegistryTest, ExcelJobCtrlNeedsTheExistingKey)
{
    HANDLE printer = Open();
    // Without the printer's key the write fails and the read answers 0. This has to run before the
    // key is created below, as it also shows that the write doesn't create it.
    EXPECT_FALSE(Mdl_WriteExcelJobCtrl(printer, 1, nullptr));
    EXPECT_EQ(Mdl_ReadExcelJobCtrl(printer, nullptr), 0);
    HKEY key = nullptr;
    const std::u16string path =
        std::u16string(u"Software\\VARDEN TESSORA\\") + kDriverName + u"\\" + spool_test::kPrinter;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              0);
    // Only the key's existence matters, so the handle is closed before the write and read are
    // tried again.
    RegCloseKey(key);
    EXPECT_TRUE(Mdl_WriteExcelJobCtrl(printer, 1, nullptr));
    EXPECT_EQ(Mdl_ReadExcelJobCtrl(printer, nullptr), 1);
}

}  // namespace
