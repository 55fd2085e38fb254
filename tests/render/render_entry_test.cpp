// The entry of QELMAR_X: its DDI function table as QueryFunctionTblPtr hands it out, the library
// refusing to load without its model description, QELMAR_G forwarding the engine's calls to the
// real core, and the model data outliving PDEVs enabled and disabled in any order.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

// The block "UI_Encryption" of the data beside the library decides its password key. Only a key id
// of 0 (the printer's own key) makes QELMAR_U's SetUIAesKeyInfo store the printer's random data;
// the shipped data (AES, key 1) leaves the printer untouched. The fixture is the driver directory
// copied with its data file's key id changed.
TEST_F(RenderEntryTest, EncryptionBlockOfTheDataDecidesThePrinterKeyData)
{
    Install(Options());
    struct Case {
        const char* name;
        bool patchKeyIdZero;
        bool stored;
    };
    const Case cases[] = {{"shipped data", false, false}, {"key id 0", true, true}};
    int folder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path host = std::filesystem::path(sandbox_) / ("uidrv" + std::to_string(folder));
        std::filesystem::create_directories(host);
        for (const char* file : {"QELMAR_U.DLL", "QELMAR_F.DLL", "QELMAR_D.XPD"})
            std::filesystem::copy_file(std::filesystem::path(testing_support::DriverDirectory()) / file, host / file);
        if (c.patchKeyIdZero) {
            // The pair {"EncKeyID", "1"}: 32 bytes of name, then the value.
            std::fstream data(host / "QELMAR_D.XPD", std::ios::in | std::ios::out | std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(data)), std::istreambuf_iterator<char>());
            const std::string name("EncKeyID");
            size_t at = bytes.find(name + std::string(32 - name.size(), '\0') + "1");
            ASSERT_NE(at, std::string::npos);
            data.seekp(static_cast<std::streamoff>(at + 32));
            data.put('0');
        }
        const std::u16string mount = u"C:\\UiDrv" + std::u16string(1, char16_t(u'0' + folder++));
        ASSERT_TRUE(platform::MountDirectory(mount, host.string()));
        HMODULE library = LoadLibraryW((mount + u"\\QELMAR_U.DLL").c_str());
        ASSERT_NE(library, nullptr);
        auto keyInfo = GetProcAddressAs<void (*)(HANDLE)>(library, "SetUIAesKeyInfo");
        ASSERT_NE(keyInfo, nullptr);
        WCHAR valueName[] = u"InitDataBackup";
        DeletePrinterDataW(printer_, valueName);
        keyInfo(printer_);
        DWORD type = 0, needed = 0;
        BYTE value[64];
        const DWORD read = GetPrinterDataW(printer_, valueName, &type, value, sizeof value, &needed);
        EXPECT_EQ(read == ERROR_SUCCESS && needed == 64, c.stored);
        FreeLibrary(library);
    }
}

// QELMAR_D.XPD is read once, when QELMAR_X is loaded, and kept: a data file replaced while the
// library is loaded changes nothing a PDEV reads of it later (here the colour-setting command
// sets, from which a job header takes its halftone lines). The fixture is the driver directory
// copied, its automatic colour setting's text halftone changed in place after the load, as an
// update of the driver folder would; a second copy changed before its load shows the change.
TEST_F(RenderEntryTest, DataFileReplacedWhileLoadedChangesNothingAPdevReads)
{
    // Copies the driver folder into the sandbox, mounted as `mount`; returns its data file.
    auto copyDriver = [&](const std::string& name, const std::u16string& mount) {
        const std::filesystem::path host = std::filesystem::path(sandbox_) / name;
        CopyDriverFiles(host);
        EXPECT_TRUE(platform::MountDirectory(mount, host.string()));
        return host / "QELMAR_D.XPD";
    };
    // Set "Color_Auto": the pair {"Text_Halftone", "Text_Detail"}, 32 bytes of key, then the value.
    auto changeHalftone = [](const std::filesystem::path& data) {
        return PatchDataValue(data, "Text_Halftone", 32, "Text_Detail", "Text_Smooth");
    };
    // The text halftone of a one-page job printed through the copy at `mount`.
    auto textScreen = [&](const std::u16string& mount) -> std::string {
        if (printer_ != nullptr) ClosePrinter(printer_);
        printer_ = nullptr;
        Install(Options());
        platform::engine::PrintJob job = Job(Options());
        job.driverPath = mount + u"\\QELMAR_G.DLL";
        const platform::engine::PrintReport report = platform::engine::PrintDocument(EmptyPages(1), job);
        EXPECT_TRUE(report.ok) << report.failedCall << ": " << report.error;
        const std::string header = pclxl::Decode(JobBytes()).pjlHeader;
        const std::string prefix = "@PJL SET TEXTSCREEN=";
        const size_t at = header.find(prefix);
        if (at == std::string::npos) return "";
        return header.substr(at + prefix.size(), header.find('\r', at) - at - prefix.size());
    };

    const std::filesystem::path loaded = copyDriver("keptdrv", u"C:\\KeptDrv");
    HMODULE core = LoadLibraryW(u"C:\\KeptDrv\\QELMAR_X.DLL");
    ASSERT_NE(core, nullptr) << GetLastError();
    ASSERT_TRUE(changeHalftone(loaded));
    EXPECT_EQ(textScreen(u"C:\\KeptDrv"), "DETAIL");
    FreeLibrary(core);

    ASSERT_TRUE(changeHalftone(copyDriver("changeddrv", u"C:\\ChangedDrv")));
    EXPECT_EQ(textScreen(u"C:\\ChangedDrv"), "SMOOTH");
}

}  // namespace
