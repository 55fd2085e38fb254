// The settings icon panel's cells: which pictures a cell stacks and which "ViewTipsStr" hints its
// tooltip names, from the model's switches and the sheet's settings. Drawing is in
// setting_icons.cpp; this split lets the cells be read without a device context.
#pragma once

#include <vector>

#include "oemdev.h"
#include "proc/proc_context.h"

struct IconLayer {
    int picture;
    int mask;  // the picture's mask, drawn first with AND
};

struct IconCell {
    int row, column;
    std::vector<IconLayer> layers;  // bottom first
    std::vector<int> hints;
    bool tipOverIcon = false;  // the tooltip covers the drawn icon, not the whole cell
};

// The cells the model offers, in drawing order (row by row, left to right), for the sheet of
// `context` and its working record.
std::vector<IconCell> Ui_SettingIconCells(const PageContext* context);
