// The description data files of the driver: the reader of the ".XPD" container and its records,
// the edit-field rules, the constraint rule file loader, the command template file reader and the
// version texts.
// Include this one header; the parts live in driver/common/xpd/.
#pragma once

#include "xpd/xpd_edit_rule.h"
#include "xpd/xpd_file.h"
#include "xpd/xpd_records.h"
#include "xpd/xpd_rules.h"
#include "xpd/xpd_templates.h"
#include "xpd/xpd_version.h"
