// Engine surfaces, palettes and resource modules: bitmap layout (row padding, bottom-up and
// top-down), erasing, device surfaces and their association, stale handles, and resources found
// through a library's resource table.
#include <cstring>

#include "engine/engine_objects.h"
#include "sandbox_fixture.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

TEST(SurfaceTest, BitmapRowsArePaddedAndOrderedAsAsked)
{
    // Row lengths round up to a multiple of four bytes: 3 pixels at 24 bits take 9 bytes and get
    // 12, 9 pixels at 1 bit take 2 and get 4, 5 pixels at 4 bits take 3 and get 4. The last case
    // asks for 16 where its pixels need 8, and the longer row is kept.
    struct Case {
        SIZEL size;
        ULONG format;
        LONG width;  // row length asked for; 0 lets the engine choose
        FLONG flags;
        // Positive when rows run down through memory, negative when the top row is stored last.
        LONG delta;  // expected lDelta
    } cases[] = {
        {{3, 2}, BMF_24BPP, 0, BMF_TOPDOWN, 12}, {{3, 2}, BMF_24BPP, 0, 0, -12},           {{9, 1}, BMF_1BPP, 0, 0, -4},
        {{5, 3}, BMF_4BPP, 0, BMF_TOPDOWN, 4},   {{2, 2}, BMF_32BPP, 16, BMF_TOPDOWN, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " width " << c.size.cx);
        HBITMAP bitmap = EngCreateBitmap(c.size, c.width, c.format, c.flags, nullptr);
        ASSERT_NE(bitmap, nullptr);
        // The bitmap handle doubles as the surface handle, hence the casts here and at the delete.
        SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
        ASSERT_NE(so, nullptr);
        EXPECT_EQ(so->iType, STYPE_BITMAP);
        EXPECT_EQ(so->lDelta, c.delta);
        EXPECT_EQ(so->cjBits, static_cast<ULONG>(std::abs(c.delta) * c.size.cy));
        // For the bottom-up 3x2 bitmap cjBits is 24 and delta is -12, so the unsigned sum wraps to
        // 12: the top row is the second one in memory.
        BYTE* top = static_cast<BYTE*>(so->pvBits) + (c.delta < 0 ? so->cjBits + c.delta : 0);
        EXPECT_EQ(so->pvScan0, top) << "the first scan line is the top row";
        EXPECT_EQ(so->fjBitmap, (c.flags & BMF_TOPDOWN) ? BMF_TOPDOWN_BITS : 0);
        EngUnlockSurface(so);
        EXPECT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(bitmap)));
        EXPECT_EQ(EngLockSurface(reinterpret_cast<HSURF>(bitmap)), nullptr) << "a deleted surface's handle is stale";
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
}

