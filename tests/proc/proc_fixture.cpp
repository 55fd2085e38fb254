#include "proc_fixture.h"

#include <filesystem>
#include <fstream>

#include "compiler.h"

namespace proc_test {

namespace fs = std::filesystem;

void ProcTest::Install(const DriverFolder& folder, bool attach)
{
    // A second installation in one test replaces the first: its library is detached and freed,
    // as a process would unload it, so that what its attach made goes with it.
    Detach();
    if (library_) FreeLibrary(library_);
    library_ = nullptr;
    // A folder of its own per installation: QELMAR_S stays loaded from the last one until the
    // process ends, so its file must not be written again.
    folderName_ = "drv" + (installs_ ? std::to_string(installs_) : std::string());
    ++installs_;
    const fs::path target = fs::path(sandbox_) / "drive_c" / folderName_;
    fs::create_directories(target);
    const fs::path source = testing_support::DriverDirectory();
    for (const char* name :
         {"QELMAR_R.DLL", "QELMAR_S.DLL", "QELMAR_D.XPD", "QELMAR_C.XPD", "QELMAR__.XPD", "QELMAR_M.XPD"})
        if (!folder.omitted.count(name))
            fs::copy_file(source / name, target / name, fs::copy_options::overwrite_existing);
    fs::copy_file(source / "QELMAR_U.DLL", target / folder.ownName, fs::copy_options::overwrite_existing);
    if (folder.device == DeviceLibrary::Real) {
        fs::copy_file(source / "QELMAR_D.DLL", target / "QELMAR_D.DLL", fs::copy_options::overwrite_existing);
    } else if (folder.device != DeviceLibrary::None) {
        const char* kind = folder.device == DeviceLibrary::All             ? "device_all"
                           : folder.device == DeviceLibrary::ScriptedRules ? "device_rules"
                           : folder.device == DeviceLibrary::HookTakesInit ? "device_hook_takes_init"
                                                                           : "device_no_dlgproc";
        fs::copy_file(fs::path(QELMAR_DEVICE_STAND_IN_DIR) / kind / "QELMAR_D.DLL", target / "QELMAR_D.DLL",
                      fs::copy_options::overwrite_existing);
    }
    if (!folder.dataSource.empty()) {
        const std::vector<uint8_t> data = xpdc::CompileText("case.xpds", folder.dataSource).bytes;
        std::ofstream(target / "QELMAR_D.XPD", std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    if (!folder.ruleSource.empty()) {
        const std::vector<uint8_t> rules = xpdc::CompileText("rules.xpds", folder.ruleSource).bytes;
        std::ofstream(target / "QELMAR_C.XPD", std::ios::binary)
            .write(reinterpret_cast<const char*>(rules.data()), static_cast<std::streamsize>(rules.size()));
    }
    const std::string windowsPath = "C:\\" + folderName_ + "\\" + folder.ownName;
    const std::u16string path(windowsPath.begin(), windowsPath.end());
    library_ = LoadLibraryW(path.c_str());
    ASSERT_NE(library_, nullptr) << GetLastError();
    if (attach) {
        ASSERT_TRUE(Mdl_LibraryEntry(library_, DLL_PROCESS_ATTACH, nullptr));
        attached_ = true;
        // The tests reach the library's internals directly, not through an export that would
        // build the rest of its state first.
        Ui_EnsureAttachComplete();
    }
}

void ProcTest::Detach()
{
    if (attached_) Mdl_LibraryEntry(library_, DLL_PROCESS_DETACH, nullptr);
    attached_ = false;
}

void ProcTest::TearDown()
{
    Detach();
    if (library_) FreeLibrary(library_);
    library_ = nullptr;
    SpoolerTest::TearDown();
}

}  // namespace proc_test
