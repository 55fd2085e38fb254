// ExtEscape reaches the handler set for its device context and nothing else.
#include <string>

#include "sandbox_fixture.h"
#include "win/gdi32.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

class EscapeTest : public testing_support::SandboxTest {};

struct Received {
    int escape = 0;
    std::string input;
};

// Notes the request in the Received behind `context` and answers 'k' if there is room for a byte.
// The input is taken by its length, not up to a terminator. ExtEscape passes the 1 on to its
// caller.
int Handle(void* context, int escape, int inputSize, const char* input, int outputSize, char* output)
{
    auto* received = static_cast<Received*>(context);
    received->escape = escape;
    received->input.assign(input, static_cast<size_t>(inputSize));
    if (outputSize > 0) output[0] = 'k';
    return 1;
}

TEST_F(EscapeTest, EscapeGoesToTheHandlerOfItsDeviceContext)
{
    // Plain numbers serve as contexts, as the handler is found by the handle's value.
    HDC dc = reinterpret_cast<HDC>(static_cast<uintptr_t>(0x51));
    HDC other = reinterpret_cast<HDC>(static_cast<uintptr_t>(0x52));
    Received received;
    platform::SetDcEscapeHandler(dc, &Handle, &received);

    char answer = 0;
    EXPECT_EQ(ExtEscape(dc, 0x30007, 3, "abc", 1, &answer), 1);
    EXPECT_EQ(received.escape, 0x30007);
    EXPECT_EQ(received.input, "abc");
    EXPECT_EQ(answer, 'k');

    EXPECT_LT(ExtEscape(other, 0x30007, 3, "abc", 0, nullptr), 0);
    // A length of 3 without data is refused; Handle would have returned 1.
    EXPECT_LT(ExtEscape(dc, 0x30007, 3, nullptr, 0, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // Removes the handler, which holds a pointer to the local `received`.
    platform::SetDcEscapeHandler(dc, nullptr, nullptr);
    EXPECT_LT(ExtEscape(dc, 0x30007, 3, "abc", 0, nullptr), 0);
}

}  // namespace
