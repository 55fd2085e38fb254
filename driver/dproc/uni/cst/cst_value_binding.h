// Value binding of the feature control table to the settings of one evaluation.
#pragma once

#include "cst/cst_records.h"
#include "devmode_block.h"
#include "win/kernel32.h"
#include "win/user32.h"

void Cst_BindValues(HWND dialog, WORD changedControl, FeatureControlRow* table, OEMDEV* oem, DevOption* devOption,
                    BYTE* workArea);
