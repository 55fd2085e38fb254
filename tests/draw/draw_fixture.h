// A writer with a drawing host whose settings a test sets field by field, and engine objects
// (paths, clips, translations, bitmaps) made through the platform's graphics engine.
#pragma once

#include <memory>
#include <vector>

#include "engine/engine_objects.h"
#include "writer_fixture.h"
#include "xl_draw.h"

namespace draw_test {

using pclxl::Bytes;
using platform::engine::Clip;
using platform::engine::Xlate;

class FakeDrawHost : public XlDrawHost {
public:
    const XlDrawSettings& DrawSettings() override { return settings; }
    XlImageJob ImageJob() override { return job; }
    XlJpegEncodeProc LoadJpegEncoder() override
    {
        ++jpegLoads;
        return encoder;
    }
    void FreeJpegEncoder() override { ++jpegFrees; }

    XlDrawSettings settings{};
    XlImageJob job{1, 0, 0, 3, 0, 1};
    XlJpegEncodeProc encoder = nullptr;
    int jpegLoads = 0, jpegFrees = 0;
};

// A path in device pixels (converted to 28.4) from figures of points; each figure starts with
// a move, then lines; `closed` closes every figure.
struct PathDeleter {
    void operator()(PATHOBJ* path) const { EngDeletePath(path); }
};
using PathPtr = std::unique_ptr<PATHOBJ, PathDeleter>;

inline PathPtr MakeLinePath(const std::vector<std::vector<POINTL>>& figures, bool closed)
{
    PathPtr path(EngCreatePath());
    for (const auto& figure : figures) {
        PATHOBJ_bMoveTo(path.get(), {figure[0].x * 16, figure[0].y * 16});
        std::vector<POINTFIX> rest;
        for (size_t i = 1; i < figure.size(); ++i) rest.push_back({figure[i].x * 16, figure[i].y * 16});
        if (!rest.empty()) PATHOBJ_bPolyLineTo(path.get(), rest.data(), static_cast<ULONG>(rest.size()));
        if (closed) PATHOBJ_bCloseFigure(path.get());
    }
    return path;
}

// An engine bitmap, locked; deleted with the object.
class Bitmap {
public:
    Bitmap(LONG width, LONG height, ULONG format, bool topDown = true)
    {
        handle_ = EngCreateBitmap({width, height}, 0, format, topDown ? BMF_TOPDOWN : 0, nullptr);
        surface_ = EngLockSurface(reinterpret_cast<HSURF>(handle_));
    }
    ~Bitmap()
    {
        EngUnlockSurface(surface_);
        EngDeleteSurface(reinterpret_cast<HSURF>(handle_));
    }
    SURFOBJ* get() const { return surface_; }
    BYTE* Row(LONG y) const { return static_cast<BYTE*>(surface_->pvScan0) + ptrdiff_t(y) * surface_->lDelta; }

private:
    HBITMAP handle_ = nullptr;
    SURFOBJ* surface_ = nullptr;
};

class DrawTest : public pclxl_test::WriterTest {
protected:
    XlDraw Draw() { return XlDraw{xl, drawHost}; }

    // Operator names of what was written since the last call.
    std::vector<std::string> TakeNames()
    {
        std::vector<std::string> names;
        for (const pclxl::Operation& op : TakeOperations()) names.push_back(op.Name());
        return names;
    }

    FakeDrawHost drawHost;
};

}  // namespace draw_test
