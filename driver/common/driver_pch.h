// The standard library's and the platform's headers that most driver sources include, compiled
// once per library (see qelmar_precompiled_header) rather than read again by every source.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win/kernel32.h"
#include "win/types.h"
#include "win/wstr.h"
