// The shipped description data (data/xpd/QELMAR_D.xpds with its included files) as one source
// text, with lines of it changed or left out: a model the shipped data does not describe, with all
// of the shipped data's texts, lists and rules.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace testing_support {

inline std::string ReadSourceFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each line of the shipped data, its included files read in place, passed to `edit`, which may
// change it; a line it answers false for is left out.
inline std::string ShippedDescriptionEdited(const std::filesystem::path& sourceDirectory,
                                            const std::function<bool(std::string& line)>& edit)
{
    std::istringstream main(ReadSourceFile(sourceDirectory / "QELMAR_D.xpds"));
    std::string text, line;
    const std::string include = "include \"";
    while (std::getline(main, line)) {
        if (line.rfind(include, 0) != 0) {
            if (edit(line)) text += line + "\n";
            continue;
        }
        const std::string name = line.substr(include.size(), line.find('"', include.size()) - include.size());
        std::istringstream part(ReadSourceFile(sourceDirectory / name));
        std::string partLine;
        while (std::getline(part, partLine))
            if (edit(partLine)) text += partLine + "\n";
    }
    return text;
}

// Changes the "FeatureSetting" switch `key` of a line to `value`, or (`value` null) leaves the
// line out; `found` is set when the line holds the switch.
inline bool EditSwitch(std::string& line, const std::string& key, const char* value, bool& found)
{
    const size_t at = line.find("\"" + key + "\" = \"");
    if (at == std::string::npos) return true;
    found = true;
    if (!value) return false;
    line = line.substr(0, at) + "\"" + key + "\" = \"" + value + "\"";
    return true;
}

// `value` null: the switch is left out of the data.
inline std::string ShippedDescriptionWithSwitch(const std::filesystem::path& sourceDirectory, const std::string& key,
                                                const char* value)
{
    bool replaced = false;
    std::string text = ShippedDescriptionEdited(
        sourceDirectory, [&](std::string& line) { return EditSwitch(line, key, value, replaced); });
    if (!replaced) throw std::runtime_error("the shipped data has no switch " + key);
    return text;
}

// The device option `key` left out of the model's list of device options ("DeviceOption"), and
// the switch `switchKey` set to `switchValue` (null: left out).
inline std::string ShippedDescriptionWithoutDeviceOption(const std::filesystem::path& sourceDirectory,
                                                         const std::string& key, const std::string& switchKey,
                                                         const char* switchValue)
{
    bool removed = false, switched = false;
    const std::string item = "item \"" + key + "\"";
    std::string text = ShippedDescriptionEdited(sourceDirectory, [&](std::string& line) {
        const size_t start = line.find_first_not_of(' ');
        if (start != std::string::npos && line.compare(start, item.size(), item) == 0 &&
            line.find("{ name", start) != std::string::npos) {
            removed = true;
            return false;
        }
        return EditSwitch(line, switchKey, switchValue, switched);
    });
    if (!removed) throw std::runtime_error("the shipped data has no device option " + key);
    if (!switched) throw std::runtime_error("the shipped data has no switch " + switchKey);
    return text;
}

}  // namespace testing_support
