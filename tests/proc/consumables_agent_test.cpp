// The consumables dialog opened from the Configure page with the real QELMAR_D asking a real SNMP
// agent (snmp_agent.h) that plays the printer of snmpd_printer.conf. QELMAR_D asks the SNMP port,
// so the agent listens on port 161 of a loopback address of this process's own; the test is
// skipped where snmpd is not installed or may not open that port.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "printer/page_configure.h"
#include "proc/proc_messages.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "snmp_agent.h"
#include "text_format.h"
#include "win/commctrl.h"
#include "win/platform_control.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace {

using cst_test::Sheet;
using testing_support::OwnLoopbackAddress;

constexpr int kConsumables = 1101, kRefresh = 1782;
constexpr int kSnmpPort = 161;

int Label(int row) { return 1780 + 4 * row; }
int Status(int row) { return 1781 + 4 * row; }
int Bar(int row) { return 1782 + 4 * row; }
int Percent(int row) { return 1783 + 4 * row; }

bool Visible(HWND dialog, int id) { return (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0; }

std::u16string Text(HWND dialog, int id)
{
    WCHAR text[64] = {};
    GetDlgItemTextW(dialog, id, text, 64);
    return std::u16string(wstr::View(text));
}

// The text of a row of the dialog's table in the shipped data.
std::u16string TableText(const char* key)
{
    for (const DlgDispStringRow* row = Ui_DlgTextTable("Dlg_Consumables"); row && row->ids[0] != 0; ++row)
        if (std::strcmp(row->key, key) == 0) {
            WCHAR text[48];
            std::memcpy(text, row->text, sizeof text);
            text[47] = 0;
            return std::u16string(wstr::View(text));
        }
    return {};
}

class ConsumablesAgentTest : public page_test::PageTest {
protected:
    // The printer the agent plays.
    virtual const char* Configuration() const { return QELMAR_SNMPD_CONFIG; }
    void SetUp() override
    {
        PageTest::SetUp();
        agent_ = std::make_unique<testing_support::SnmpAgent>(Configuration(), OwnLoopbackAddress(), kSnmpPort);
        if (!agent_->Installed())
            GTEST_SKIP() << "snmpd is not installed (Debian package snmpd): the agent test is skipped";
        if (!agent_->Ready()) GTEST_SKIP() << "snmpd could not listen on port 161 of " << agent_->Address();
        LoadRules("", proc_test::DeviceLibrary::Real);
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            return IDOK;
        });
    }
    void TearDown() override
    {
        platform::SetModalScript({});
        platform::SetMessageBoxScript({});
        agent_.reset();
        PageTest::TearDown();
    }
    // The Configure page of a sheet whose device address is the agent's, read by hand only.
    HWND OpenConfigurePage(Sheet& sheet)
    {
        sheet.devOption().AutoAcquisition = 0;
        HWND page = OpenPage(207, Prc_PrnDeviceOptionProc, sheet);
        const std::string address = agent_->Address();
        std::memcpy(sheet.workArea() + sheet_context::kWorkAreaDeviceAddress, address.c_str(), address.size() + 1);
        return page;
    }
    std::unique_ptr<testing_support::SnmpAgent> agent_;
    std::vector<platform::MessageBoxRecord> boxes_;
};

struct Row {
    int row;
    bool label, status, bar;
    int level;             // the bar's position and the percent text
    const char* stateKey;  // the status text's row of the dialog's table
};

