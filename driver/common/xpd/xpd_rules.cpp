// Loader of the constraint rule file: reads the header, the rule records and the three pools,
// checks that every block lies in the file and that the rules' runs stay within their pools,
// and links each rule to its run. A file that fails a check is refused whole.
#include "xpd/xpd_rules.h"

#include <cstring>

#include "sibling.h"
#include "win/kernel32.h"
#include "xpd/xpd_file.h"

namespace {

ConstraintRuleSet ruleSet{};

void* AllocateZeroed(uint64_t bytes)
{
    // Always at least one record's room, so that a block with count 0 is still present.
    if (bytes == 0) bytes = 1;
    if (bytes > 0x7FFFFFFFull) return nullptr;
    return GlobalAlloc(GPTR, static_cast<SIZE_T>(bytes));
}

void FreeBlock(void* block)
{
    if (block) GlobalFree(block);
}

void FreeRuleSet()
{
    FreeBlock(ruleSet.rules);
    FreeBlock(ruleSet.conditions);
    FreeBlock(ruleSet.codes);
    FreeBlock(ruleSet.actions);
    ruleSet = {};
}

// The counts are non-negative and every block lies wholly within the file.
bool HeaderFits(const XpdFile* file, const ConstraintFileHeader& header)
{
    if (header.ruleCount < 0 || header.conditionCount < 0 || header.codeCount < 0 || header.actionCount < 0)
        return false;
    return Xpd_Fits(file, 0, 1, sizeof(ConstraintFileHeader)) &&
           Xpd_Fits(file, header.ruleArray, static_cast<DWORD>(header.ruleCount), sizeof(ConstraintRuleRecord)) &&
           Xpd_Fits(file, header.conditionPool, static_cast<DWORD>(header.conditionCount),
                    sizeof(ConstraintCondition)) &&
           Xpd_Fits(file, header.codePool, static_cast<DWORD>(header.codeCount), sizeof(LONG)) &&
           Xpd_Fits(file, header.actionPool, static_cast<DWORD>(header.actionCount), sizeof(ConstraintAction));
}

// The rules take their runs one after the other from the start of each pool; together they must
// not need more records than a pool holds, so that no rule points outside its pool.
bool RunsFitPools(const ConstraintRuleRecord* records, const ConstraintFileHeader& header)
{
    uint64_t conditions = 0, codes = 0, actions = 0;
    for (LONG i = 0; i < header.ruleCount; ++i) {
        if (records[i].codeCount < 0) return false;
        conditions += records[i].conditionCount;
        codes += static_cast<uint64_t>(records[i].codeCount);
        actions += records[i].actionCount;
    }
    return conditions <= static_cast<uint64_t>(header.conditionCount) &&
           codes <= static_cast<uint64_t>(header.codeCount) && actions <= static_cast<uint64_t>(header.actionCount);
}

bool ReadBlock(XpdFile* file, DWORD offset, void* out, uint64_t bytes)
{
    if (bytes == 0) return true;
    return Xpd_Read(file, out, static_cast<DWORD>(bytes), offset) == bytes;
}

void LinkRules(const ConstraintRuleRecord* records, LONG count)
{
    ConstraintCondition* conditions = ruleSet.conditions;
    LONG* codes = ruleSet.codes;
    ConstraintAction* actions = ruleSet.actions;
    for (LONG i = 0; i < count; ++i) {
        const ConstraintRuleRecord& record = records[i];
        ConstraintRule& rule = ruleSet.rules[i];
        rule.kind = record.kind;
        rule.conditionCount = record.conditionCount;
        rule.codeCount = record.codeCount;
        rule.target = record.target;
        rule.value = record.value;
        rule.actionCount = record.actionCount;
        rule.conditions = conditions;
        rule.codes = codes;
        rule.actions = actions;
        conditions += record.conditionCount;
        codes += record.codeCount;
        actions += record.actionCount;
    }
}

// Reads and links the rules of an open file; false when the file is malformed or memory is short.
bool LoadRules(XpdFile* file, ConstraintFileHeader* header)
{
    ConstraintFileHeader read{};
    if (Xpd_Read(file, &read, sizeof(read), 0) != sizeof(read) || !HeaderFits(file, read)) return false;
    uint64_t ruleBytes = static_cast<uint64_t>(read.ruleCount) * sizeof(ConstraintRuleRecord);
    auto* records = static_cast<ConstraintRuleRecord*>(AllocateZeroed(ruleBytes));
    ruleSet.rules =
        static_cast<ConstraintRule*>(AllocateZeroed(static_cast<uint64_t>(read.ruleCount) * sizeof(ConstraintRule)));
    ruleSet.conditions = static_cast<ConstraintCondition*>(
        AllocateZeroed(static_cast<uint64_t>(read.conditionCount) * sizeof(ConstraintCondition)));
    ruleSet.codes = static_cast<LONG*>(AllocateZeroed(static_cast<uint64_t>(read.codeCount) * sizeof(LONG)));
    ruleSet.actions = static_cast<ConstraintAction*>(
        AllocateZeroed(static_cast<uint64_t>(read.actionCount) * sizeof(ConstraintAction)));
    bool ok = records && ruleSet.rules && ruleSet.conditions && ruleSet.codes && ruleSet.actions &&
              ReadBlock(file, read.ruleArray, records, ruleBytes) &&
              ReadBlock(file, read.conditionPool, ruleSet.conditions,
                        static_cast<uint64_t>(read.conditionCount) * sizeof(ConstraintCondition)) &&
              ReadBlock(file, read.codePool, ruleSet.codes, static_cast<uint64_t>(read.codeCount) * sizeof(LONG)) &&
              ReadBlock(file, read.actionPool, ruleSet.actions,
                        static_cast<uint64_t>(read.actionCount) * sizeof(ConstraintAction)) &&
              RunsFitPools(records, read);
    if (ok) {
        LinkRules(records, read.ruleCount);
        *header = read;
    }
    FreeBlock(records);
    return ok;
}

}  // namespace

