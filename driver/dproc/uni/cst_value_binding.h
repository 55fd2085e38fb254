// Value binding of the feature control table to the settings of one evaluation.
#pragma once

#include "cst_control_table.h"
#include "devmode_block.h"
#include "win/user32.h"

// The device library's slot of DDProc_FeatureNameValuePtr and DDProc_FeatureNameItemTable.
constexpr int kDeviceSlotFeatureNameItemTable = 14;
constexpr int kDeviceSlotFeatureNameValuePtr = 15;

void Cst_BindValues(HWND dialog, WORD changedControl, FeatureControlRow* table, OEMDEV* oem, DevOption* devOption,
                    BYTE* workArea);
