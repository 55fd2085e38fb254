// Value binding of the feature control table to the settings of one evaluation.
#pragma once

#include "cst/cst_control_table.h"
#include "devmode_block.h"
#include "win/kernel32.h"
#include "win/user32.h"

// A function of the device library by its export name; nullptr when it is not bound.
FARPROC Cst_DeviceFunction(const char* name);

void Cst_BindValues(HWND dialog, WORD changedControl, FeatureControlRow* table, OEMDEV* oem, DevOption* devOption,
                    BYTE* workArea);
