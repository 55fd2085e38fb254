// GDI's handle table and the object calls: stock objects, pens, brushes, regions, selection into
// contexts, deletion and description. Bitmaps are made in bitmap.cpp, fonts in font.cpp.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "gdi32/gdi_objects.h"
#include "win/errors.h"
#include "win/kernel32.h"

namespace platform::gdi {
namespace {

// Keeps GDI objects in one process-wide map from handle to Object, guarded by a recursive lock.
// The Create functions build a value and pass it through Add to AddObject, which gives back a
// fresh handle; the Find functions turn a handle into a pointer into the map. SelectObject and
// SelectPalette store handles in a context's state and count selections on the objects, and
// DeleteObject refuses an object whose count is above zero. Stock objects sit in the same map, are
// made together at the first lookup, and carry a flag that makes deletion leave them in place.
struct HandleTable {
    // Entries of a std::map do not move when others come or go, so a pointer from FindObject holds
    // until that very entry is erased.
    std::map<uintptr_t, Object> objects;
    // Grows by 4 for each object and does not step back, so a deleted object's handle is not
    // handed to a later one. Starting above zero means a null handle finds nothing.
    uintptr_t next = 0x10000;
};

HandleTable& Table()
{
    // Allocated once and not destroyed, so code that runs during static destruction can still look
    // handles up.
    static HandleTable* table = new HandleTable;
    return *table;
}

}  // namespace

// Recursive because functions that hold the lock call others that take it: CreatePatternBrush
// holds it while Add reaches AddObject. A plain mutex would block the thread on itself there.
std::recursive_mutex& GdiLock()
{
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

// The set remembers the names already reported, and insert gives true in second just for a new
// one, so repeated calls to a function print a single line.
void LogNotImplemented(const char* function)
{
    static std::set<std::string>* logged = new std::set<std::string>;
    GdiGuard guard(GdiLock());
    if (logged->insert(function).second) std::fprintf(stderr, "winplat: gdi32: %s is not implemented\n", function);
}

// Takes ownership of the object by moving it into the table. The number is read and advanced under
// the lock, so two threads cannot get the same handle: the first object gets 0x10000, the next
// 0x10004.
HGDIOBJ AddObject(Object object)
{
    GdiGuard guard(GdiLock());
    HandleTable& table = Table();
    const uintptr_t handle = table.next;
    table.next += 4;
    table.objects.emplace(handle, std::move(object));
    return reinterpret_cast<HGDIOBJ>(handle);
}

// The lock taken here ends with the return, so a caller that goes on to use the pointer should
// hold GdiLock itself; otherwise another thread could remove the entry meanwhile. An unknown
// handle gives null and leaves the last error to the caller.
Object* FindObject(HGDIOBJ handle)
{
    GdiGuard guard(GdiLock());
    auto found = Table().objects.find(reinterpret_cast<uintptr_t>(handle));
    return found == Table().objects.end() ? nullptr : &found->second;
}

// Erasing destroys the stored value and ends the life of pointers FindObject gave out for it. An
// unknown handle is ignored. Selection counts are not looked at here; DeleteObject checks them
// first.
void RemoveObject(HGDIOBJ handle)
{
    GdiGuard guard(GdiLock());
    Table().objects.erase(reinterpret_cast<uintptr_t>(handle));
}

Dc* FindDc(HDC dc) { return FindAs<Dc>(reinterpret_cast<HGDIOBJ>(dc)); }

// Points at the table's own shared_ptr. Copy that shared_ptr to keep the pixels alive after the
// handle is deleted.
std::shared_ptr<Bitmap>* FindBitmap(HBITMAP bitmap)
{
    return FindAs<std::shared_ptr<Bitmap>>(reinterpret_cast<HGDIOBJ>(bitmap));
}

namespace {

// The stock flag is what lets DeleteObject report success without removing the object, and lets
// SelectObject put one bitmap into several contexts.
Object MakeStock(DWORD type, decltype(Object::value) value)
{
    Object object;
    object.type = type;
    object.stock = true;
    object.value = std::move(value);
    return object;
}

LOGFONTW StockFont(const char16_t* face, LONG height, BYTE pitchAndFamily)
{
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = FW_NORMAL;
    font.lfPitchAndFamily = pitchAndFamily;
    // Copies at most LF_FACESIZE - 1 characters; the structure was zeroed above, so the name stays
    // terminated even when it is cut.
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) font.lfFaceName[i] = face[i];
    return font;
}

// The stock objects by index (DC_BRUSH and DC_PEN stand for the context's own colours).
std::map<int, HGDIOBJ>& StockTable()
{
    // The lambda runs once, at the first lookup, and the handles it stores stay the same from then
    // on. Its AddObject calls take the lock again, which StockObject already holds.
    static std::map<int, HGDIOBJ>* stock = [] {
        auto* made = new std::map<int, HGDIOBJ>;
        auto brush = [](COLORREF color, UINT style = BS_SOLID) { return Brush{style, color, 0, nullptr}; };
        (*made)[WHITE_BRUSH] = AddObject(MakeStock(OBJ_BRUSH, brush(RGB(255, 255, 255))));
        (*made)[LTGRAY_BRUSH] = AddObject(MakeStock(OBJ_BRUSH, brush(RGB(192, 192, 192))));
        (*made)[GRAY_BRUSH] = AddObject(MakeStock(OBJ_BRUSH, brush(RGB(128, 128, 128))));
        (*made)[DKGRAY_BRUSH] = AddObject(MakeStock(OBJ_BRUSH, brush(RGB(64, 64, 64))));
        (*made)[BLACK_BRUSH] = AddObject(MakeStock(OBJ_BRUSH, brush(RGB(0, 0, 0))));
        (*made)[NULL_BRUSH] = AddObject(MakeStock(OBJ_BRUSH, brush(0, BS_NULL)));
        (*made)[WHITE_PEN] = AddObject(MakeStock(OBJ_PEN, Pen{PS_SOLID, 0, RGB(255, 255, 255)}));
        (*made)[BLACK_PEN] = AddObject(MakeStock(OBJ_PEN, Pen{PS_SOLID, 0, RGB(0, 0, 0)}));
        (*made)[NULL_PEN] = AddObject(MakeStock(OBJ_PEN, Pen{PS_NULL, 0, 0}));
        (*made)[OEM_FIXED_FONT] =
            AddObject(MakeStock(OBJ_FONT, Font{StockFont(u"Courier New", 12, FIXED_PITCH | FF_MODERN)}));
        (*made)[ANSI_FIXED_FONT] =
            AddObject(MakeStock(OBJ_FONT, Font{StockFont(u"Courier New", 12, FIXED_PITCH | FF_MODERN)}));
        (*made)[ANSI_VAR_FONT] =
            AddObject(MakeStock(OBJ_FONT, Font{StockFont(u"MS Sans Serif", 13, VARIABLE_PITCH | FF_SWISS)}));
        (*made)[SYSTEM_FONT] =
            AddObject(MakeStock(OBJ_FONT, Font{StockFont(u"System", 16, VARIABLE_PITCH | FF_SWISS)}));
        (*made)[DEVICE_DEFAULT_FONT] =
            AddObject(MakeStock(OBJ_FONT, Font{StockFont(u"System", 16, VARIABLE_PITCH | FF_SWISS)}));
        (*made)[SYSTEM_FIXED_FONT] =
            AddObject(MakeStock(OBJ_FONT, Font{StockFont(u"Courier New", 16, FIXED_PITCH | FF_MODERN)}));
        (*made)[DEFAULT_GUI_FONT] =
            AddObject(MakeStock(OBJ_FONT, Font{StockFont(u"MS Shell Dlg", -11, VARIABLE_PITCH | FF_SWISS)}));
        (*made)[DC_BRUSH] = AddObject(MakeStock(OBJ_BRUSH, brush(RGB(255, 255, 255))));
        (*made)[DC_PEN] = AddObject(MakeStock(OBJ_PEN, Pen{PS_SOLID, 0, RGB(0, 0, 0)}));
        // The twenty static colours every context starts with.
        Palette standard;
        const BYTE colours[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                     {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                     {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                                     {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                     {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
        for (const auto& c : colours) standard.entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
        (*made)[DEFAULT_PALETTE] = AddObject(MakeStock(OBJ_PAL, standard));
        // A 1 x 1 monochrome bitmap: what a fresh memory context holds.
        auto one = std::make_shared<Bitmap>(1, 1, 1, false, std::vector<RGBQUAD>{{0, 0, 0, 0}, {255, 255, 255, 0}});
        one->monochrome = true;
        one->Set(0, 0, 0xFFFFFF);
        (*made)[-1] = AddObject(MakeStock(OBJ_BITMAP, one));
        return made;
    }();
    return *stock;
}

}  // namespace

// An index with no entry gives null and sets no error. Index -1 is this table's own key for the 1
// x 1 bitmap.
HGDIOBJ StockObject(int index)
{
    GdiGuard guard(GdiLock());
    auto& table = StockTable();
    auto found = table.find(index);
    return found == table.end() ? nullptr : found->second;
}

// Made at the first call; later callers share that same surface, so what one draws the others see.
std::shared_ptr<Bitmap> ScreenSurface()
{
    static std::shared_ptr<Bitmap>* screen = new std::shared_ptr<Bitmap>(MakePixelSurface(kScreenWidth, kScreenHeight));
    return *screen;
}

}  // namespace platform::gdi

using namespace platform::gdi;

namespace {

// The type and the kind of value must agree: SelectObject picks a slot by type and then reads the
// value as that kind, while GetObjectW goes by the value alone.
HGDIOBJ Add(DWORD type, decltype(Object::value) value)
{
    Object object;
    object.type = type;
    object.value = std::move(value);
    return AddObject(std::move(object));
}

// The slot of a context's state that holds objects of `type`.
HGDIOBJ* SlotFor(DcState& state, DWORD type)
{
    // Types without a slot here give null. Regions and palettes are among them: SelectObject sends
    // a region to SelectClipRgn, and palettes go through SelectPalette.
    switch (type) {
    case OBJ_PEN: return reinterpret_cast<HGDIOBJ*>(&state.pen);
    case OBJ_BRUSH: return reinterpret_cast<HGDIOBJ*>(&state.brush);
    case OBJ_FONT: return reinterpret_cast<HGDIOBJ*>(&state.font);
    case OBJ_BITMAP: return reinterpret_cast<HGDIOBJ*>(&state.bitmap);
    default: return nullptr;
    }
}

}  // namespace

WINBASEAPI HGDIOBJ GetStockObject(int index) { return StockObject(index); }

// Puts the object into the context's slot for its type and returns the handle that was there,
// which callers keep to restore later. Selection counts move from the old object to the new one. A
// refused bitmap gives null without setting an error, while a bad handle or a type without a slot
// sets one.
WINBASEAPI HGDIOBJ SelectObject(HDC dc, HGDIOBJ handle)
{
    // Held to the end, since context and object point into the shared table and the counts must
    // change together with the slot.
    GdiGuard guard(GdiLock());
    Dc* context = FindDc(dc);
    Object* object = FindObject(handle);
    if (!context || !object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (object->type == OBJ_REGION) {
        // For a region the result is the kind of clip region cast to a handle, not a previous
        // object, so it must not be selected back.
        const int kind = SelectClipRgn(dc, reinterpret_cast<HRGN>(handle));
        return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(kind));
    }
    if (object->type == OBJ_BITMAP) {
        // A bitmap goes only into a memory context, and into one context at a time (all memory
        // contexts share the stock 1 x 1 bitmap they start with).
        if (context->kind != DcKind::Memory) return nullptr;
        // A count above zero means some context holds the bitmap. If it is this one, the call goes
        // on and ends below at the test for an unchanged handle.
        if (!object->stock && object->selections > 0 && context->state.bitmap != reinterpret_cast<HBITMAP>(handle))
            return nullptr;
    }
    HGDIOBJ* slot = SlotFor(context->state, object->type);
    if (!slot) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HGDIOBJ previous = *slot;
    // Selecting what is already there must leave the count and the surface alone.
    if (previous == handle) return previous;
    // The old handle may no longer be in the table, hence the lookup before its count is lowered.
    if (Object* old = FindObject(previous)) --old->selections;
    ++object->selections;
    *slot = handle;
    // The context also holds the bitmap's surface, which has to follow the slot or the two would
    // name different bitmaps.
    if (object->type == OBJ_BITMAP) context->surface = *std::get_if<std::shared_ptr<Bitmap>>(&object->value);
    return previous;
}

// An unknown context and a type without a slot both give null, with no error set.
WINBASEAPI HGDIOBJ GetCurrentObject(HDC dc, UINT type)
{
    GdiGuard guard(GdiLock());
    Dc* context = FindDc(dc);
    if (!context) return nullptr;
    HGDIOBJ* slot = SlotFor(context->state, type);
    return slot ? *slot : nullptr;
}

// Removes an object that is neither stock nor selected. Contexts and icons share the table but are
// turned away here as invalid handles.
WINBASEAPI BOOL DeleteObject(HGDIOBJ handle)
{
    GdiGuard guard(GdiLock());
    Object* object = FindObject(handle);
    if (!object || object->type == OBJ_DC || object->type == OBJ_MEMDC || object->type == kObjectIcon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Stock objects stay; a selected object stays until it is deselected, as on Windows.
    if (object->stock) return TRUE;
    // Removing a selected object would leave its handle in a context's slot with nothing behind
    // it. The caller gets FALSE with no error set and can try again after selecting something
    // else.
    if (object->selections > 0) return FALSE;
    RemoveObject(handle);
    return TRUE;
}

// Icons live in the same table under a private type, which is hidden from callers by treating the
// handle as invalid.
WINBASEAPI DWORD GetObjectType(HGDIOBJ handle)
{
    GdiGuard guard(GdiLock());
    Object* object = FindObject(handle);
    if (!object || object->type == kObjectIcon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return object->type;
}

// Picks the record by the kind of value stored. With a null buffer it returns the size needed and
// ignores the size given, so a caller can ask first and allocate afterwards.
WINBASEAPI int GetObjectW(HGDIOBJ handle, int size, LPVOID buffer)
{
    GdiGuard guard(GdiLock());
    Object* object = FindObject(handle);
    if (!object || size < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    auto give = [&](const auto& record) {
        const int needed = static_cast<int>(sizeof(record));
        if (!buffer) return needed;
        // A short buffer gets the front of the record: a size of 10 for a 16-byte LOGPEN copies 10
        // bytes and returns 10.
        const int copied = size < needed ? size : needed;
        std::memcpy(buffer, &record, static_cast<size_t>(copied));
        return copied;
    };
    if (const Pen* pen = std::get_if<Pen>(&object->value))
        return give(LOGPEN{pen->style, POINT{pen->width, 0}, pen->color});
    if (const Brush* brush = std::get_if<Brush>(&object->value)) {
        return give(LOGBRUSH{brush->style, brush->color, static_cast<ULONG_PTR>(brush->hatch)});
    }
    if (const Font* font = std::get_if<Font>(&object->value)) return give(font->logical);
    if (const auto* bitmap = std::get_if<std::shared_ptr<Bitmap>>(&object->value)) {
        const Bitmap& b = **bitmap;
        // For a colour bitmap the bits pointer leads into the live rows, so it lasts no longer
        // than they do. For a monochrome one the row size is worked out again below: 17 pixels
        // give (17 + 15) / 16 * 2 = 4 bytes.
        BITMAP record{0,
                      b.width,
                      b.height,
                      b.stride,
                      1,
                      static_cast<WORD>(b.bitCount),
                      b.monochrome ? nullptr : const_cast<BYTE*>(b.rows.data())};
        // A device-dependent bitmap reports rows padded to 2 bytes and no bits, as on Windows.
        if (b.monochrome) record.bmWidthBytes = ((b.width + 15) / 16) * 2;
        return give(record);
    }
    // A palette is described by its number of entries alone, as a WORD; GetPaletteEntries reads
    // the colours.
    if (const Palette* palette = std::get_if<Palette>(&object->value))
        return give(static_cast<WORD>(palette->entries.size()));
    // Reached by objects with no record to give, such as regions and contexts.
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

// The entries are copied, so the caller may free its LOGPALETTE at once. A count of zero makes an
// empty palette.
WINBASEAPI HPALETTE CreatePalette(const LOGPALETTE* palette)
{
    if (!palette || palette->palVersion != 0x300) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Palette made;
    made.entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return reinterpret_cast<HPALETTE>(Add(OBJ_PAL, std::move(made)));
}

// With no output array the result is the palette's size, whatever start and count say.
WINBASEAPI UINT GetPaletteEntries(HPALETTE handle, UINT start, UINT count, PALETTEENTRY* entries)
{
    GdiGuard guard(GdiLock());
    const Palette* palette = FindAs<Palette>(handle);
    if (!palette) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const UINT size = static_cast<UINT>(palette->entries.size());
    if (!entries) return size;
    if (start >= size) return 0;
    // The start is below size here, so the subtraction cannot wrap. With 20 entries, start 16 and
    // count 10, the result is min(10, 4) = 4.
    const UINT copied = std::min(count, size - start);
    std::copy_n(palette->entries.begin() + start, copied, entries);
    return copied;
}

// A context keeps the logical palette selected into it (the default palette at first) and hands
// back the one it replaces. Realizing maps entries only on an 8-bit display; a true-colour display
// draws colours as they are.
WINBASEAPI HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL)
{
    GdiGuard guard(GdiLock());
    Dc* context = FindDc(dc);
    Object* object = FindObject(palette);
    if (!context || !object || object->type != OBJ_PAL) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A context that has had no palette selected holds null, reported as the default palette so
    // that the caller gets a handle it can select back.
    HPALETTE previous =
        context->state.palette ? context->state.palette : reinterpret_cast<HPALETTE>(StockObject(DEFAULT_PALETTE));
    if (previous == palette) return previous;
    // Looks up the stored handle, not the reported one: while the slot is still null nothing is
    // found, and the default palette's count is not lowered for a selection that was never
    // counted.
    if (Object* old = FindObject(context->state.palette)) --old->selections;
    ++object->selections;
    context->state.palette = palette;
    return previous;
}

WINBASEAPI UINT RealizePalette(HDC dc)
{
    GdiGuard guard(GdiLock());
    const Dc* context = FindDc(dc);
    if (!context) {
        SetLastError(ERROR_INVALID_HANDLE);
        return GDI_ERROR;
    }
    // Zero means no entries were mapped, which is the normal answer for a memory or printer
    // context or a display that is not 8-bit; GDI_ERROR is kept for a bad handle.
    if (DisplayBitsPerPixel() != 8 || (context->kind != DcKind::Screen && context->kind != DcKind::Surface)) return 0;
    const Palette* palette = FindAs<Palette>(context->state.palette);
    return palette ? RealizeOnDisplay(*palette) : 0;
}

WINBASEAPI HPEN CreatePen(int style, int width, COLORREF color)
{
    // The mask drops other bits packed into the style, so just the line style is checked and
    // stored.
    const UINT kind = static_cast<UINT>(style) & PS_STYLE_MASK;
    if (kind > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Styled lines are one pixel wide; a wider styled pen draws solid, as on Windows.
    return reinterpret_cast<HPEN>(Add(OBJ_PEN, Pen{kind, width < 0 ? 0 : width, color & 0xFFFFFF}));
}

WINBASEAPI HPEN CreatePenIndirect(const LOGPEN* pen)
{
    if (!pen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

// The mask keeps the three colour bytes and drops the top one: 0x02FF0000 is stored as 0xFF0000.
WINBASEAPI HBRUSH CreateSolidBrush(COLORREF color)
{
    return reinterpret_cast<HBRUSH>(Add(OBJ_BRUSH, Brush{BS_SOLID, color & 0xFFFFFF, 0, nullptr}));
}

WINBASEAPI HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return reinterpret_cast<HBRUSH>(Add(OBJ_BRUSH, Brush{BS_HATCHED, color & 0xFFFFFF, hatch, nullptr}));
}

WINBASEAPI HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    // Held from the lookup until the pixels are copied, so no other thread can delete the bitmap
    // in between.
    GdiGuard guard(GdiLock());
    std::shared_ptr<Bitmap>* found = FindBitmap(bitmap);
    if (!found) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The brush keeps its own copy: the bitmap may be changed or deleted afterwards.
    return reinterpret_cast<HBRUSH>(Add(OBJ_BRUSH, Brush{BS_PATTERN, 0, 0, std::make_shared<Bitmap>(**found)}));
}

WINBASEAPI HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (!brush) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The meaning of lbHatch depends on the style: a hatch index for BS_HATCHED, a bitmap handle
    // for BS_PATTERN. BS_NULL makes nothing new and returns the shared stock brush, which
    // DeleteObject accepts without removing.
    switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_NULL: return reinterpret_cast<HBRUSH>(StockObject(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

WINBASEAPI HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    Region region;
    // Puts swapped corners in order: (10, 5, 2, 20) becomes left 2, top 5, right 10, bottom 20.
    RECT rect{left < right ? left : right, top < bottom ? top : bottom, left < right ? right : left,
              top < bottom ? bottom : top};
    // An empty rectangle still yields a valid handle, to a region with no rectangles.
    if (!IsEmpty(rect)) region.rects.push_back(rect);
    return reinterpret_cast<HRGN>(Add(OBJ_REGION, region));
}

WINBASEAPI HRGN CreateRectRgnIndirect(const RECT* rect)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}
