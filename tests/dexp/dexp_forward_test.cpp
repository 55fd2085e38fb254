// QELMAR_G's forwarders and the binding of the rendering core: every forwarder reaches the core's
// function of its INDEX with the same arguments and hands back its answer unchanged; without a
// core (missing, without its export, refusing, offering too many entries) every forwarder gives
// its unbound answer; a core table with gaps leaves exactly those forwarders unbound.
#include <filesystem>
#include <tuple>
#include <type_traits>
#include <utility>

#include "dexp_fixture.h"

namespace {

constexpr uint64_t kVoid = 0x766F6964;  // what a call of a void function "answers" here

template <typename T>
uint64_t Word(T value)
{
    if constexpr (std::is_pointer_v<T>) return reinterpret_cast<uintptr_t>(value);
    else return static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(value));
}

// A distinct value for argument `position` of the function of `index`: 64-bit for pointers and
// 64-bit integers, so that a forwarder that cut a value to 32 bits would be caught.
template <typename T>
T Argument(ULONG index, size_t position)
{
    uint64_t low = 0x40000000u | (index << 8) | (position + 1);
    if constexpr (std::is_pointer_v<T>) return reinterpret_cast<T>(uintptr_t{0xA5ull << 56 | low});
    else if constexpr (sizeof(T) == 8) return static_cast<T>(0xA5ull << 56 | low);
    else return static_cast<T>(low);
}

// Calls a table entry as the DDI function of type Fn with distinct arguments.
template <typename Fn>
struct Caller;
template <typename R, typename... A>
struct Caller<R (*)(A...)> {
    static constexpr size_t kArity = sizeof...(A);

    static uint64_t Call(PFN pfn, ULONG index, std::vector<uint64_t>& passed)
    {
        return CallWith(pfn, index, passed, std::index_sequence_for<A...>{});
    }

    // What the stand-in core answers for this function.
    static uint64_t BoundAnswer(ULONG index)
    {
        if constexpr (std::is_void_v<R>) return kVoid;
        else if constexpr (std::is_pointer_v<R>) return kFakePointerBase | index;
        else if constexpr (std::is_same_v<R, ULONG>) return kFakeUlongBase | index;
        else return kFakeIntBase + index;
    }

private:
    template <size_t... I>
    static uint64_t CallWith(PFN pfn, ULONG index, std::vector<uint64_t>& passed, std::index_sequence<I...>)
    {
        std::tuple<A...> args{Argument<A>(index, I)...};
        passed = {Word(std::get<I>(args))...};
        auto fn = FromPfn<R (*)(A...)>(pfn);
        if constexpr (std::is_void_v<R>) {
            fn(std::get<I>(args)...);
            return kVoid;
        } else {
            return Word(fn(std::get<I>(args)...));
        }
    }
};

struct Forwarded {
    ULONG index;
    const char* name;
    size_t arguments;  // the DDI function's parameter count
    uint64_t unbound;  // the answer without a core function
    size_t arity;      // the parameter count of the prototype in the platform header
    uint64_t (*call)(PFN, ULONG, std::vector<uint64_t>&);
    uint64_t (*boundAnswer)(ULONG);
};

template <ULONG Index, typename Fn>
Forwarded Row(const char* name, size_t arguments, uint64_t unbound)
{
    return {Index, name, arguments, unbound, Caller<Fn>::kArity, &Caller<Fn>::Call, &Caller<Fn>::BoundAnswer};
}

