// A test-side reading of dialog templates (classic and extended), independent of the platform's
// dialog manager: the header and every item, bounds-checked, so that tests compare templates
// field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test_templates {

// A name or an ordinal of a template: the menu, the class, a text.
struct NameOrOrdinal {
    bool isOrdinal = false;
    uint16_t ordinal = 0;
    std::u16string name;
};

struct Item {
    uint32_t helpId = 0;
    uint32_t exStyle = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t id = 0;
    NameOrOrdinal windowClass;
    NameOrOrdinal text;
    uint16_t extraBytes = 0;
};

struct Template {
    bool extended = false;
    uint32_t helpId = 0;
    uint32_t exStyle = 0;
    uint32_t style = 0;
    uint16_t count = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal windowClass;
    std::u16string caption;
    uint16_t pointSize = 0;
    uint16_t weight = 0;
    uint8_t italic = 0;
    uint8_t charset = 0;
    std::u16string face;
    std::vector<Item> items;
};

// The template in bytes[0, size), or nothing (with the place in *error) when any field runs past
// the end.
std::optional<Template> Read(const uint8_t* bytes, size_t size, std::string* error);

// The predefined class a class field names, upper case ("BUTTON", "EDIT", "STATIC", "LISTBOX",
// "SCROLLBAR", "COMBOBOX"), whether it is given as an ordinal or as a name in any case; other
// names upper-cased.
std::u16string ClassName(const NameOrOrdinal& windowClass);

}  // namespace test_templates
