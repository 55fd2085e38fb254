/*
 * Builds the inputs that device tests hand to the driver's code and picks the bitmap copies out of
 * its drawing logs. Option lists become a table and a record that share row numbers. Requests and
 * sheets carry plain pointers into objects owned elsewhere, so those objects must outlive the
 * calls that read them. Library tests load the driver from the sandbox's folder, so the sandbox is
 * set up first and torn down last.
 */
#include "device_fixture.h"

#include <cstring>

#include "sheet_context.h"
#include "sibling.h"
#include "xpd/xpd_file.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace device_testing {

namespace {

OptionListItem Item(const char* key, int id)
{
    OptionListItem item{};
    item.size = sizeof item;
    std::strncpy(item.key, key, sizeof item.key - 1);
    item.id = id;
    // The display name: the key in UTF-16 with " (name)" so that a caption can be told from a key.
    std::string name = std::string(key) + " (name)";
    // Each byte is widened by a cast, so keys must be ASCII. The loop stops one short of the
    // array, which leaves the last unit zero as the terminator.
    for (size_t i = 0; i < name.size() && i + 1 < std::size(item.name); ++i) item.name[i] = static_cast<WCHAR>(name[i]);
    return item;
}

}  // namespace

DeviceOptions::DeviceOptions(const std::vector<OptionSpec>& options) : record_(std::make_unique<DevOption>())
{
    std::memset(record_.get(), 0, sizeof(DevOption));
    values_.reserve(options.size());
    for (size_t i = 0; i < options.size(); ++i) {
        std::vector<OptionListItem> list;
        for (size_t v = 0; v < options[i].values.size(); ++v)
            list.push_back(Item(options[i].values[v], static_cast<int>(v)));
        list.push_back(OptionListItem{});  // the end: an empty key
        values_.push_back(std::move(list));
        DeviceOptionEntry entry{};
        entry.size = sizeof entry;
        std::strncpy(entry.key, options[i].key, sizeof entry.key - 1);
        entry.id = static_cast<LONG>(i);
        // Taken after the list has moved into values_. The pointer refers to the list's heap
        // buffer, which stays in place when the whole object is moved, as on return from Printer.
        entry.values = values_.back().data();
        entries_.push_back(entry);
        record_->Option[i] = options[i].selected;
    }
    // A zeroed row ends the table and is not counted in OptionCount, so an empty option list still
    // yields a table that can be walked.
    entries_.push_back(DeviceOptionEntry{});
    record_->OptionCount = static_cast<LONG>(options.size());
}

DeviceOptions Printer(bool machine2, const std::vector<std::pair<const char*, const char*>>& installed)
{
    std::vector<OptionSpec> options{{"OpMachine", {"OpMachine1", "OpMachine2"}, machine2 ? 1 : 0}};
    // "None" takes index 0, so the installed value is index 1. Printer(true, {{"OpPunchKit",
    // "OpPunchKit1"}}) gives Option {1, 1} and OptionCount 2, with the machine in row 0.
    for (const auto& [option, value] : installed) options.push_back({option, {"None", value}, 1});
    return DeviceOptions(options);
}

PrinterViewRequest Request(const DeviceOptions* options, bool showSelection)
{
    PrinterViewRequest request;
    std::memset(&request, 0, sizeof request);
    Pvr_Set<uint8_t>(request, offsetof(PrinterViewRequest, bShowSelection), showSelection ? 1 : 0);
    Pvr_Set<const void*>(request, offsetof(PrinterViewRequest, pOptionTable), options ? options->Table() : nullptr);
    Pvr_Set<const void*>(request, offsetof(PrinterViewRequest, pDevOption), options ? options->Record() : nullptr);
    return request;
}

void SetInTray(PrinterViewRequest& request, const char* key)
{
    char field[32] = {};
    std::strncpy(field, key, sizeof field - 1);
    // The whole buffer is copied, so a shorter key also clears the tail of a longer one set
    // before.
    std::memcpy(reinterpret_cast<unsigned char*>(&request) + offsetof(PrinterViewRequest, szInTrayKey), field,
                sizeof field);
}

