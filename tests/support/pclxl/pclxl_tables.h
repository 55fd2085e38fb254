// The reader's protocol tables: one row per operator with the attributes it requires and allows,
// and the attribute names. Internal to the reader.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace pclxl {

enum class DataRule { None, Required };

enum class Context {
    Session,   // between BeginSession and EndSession, outside pages
    Page,      // inside a page (or a stored stream that runs in one)
    Anywhere,  // session or page
    Frame,     // the session frame itself
};

struct OperatorRow {
    uint8_t opcode;
    std::string_view name;
    std::vector<std::string_view> required;
    std::vector<std::string_view> optional;
    std::vector<std::string_view> oneOf;  // exactly one of these when not empty
    DataRule data;
    Context context;
    bool anyAttributes = false;  // VendorUnique carries what its template names
};

const OperatorRow* FindOperator(uint8_t opcode);
std::string_view FindAttributeName(unsigned id);

}  // namespace pclxl
