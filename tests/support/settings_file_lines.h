// A settings file's text with one key's value changed, as a person edits the file, and the number
// of the line that holds it, for the tests of what an import refuses.
#pragma once

#include <algorithm>
#include <string>

namespace testing_support {

struct ChangedSetting {
    std::string text;  // the file with the value changed; empty when the file has no such key
    int line = 0;      // the line of the key, counted from 1
};

// `file` (lines ended by CR LF) with the first line "KEY=..." after the first line holding
// "KEY=VALUE" instead.
inline ChangedSetting WithSetting(const std::string& file, const std::string& key, const std::string& value)
{
    const std::string start = "\r\n" + key + "=";
    const size_t at = file.find(start);
    if (at == std::string::npos) return {};
    const size_t end = file.find("\r\n", at + start.size());
    ChangedSetting changed;
    changed.text = file.substr(0, at + start.size()) + value + file.substr(end);
    changed.line = 2 + static_cast<int>(std::count(file.begin(), file.begin() + static_cast<long>(at), '\n'));
    return changed;
}

}  // namespace testing_support