TEST(SurfaceTest, BitmapsThatCannotBeMadeAreRefused)
{
    struct Case {
        SIZEL size;
        ULONG format;
        // Zero in the cases where size or format is at fault, so the row length cannot be the
        // cause of the refusal there.
        LONG width;
        // Bad arguments and excessive size give different codes. 65536 pixels of 4 bytes by 65536
        // rows is 2^34 bytes, more than a 32-bit cjBits can hold.
        DWORD error;
    } cases[] = {
        {{0, 5}, BMF_8BPP, 0, ERROR_INVALID_PARAMETER},
        {{5, -1}, BMF_8BPP, 0, ERROR_INVALID_PARAMETER},
        {{5, 5}, BMF_JPEG, 0, ERROR_INVALID_PARAMETER},
        {{10, 5}, BMF_24BPP, 20, ERROR_INVALID_PARAMETER},  // rows shorter than 30 bytes of pixels
        {{65536, 65536}, BMF_32BPP, 0, ERROR_NOT_ENOUGH_MEMORY},
    };
    for (const Case& c : cases) {
        // Neighbouring cases expect the same code, so one left over from the case before would
        // hide a call that sets none.
        SetLastError(0);
        EXPECT_EQ(EngCreateBitmap(c.size, c.width, c.format, 0, nullptr), nullptr) << c.size.cx << "x" << c.size.cy;
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST(SurfaceTest, EraseFillsTheRectangleWithinTheBitmap)
{
    HBITMAP mono = EngCreateBitmap({10, 2}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr);
    SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(mono));
    ULONG uniq = so->iUniq;
    // Right and bottom are exclusive and lie outside the 10x2 bitmap. Clipping leaves row 1,
    // pixels 2 to 9.
    RECTL rect{2, 1, 50, 9};
    ASSERT_TRUE(EngEraseSurface(so, &rect, 1));
    // Ten pixels at 1 bit take 2 bytes, padded to 4, so row 1 starts at bits[4]. The leftmost
    // pixel is the highest bit of its byte.
    const BYTE* bits = static_cast<const BYTE*>(so->pvScan0);
    // Row 0 lies above the rectangle; the check also relies on a new bitmap starting out as zeros.
    EXPECT_EQ(bits[0], 0x00);
    EXPECT_EQ(bits[4], 0x3F) << "row 1, pixels 2 to 7";
    EXPECT_EQ(bits[5], 0xC0) << "pixels 8 and 9; nothing beyond the width";
    EXPECT_NE(so->iUniq, uniq) << "the contents changed";
    EngUnlockSurface(so);
    EngDeleteSurface(reinterpret_cast<HSURF>(mono));

    HBITMAP color = EngCreateBitmap({2, 1}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
    so = EngLockSurface(reinterpret_cast<HSURF>(color));
    RECTL all{0, 0, 2, 1};
    ASSERT_TRUE(EngEraseSurface(so, &all, 0x00112233));
    // The colour is stored low byte first, so 0x00112233 becomes 33 22 11 for each pixel. The two
    // padding bytes of the 8-byte row are not compared.
    const BYTE expected[] = {0x33, 0x22, 0x11, 0x33, 0x22, 0x11};
    EXPECT_EQ(std::memcmp(so->pvScan0, expected, sizeof expected), 0);
    EngUnlockSurface(so);
    EngDeleteSurface(reinterpret_cast<HSURF>(color));
}

TEST(SurfaceTest, DeviceSurfaceIsAssociatedWithItsDevice)
{
    // An array needs at least one element, but the count passed with it is 0: the device has no
    // driver functions.
    DRVFN none[1] = {};
    HDEV device = platform::engine::CreateDevice(none, 0);
    // Set before the association, because the surface is expected to show the same value
    // afterwards.
    platform::engine::FindDevice(device)->dhpdev = reinterpret_cast<DHPDEV>(uintptr_t{0x1234});
    HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(uintptr_t{0x99}), {100, 200}, BMF_24BPP);
    ASSERT_NE(surface, nullptr);
    // A device handle the engine did not issue is refused, and the surface can still be associated
    // with the real device next.
    EXPECT_FALSE(EngAssociateSurface(surface, reinterpret_cast<HDEV>(uintptr_t{0x777}), HOOK_BITBLT));
    ASSERT_TRUE(EngAssociateSurface(surface, device, HOOK_BITBLT | HOOK_FILLPATH));
    EXPECT_TRUE(EngMarkBandingSurface(surface));
    SURFOBJ* so = EngLockSurface(surface);
    EXPECT_EQ(so->iType, STYPE_DEVICE);
    EXPECT_EQ(so->pvBits, nullptr);
    EXPECT_EQ(so->hdev, device);
    EXPECT_EQ(so->dhpdev, reinterpret_cast<DHPDEV>(uintptr_t{0x1234}));
    EXPECT_EQ(so->dhsurf, reinterpret_cast<DHSURF>(uintptr_t{0x99}));
    EXPECT_EQ(so->hsurf, surface);
    // The hooks and the banding mark are read from the engine's own surface record, which is
    // reached from the locked SURFOBJ.
    platform::engine::Surface* engineSurface = platform::engine::SurfaceFromObject(so);
    ASSERT_NE(engineSurface, nullptr);
    EXPECT_EQ(engineSurface->hooks, HOOK_BITBLT | HOOK_FILLPATH);
    EXPECT_TRUE(engineSurface->banding);

    // Capturing starts right before the erase, so the message found below comes from that call.
    // GetCapturedStderr also ends the capture.
    testing::internal::CaptureStderr();
    RECTL rect{0, 0, 10, 10};
    EXPECT_FALSE(EngEraseSurface(so, &rect, 0)) << "the engine cannot draw on a device surface yet";
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not implemented"), std::string::npos);

    EngUnlockSurface(so);
    EXPECT_TRUE(EngDeleteSurface(surface));
    // The first delete made the handle stale, so a repeated delete reports failure.
    EXPECT_FALSE(EngDeleteSurface(surface));
    EXPECT_EQ(EngCreateDeviceSurface(nullptr, {0, 10}, BMF_24BPP), nullptr);
    platform::engine::DeleteDevice(device);
}

TEST(SurfaceTest, PalettesAreMadeFromTheirModeAndDeletedOnce)
{
    ULONG colors[] = {0x000000, 0xFFFFFF};
    HPALETTE indexed = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
    ASSERT_NE(indexed, nullptr);
    EXPECT_EQ(platform::engine::FindPalette(indexed)->entries.size(), 2u);
    EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 2, nullptr, 0, 0, 0), nullptr);
    // The middle mask is zero; a bit-field palette needs all three.
    EXPECT_EQ(EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0xF800, 0, 0x1F), nullptr);
    EXPECT_EQ(EngCreatePalette(0x40, 0, nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(EngDeletePalette(indexed));
    EXPECT_FALSE(EngDeletePalette(indexed));
}

class ResourceTest : public testing_support::SandboxTest {};

TEST_F(ResourceTest, ResourcesAreFoundByTypeAndIdInTheModulesTable)
{
    ASSERT_TRUE(platform::MountDirectory(u"C:\\FakeDriver", QELMAR_FAKEDRIVER_DIR));
    // Held in a string of its own because EngLoadModule is given a pointer to writable characters.
    std::u16string path = u"C:\\FakeDriver\\FAKEDRV.DLL";
    HANDLE module = EngLoadModule(path.data());
    ASSERT_NE(module, nullptr);
    // Starts at a value no lookup here returns, so the 8 below must have been written by the call.
    ULONG size = 99;
    auto* metrics = static_cast<const char*>(EngFindResource(module, 1, 259, &size));
    ASSERT_NE(metrics, nullptr);
    // Seven letters and the terminator, which keeps the string comparison inside the resource.
    EXPECT_EQ(size, 8u);
    EXPECT_STREQ(metrics, "METRICS");
    EXPECT_NE(EngFindResource(module, 1, 260, &size), nullptr);
    EXPECT_EQ(size, 5u);
    // Type 259 exists under id 1, so the type alone is not enough for a match. The failed lookup
    // also resets the size from 5 to 0.
    EXPECT_EQ(EngFindResource(module, 2, 259, &size), nullptr);
    EXPECT_EQ(size, 0u);
    EngFreeModule(module);

    HMODULE kernel = LoadLibraryW(u"KERNEL32.DLL");
    EXPECT_EQ(EngFindResource(kernel, 1, 259, &size), nullptr) << "a module without a resource table";
    std::u16string missing = u"C:\\FakeDriver\\NOSUCH.DLL";
    EXPECT_EQ(EngLoadModule(missing.data()), nullptr);
}

}  // namespace