const ConstraintRuleSet* Mdl_GetConstraintRuleSet() { return &ruleSet; }

void Mdl_FreeConstraintRules(ConstraintFileHeader* header)
{
    FreeRuleSet();
    if (header) std::memset(header, 0, sizeof(*header));
}

void Mdl_SetEmptyConstraintRules(ConstraintFileHeader* header)
{
    Mdl_FreeConstraintRules(header);
    ruleSet.rules = static_cast<ConstraintRule*>(AllocateZeroed(sizeof(ConstraintRule)));
    ruleSet.conditions = static_cast<ConstraintCondition*>(AllocateZeroed(sizeof(ConstraintCondition)));
    ruleSet.codes = static_cast<LONG*>(AllocateZeroed(sizeof(LONG)));
    ruleSet.actions = static_cast<ConstraintAction*>(AllocateZeroed(sizeof(ConstraintAction)));
    if (!ruleSet.rules || !ruleSet.conditions || !ruleSet.codes || !ruleSet.actions) {
        FreeRuleSet();
        return;
    }
    ruleSet.rules->conditions = ruleSet.conditions;
    ruleSet.rules->codes = ruleSet.codes;
    ruleSet.rules->actions = ruleSet.actions;
}

void Mdl_LoadConstraintFileFrom(LPCWSTR path, ConstraintFileHeader* header)
{
    if (!header) return;
    XpdFile* file = Xpd_Open(path, 0);
    Mdl_LoadConstraintRulesFrom(file, header);
    Xpd_Close(file);
}

void Mdl_LoadConstraintRulesFrom(XpdFile* file, ConstraintFileHeader* header)
{
    if (!header) return;
    FreeRuleSet();
    if (!file || !LoadRules(file, header)) Mdl_SetEmptyConstraintRules(header);
}

void Mdl_LoadConstraintFile(HMODULE self, ConstraintFileHeader* header)
{
    WCHAR path[MAX_PATH];
    if (!Drv_SiblingPath(self, u"QELMAR_C.XPD", path, MAX_PATH)) {
        Mdl_SetEmptyConstraintRules(header);
        return;
    }
    Mdl_LoadConstraintFileFrom(path, header);
}