// The 30 forwarded functions with their parameter counts and unbound answers.
const Forwarded kForwarded[] = {
    Row<INDEX_DrvEnablePDEV, PFN_DrvEnablePDEV>("DrvEnablePDEV", 11, 0),
    Row<INDEX_DrvResetPDEV, PFN_DrvResetPDEV>("DrvResetPDEV", 2, 0),
    Row<INDEX_DrvCompletePDEV, PFN_DrvCompletePDEV>("DrvCompletePDEV", 2, kVoid),
    Row<INDEX_DrvDisablePDEV, PFN_DrvDisablePDEV>("DrvDisablePDEV", 1, kVoid),
    Row<INDEX_DrvEnableSurface, PFN_DrvEnableSurface>("DrvEnableSurface", 1, 0),
    Row<INDEX_DrvDisableSurface, PFN_DrvDisableSurface>("DrvDisableSurface", 1, kVoid),
    Row<INDEX_DrvBitBlt, PFN_DrvBitBlt>("DrvBitBlt", 11, 0),
    Row<INDEX_DrvStretchBlt, PFN_DrvStretchBlt>("DrvStretchBlt", 11, 0),
    Row<INDEX_DrvCopyBits, PFN_DrvCopyBits>("DrvCopyBits", 6, 0),
    Row<INDEX_DrvGradientFill, PFN_DrvGradientFill>("DrvGradientFill", 10, 0),
    Row<INDEX_DrvStretchBltROP, PFN_DrvStretchBltROP>("DrvStretchBltROP", 13, 0),
    Row<INDEX_DrvTextOut, PFN_DrvTextOut>("DrvTextOut", 10, 0),
    Row<INDEX_DrvGetGlyphMode, PFN_DrvGetGlyphMode>("DrvGetGlyphMode", 2, 0),
    Row<INDEX_DrvRealizeBrush, PFN_DrvRealizeBrush>("DrvRealizeBrush", 6, 0),
    Row<INDEX_DrvPaint, PFN_DrvPaint>("DrvPaint", 5, 0),
    Row<INDEX_DrvFillPath, PFN_DrvFillPath>("DrvFillPath", 7, 0),
    Row<INDEX_DrvStrokeAndFillPath, PFN_DrvStrokeAndFillPath>("DrvStrokeAndFillPath", 10, 0),
    Row<INDEX_DrvLineTo, PFN_DrvLineTo>("DrvLineTo", 9, 0),
    Row<INDEX_DrvStrokePath, PFN_DrvStrokePath>("DrvStrokePath", 8, 0),
    Row<INDEX_DrvStartDoc, PFN_DrvStartDoc>("DrvStartDoc", 3, 0),
    Row<INDEX_DrvStartPage, PFN_DrvStartPage>("DrvStartPage", 1, 0),
    Row<INDEX_DrvSendPage, PFN_DrvSendPage>("DrvSendPage", 1, 0),
    Row<INDEX_DrvEndDoc, PFN_DrvEndDoc>("DrvEndDoc", 2, 0),
    Row<INDEX_DrvStartBanding, PFN_DrvStartBanding>("DrvStartBanding", 2, 0),
    Row<INDEX_DrvNextBand, PFN_DrvNextBand>("DrvNextBand", 2, 0),
    Row<INDEX_DrvQueryFont, PFN_DrvQueryFont>("DrvQueryFont", 4, 0),
    Row<INDEX_DrvQueryFontTree, PFN_DrvQueryFontTree>("DrvQueryFontTree", 5, 0),
    Row<INDEX_DrvQueryFontData, PFN_DrvQueryFontData>("DrvQueryFontData", 7, 0xFFFFFFFF),
    Row<INDEX_DrvDestroyFont, PFN_DrvDestroyFont>("DrvDestroyFont", 1, kVoid),
    Row<INDEX_DrvEscape, PFN_DrvEscape>("DrvEscape", 6, 0xFFFFFFFF),
};

// Calls every forwarder of QELMAR_G in `folder` and expects its unbound answer, with the last
// error left alone.
void ExpectAllUnbound(const DRVENABLEDATA& data)
{
    for (const Forwarded& f : kForwarded) {
        SCOPED_TRACE(f.name);
        PFN entry = nullptr;
        for (ULONG i = 0; i < data.c; ++i)
            if (data.pdrvfn[i].iFunc == f.index) entry = data.pdrvfn[i].pfn;
        ASSERT_NE(entry, nullptr);
        std::vector<uint64_t> passed;
        SetLastError(1234);
        EXPECT_EQ(f.call(entry, f.index, passed), f.unbound);
        EXPECT_EQ(GetLastError(), 1234u);
    }
}

TEST_F(DexpTest, PrototypesHaveTheParameterCountsOfTheDdi)
{
    for (const Forwarded& f : kForwarded) EXPECT_EQ(f.arity, f.arguments) << f.name;
}

TEST_F(DexpTest, EveryForwarderReachesItsCoreFunctionWithTheSameArgumentsAndAnswer)
{
    FakeCoreLog* log = CoreLog(u"bound");
    ASSERT_NE(log, nullptr);
    HMODULE g = LoadG(u"bound");
    DRVENABLEDATA data{};
    ASSERT_TRUE(Enable(g, data));
    EXPECT_EQ(log->queryCounts, (std::vector<ULONG>{0, 32})) << "asks for the count, then for the table";

    for (const Forwarded& f : kForwarded) {
        SCOPED_TRACE(f.name);
        log->calls.clear();
        std::vector<uint64_t> passed;
        uint64_t answer = f.call(Entry(data, f.index), f.index, passed);
        EXPECT_EQ(answer, f.boundAnswer(f.index)) << std::hex << "answer " << answer;
        ASSERT_EQ(log->calls.size(), 1u);
        EXPECT_EQ(log->calls[0].index, f.index);
        EXPECT_EQ(log->calls[0].args, passed);
    }

    // QELMAR_G's own DrvDisableDriver reaches nothing in the core, which stays loaded.
    log->calls.clear();
    FromPfn<PFN_DrvDisableDriver>(Entry(data, INDEX_DrvDisableDriver))();
    EXPECT_TRUE(log->calls.empty());
    EXPECT_EQ(References(PathIn(u"bound", u"QELMAR_X.DLL")), 2) << "the test's reference and QELMAR_G's";
}

