// Test support for QELMAR_U: a driver folder in the sandbox with the files a case keeps, the
// library loaded from it through the platform's loader, and this test's compiled copy of the
// library attached with that module's handle (so it finds the folder's siblings and data).
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "proc_state.h"
#include "spool_fixture.h"

namespace proc_test {

enum class DeviceLibrary { None, All, WithoutDlgProc };

struct DriverFolder {
    std::set<std::string> omitted;            // files of the driver directory left out
    DeviceLibrary device = DeviceLibrary::All;
    std::string ownName = "QELMAR_U.DLL";     // the name QELMAR_U is installed under
    std::string dataSource;                   // when set: QELMAR_D.XPD compiled from this text
    std::string ruleSource;                   // when set: QELMAR_C.XPD compiled from this text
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
