// The copy-protect string list and background pattern list as other parts read them: the settings
// summary names the chosen string or pattern. The lists and their dialogs are the stamps' own.
#pragma once

#include <string>

#include "win/types.h"

// The name the settings summary shows for the copy-protect string (registered or fixed) or the
// background pattern (patterns) whose id is `id`: "*" before a name the device holds; empty when
// the list has no such row.
std::u16string Stamp_SummaryRowName(bool patterns, bool registered, LONG id);
