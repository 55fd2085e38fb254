/*
 * Sets up the driver's process-wide state around each test and makes records from it. SetUp loads
 * the model before building the default record, because the builder takes g_modelRecord; the Fresh
 * functions reset from those defaults and so need SetUp to have run. TearDown clears the model,
 * defaults and tables, so that no test inherits another's changes.
 */
#include "devmode_fixture.h"

#include <cstring>

namespace devmode_test {

void DevmodeTest::SetUp()
{
    SpoolerTest::SetUp();
    platform::SetUserLocale(0x0809);
    ASSERT_TRUE(Mdl_LoadModel(kDriverData, "A4"));
    XpdFile* file = Xpd_Open(kDriverData, 0);
    ASSERT_NE(file, nullptr);
    Mdl_BuildDefaultOEMDev(file, g_modelRecord, 1, "A4", nullptr);
    Xpd_Close(file);
}

void DevmodeTest::TearDown()
{
    Mdl_FreeModel();
    Mdl_ResetDefaultOEMDev();
    Mdl_ResetAllInTrayTable();
    Mdl_ResetDefaultDevOption();
    Mdl_ResetWeightUnitTexts();
    platform::SetUserLocale(0x0409);
    SpoolerTest::TearDown();
}

OEMDEV DevmodeTest::FreshRecord()
{
    OEMDEV record{};
    Dm_ResetDocDMode(nullptr, &record, nullptr, nullptr);
    return record;
}

std::unique_ptr<DModeBlock> DevmodeTest::FreshBlock()
{
    auto block = std::make_unique<DModeBlock>();
    // Zeroed first, then given its sizes, because the reset below fills the public part only
    // within dmSize.
    std::memset(block.get(), 0, sizeof(DModeBlock));
    block->devmode.dmSpecVersion = kDevModeSpecVersion;
    block->devmode.dmDriverVersion = kDriverVersion;
    block->devmode.dmSize = kDevModePublicSize;
    block->devmode.dmDriverExtra = kDevModeDriverExtra;
    block->stamp = kDevModeBlockStamp;
    Dm_ResetDevDMode(&block->devDMode);
    Dm_ResetDocDMode(&block->devmode, &block->oem, nullptr, nullptr);
    return block;
}

DEVMODEW DevmodeTest::Incoming(DWORD fields)
{
    DEVMODEW in{};
    in.dmSpecVersion = kDevModeSpecVersion;
    in.dmSize = sizeof(DEVMODEW);
    in.dmFields = fields;
    return in;
}
}  // namespace devmode_test
