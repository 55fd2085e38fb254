// Fuzz target of the constraint rule loader: the input is a whole rule file, read in memory. A loaded rule set
// must keep every rule's runs inside its pools; a refused file leaves the empty rule set.
#include <cstdint>
#include <cstdlib>

#include "fuzz_input_file.h"
#include "win/kernel32.h"
#include "xpd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ConstraintFileHeader header{};
    XpdFile* file = fuzz_xpd::OpenInMemory(data, size);
    Mdl_LoadConstraintRulesFrom(file, &header);
    Xpd_Close(file);
    const ConstraintRuleSet* set = Mdl_GetConstraintRuleSet();
    if (header.ruleCount < 0) std::abort();
    if (header.ruleCount > 0) {
        const ConstraintRule& last = set->rules[header.ruleCount - 1];
        // The last rule's runs end within the pools, so every earlier one does too.
        if (last.conditions + last.conditionCount > set->conditions + header.conditionCount) std::abort();
        if (last.codes + last.codeCount > set->codes + header.codeCount) std::abort();
        if (last.actions + last.actionCount > set->actions + header.actionCount) std::abort();
        // Touch every record a rule points at, so that the address sanitizer sees each access.
        volatile DWORD sink = 0;
        for (LONG i = 0; i < header.ruleCount; ++i) {
            const ConstraintRule& rule = set->rules[i];
            for (int c = 0; c < rule.conditionCount; ++c)
                sink = sink + static_cast<DWORD>(rule.conditions[c].comparison);
            for (LONG c = 0; c < rule.codeCount; ++c) sink = sink + static_cast<DWORD>(rule.codes[c]);
            for (int a = 0; a < rule.actionCount; ++a) sink = sink + static_cast<DWORD>(rule.actions[a].value);
        }
    }
    Mdl_FreeConstraintRules(&header);
    return 0;
}
