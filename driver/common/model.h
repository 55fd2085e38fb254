// The printer model of the description data: the model record with its feature switches and
// option tables, paper lookups and booklet geometry, sheet helpers, media lists and weight units,
// the built-in option lists, the device options with DevOption, the fixed settings and the device
// custom papers. Include this one header; the parts live in driver/common/model/.
#pragma once

#include "model/device_options.h"
#include "model/media_lists.h"
#include "model/model_items.h"
#include "model/model_record.h"
#include "model/option_lists.h"
#include "model/paper_lookup.h"
#include "model/sheet_helpers.h"
