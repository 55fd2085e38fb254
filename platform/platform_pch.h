// The standard library's, the system's and the platform's own headers that most platform sources
// include, compiled once per library (see qelmar_precompiled_header) rather than read again by
// every source.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/errors.h"
#include "win/kernel32.h"
#include "win/wstr.h"
