// The port monitor's transceiver: opened by its ",XcvPort" name, asked through WINSPOOL.DRV's
// XcvDataW with the size first, answering the values a test set and the host of an "IP_" port.
#include <vector>

#include "spool_fixture.h"
#include "win/kernel32.h"

namespace {

using spool_test::SpoolerTest;

using XcvDataProc = BOOL (*)(HANDLE, LPCWSTR, PBYTE, DWORD, PBYTE, DWORD, PDWORD, PDWORD);

// Asks port monitors for named values through XcvDataW, which is looked up in the loaded spooler
// library instead of being linked. OpenTransceiver yields a handle for a port name, and Ask makes
// the size call and the data call on it. Two results have to be kept apart: the BOOL tells whether
// the call reached a monitor, while the status carries the monitor's own answer.
class TransceiverTest : public SpoolerTest {
protected:
    void SetUp() override
    {
        SpoolerTest::SetUp();
        HMODULE spooler = LoadLibraryW(u"C:\\Windows\\System32\\WINSPOOL.DRV");
        ASSERT_NE(spooler, nullptr);
        xcvData_ = GetProcAddressAs<XcvDataProc>(spooler, "XcvDataW");
        ASSERT_NE(xcvData_, nullptr);
    }
    HANDLE OpenTransceiver(const char16_t* name)
    {
        std::u16string text = name;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
        HANDLE handle = nullptr;
        EXPECT_TRUE(OpenPrinterW(text.data(), &handle, &defaults)) << GetLastError();
        // Handed to the base fixture, whose TearDown closes it with ClosePrinter like a printer
        // handle.
        if (handle) opened_.push_back(handle);
        return handle;
    }
    // Size first, then the text; empty with the monitor's status when it has none.
    std::u16string Ask(HANDLE xcv, const char16_t* dataName, DWORD* status)
    {
        DWORD needed = 0;
        // Even the size call returns TRUE; the short buffer is reported only in the status. A size
        // of zero means there is no value, and the status then says why.
        EXPECT_TRUE(xcvData_(xcv, dataName, nullptr, 0, nullptr, 0, &needed, status));
        if (needed == 0) return {};
        EXPECT_EQ(*status, ERROR_INSUFFICIENT_BUFFER);
        std::vector<BYTE> buffer(needed);
        EXPECT_TRUE(xcvData_(xcv, dataName, nullptr, 0, buffer.data(), needed, &needed, status));
        EXPECT_EQ(*status, ERROR_SUCCESS);
        // The size is in bytes, and the text is read up to its terminator, which the monitor has
        // to include.
        return std::u16string(reinterpret_cast<const char16_t*>(buffer.data()));
    }
    XcvDataProc xcvData_ = nullptr;
};

TEST_F(TransceiverTest, PortAnswersItsAddressAndTheValuesSet)
{
    DWORD status = 0;
    HANDLE ipPort = OpenTransceiver(u",XcvPort IP_192.0.2.10");
    // No value has been set yet, so the answer is what follows "IP_" in the port name.
    EXPECT_EQ(Ask(ipPort, u"IPAddress", &status), u"192.0.2.10");
    EXPECT_EQ(Ask(ipPort, u"DeviceID", &status), u"");
    EXPECT_EQ(status, ERROR_NOT_SUPPORTED);

    platform::SetPortTransceiverValue(u"WSD-1234", u"DeviceID", u"uuid:5f0e-77");
    // A server prefix before the comma is accepted. This port name does not start with "IP_", so
    // it yields no address.
    HANDLE wsdPort = OpenTransceiver(u"\\\\server\\,XcvPort WSD-1234");
    EXPECT_EQ(Ask(wsdPort, u"IPAddress", &status), u"");
    // The value was set as "DeviceID", so data names match regardless of case.
    EXPECT_EQ(Ask(wsdPort, u"deviceid", &status), u"uuid:5f0e-77");

    // A value that was set wins over the address taken from the name, even on a handle opened
    // earlier.
    platform::SetPortTransceiverValue(u"IP_192.0.2.10", u"IPAddress", u"printer.example");
    EXPECT_EQ(Ask(ipPort, u"IPAddress", &status), u"printer.example");
}

TEST_F(TransceiverTest, OnlyTransceiverHandlesAreAsked)
{
    DWORD needed = 0;
    DWORD status = 0;
    // With a printer handle the call itself fails and the reason is in the last error, not in the
    // status.
    EXPECT_FALSE(xcvData_(Open(), u"IPAddress", nullptr, 0, nullptr, 0, &needed, &status));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    HANDLE xcv = OpenTransceiver(u",XcvPort IP_192.0.2.10");
    DWORD info = 0;
    EXPECT_FALSE(GetPrinterW(xcv, 2, nullptr, 0, &info));  // not a printer
    // The prefix without a port name after it opens nothing.
    std::u16string bare = u",XcvPort ";
    HANDLE none = nullptr;
    EXPECT_FALSE(OpenPrinterW(bare.data(), &none, nullptr));
}

}  // namespace
