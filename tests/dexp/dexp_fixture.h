// Test fixture for QELMAR_G: a sandbox with the stand-in core folders mounted at C:\FakeCore,
// each holding a copy of QELMAR_G beside (or without) a stand-in QELMAR_X.
#pragma once

#include <string>

#include "fakecore.h"
#include "sandbox_fixture.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/winddi.h"
#include "win/wstr.h"

class DexpTest : public testing_support::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        ASSERT_TRUE(platform::MountDirectory(u"C:\\FakeCore", QELMAR_FAKECORE_DIR));
    }

    static std::u16string PathIn(std::u16string_view folder, std::u16string_view file)
    {
        return u"C:\\FakeCore\\" + std::u16string(folder) + u"\\" + std::u16string(file);
    }

    static HMODULE LoadG(std::u16string_view folder)
    {
        HMODULE g = LoadLibraryW(PathIn(folder, u"QELMAR_G.DLL").c_str());
        EXPECT_NE(g, nullptr) << "error " << GetLastError();
        return g;
    }

    // Enables the driver as the engine does; the table is QELMAR_G's answer.
    static bool Enable(HMODULE g, DRVENABLEDATA& data)
    {
        auto enable = GetProcAddressAs<PFN_DrvEnableDriver>(g, "DrvEnableDriver");
        return enable && enable(DDI_DRIVER_VERSION_NT5_01, sizeof data, &data);
    }

    static PFN Entry(const DRVENABLEDATA& data, ULONG index)
    {
        for (ULONG i = 0; i < data.c; ++i)
            if (data.pdrvfn[i].iFunc == index) return data.pdrvfn[i].pfn;
        return nullptr;
    }

    // The stand-in's log; loading it here holds a reference of the test's own.
    static FakeCoreLog* CoreLog(std::u16string_view folder)
    {
        HMODULE core = LoadLibraryW(PathIn(folder, u"QELMAR_X.DLL").c_str());
        auto log = core ? GetProcAddressAs<FakeCoreLogProc>(core, "FakeCore_Log") : nullptr;
        return log ? log() : nullptr;
    }

    // References the loader holds on a module, 0 when it is not loaded.
    static int References(const std::u16string& path)
    {
        for (const platform::LoadedModule& m : platform::LoadedModules())
            if (wstr::EqualI(m.path, path)) return m.references;
        return 0;
    }
};
