// QELMAR_G's own entry points: the engine version check, the table it hands the engine,
// DrvQueryDriverInfo and the two stub exports.
#include <cstring>

#include "dexp_fixture.h"

namespace {

// Pins both lower limits: version 0x1FFFF and size 15 are each one below what is accepted. The
// refused cases come first, so the zero reference count is read before an accepted call could have
// loaded anything.
TEST_F(DexpTest, EnableDriverChecksEngineVersionAndRecordSize)
{
    struct Case {
        ULONG version;
        ULONG size;
        BOOL result;
    } cases[] = {
        {0x1FFFF, 16, FALSE},
        {0x20000, 15, FALSE},
        {0x20000, 16, TRUE},
        {DDI_DRIVER_VERSION_NT5_01, 24, TRUE},
    };
    HMODULE g = LoadG(u"bound");
    auto enable = GetProcAddressAs<PFN_DrvEnableDriver>(g, "DrvEnableDriver");
    ASSERT_NE(enable, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "version " << c.version << " size " << c.size);
        DRVENABLEDATA data;
        // Fills the record with a pattern, so a refused call that wrote the count would no longer
        // leave 0xCDCDCDCD there.
        std::memset(&data, 0xCD, sizeof data);
        SetLastError(0);
        EXPECT_EQ(enable(c.version, c.size, &data), c.result);
        if (!c.result) {
            EXPECT_EQ(GetLastError(), ERROR_BAD_DRIVER_LEVEL);
            EXPECT_EQ(data.c, 0xCDCDCDCDu) << "the record is not touched";
            EXPECT_EQ(References(PathIn(u"bound", u"QELMAR_X.DLL")), 0) << "nothing is loaded";
        } else {
            // The driver reports its own fixed version, even when the engine passes the higher
            // NT5_01 value.
            EXPECT_EQ(data.iDriverVersion, 0x20000u);
            EXPECT_EQ(data.c, 31u);
        }
    }
}

TEST_F(DexpTest, ForwardTableHoldsDisableDriverAndThirtyForwardersInOrder)
{
    // The function indexes in table order, which is not sorted; reordering the table fails this
    // test even if no entry is lost.
    const ULONG expected[] = {8,  0,  7,  1,  2,  3,  4,  18, 20, 19, 68, 69, 23, 37, 12, 17,
                              15, 16, 31, 14, 35, 33, 32, 34, 57, 58, 26, 27, 28, 43, 24};
    HMODULE g = LoadG(u"nocore");
    DRVENABLEDATA data{};
    ASSERT_TRUE(Enable(g, data));
    // Must be an ASSERT: the loop runs to data.c, and a larger count would read past the expected
    // array.
    ASSERT_EQ(data.c, std::size(expected));
    for (ULONG i = 0; i < data.c; ++i) {
        EXPECT_EQ(data.pdrvfn[i].iFunc, expected[i]) << "entry " << i;
        EXPECT_NE(data.pdrvfn[i].pfn, nullptr) << "entry " << i;
    }
    // Entry 0 has to be the same function that the module exports by name, not a separate
    // forwarder.
    EXPECT_EQ(reinterpret_cast<FARPROC>(data.pdrvfn[0].pfn), GetProcAddress(g, "DrvDisableDriver"));

    DRVENABLEDATA again{};
    ASSERT_TRUE(Enable(g, again));
    EXPECT_EQ(again.pdrvfn, data.pdrvfn) << "the table's address never changes";
}

TEST_F(DexpTest, QueryDriverInfoAnswersOnlyUserMode)
{
    struct Case {
        DWORD mode;
        bool buffer;
        DWORD size;
        BOOL result;
        DWORD error;
        DWORD needed;  // 77: left as it was
    } cases[] = {
        {DRVQUERY_USERMODE, false, 0, FALSE, ERROR_INSUFFICIENT_BUFFER, 4},
        {DRVQUERY_USERMODE, true, 3, FALSE, ERROR_INSUFFICIENT_BUFFER, 4},
        {DRVQUERY_USERMODE, true, 4, TRUE, 0, 4},
        {2, true, 4, FALSE, ERROR_INVALID_PARAMETER, 77},
    };
    HMODULE g = LoadG(u"nocore");
    auto query = GetProcAddressAs<PFN_DrvQueryDriverInfo>(g, "DrvQueryDriverInfo");
    ASSERT_NE(query, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " size " << c.size);
        // Both values start out recognisable: needed keeps 77 if it is not written, and answer
        // stays 0 unless a successful call sets it to 1.
        DWORD answer = 0, needed = 77;
        SetLastError(0);
        EXPECT_EQ(query(c.mode, c.buffer ? &answer : nullptr, c.size, &needed), c.result);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(needed, c.needed);
        EXPECT_EQ(answer, c.result ? 1u : 0u);
    }
}

TEST_F(DexpTest, StubExportsAnswerZero)
{
    HMODULE g = LoadG(u"nocore");
    for (const char* name : {"GetFunctionTable", "SetChildInfo"}) {
        // Called without arguments and read as a pointer-sized result, so the whole return value
        // has to be zero.
        auto stub = GetProcAddressAs<INT_PTR (*)()>(g, name);
        ASSERT_NE(stub, nullptr) << name;
        EXPECT_EQ(stub(), 0) << name;
    }
}

}  // namespace
