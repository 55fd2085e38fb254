// The library's own headers that most of its sources include (the sheet's state, its texts and
// helpers, the rules engine's tables and the page kit), compiled once with the driver's common
// ones rather than read again by every source.
#pragma once

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "ui/ui_common.h"
#include "win/commctrl.h"
