// Staple and punch positions of the finisher per feed class. Each row gives three groups of four
// values, one per feed class (15, 16, 17); the first value of a group says whether the position
// is available for that class. Models with four-edge binding ("4Bind") keep their items as read.
#include <cstring>

#include "model/model_build.h"

namespace {

struct FinishRow {
    const char* key;
    LONG values[12];
};

constexpr FinishRow kStapleRows[] = {
    {"OneStapleLeftTop", {0, 0, 0, 0, 1, 110, 4, 110, 0, 0, 0, 0}},
    {"OneStapleRightTop", {1, 111, 3, 111, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"TwoStaplesLeft", {0, 0, 0, 0, 1, 112, 6, 112, 1, 112, 7, 113}},
    {"TwoStaplesRight", {1, 113, 5, 114, 0, 0, 0, 0, 1, 113, 7, 113}},
    {"TwoStaplesTop", {1, 114, 5, 114, 1, 114, 6, 112, 0, 0, 0, 0}},
    {"TwoStaplesCenter", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

constexpr FinishRow kPunchRows[] = {
    {"TwoHolesLeft", {0, 0, 0, 0, 1, 112, 5, 121, 1, 112, 6, 124}},
    {"TwoHolesRight", {1, 113, 4, 118, 0, 0, 0, 0, 1, 113, 6, 124}},
    {"TwoHolesTop", {1, 114, 4, 118, 1, 114, 5, 121, 0, 0, 0, 0}},
    {"ThreeHolesLeft", {0, 0, 0, 0, 1, 112, 8, 122, 1, 112, 9, 125}},
    {"ThreeHolesRight", {1, 113, 7, 119, 0, 0, 0, 0, 1, 113, 9, 125}},
    {"ThreeHolesTop", {1, 114, 7, 119, 1, 114, 8, 122, 0, 0, 0, 0}},
    {"FourHolesLeft", {0, 0, 0, 0, 1, 112, 11, 123, 1, 112, 12, 126}},
    {"FourHolesRight", {1, 113, 10, 120, 0, 0, 0, 0, 1, 113, 12, 126}},
    {"FourHolesTop", {1, 114, 10, 120, 1, 114, 11, 123, 0, 0, 0, 0}},
    {"StreamHolesLeft", {0, 0, 0, 0, 1, 112, 14, 128, 1, 112, 15, 129}},
    {"StreamHolesRight", {1, 113, 13, 127, 0, 0, 0, 0, 1, 113, 15, 129}},
    {"StreamHolesTop", {1, 114, 13, 127, 1, 114, 14, 128, 0, 0, 0, 0}},
};

template <size_t N>
void Apply(FinishingOptionItem* table, const FinishRow (&rows)[N])
{
    for (const FinishRow& row : rows)
        if (FinishingOptionItem* item = Mdl_FindItemByKey(table, row.key))
            std::memcpy(item->positions, row.values, sizeof(row.values));
}

}  // namespace

void Mdl_ApplyFinishPositions(ModelRecord* model)
{
    if (!model || model->BindingEdge) return;
    Apply(model->StapleTable, kStapleRows);
    Apply(model->HolePunchTable, kPunchRows);
}
