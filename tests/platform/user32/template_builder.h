// Builds dialog templates in memory, classic or extended, as a resource compiler lays them out:
// a header, then items each starting on a 4-byte boundary.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "win/user32.h"

namespace ui_test {

class TemplateBuilder {
public:
    struct Item {
        DWORD style;
        short x, y, cx, cy;
        DWORD id;
        WORD classOrdinal;  // 0x80 button ... 0x85 combo box; 0 for classText
        std::u16string classText;
        std::u16string title;
        DWORD exStyle = 0;
    };

    TemplateBuilder(bool extended, DWORD style, short x, short y, short cx, short cy, std::u16string title,
                    WORD points = 9, std::u16string face = u"MS Shell Dlg")
        : extended_(extended), style_(style), x_(x), y_(y), cx_(cx), cy_(cy), title_(std::move(title)), points_(points),
          face_(std::move(face))
    {}

    TemplateBuilder& Add(const Item& item)
    {
        items_.push_back(item);
        return *this;
    }

    std::vector<BYTE> Bytes() const
    {
        std::vector<BYTE> out;
        if (extended_) {
            Word(out, 1);
            Word(out, 0xFFFF);
            Dword(out, 0);  // help id
            Dword(out, 0);  // extended style
            Dword(out, style_);
        } else {
            Dword(out, style_);
            Dword(out, 0);
        }
        Word(out, static_cast<WORD>(items_.size()));
        Word(out, static_cast<WORD>(x_));
        Word(out, static_cast<WORD>(y_));
        Word(out, static_cast<WORD>(cx_));
        Word(out, static_cast<WORD>(cy_));
        Word(out, 0);  // no menu
        Word(out, 0);  // the dialog class
        Text(out, title_);
        if (style_ & DS_SETFONT) {
            Word(out, points_);
            if (extended_) {
                Word(out, 400);
                out.push_back(0);
                out.push_back(1);
            }
            Text(out, face_);
        }
        for (const Item& item : items_) {
            while (out.size() % 4) out.push_back(0);
            if (extended_) {
                Dword(out, 0);
                Dword(out, item.exStyle);
                Dword(out, item.style);
            } else {
                Dword(out, item.style);
                Dword(out, item.exStyle);
            }
            Word(out, static_cast<WORD>(item.x));
            Word(out, static_cast<WORD>(item.y));
            Word(out, static_cast<WORD>(item.cx));
            Word(out, static_cast<WORD>(item.cy));
            if (extended_) Dword(out, item.id);
            else Word(out, static_cast<WORD>(item.id));
            if (item.classOrdinal) {
                Word(out, 0xFFFF);
                Word(out, item.classOrdinal);
            } else {
                Text(out, item.classText);
            }
            Text(out, item.title);
            Word(out, 0);  // no creation data
        }
        return out;
    }

private:
    static void Word(std::vector<BYTE>& out, WORD v)
    {
        out.push_back(static_cast<BYTE>(v));
        out.push_back(static_cast<BYTE>(v >> 8));
    }
    static void Dword(std::vector<BYTE>& out, DWORD v)
    {
        Word(out, static_cast<WORD>(v));
        Word(out, static_cast<WORD>(v >> 16));
    }
    static void Text(std::vector<BYTE>& out, const std::u16string& text)
    {
        for (char16_t c : text) Word(out, c);
        Word(out, 0);
    }

    bool extended_;
    DWORD style_;
    short x_, y_, cx_, cy_;
    std::u16string title_;
    WORD points_;
    std::u16string face_;
    std::vector<Item> items_;
};

// Class ordinals of the standard controls in templates.
constexpr WORD kButton = 0x80;
constexpr WORD kEdit = 0x81;
constexpr WORD kStatic = 0x82;
constexpr WORD kListBox = 0x83;
constexpr WORD kComboBox = 0x85;

}  // namespace ui_test