// The agent's supplies: cyan at 50 of 200, magenta at 3 of a capacity of 0, yellow with "some
// remaining" (-3) of 200, black absent, the waste box near full; rows QELMAR_D does not ask on
// this model are kind 3. A row not read keeps its label only; a kind-3 row is hidden with its
// label; levels show as a bar and a percentage, yellow and the waste box as their states. When the
// device no longer answers, a refresh leaves the last levels on screen and tells the user the
// printer did not answer.
TEST_F(ConsumablesAgentTest, RowsShowTheAgentsSuppliesAndStayWhenItIsGone)
{
    const Row rows[] = {
        {1, true, false, false, -1, nullptr},          {2, true, false, true, 25, nullptr},
        {3, true, false, true, 100, nullptr},          {4, true, true, false, -1, "ConsumSomeRemaining"},
        {5, true, false, false, -1, nullptr},          {6, false, false, false, -1, nullptr},
        {7, false, false, false, -1, nullptr},         {10, false, false, false, -1, nullptr},
        {11, true, true, false, -1, "ConsumNearFull"}, {12, false, false, false, -1, nullptr},
    };
    const auto check = [&](HWND dialog, const char* when) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(when) + ", row " + std::to_string(r.row));
            EXPECT_EQ(Visible(dialog, Label(r.row)), r.label);
            EXPECT_EQ(Visible(dialog, Status(r.row)), r.status);
            EXPECT_EQ(Visible(dialog, Bar(r.row)), r.bar);
            EXPECT_EQ(Visible(dialog, Percent(r.row)), r.bar);
            if (r.bar) {
                EXPECT_EQ(SendDlgItemMessageW(dialog, Bar(r.row), PBM_GETPOS, 0, 0), r.level);
                EXPECT_EQ(Text(dialog, Percent(r.row)), std::u16string(wstr::FromUtf8(std::to_string(r.level) + "%")));
            }
            if (r.stateKey) {
                EXPECT_FALSE(TableText(r.stateKey).empty());
                EXPECT_EQ(Text(dialog, Status(r.row)), TableText(r.stateKey));
            }
        }
    };
    Sheet sheet(true);
    HWND page = OpenConfigurePage(sheet);
    ASSERT_NE(page, nullptr);
    const std::string address = agent_->Address();
    WCHAR noAnswer[kMessageBoxChars] = {};
    Ui_GetMessageStr(154, noAnswer, kMessageBoxChars);
    bool checked = false;
    platform::SetModalScript([&](HWND dialog, int) {
        if (checked) return false;
        checked = true;
        check(dialog, "opened");
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kRefresh, BN_CLICKED), 0);
        check(dialog, "refreshed");
        EXPECT_TRUE(boxes_.empty()) << "nothing is reported while the device answers";
        agent_->Stop();
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kRefresh, BN_CLICKED), 0);
        check(dialog, "refreshed without the device");
        // The address now refuses the requests: the user is told as for a printer that is silent.
        EXPECT_EQ(boxes_.size(), 1u);
        if (!boxes_.empty()) {
            EXPECT_EQ(boxes_[0].text, std::u16string(wstr::View(noAnswer)) + u"\n\n" + wstr::FromUtf8(address));
        }
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
    });
    Command(page, kConsumables, BN_CLICKED);
    platform::SetModalScript({});
    EXPECT_TRUE(checked) << "the dialog opened";
    Close();
}

// The agent of a printer whose supplies report the Printer MIB's special values: capacity -2
// ("unknown") with level -3 ("some remaining") or 5 units, a level -2 of a known capacity. None
// shows a bar or a percentage: each shows what the printer said as a state. The empty yellow
// toner and the full waste box each give a line of the hint area, shown, that names them.
class ConsumablesUnmeasuredTest : public ConsumablesAgentTest {
protected:
    const char* Configuration() const override { return QELMAR_SNMPD_UNMEASURED_CONFIG; }
};

TEST_F(ConsumablesUnmeasuredTest, SpecialLevelsShowAsStatesAndEmptyOrFullSuppliesAsHints)
{
    const Row rows[] = {
        {2, true, true, false, -1, "ConsumSomeRemaining"},
        {3, true, true, false, -1, "ConsumSomeRemaining"},
        {4, true, false, true, 0, nullptr},
        {5, true, true, false, -1, "ConsumUnknown"},
        {11, true, true, false, -1, "ConsumFull"},
    };
    std::u16string hint;
    Sheet sheet(true);
    HWND page = OpenConfigurePage(sheet);
    ASSERT_NE(page, nullptr);
    bool opened = false;
    platform::SetModalScript([&](HWND dialog, int) {
        if (opened) return false;
        opened = true;
        for (const Row& r : rows) {
            SCOPED_TRACE("row " + std::to_string(r.row));
            EXPECT_EQ(Visible(dialog, Status(r.row)), r.status);
            EXPECT_EQ(Visible(dialog, Bar(r.row)), r.bar);
            EXPECT_EQ(Visible(dialog, Percent(r.row)), r.bar);
            if (r.bar) {
                EXPECT_EQ(Text(dialog, Percent(r.row)), u"0%");
            }
            if (r.stateKey) {
                EXPECT_FALSE(TableText(r.stateKey).empty());
                EXPECT_EQ(Text(dialog, Status(r.row)), TableText(r.stateKey));
            }
        }
        WCHAR text[512] = {};
        GetDlgItemTextW(dialog, 1016, text, 512);
        // The hint as shown: only while the hint area has its room on the dialog.
        for (int id : {1015, 1016}) {
            RECT place{};
            GetWindowRect(GetDlgItem(dialog, id), &place);
            if (place.right <= place.left || place.bottom <= place.top) text[0] = 0;
        }
        hint = wstr::View(text);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
    });
    Command(page, kConsumables, BN_CLICKED);
    platform::SetModalScript({});
    ASSERT_TRUE(opened) << "the dialog opened";
    EXPECT_TRUE(boxes_.empty()) << "the printer answered";
    const auto line = [](int number, const std::u16string& name) {
        WCHAR format[kMessageChars] = {}, text[kMessageChars] = {};
        Ui_GetMessageText(MessageTable::Hint, number, format, kMessageChars);
        Txt_Format(text, kMessageChars, format, {TextFormatArg::Text(name.c_str())});
        return std::u16string(wstr::View(text));
    };
    EXPECT_EQ(hint, line(160, TableText("Consumable4") + u" (" + TableText("Consumable1") + u")") + u"\r\n" +
                        line(161, TableText("Consumable11")));
    Close();
}

