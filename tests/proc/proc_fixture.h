// Test support for QELMAR_U: a driver folder in the sandbox with the files a case keeps, the
// library loaded from it through the platform's loader, and this test's compiled copy of the
// library attached with that module's handle (so it finds the folder's siblings and data).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "devmode_block.h"
#include "proc/proc_context.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "spool_fixture.h"

namespace proc_test {

// A sheet context with a working block, as QELMAR_C allocates it.
struct TestSheet {
    std::vector<BYTE> bytes = std::vector<BYTE>(sheet_context::kSize);
    std::unique_ptr<DModeBlock> block = std::make_unique<DModeBlock>();
    PageContext page{};

    explicit TestSheet(HANDLE printer = nullptr, LONG mode = 0, LONG permission = 1)
    {
        std::memset(block.get(), 0, sizeof(DModeBlock));
        DModeBlock* pointer = block.get();
        std::memcpy(bytes.data() + sheet_context::kDModeBlock, &pointer, sizeof pointer);
        std::memcpy(bytes.data() + sheet_context::kPrinter, &printer, sizeof printer);
        std::memcpy(bytes.data() + sheet_context::kMode, &mode, sizeof mode);
        std::memcpy(bytes.data() + sheet_context::kPermission, &permission, sizeof permission);
        page.dwSize = sizeof page;
        page.lParam = reinterpret_cast<LPARAM>(bytes.data());
    }
    // The sheet's constraint engine goes with it, as when a real sheet closes: a later test must
    // never find this sheet's engine still served.
    ~TestSheet()
    {
        sheet_context::ReleaseOwnedObject(bytes.data() + sheet_context::kPageWorkArea,
                                          sheet_context::kWorkAreaConstraintEngine);
    }
    OEMDEV* At(size_t offset) { return reinterpret_cast<OEMDEV*>(bytes.data() + offset); }
};

// Real: the driver's own QELMAR_D; the others are stand-ins.
enum class DeviceLibrary { None, All, WithoutDlgProc, ScriptedRules, HookTakesInit, Real };

struct DriverFolder {
    std::set<std::string> omitted;  // files of the driver directory left out
    DeviceLibrary device = DeviceLibrary::All;
    std::string ownName = "QELMAR_U.DLL";  // the name QELMAR_U is installed under
    std::string dataSource;                // when set: QELMAR_D.XPD compiled from this text
    std::string ruleSource;                // when set: QELMAR_C.XPD compiled from this text
};

class ProcTest : public spool_test::SpoolerTest {
protected:
    void TearDown() override;
    // Builds a driver folder in C: and loads QELMAR_U from it; with `attach` also runs this copy's
    // process attach with the loaded module's handle.
    void Install(const DriverFolder& folder, bool attach = true);
    void Detach();

    HMODULE library_ = nullptr;
    bool attached_ = false;
    std::string folderName_;  // "drv", then "drv1", "drv2", ... in the sandbox's C: drive
    int installs_ = 0;
};

}  // namespace proc_test
