// Test support for the DEVMODE operations: a sandbox with the test printer installed, the model
// and the default document settings built from the driver directory's QELMAR_D.XPD under a
// British locale (A4, metric), and records made the way QELMAR_U's exports make them.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "devmode/devmode_ops.h"
#include "devmode/doc_defaults.h"
#include "model.h"
#include "oemdev_checksum.h"
#include "spool_fixture.h"

namespace devmode_test {

constexpr char16_t kDriverData[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\QELMAR_D.XPD";

class DevmodeTest : public spool_test::SpoolerTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A record reset from the defaults (no printer name).
    static OEMDEV FreshRecord();
    // A DEVMODE block with the record reset and the public part updated.
    static std::unique_ptr<DModeBlock> FreshBlock();
    // An application's DEVMODE with only the public part and the given field bits.
    static DEVMODEW Incoming(DWORD fields);
};

}  // namespace devmode_test