TEST_F(DexpTest, EveryEnableBindsAgainAndTheCoreIsNeverFreed)
{
    HMODULE g = LoadG(u"bound");
    DRVENABLEDATA data{};
    ASSERT_TRUE(Enable(g, data));
    ASSERT_TRUE(Enable(g, data));
    std::u16string core = PathIn(u"bound", u"QELMAR_X.DLL");
    EXPECT_EQ(References(core), 2);
    FromPfn<PFN_DrvDisableDriver>(Entry(data, INDEX_DrvDisableDriver))();
    EXPECT_TRUE(FreeLibrary(g));
    EXPECT_EQ(References(core), 2) << "freeing QELMAR_G leaves the core loaded";
}

TEST_F(DexpTest, WithoutCoreBesideItEveryForwarderGivesItsUnboundAnswer)
{
    // A core on the search path is not taken: only the directory of QELMAR_G counts.
    std::string systemCopy;
    ASSERT_TRUE(platform::MapWindowsPath(u"C:\\Windows\\System32\\QELMAR_X.DLL", systemCopy));
    std::filesystem::create_directories(std::filesystem::path(systemCopy).parent_path());
    std::filesystem::copy_file(std::string(QELMAR_FAKECORE_DIR) + "/bound/QELMAR_X.DLL", systemCopy);

    HMODULE g = LoadG(u"nocore");
    DRVENABLEDATA data{};
    ASSERT_TRUE(Enable(g, data)) << "the engine gets the table even without a core";
    EXPECT_EQ(data.c, 31u);
    EXPECT_EQ(References(u"C:\\Windows\\System32\\QELMAR_X.DLL"), 0);
    ExpectAllUnbound(data);
}

TEST_F(DexpTest, CoresThatCannotBeBoundAreFreedAndLeaveEveryForwarderUnbound)
{
    struct Case {
        const char16_t* folder;
        std::vector<ULONG> queries;  // the counts QELMAR_G passed to QueryFunctionTblPtr
    } cases[] = {
        {u"noexport", {}},
        {u"refusing", {0}},
        // 70 entries offered: QELMAR_G gives the 64 its table holds, and the core refuses.
        {u"oversize", {0, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wstr::ToUtf8(c.folder));
        FakeCoreLog* log = CoreLog(c.folder);
        ASSERT_NE(log, nullptr);
        HMODULE g = LoadG(c.folder);
        DRVENABLEDATA data{};
        ASSERT_TRUE(Enable(g, data));
        EXPECT_EQ(log->queryCounts, c.queries);
        EXPECT_EQ(References(PathIn(c.folder, u"QELMAR_X.DLL")), 1) << "QELMAR_G freed its reference again";
        ExpectAllUnbound(data);
        EXPECT_TRUE(log->calls.empty());
    }
}

TEST_F(DexpTest, PartialCoreTableLeavesExactlyTheMissingForwardersUnbound)
{
    FakeCoreLog* log = CoreLog(u"partial");
    ASSERT_NE(log, nullptr);
    HMODULE g = LoadG(u"partial");
    DRVENABLEDATA data{};
    ASSERT_TRUE(Enable(g, data));

    std::vector<uint64_t> passed;
    auto call = [&](ULONG index) {
        for (const Forwarded& f : kForwarded)
            if (f.index == index) return f.call(Entry(data, index), index, passed);
        return uint64_t{0xDEAD};
    };
    EXPECT_EQ(call(INDEX_DrvEnablePDEV), kFakePointerBase | INDEX_DrvEnablePDEV);
    EXPECT_EQ(call(INDEX_DrvQueryFontData), kFakeIntBase + INDEX_DrvQueryFontData);
    EXPECT_EQ(call(INDEX_DrvEnableSurface), 0u);
    EXPECT_EQ(call(INDEX_DrvEscape), 0xFFFFFFFFu);
    log->calls.clear();
    EXPECT_EQ(call(INDEX_DrvStartPage), kFakeIntBase + INDEX_DrvStartPage) << "the later entry of an INDEX wins";
    ASSERT_EQ(log->calls.size(), 1u);
    EXPECT_EQ(log->calls[0].index, INDEX_DrvStartPage);
}

}  // namespace
