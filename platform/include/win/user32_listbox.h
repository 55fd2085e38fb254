// List box tab stops: the style that lets a list box take them and the message that sets them.
#pragma once

#include "win/user32.h"

constexpr DWORD LBS_USETABSTOPS = 0x0080;
constexpr UINT LB_SETTABSTOPS = 0x0192;
