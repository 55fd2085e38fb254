// Broadcasts without windows are recorded with the printer name they carry; a message to a
// window that does not exist fails; the common controls start without complaint.
#include "sandbox_fixture.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/user32.h"

namespace {

class MessagesTest : public testing_support::SandboxTest {};

TEST_F(MessagesTest, BroadcastIsRecordedAndTakenOnce)
{
    std::u16string printer = u"Office Printer";
    DWORD_PTR result = 9;
    EXPECT_NE(SendMessageTimeoutW(HWND_BROADCAST, WM_DEVMODECHANGE, 0, reinterpret_cast<LPARAM>(printer.c_str()),
                                  SMTO_ABORTIFHUNG, 5000, &result),
              0);
    EXPECT_EQ(result, 0u);
    std::vector<platform::BroadcastMessage> sent = platform::TakeBroadcastMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message, WM_DEVMODECHANGE);
    EXPECT_EQ(sent[0].text, printer);
    EXPECT_EQ(sent[0].flags, SMTO_ABORTIFHUNG);
    EXPECT_EQ(sent[0].timeout, 5000u);
    EXPECT_TRUE(platform::TakeBroadcastMessages().empty());

    HWND nowhere = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
    EXPECT_EQ(SendMessageTimeoutW(nowhere, WM_DEVMODECHANGE, 0, 0, SMTO_NORMAL, 10, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(platform::TakeBroadcastMessages().empty());
}

TEST_F(MessagesTest, CommonControlsCheckTheRecordSize)
{
    InitCommonControls();
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    EXPECT_TRUE(InitCommonControlsEx(&controls));
    controls.dwSize = 4;
    EXPECT_FALSE(InitCommonControlsEx(&controls));
    EXPECT_FALSE(InitCommonControlsEx(nullptr));
}

}  // namespace
