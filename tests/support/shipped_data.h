// The shipped description data (data/xpd/QELMAR_D.xpds with its included files) as one source
// text, with one "FeatureSetting" switch given another value or left out: a model the shipped
// data does not describe, with all of the shipped data's texts, lists and rules.
#pragma once

#include <filesystem>
#include <fstream>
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

// `value` null: the switch is left out of the data.
inline std::string ShippedDescriptionWithSwitch(const std::filesystem::path& sourceDirectory, const std::string& key,
                                                const char* value)
{
    std::istringstream main(ReadSourceFile(sourceDirectory / "QELMAR_D.xpds"));
    std::string text, line;
    const std::string include = "include \"";
    bool replaced = false;
    while (std::getline(main, line)) {
        if (line.rfind(include, 0) != 0) {
            text += line + "\n";
            continue;
        }
        const std::string name = line.substr(include.size(), line.find('"', include.size()) - include.size());
        std::istringstream part(ReadSourceFile(sourceDirectory / name));
        std::string partLine;
        while (std::getline(part, partLine)) {
            const size_t at = partLine.find("\"" + key + "\" = \"");
            if (at != std::string::npos) {
                replaced = true;
                if (!value) continue;
                partLine = partLine.substr(0, at) + "\"" + key + "\" = \"" + value + "\"";
            }
            text += partLine + "\n";
        }
    }
    if (!replaced) throw std::runtime_error("the shipped data has no switch " + key);
    return text;
}

}  // namespace testing_support