void SetOutBinMark(PrinterViewRequest& request, int mark)
{
    // Marks count from 1: mark 3 sets the 32-bit value at byte 8 of the field. Marks set by
    // earlier calls stay set.
    Pvr_Set<int32_t>(request, offsetof(PrinterViewRequest, bOutBinMark) + static_cast<size_t>(mark - 1) * 4, 1);
}

void SetPostInserterMark(PrinterViewRequest& request, int mark)
{
    Pvr_Set<int32_t>(request, offsetof(PrinterViewRequest, bPITrayMark) + static_cast<size_t>(mark - 1) * 4, 1);
}

// Rebuilds the chain that page code follows: lParam leads to the sheet's bytes, and the pointer
// stored at kDModeBlock leads to the working block. Both targets live on the heap, so their
// addresses hold as long as the sheet object does.
RuleSheet::RuleSheet() : sheet_(new BYTE[sheet_context::kSize]()), block_(std::make_unique<DModeBlock>())
{
    std::memset(block_.get(), 0, sizeof(DModeBlock));
    DModeBlock* block = block_.get();
    std::memcpy(sheet_.get() + sheet_context::kDModeBlock, &block, sizeof block);
    page_.dwSize = sizeof page_;
    page_.lParam = reinterpret_cast<LPARAM>(sheet_.get());
}

bool RuleSheet::UsePaper(const char* key)
{
    const int id = ShippedPaperId(key);
    // Stored even when the lookup fails, so an unknown key leaves the paper size at 0.
    oem().nPaperSize = static_cast<SHORT>(id);
    return id != 0;
}

int ShippedPaperId(const char* key, bool output)
{
    const std::u16string path = std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_D.XPD";
    XpdFile* file = Xpd_Open(path.c_str(), 0);
    if (!file) return 0;
    ModelRecord* model = Xpd_ReadModelRecord(file);
    Xpd_Close(file);
    int id = 0;
    if (model && !output) {
        // A row with id 0 ends the table. The first row with the key wins, because a nonzero id is
        // not replaced by later matches.
        for (const PaperSizeItem* item = model->PaperSizeTable; item && item->id != 0; ++item)
            if (std::strcmp(item->key, key) == 0) id = id ? id : item->id;
    } else if (model) {
        for (const OutPaperSizeItem* item = model->OutPaperSizeTable; item && item->id != 0; ++item)
            if (std::strcmp(item->key, key) == 0) id = id ? id : item->id;
    }
    Mdl_FreeModelRecordTables(model);
    return id;
}

void DeviceLibraryTest::SetUp()
{
    SandboxTest::SetUp();
    device = LoadDriverLibrary(u"QELMAR_D.DLL");
    ASSERT_NE(device, nullptr) << GetLastError();
    // The sources compiled into this test draw the bitmaps of the loaded library.
    Drv_SetModuleInstance(device);
}

void DeviceLibraryTest::TearDown()
{
    // The drawing code must let go of the module before it is freed, and the libraries go before
    // the sandbox whose folder they were loaded from.
    Drv_SetModuleInstance(nullptr);
    for (HMODULE module : loaded) FreeLibrary(module);
    SandboxTest::TearDown();
}

HMODULE DeviceLibraryTest::LoadDriverLibrary(const char16_t* name)
{
    HMODULE module = LoadLibraryW((std::u16string(platform::kPrinterDriverDirectory) + u"\\" + name).c_str());
    // Loading the same library twice records it twice, matching the reference that each
    // LoadLibraryW adds and TearDown gives back.
    if (module) loaded.push_back(module);
    return module;
}

std::vector<std::string> LayersOf(const std::vector<std::string>& log)
{
    std::vector<std::string> layers;
    for (const std::string& entry : log) {
        const size_t at = entry.find(kLoggedBitmap);
        if (at == std::string::npos) continue;
        const size_t ropEnd = at;
        // The ROP is the word just before the prefix. In "BLT SRCAND bitmap 305" the prefix is at
        // 10 and the space before the word at 3, so characters 4 to 9 give "305 SRCAND". With no
        // earlier space, npos + 1 wraps to 0 and the word starts the entry.
        const size_t ropStart = entry.rfind(' ', ropEnd - 1) + 1;
        layers.push_back(entry.substr(at + std::strlen(kLoggedBitmap)) + " " +
                         entry.substr(ropStart, ropEnd - ropStart));
    }
    return layers;
}

}  // namespace device_testing
