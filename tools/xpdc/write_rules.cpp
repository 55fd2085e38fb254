// Writer of the constraint rule layout (240-byte header, 292-byte rule records, condition, code
// and action pools), and the entry points that parse a source and pick its writer.
#include <algorithm>

#include "compiler.h"
#include "image.h"

namespace xpdc {
namespace {

// The record size follows from the offsets written below: kind at 0, condition count at 4, code
// count at 12, two 132-byte blocks at 20 and 152, and the action count at 284. A condition is one
// such block: 64 bytes of feature, 64 of option and a 4-byte comparison.
constexpr uint32_t kRuleHeaderSize = 240;
constexpr uint32_t kRuleRecordSize = 292;
constexpr uint32_t kConditionSize = 132;

std::string BlockListing(const char* label, const RuleBlock& block, const SourcePos& pos)
{
    return std::string("  ") + label + " feature=\"" + EscapeWide(Utf8ToUtf16(block.feature, pos)) + "\" option=\"" +
           EscapeWide(Utf8ToUtf16(block.option, pos)) + "\" comparison=" + std::to_string(block.comparison) + "\n";
}

void PutWide(ByteImage& image, uint32_t at, const std::u16string& text)
{
    for (size_t i = 0; i < text.size(); ++i) image.Put16(at + static_cast<uint32_t>(2 * i), text[i]);
}

void PutBlock(ByteImage& image, uint32_t at, const RuleBlock& block, const SourcePos& pos)
{
    std::u16string feature = Utf8ToUtf16(block.feature, pos);
    std::u16string option = Utf8ToUtf16(block.option, pos);
    // Lengths are counted in UTF-16 units after conversion, so a character outside the basic plane
    // counts as two. Each key has a 64-byte slot; 31 units fill 62 bytes and leave the last unit
    // for a terminator.
    if (feature.size() > 31 || option.size() > 31)
        throw CompileError(pos, "expected feature and option keys of at most 31 characters");
    PutWide(image, at, feature);
    PutWide(image, at + 64, option);
    image.Put32(at + 128, block.comparison);
}

// Subtracting a constant keeps the numeric order, so rules sort by ascending kind: 1022 gives 0
// and 1024 gives 2.
int KindOrder(int32_t kind) { return kind - 1022; }

}  // namespace

// Works in two passes over a sorted copy of the rules. The first totals the pool sizes so that
// every array can be reserved, the second fills records and pools while building the text report
// in the same order.
CompiledFile WriteRules(const RuleSource& source)
{
    // The engine reads the rules of one kind as one contiguous run: keep the source order within
    // each kind and put the kinds in the order restriction, availability, hint, per-page.
    std::vector<Rule> rules = source.rules;
    // The sort must be stable, because std::sort could reorder rules of equal kind and lose their
    // source order.
    std::stable_sort(rules.begin(), rules.end(),
                     [](const Rule& a, const Rule& b) { return KindOrder(a.kind) < KindOrder(b.kind); });
    // The version text starts at 112 and the header ends at 240, so 127 bytes leave one of the 128
    // for a terminator.
    if (source.version.size() > 127) throw CompileError({}, "expected a constraint version of at most 127 characters");

    size_t conditions = 0, codes = 0, actions = 0;
    for (const Rule& rule : rules) {
        conditions += rule.conditions.size();
        codes += rule.codes.size();
        actions += rule.actions.size();
    }
    ByteImage image;
    image.Reserve(kRuleHeaderSize);
    uint32_t ruleArray = image.Reserve(kRuleRecordSize * rules.size());
    uint32_t conditionPool = image.Reserve(kConditionSize * conditions);
    uint32_t codePool = image.Reserve(4 * codes);
    uint32_t actionPool = image.Reserve(8 * actions);

    // The header holds four groups of count, offset and element size, for rules, conditions, codes
    // and actions, at 0, 12, 24 and 36.
    image.Put32(0, static_cast<int64_t>(rules.size()));
    image.Put32(4, ruleArray);
    image.Put32(8, kRuleRecordSize);
    image.Put32(12, static_cast<int64_t>(conditions));
    image.Put32(16, conditionPool);
    image.Put32(20, kConditionSize);
    image.Put32(24, static_cast<int64_t>(codes));
    image.Put32(28, codePool);
    image.Put32(32, 4);
    image.Put32(36, static_cast<int64_t>(actions));
    image.Put32(40, actionPool);
    image.Put32(44, 8);
    if (!source.version.empty()) {
        image.PutChars(48, "Ver_Cst");
        image.PutChars(112, source.version);
    }
    std::string report =
        "layout rules rules=" + std::to_string(rules.size()) + " conditions=" + std::to_string(conditions) +
        " codes=" + std::to_string(codes) + " actions=" + std::to_string(actions) +
        " version=" + (source.version.empty() ? std::string("-") : "\"" + EscapeAscii(source.version) + "\"") + "\n";

    // These cursors run on across rules and are never reset. A record stores only its counts, not
    // pool offsets, so a reader has to add up the counts of the earlier rules. If rule 0 has two
    // conditions, the first condition of rule 1 is pool element 2, at byte 264 of the pool. Pools
    // must therefore be filled in the sorted rule order.
    size_t conditionAt = 0, codeAt = 0, actionAt = 0;
    for (size_t r = 0; r < rules.size(); ++r) {
        const Rule& rule = rules[r];
        uint32_t at = ruleArray + static_cast<uint32_t>(kRuleRecordSize * r);
        image.Put32(at, rule.kind);
        image.Put8(at + 4, static_cast<int64_t>(rule.conditions.size()));
        image.Put32(at + 12, static_cast<int64_t>(rule.codes.size()));
        PutBlock(image, at + 20, rule.target, rule.pos);
        PutBlock(image, at + 152, rule.value, rule.pos);
        image.Put8(at + 284, static_cast<int64_t>(rule.actions.size()));
        report += "rule kind=" + std::to_string(rule.kind) + " conditions=" + std::to_string(rule.conditions.size()) +
                  " codes=" + std::to_string(rule.codes.size()) + " actions=" + std::to_string(rule.actions.size()) +
                  "\n";
        report += BlockListing("target", rule.target, rule.pos);
        report += BlockListing("value", rule.value, rule.pos);
        for (const RuleBlock& condition : rule.conditions) {
            PutBlock(image, conditionPool + static_cast<uint32_t>(kConditionSize * conditionAt++), condition, rule.pos);
            report += BlockListing("condition", condition, rule.pos);
        }
        std::string codeList;
        for (int32_t code : rule.codes) {
            image.Put32(codePool + static_cast<uint32_t>(4 * codeAt++), code);
            codeList += (codeList.empty() ? "" : ",") + std::to_string(code);
        }
        report += "  codes " + codeList + "\n";
        for (const auto& [code, value] : rule.actions) {
            uint32_t actionOffset = actionPool + static_cast<uint32_t>(8 * actionAt++);
            image.Put32(actionOffset, code);
            image.Put32(actionOffset + 4, value);
            report += "  action code=" + std::to_string(code) + " value=" + std::to_string(value) + "\n";
        }
    }
    return {image.Bytes(), report};
}

CompiledFile Compile(TokenStream& tokens)
{
    ParsedSource parsed = Parse(tokens);
    switch (parsed.layout) {
    case Layout::Description: return WriteDescription(parsed.description);
    case Layout::Rules: return WriteRules(parsed.rules);
    case Layout::Templates: return WriteTemplates(parsed.templates);
    }
    // Reached only if the layout matches none of the cases; the caller then gets an empty result
    // instead of an exception.
    return {};
}

CompiledFile CompileText(const std::string& name, const std::string& text)
{
    // Compile takes a non-const reference, so the stream needs a named variable here.
    TokenStream tokens = TokenStream::FromText(name, text);
    return Compile(tokens);
}

}  // namespace xpdc
