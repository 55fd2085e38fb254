// QELMAR_D loaded from the driver folder of a fresh sandbox, its sources' bitmaps taken from that
// module, and a device-option table with a DevOption built from readable lists of options.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "devmode_block.h"
#include "model/device_options.h"
#include "printer_view_request.h"
#include "sandbox_fixture.h"
#include "win/prsht.h"

namespace device_testing {

// An option with its values; `selected` is the index of the installed value.
struct OptionSpec {
    const char* key;
    std::vector<const char*> values;
    int selected;
};

// The device-option table and the DevOption of a set of options, kept alive together.
class DeviceOptions {
public:
    explicit DeviceOptions(const std::vector<OptionSpec>& options);
    const DeviceOptionEntry* Table() const { return entries_.data(); }
    const DevOption* Record() const { return record_.get(); }

private:
    std::vector<std::vector<OptionListItem>> values_;
    std::vector<DeviceOptionEntry> entries_;
    std::unique_ptr<DevOption> record_;
};

// The installed options of a printer: machine "OpMachine2" or another, the input tray unit and
// finishers given as option keys and value keys, e.g. {{"OpPunchKit", "OpPunchKit1"}}.
DeviceOptions Printer(bool machine2, const std::vector<std::pair<const char*, const char*>>& installed);

// A zeroed request over `options` (its pointers set with byte copies).
PrinterViewRequest Request(const DeviceOptions* options, bool showSelection);
void SetInTray(PrinterViewRequest& request, const char* key);
void SetOutBinMark(PrinterViewRequest& request, int mark);
void SetPostInserterMark(PrinterViewRequest& request, int mark);

// A sheet as QELMAR_C hands it to the pages: the page record, the sheet's bytes and its working
// block, all zero until a test sets fields.
class RuleSheet {
public:
    RuleSheet();
    const PROPSHEETPAGEW* Context() const { return &page_; }
    OEMDEV& oem() { return block_->oem; }
    DevOption& devOption() { return block_->devDMode.devOption; }
    // Sets the document paper to the shipped model's paper of `key`; false when it has none.
    bool UsePaper(const char* key);

private:
    std::unique_ptr<BYTE[]> sheet_;
    std::unique_ptr<DModeBlock> block_;
    PROPSHEETPAGEW page_{};
};

// The id of the shipped model's paper (or output paper) keyed `key`; 0 when there is none.
int ShippedPaperId(const char* key, bool output = false);

class DeviceLibraryTest : public testing_support::SandboxTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Loads a library of the driver folder ("QELMAR_D.DLL").
    HMODULE LoadDriverLibrary(const char16_t* name);
    HMODULE device = nullptr;
    std::vector<HMODULE> loaded;
};

// How the drawing log names the resource bitmap a copy came from: the entry ends with this
// prefix and the id.
inline constexpr const char* kLoggedBitmap = " bitmap ";
inline std::string LoggedBitmap(int id) { return kLoggedBitmap + std::to_string(id); }

// The entries of a drawing log that copy a resource bitmap, as "N ROP" ("305 SRCAND"), in order.
std::vector<std::string> LayersOf(const std::vector<std::string>& log);

}  // namespace device_testing
