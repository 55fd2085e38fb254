// Printer data: values round-trip with their types, the size protocol reports what is needed,
// and the data stays with the printer between runs.
#include "spool_fixture.h"
#include "win/advapi32.h"

namespace {

// Stores values with a printer and reads them back by the plain calls and by the Ex calls that
// name a key. These functions return their error code directly, so GetLastError plays no part. A
// read with too small a buffer reports the full size, which is then used for the real read. The
// second test drops its handle and reloads before reading, so that the value must come from the
// stored state.
class PrinterDataTest : public spool_test::SpoolerTest {};

TEST_F(PrinterDataTest, ValuesRoundTripWithTheSizeProtocol)
{
    HANDLE printer = Open();
    std::u16string chunk = u"Private DevMode1";
    std::vector<BYTE> blob(3000);
    // Seven is odd, so the bytes run through all 256 values before they repeat; a part lost or
    // moved by less than that shows.
    for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<BYTE>(i * 7);
    ASSERT_EQ(SetPrinterDataW(printer, chunk.data(), REG_BINARY, blob.data(), static_cast<DWORD>(blob.size())),
              ERROR_SUCCESS);

    DWORD type = 0, needed = 0;
    // A size query with no buffer gives ERROR_MORE_DATA here, where the other spooler calls say
    // ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(GetPrinterDataW(printer, chunk.data(), &type, nullptr, 0, &needed), ERROR_MORE_DATA);
    EXPECT_EQ(needed, blob.size());
    std::vector<BYTE> small(100);
    // A buffer of 100 bytes is refused too, and needed still holds the full 3000, from which the
    // next buffer is made.
    EXPECT_EQ(GetPrinterDataW(printer, chunk.data(), &type, small.data(), 100, &needed), ERROR_MORE_DATA);
    std::vector<BYTE> back(needed);
    ASSERT_EQ(GetPrinterDataW(printer, chunk.data(), &type, back.data(), needed, &needed), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(back, blob);

    // The plain functions are the Ex functions on the key "PrinterDriverData".
    DWORD flag = 1;
    std::u16string name = u"InitializeData";
    ASSERT_EQ(
        SetPrinterDataExW(printer, u"PrinterDriverData", name.c_str(), REG_DWORD, reinterpret_cast<BYTE*>(&flag), 4),
        ERROR_SUCCESS);
    DWORD read = 0;
    // Written through the Ex call and read through the plain one, which shows that both reach the
    // same key.
    ASSERT_EQ(GetPrinterDataW(printer, name.data(), &type, reinterpret_cast<BYTE*>(&read), 4, &needed), ERROR_SUCCESS);
    EXPECT_EQ(read, 1u);
    EXPECT_EQ(type, REG_DWORD);

    ASSERT_EQ(DeletePrinterDataW(printer, name.data()), ERROR_SUCCESS);
    EXPECT_EQ(GetPrinterDataW(printer, name.data(), &type, reinterpret_cast<BYTE*>(&read), 4, &needed),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DeletePrinterDataW(printer, name.data()), ERROR_FILE_NOT_FOUND);
    // A missing key gives the same error as a missing value.
    EXPECT_EQ(GetPrinterDataExW(printer, u"NoSuchKey", name.c_str(), &type, nullptr, 0, &needed), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetPrinterDataW(reinterpret_cast<HANDLE>(0x1234), name.data(), &type, nullptr, 0, &needed),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetPrinterDataW(printer, name.data(), &type, nullptr, 0, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(PrinterDataTest, DataStaysWithThePrinterBetweenRuns)
{
    HANDLE printer = Open();
    std::u16string name = u"DD-FixSetting";
    const char16_t text[] = u"OutputMethod=Normal";
    // The size counts the closing zero: 19 characters and the zero make 20 * 2 = 40 bytes. That is
    // why the text read back can be used as a string at once.
    ASSERT_EQ(SetPrinterDataExW(printer, u"PrinterDriverData\\Settings", name.c_str(), REG_SZ,
                                reinterpret_cast<BYTE*>(const_cast<char16_t*>(text)), sizeof(text)),
              ERROR_SUCCESS);
    ClosePrinter(printer);
    opened_.clear();

    Reload();
    // The right to use the printer is enough for reading its data.
    printer = Open(PRINTER_ACCESS_USE);
    WCHAR back[64];
    DWORD type = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataExW(printer, u"PrinterDriverData\\Settings", name.c_str(), &type,
                                reinterpret_cast<BYTE*>(back), sizeof(back), &needed),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(needed, sizeof(text));
    EXPECT_EQ(std::u16string(back), text);
}

}  // namespace
