// QELMAR_J as the renderer reaches it: loaded by path from the driver directory, its export
// bound by name, called for the size and then the fill pass.
#include <gtest/gtest.h>

#include "jpeg_test_support.h"
#include "sandbox_fixture.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

using namespace jpeg_test;

class JpegLibraryTest : public testing_support::SandboxTest {};

TEST_F(JpegLibraryTest, ExportEncodesLikeTheRendererCallsIt)
{
    const std::u16string path = std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_J.DLL";
    HMODULE library = LoadLibraryW(path.c_str());
    ASSERT_NE(library, nullptr) << "error " << GetLastError();
    const auto encode = GetProcAddressAs<JpegEncodeStartProc>(library, "Jpeg_EncodeStart");
    ASSERT_NE(encode, nullptr);

    const SourceImage image = MakeImage(50, 30, 24, true, PhotoLikePixel);
    JpegEncodeParams params = image.Params(90, 0);
    ASSERT_EQ(encode(&params, kJpegSizePass), 0);
    std::vector<uint8_t> stream(params.outputSize, 0);
    const uint32_t needed = params.outputSize;
    params.outputBuffer = stream.data();
    ASSERT_EQ(encode(&params, kJpegFillPass), 0);
    EXPECT_EQ(params.outputSize, needed);
    EXPECT_EQ(stream, EncodeOrFail(image, 90, 0));
    EXPECT_EQ(static_cast<uint16_t>(encode(&params, 2)), 0x2F00);

    EXPECT_TRUE(FreeLibrary(library));
}

}  // namespace
