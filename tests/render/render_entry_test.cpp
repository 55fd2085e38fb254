// The entry of QELMAR_X: its DDI function table as QueryFunctionTblPtr hands it out, the library
// refusing to load without its model description, QELMAR_G forwarding the engine's calls to the
// real core, and the model data outliving PDEVs enabled and disabled in any order.
#include <cstring>
#include <filesystem>

#include "render_fixture.h"

namespace {

using QueryFunctionTblPtrProc = ULONG (*)(DRVFN* table, ULONG count);

const ULONG kExpectedOrder[32] = {8,  0,  7,  1,  2,  3,  4,  18, 20, 19, 68, 69, 23, 37, 12, 17,
                                  15, 16, 31, 14, 35, 33, 32, 34, 57, 58, 26, 27, 28, 43, 49, 24};

class RenderEntryTest : public RenderTest {
protected:
    static std::u16string CorePath() { return std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_X.DLL"; }
};

TEST_F(RenderEntryTest, QueryFunctionTblPtrSizesAndCopiesTheTable)
{
    HMODULE core = LoadLibraryW(CorePath().c_str());
    ASSERT_NE(core, nullptr) << GetLastError();
    auto query = GetProcAddressAs<QueryFunctionTblPtrProc>(core, "QueryFunctionTblPtr");
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query(nullptr, 0), 32u);

    DRVFN table[40];
    std::memset(table, 0xA5, sizeof table);
    SetLastError(0);
    EXPECT_EQ(query(table, 31), 0u);
    EXPECT_EQ(GetLastError(), ERROR_BAD_DRIVER_LEVEL);
    EXPECT_EQ(table[0].iFunc, 0xA5A5A5A5u);

    EXPECT_EQ(query(table, 40), 32u);
    for (ULONG i = 0; i < 32; ++i) {
        EXPECT_EQ(table[i].iFunc, kExpectedOrder[i]) << "slot " << i;
        EXPECT_NE(table[i].pfn, nullptr) << "slot " << i;
    }
    EXPECT_EQ(table[32].iFunc, 0xA5A5A5A5u);  // nothing beyond the 32 entries

    auto setChildInfo = GetProcAddressAs<ULONG (*)()>(core, "SetChildInfo");
    ASSERT_NE(setChildInfo, nullptr);
    EXPECT_EQ(setChildInfo(), 0u);
}

TEST_F(RenderEntryTest, LibraryRefusesToLoadWithoutItsModelDescription)
{
    const std::filesystem::path folder = std::filesystem::path(sandbox_) / "core-without-data";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::filesystem::path(testing_support::DriverDirectory()) / "QELMAR_X.DLL",
                               folder / "QELMAR_X.DLL");
    ASSERT_TRUE(platform::MountDirectory(u"C:\\NoData", folder.string()));
    EXPECT_EQ(LoadLibraryW(u"C:\\NoData\\QELMAR_X.DLL"), nullptr);
}

TEST_F(RenderEntryTest, GraphicsDriverEntryForwardsToTheCore)
{
    HMODULE g = LoadLibraryW(DriverPath().c_str());
    ASSERT_NE(g, nullptr) << GetLastError();
    auto enable = GetProcAddressAs<PFN_DrvEnableDriver>(g, "DrvEnableDriver");
    ASSERT_NE(enable, nullptr);
    DRVENABLEDATA data{};
    ASSERT_TRUE(enable(DDI_DRIVER_VERSION_NT5_01, sizeof data, &data));
    auto entry = [&](ULONG index) -> PFN {
        for (ULONG i = 0; i < data.c; ++i)
            if (data.pdrvfn[i].iFunc == index) return data.pdrvfn[i].pfn;
        return nullptr;
    };
    // Unbound, QELMAR_G would answer 0xFFFFFFFF; the core checks the PDEV and answers 0.
    auto escape = FromPfn<PFN_DrvEscape>(entry(INDEX_DrvEscape));
    ASSERT_NE(escape, nullptr);
    SetLastError(0);
    EXPECT_EQ(escape(nullptr, 1, 0, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    auto startPage = FromPfn<PFN_DrvStartPage>(entry(INDEX_DrvStartPage));
    SURFOBJ foreign{};
    SetLastError(0);
    EXPECT_FALSE(startPage(&foreign));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    bool coreLoaded = false;
    for (const platform::LoadedModule& m : platform::LoadedModules())
        coreLoaded = coreLoaded || wstr::EqualI(m.path, CorePath());
    EXPECT_TRUE(coreLoaded);
}

TEST_F(RenderEntryTest, ModelDataOutlivesPdevsDisabledInAnyOrder)
{
    Install(Options());
    std::vector<BYTE> devmode = DevMode(Options());
    for (bool firstGoesFirst : {true, false}) {
        SCOPED_TRACE(firstGoesFirst ? "first disabled first" : "second disabled first");
        auto first = std::make_unique<platform::engine::DriverSession>();
        auto second = std::make_unique<platform::engine::DriverSession>();
        ASSERT_TRUE(Open(*first, &devmode)) << first->Error();
        ASSERT_TRUE(Open(*second, &devmode)) << second->Error();
        if (firstGoesFirst) first.reset();
        else second.reset();
        platform::engine::DriverSession& kept = first ? *first : *second;
        ASSERT_TRUE(kept.StartDoc(u"kept", jobId_));
        EXPECT_TRUE(kept.PrintPage(EmptyPages(1).pages[0], 1)) << kept.Error();
        EXPECT_TRUE(kept.EndDoc());
        EXPECT_NE(Pdev(kept)->documentGeometry.paperWidthDots, 0);
    }
}

}  // namespace
