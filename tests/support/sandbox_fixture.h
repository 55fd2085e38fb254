// A fresh sandbox per test: its own folder, the driver directory mounted where the spooler keeps
// printer drivers, and every module the test loaded unloaded again at the end.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_support {

// Creates a new empty sandbox folder and makes it the platform's sandbox. Returns its path.
std::string MakeFreshSandbox();

// The folder with the driver libraries and compiled data files of this build.
std::string DriverDirectory();

// Copies the driver directory to `copy` with the model's "PPS_TabPaperSetting" set to `value`
// (for example "TYPE0"; the shipped data says "TYPE2"). False when the copy cannot be made or the
// data file has no such setting.
bool CopyDriverWithTabSetting(const std::string& copy, const char* value);
// A copy of the driver directory at `copy` whose model data gives each feature key another value
// (no longer than the value it replaces); false when a key or value is not found.
struct FeatureValueChange {
    const char* key;
    const char* from;
    const char* to;
};
bool CopyDriverWithFeatureValues(const std::string& copy, const std::vector<FeatureValueChange>& changes);

class SandboxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string sandbox_;
};

}  // namespace testing_support