// A printer whose address takes requests and never answers: a UDP socket on the SNMP port of a
// loopback address that counts the requests reaching it.
class SilentPrinter {
public:
    explicit SilentPrinter(const std::string& address)
    {
        socket_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(kSnmpPort);
        bound_ = socket_ >= 0 && inet_pton(AF_INET, address.c_str(), &at.sin_addr) == 1 &&
                 bind(socket_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    }
    ~SilentPrinter()
    {
        if (socket_ >= 0) close(socket_);
    }
    SilentPrinter(const SilentPrinter&) = delete;
    SilentPrinter& operator=(const SilentPrinter&) = delete;
    bool Bound() const { return bound_; }
    int TakeRequests()
    {
        int count = 0;
        unsigned char datagram[4096];
        while (recv(socket_, datagram, sizeof datagram, MSG_DONTWAIT) > 0) ++count;
        return count;
    }

private:
    int socket_ = -1;
    bool bound_ = false;
};

class ConsumablesSilentPrinterTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        printer_ = std::make_unique<SilentPrinter>(address_);
        if (!printer_->Bound()) GTEST_SKIP() << "port 161 of " << address_ << " cannot be opened";
        LoadRules("", proc_test::DeviceLibrary::Real);
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            return IDOK;
        });
    }
    void TearDown() override
    {
        platform::SetModalScript({});
        platform::SetMessageBoxScript({});
        printer_.reset();
        PageTest::TearDown();
    }
    const std::string address_ = OwnLoopbackAddress();
    std::unique_ptr<SilentPrinter> printer_;
    std::vector<platform::MessageBoxRecord> boxes_;
};

// The dialog reads the levels when it opens and on Refresh. A printer that never answers is given
// up on after its first request (sent once and again three times) and the user is told so in a
// box that names the address asked.
TEST_F(ConsumablesSilentPrinterTest, ASilentPrinterIsToldWithItsAddress)
{
    Sheet sheet(true);
    sheet.devOption().AutoAcquisition = 0;
    HWND page = OpenPage(207, Prc_PrnDeviceOptionProc, sheet);
    ASSERT_NE(page, nullptr);
    std::memcpy(sheet.workArea() + sheet_context::kWorkAreaDeviceAddress, address_.c_str(), address_.size() + 1);
    WCHAR noAnswer[kMessageBoxChars] = {}, warning[kMessageBoxChars] = {};
    Ui_GetMessageStr(154, noAnswer, kMessageBoxChars);
    Ui_GetMessageStr(7, warning, kMessageBoxChars);
    ASSERT_NE(noAnswer[0], 0);
    const std::u16string address = wstr::FromUtf8(address_);
    bool opened = false;
    int requests = 0;
    platform::SetModalScript([&](HWND dialog, int) {
        if (opened) return false;
        opened = true;
        requests = printer_->TakeRequests();
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
    });
    Command(page, kConsumables, BN_CLICKED);
    platform::SetModalScript({});
    ASSERT_TRUE(opened) << "the dialog opened";
    EXPECT_EQ(requests, 4) << "one request, sent four times; no other supply is asked for";
    ASSERT_EQ(boxes_.size(), 1u);
    const platform::MessageBoxRecord& box = boxes_[0];
    EXPECT_EQ(box.text.rfind(std::u16string(wstr::View(noAnswer)), 0), 0u) << "the no-answer message";
    EXPECT_NE(box.text.find(u"\n" + address), std::u16string::npos) << "the address asked";
    EXPECT_EQ(box.caption, std::u16string(wstr::View(warning)));
    EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    Close();
}

}  // namespace
