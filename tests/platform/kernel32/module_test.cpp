// Loader: sibling loading from the own path, attach refusal, reference counts, detach order,
// exports, and paths that would leave the sandbox.
#include <gtest/gtest.h>

#include <filesystem>

#include "recorder.h"
#include "sandbox_fixture.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace {

// Loads small test libraries from a host folder mounted at this Windows path and judges the loader
// by the events they record at attach and detach, by the module handles and by the last error. The
// fixture empties the event list before each test, so a test can compare the whole list, order
// included. Each successful load takes a reference that FreeLibrary gives back, and detach runs
// with the last one. The later tests leave the mounted folder and use the system and driver
// directories, where other rules hold.
constexpr char16_t kFixtureDir[] = u"C:\\Fixtures";

class ModuleTest : public testing_support::SandboxTest {
protected:
    // The event list outlives a single test, so it is emptied here; otherwise events of an earlier
    // test would spoil the exact comparisons.
    void SetUp() override
    {
        SandboxTest::SetUp();
        platform::MountDirectory(kFixtureDir, QELMAR_TESTLIB_DIR);
        RecordedEvents().clear();
    }
    // Returns a temporary string. Callers take c_str() inside the same call expression, which
    // keeps the pointer valid until LoadLibraryW returns.
    static std::u16string Fixture(std::u16string_view name)
    {
        return std::u16string(kFixtureDir) + u"\\" + std::u16string(name);
    }
};

TEST_F(ModuleTest, LibraryLoadsItsSiblingFromItsOwnDirectoryAtAttach)
{
    HMODULE a = LoadLibraryW(Fixture(u"TESTLIB_A.DLL").c_str());
    ASSERT_NE(a, nullptr) << GetLastError();
    // Only the first library was asked for. The second attach comes after it in the list because
    // that library is loaded from within the first one's attach.
    EXPECT_EQ(RecordedEvents(), (std::vector<std::string>{"TESTLIB_A attach", "TESTLIB_B attach"}));

    HMODULE b = GetModuleHandleW(u"TESTLIB_B.DLL");
    ASSERT_NE(b, nullptr);
    WCHAR path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(b, path, MAX_PATH), 0u);
    EXPECT_EQ(wstr::View(path), Fixture(u"TESTLIB_B.DLL"));

    // The cast sets the function's signature without any check, so the type written here must
    // match the exported function.
    auto siblingPath = GetProcAddressAs<BOOL (*)(LPCWSTR, LPWSTR, DWORD)>(a, "TestLib_SiblingPath");
    ASSERT_NE(siblingPath, nullptr);
    ASSERT_TRUE(siblingPath(u"QELMAR_X.DLL", path, MAX_PATH));
    EXPECT_EQ(wstr::View(path), Fixture(u"QELMAR_X.DLL"));
    // The full path has 24 characters and needs 25 with its NUL. It must be refused with an empty
    // buffer, as a path cut to 8 characters would name something else.
    EXPECT_FALSE(siblingPath(u"QELMAR_X.DLL", path, 8)) << "a path that does not fit is refused";
    EXPECT_EQ(path[0], 0);

    auto value = GetProcAddressAs<int (*)()>(b, "TestLib_Value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value(), 42);
}

TEST_F(ModuleTest, AttachAnsweringFalseRefusesTheLoad)
{
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(Fixture(u"TESTLIB_F.DLL").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_DLL_INIT_FAILED);
    // The refused library still gets its detach call, after which neither its name nor the module
    // list may show it.
    EXPECT_EQ(RecordedEvents(), (std::vector<std::string>{"TESTLIB_F attach", "TESTLIB_F detach"}));
    EXPECT_EQ(GetModuleHandleW(u"TESTLIB_F.DLL"), nullptr);
    EXPECT_TRUE(platform::LoadedModules().empty());
}

