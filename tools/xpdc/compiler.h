// The data compiler: turns a parsed source into the bytes of one of the binary layouts
// (description data, constraint rules, command templates) and a report listing what it wrote,
// in the form the test tree's independent dumper prints.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "source.h"

namespace xpdc {

struct CompiledFile {
    std::vector<uint8_t> bytes;
    std::string report;
};

CompiledFile WriteDescription(const DescriptionSource& source);
CompiledFile WriteRules(const RuleSource& source);
CompiledFile WriteTemplates(const TemplateFileSource& source);

// Parses and writes a whole source; throws CompileError with "file:line: expected ...".
CompiledFile Compile(TokenStream& tokens);
// The same for a source held in memory (tests).
CompiledFile CompileText(const std::string& name, const std::string& text);

}  // namespace xpdc