// The loader calls a library's entry by the name the library exports it under, at attach and
// detach, and a FALSE answer refuses the load whatever the entry's name.
TEST_F(ModuleTest, EntryExportedAsDllInitializeRunsAtAttachAndDetach)
{
    HMODULE module = LoadLibraryW(Fixture(u"TESTLIB_I.DLL").c_str());
    ASSERT_NE(module, nullptr) << GetLastError();
    // This library exports its entry under another name only, so the attach recorded below cannot
    // have come from a DllMain lookup.
    EXPECT_EQ(GetProcAddress(module, "DllMain"), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(RecordedEvents(), (std::vector<std::string>{"TESTLIB_I attach", "TESTLIB_I detach"}));

    // Starts the list afresh, so that the comparison below covers the second library alone.
    RecordedEvents().clear();
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(Fixture(u"TESTLIB_J.DLL").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_DLL_INIT_FAILED);
    EXPECT_EQ(RecordedEvents(), (std::vector<std::string>{"TESTLIB_J attach", "TESTLIB_J detach"}));
    EXPECT_TRUE(platform::LoadedModules().empty());
}

TEST_F(ModuleTest, ReferenceCountsAndDetachOrder)
{
    // Loaded first, so that the test holds a reference of its own. When A asks for B during its
    // attach, B is already there and is not attached again, which is why the list holds just one
    // attach for each.
    HMODULE b = LoadLibraryW(Fixture(u"TESTLIB_B.DLL").c_str());
    HMODULE a = LoadLibraryW(Fixture(u"TESTLIB_A.DLL").c_str());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Gives the same handle but takes a second reference, so A needs two calls of FreeLibrary
    // before it detaches.
    EXPECT_EQ(LoadLibraryW(Fixture(u"testlib_a.dll").c_str()), a) << "same file, other letter case";
    EXPECT_EQ(RecordedEvents(), (std::vector<std::string>{"TESTLIB_B attach", "TESTLIB_A attach"}));

    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_EQ(RecordedEvents().size(), 2u) << "one reference of A is still held";
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_EQ(RecordedEvents().back(), "TESTLIB_A detach");
    ASSERT_NE(GetModuleHandleW(u"TESTLIB_B.DLL"), nullptr) << "B is still held by the test";
    // A single call is enough to detach B, which shows that the reference A took has been given
    // back by now.
    EXPECT_TRUE(FreeLibrary(b));
    EXPECT_EQ(RecordedEvents().back(), "TESTLIB_B detach");
    // The last reference is gone, so the old handle value must be refused.
    EXPECT_FALSE(FreeLibrary(b));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(ModuleTest, UnloadAllDetachesInReverseLoadOrder)
{
    ASSERT_NE(LoadLibraryW(Fixture(u"TESTLIB_A.DLL").c_str()), nullptr);
    RecordedEvents().clear();
    platform::UnloadAllModules();
    // B finished loading inside A's attach, so A counts as the later of the two and detaches
    // first, while its sibling is still loaded.
    EXPECT_EQ(RecordedEvents(), (std::vector<std::string>{"TESTLIB_A detach", "TESTLIB_B detach"}));
}

// A library is read through the descriptor of the file the loader opened. One the dynamic loader
// keeps after its last close must not answer for the next library loaded (whose file may get the
// same descriptor number), and loads again when asked for.
TEST_F(ModuleTest, LibraryKeptAfterItsLastCloseAnswersOnlyForItself)
{
    // The second round shows that the kept library can be loaded and attached again after another
    // library was loaded in between.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        HMODULE kept = LoadLibraryW(Fixture(u"TESTLIB_K.DLL").c_str());
        ASSERT_NE(kept, nullptr) << GetLastError();
        auto keptValue = GetProcAddressAs<int (*)()>(kept, "TestLib_Value");
        ASSERT_NE(keptValue, nullptr);
        EXPECT_EQ(keptValue(), 7);
        // Released before the next load, so that the file opened then can receive the same
        // descriptor number.
        ASSERT_TRUE(FreeLibrary(kept));

        HMODULE b = LoadLibraryW(Fixture(u"TESTLIB_B.DLL").c_str());
        ASSERT_NE(b, nullptr) << GetLastError();
        auto value = GetProcAddressAs<int (*)()>(b, "TestLib_Value");
        ASSERT_NE(value, nullptr);
        // Both libraries export the same function name, and the results, 7 and 42, show which of
        // them really answered.
        EXPECT_EQ(value(), 42) << "the library kept after its close answered for TESTLIB_B";
        ASSERT_TRUE(FreeLibrary(b));
    }
    // Four events in each round: a library that stays in memory must still attach and detach every
    // time.
    EXPECT_EQ(RecordedEvents(), (std::vector<std::string>{"TESTLIB_K attach", "TESTLIB_K detach", "TESTLIB_B attach",
                                                          "TESTLIB_B detach", "TESTLIB_K attach", "TESTLIB_K detach",
                                                          "TESTLIB_B attach", "TESTLIB_B detach"}));
}

TEST_F(ModuleTest, MissingLibrariesExportsAndEscapingPathsFailWithErrors)
{
    // Climbing above the root of the drive is an access error. A missing file, a path without a
    // drive, an unknown drive and a forbidden character all look like a module that was not found.
    struct Case {
        std::u16string path;
        DWORD error;
    } cases[] = {
        {Fixture(u"NOSUCH.DLL"), ERROR_MOD_NOT_FOUND}, {u"C:\\Fixtures\\..\\..\\..\\etc\\passwd", ERROR_ACCESS_DENIED},
        {u"/etc/passwd", ERROR_MOD_NOT_FOUND},         {u"Q:\\anything.dll", ERROR_MOD_NOT_FOUND},
        {u"C:\\bad|name.dll", ERROR_MOD_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryW(c.path.c_str()), nullptr) << wstr::ToUtf8(c.path);
        EXPECT_EQ(GetLastError(), c.error) << wstr::ToUtf8(c.path);
    }
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    HMODULE b = LoadLibraryW(Fixture(u"TESTLIB_B.DLL").c_str());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetProcAddress(b, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(GetProcAddress(b, "DllMainX"), nullptr);
    // A pointer value this small stands for an ordinal by Windows convention. It has to be
    // recognised before it is read as a string, because address 5 cannot be read.
    EXPECT_EQ(GetProcAddress(b, reinterpret_cast<LPCSTR>(uintptr_t{5})), nullptr) << "ordinals are not offered";
    // A handle value that no load returned must be refused, even with an export name that exists
    // in a loaded library.
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(uintptr_t{0x1234}), "TestLib_Value"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(ModuleTest, ModuleFileNameIsCutToTheBuffer)
{
    HMODULE b = LoadLibraryW(Fixture(u"TESTLIB_B.DLL").c_str());
    ASSERT_NE(b, nullptr);
    WCHAR small[6];
    // A path that is cut returns the full buffer size: five characters, "C:\Fi", and the NUL make
    // 6. A path that fits returns its length without the NUL, which is always smaller.
    EXPECT_EQ(GetModuleFileNameW(b, small, 6), 6u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(wstr::View(small), u"C:\\Fi");
}

TEST_F(ModuleTest, PlatformLibrariesLoadByBareNameOrSystemPath)
{
    HMODULE kernel = LoadLibraryW(u"kernel32");
    ASSERT_NE(kernel, nullptr);
    // The bare name without its extension and the full system path give the same handle, each
    // taking a reference, so two calls of FreeLibrary follow.
    EXPECT_EQ(LoadLibraryW(u"C:\\Windows\\System32\\KERNEL32.DLL"), kernel);
    // The lookup must give the very function this test calls directly, not a second copy with a
    // last error of its own.
    EXPECT_EQ(GetProcAddress(kernel, "GetLastError"), reinterpret_cast<FARPROC>(&GetLastError));
    EXPECT_TRUE(FreeLibrary(kernel));
    EXPECT_TRUE(FreeLibrary(kernel));
    EXPECT_EQ(GetModuleHandleW(u"KERNEL32.DLL"), nullptr);
}

// Every spelling of the system directory gives the platform's own library or nothing: a library
// file the sandbox keeps there under another name never loads.
TEST_F(ModuleTest, SystemDirectoryPathsGiveOnlyPlatformLibraries)
{
    std::string system;
    ASSERT_TRUE(platform::MapWindowsPath(platform::kSystemDirectory, system));
    std::filesystem::create_directories(system);
    // This library loads without trouble from the fixture folder, so a refusal below can only be
    // due to the directory it now lies in.
    std::filesystem::copy_file(std::string(QELMAR_TESTLIB_DIR) + "/TESTLIB_B.DLL", system + "/TESTLIB_B.DLL");
    // The same directory in its usual form, in other letter case, through a parent step and with
    // forward slashes. Comparing the plain text of the path would miss three of the four.
    for (const char16_t* folder : {u"C:\\Windows\\System32", u"c:\\windows\\SYSTEM32",
                                   u"C:\\Windows\\Temp\\..\\System32", u"C:/Windows/System32"}) {
        SCOPED_TRACE(wstr::ToUtf8(folder));
        HMODULE kernel = LoadLibraryW((std::u16string(folder) + u"\\KERNEL32.DLL").c_str());
        ASSERT_NE(kernel, nullptr) << GetLastError();
        EXPECT_EQ(GetProcAddress(kernel, "GetLastError"), reinterpret_cast<FARPROC>(&GetLastError));
        // Gives the reference back, so that each spelling has to load the library by itself.
        EXPECT_TRUE(FreeLibrary(kernel));
        SetLastError(0);
        EXPECT_EQ(LoadLibraryW((std::u16string(folder) + u"\\TESTLIB_B.DLL").c_str()), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    }
    // A refusal after the load would have left an attach event, so the planted library's code must
    // not have run at all.
    EXPECT_TRUE(RecordedEvents().empty());
}

TEST_F(ModuleTest, EveryDeliverableLoadsFromTheDriverDirectory)
{
    // The two resource libraries name their entry DllInitialize, the others DllMain.
    const struct {
        const char16_t* name;
        const char* entry;
    } libraries[] = {{u"QELMAR_G.DLL", "DllMain"},       {u"QELMAR_X.DLL", "DllMain"},
                     {u"QELMAR_C.DLL", "DllMain"},       {u"QELMAR_U.DLL", "DllMain"},
                     {u"QELMAR_D.DLL", "DllMain"},       {u"QELMAR_J.DLL", "DllMain"},
                     {u"QELMAR_F.DLL", "DllMain"},       {u"QELMAR_R.DLL", "DllInitialize"},
                     {u"QELMAR_S.DLL", "DllInitialize"}, {u"QELMAR_W.DLL", "DllMain"}};
    for (const auto& library : libraries) {
        std::u16string path = std::u16string(platform::kPrinterDriverDirectory) + u"\\" + library.name;
        HMODULE module = LoadLibraryW(path.c_str());
        // Not fatal, so one library that fails to load does not hide the results of the others.
        // The message carries its name and the last error.
        EXPECT_NE(module, nullptr) << wstr::ToUtf8(library.name) << " error " << GetLastError();
        EXPECT_NE(GetProcAddress(module, library.entry), nullptr) << wstr::ToUtf8(library.name);
        // Compared as a string_view, so by content; comparing the two char pointers would compare
        // addresses.
        const char* other = std::string_view(library.entry) == "DllMain" ? "DllInitialize" : "DllMain";
        // The other entry name must be absent, so that each library offers the loader just one
        // entry to call.
        EXPECT_EQ(GetProcAddress(module, other), nullptr) << wstr::ToUtf8(library.name);
    }
}

}  // namespace
