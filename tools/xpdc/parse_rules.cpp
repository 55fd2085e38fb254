// Parsers of rule sources (rules with a target, a value, a condition in "and"/"or" form and
// actions) and of template sources (sections of templates with named lines, chained version
// items, key/value pairs), and the top-level "layout" statement.
#include <map>

#include "source.h"

namespace xpdc {
namespace {

// These operator codes share one list with the condition indexes. ReadRule's conditions are
// limited to 255, so an index is at most 254 and cannot be mistaken for an operator.
constexpr int32_t kCodeAnd = 1003;
constexpr int32_t kCodeOr = 1004;
constexpr int32_t kCodeEnd = 1017;
// The evaluator reduces a condition on a stack of this many truth values.
constexpr int kStackDepth = 20;

// The deepest stack the condition's postfix list needs.
int StackDepth(const std::vector<int32_t>& codes)
{
    // A condition index pushes one truth value; an operator takes two and leaves one, a net change
    // of -1. For a and (b or c) the list is 0 1 2 or and, with depths 1 2 3 2 1, so the result is
    // 3. The chain a and b and c gives 0 1 and 2 and, and needs only 2.
    int depth = 0, deepest = 0;
    for (int32_t code : codes) {
        if (code == kCodeEnd) break;
        depth += code == kCodeAnd || code == kCodeOr ? -1 : 1;
        if (depth > deepest) deepest = depth;
    }
    return deepest;
}

const std::map<std::string, int32_t>& RuleKinds()
{
    static const std::map<std::string, int32_t> kinds = {
        {"restriction", 1022}, {"availability", 1023}, {"hint", 1024}, {"perpage", 1025}};
    return kinds;
}

// None of the codes is 0, which lets AcceptComparison use 0 for "no comparison". A new operator
// also has to be known to the scanner as punctuation.
const std::map<std::string, int32_t>& Comparisons()
{
    static const std::map<std::string, int32_t> codes = {{"=", 1005}, {"!=", 1006}, {"<", 1009},
                                                         {">", 1010}, {"<=", 1011}, {">=", 1013}};
    return codes;
}

const std::map<std::string, int32_t>& Actions()
{
    static const std::map<std::string, int32_t> codes = {
        {"lock", 1028}, {"message", 1029}, {"unavailable", 1030}, {"stopicon", 1031}, {"evaluate", 1032}};
    return codes;
}

// A comparison operator, or 0 when the next token is none.
int32_t AcceptComparison(TokenStream& tokens)
{
    const Token& token = tokens.Peek();
    if (token.kind != TokenKind::Punct) return 0;
    auto found = Comparisons().find(token.text);
    if (found == Comparisons().end()) return 0;
    tokens.Next();
    return found->second;
}

// "FEATURE [op OPTION]"
RuleBlock ReadBlock(TokenStream& tokens, const std::string& what)
{
    // Without an operator the comparison stays 0 and no option is read, so a target or value may
    // name just a feature.
    RuleBlock block;
    block.feature = tokens.ExpectText("the quoted feature of the " + what);
    block.comparison = AcceptComparison(tokens);
    if (block.comparison != 0) block.option = tokens.ExpectText("the quoted option key after the comparison");
    return block;
}

// Recursive descent that writes the condition in postfix order: Any handles "or", All handles
// "and", Primary a comparison or a parenthesis. Since Any is built from All, "and" binds tighter:
// a or b and c gives 0 1 2 and or. Parentheses leave no code of their own and show only in the
// order.
class ConditionParser {
public:
    ConditionParser(TokenStream& tokens, Rule& rule) : tokens_(tokens), rule_(rule) {}

    void Any()
    {
        All();
        while (tokens_.Accept("or")) {
            All();
            // Written after both operands, as postfix order requires. A chain is grouped from the
            // left, which keeps the stack shallow.
            rule_.codes.push_back(kCodeOr);
        }
    }

private:
    void All()
    {
        Primary();
        while (tokens_.Accept("and")) {
            Primary();
            rule_.codes.push_back(kCodeAnd);
        }
    }

    void Primary()
    {
        if (tokens_.Accept("(")) {
            // Starts again at the lowest precedence, so an "or" inside the parentheses is complete
            // before an "and" outside them.
            Any();
            tokens_.Expect(")", ") to close the condition");
            return;
        }
        RuleBlock condition;
        // Taken before the comparison is read, so that the limit error points at its start.
        SourcePos pos = tokens_.Peek().pos;
        condition.feature = tokens_.ExpectText("a quoted feature or ( in the condition");
        condition.comparison = AcceptComparison(tokens_);
        // In a condition the comparison is required, unlike in a target or value.
        if (condition.comparison == 0) tokens_.Fail("a comparison (= != < > <= >=) after the feature");
        condition.option = tokens_.ExpectText("the quoted option key of the condition");
        // Tested before the push, so the highest index is 254.
        if (rule_.conditions.size() >= 255) throw CompileError(pos, "expected at most 255 conditions in a rule");
        // The code is the index that the condition gets from the push on the next line, so the two
        // lines must keep this order.
        rule_.codes.push_back(static_cast<int32_t>(rule_.conditions.size()));
        rule_.conditions.push_back(condition);
    }

    TokenStream& tokens_;
    Rule& rule_;
};

// Reads a rule from its kind to the closing brace. The statements inside may come in any order,
// and actions keep the order of the source.
Rule ReadRule(TokenStream& tokens)
{
    Rule rule;
    rule.pos = tokens.Peek().pos;
    std::string kind = tokens.ExpectWord("the rule kind (restriction, availability, hint, perpage)");
    auto found = RuleKinds().find(kind);
    if (found == RuleKinds().end())
        throw CompileError(rule.pos, "expected the rule kind restriction, availability, hint or perpage");
    rule.kind = found->second;
    tokens.Expect("{", "{ after the rule kind");
    while (!tokens.Accept("}")) {
        SourcePos pos = tokens.Peek().pos;
        std::string word = tokens.ExpectWord("target, value, when, an action or }");
        if (word == "target") {
            rule.target = ReadBlock(tokens, "target");
        } else if (word == "value") {
            rule.value = ReadBlock(tokens, "value");
        } else if (word == "when") {
            // A condition that was read has left at least one code, so an empty list means no
            // "when" so far. This works because the end code is added only after the loop.
            if (!rule.codes.empty()) throw CompileError(pos, "expected one when per rule");
            ConditionParser(tokens, rule).Any();
        } else if (Actions().count(word)) {
            // The lock action takes no number and is stored with 0; the other actions need one.
            int32_t value = word == "lock" ? 0 : static_cast<int32_t>(tokens.ExpectNumber("the number after " + word));
            if (rule.actions.size() >= 255) throw CompileError(pos, "expected at most 255 actions in a rule");
            rule.actions.emplace_back(Actions().at(word), value);
        } else {
            throw CompileError(
                pos, "expected target, value, when or an action (lock, message, unavailable, stopicon, evaluate)");
        }
    }
    // Counts waiting truth values, not parentheses: ((a)) needs a depth of 1. A long chain of
    // "and" stays at 2, while 21 terms that each open a parenthesis behind "and" need 21 and are
    // refused.
    if (StackDepth(rule.codes) > kStackDepth)
        throw CompileError(rule.pos,
                           "expected a condition that nests at most " + std::to_string(kStackDepth) + " terms deep");
    // Added to each rule, so a rule without "when" has a list with just this code.
    rule.codes.push_back(kCodeEnd);
    return rule;
}

// `pos` is the place of the word section, which the caller has already consumed. The section kind
// selects one of three grammars for the block.
SectionSource ReadSection(TokenStream& tokens, const SourcePos& pos)
{
    SectionSource section;
    section.pos = pos;
    section.name = tokens.ExpectText("the quoted section name");
    std::string kind = tokens.ExpectWord("the section kind (templates, chained, pairs)");
    tokens.Expect("{", "{ after the section kind");
    if (kind == "templates") {
        section.kind = SectionSource::Kind::Templates;
        while (!tokens.Accept("}")) {
            TemplateSource entry;
            entry.pos = tokens.Peek().pos;
            tokens.Expect("template", "template or }");
            entry.name = tokens.ExpectText("the quoted template name");
            tokens.Expect("{", "{ after the template name");
            while (!tokens.Accept("}")) {
                TemplateLineSource line;
                line.pos = tokens.Peek().pos;
                tokens.Expect("line", "line or }");
                line.name = tokens.ExpectText("the quoted line name");
                // A text in single quotes comes through without escape handling, which suits lines
                // that contain backslashes.
                line.text = tokens.ExpectText("the quoted line text");
                entry.lines.push_back(line);
            }
            section.templates.push_back(entry);
        }
    } else if (kind == "chained") {
        section.kind = SectionSource::Kind::Chained;
        while (!tokens.Accept("}")) {
            Pair item;
            item.pos = tokens.Peek().pos;
            tokens.Expect("item", "item or }");
            item.key = tokens.ExpectText("the quoted item key");
            item.value = tokens.ExpectText("the quoted item text");
            // Chained items and pairs share this list; section.kind tells which of the two it
            // holds.
            section.items.push_back(item);
        }
    } else if (kind == "pairs") {
        section.kind = SectionSource::Kind::Pairs;
        while (!tokens.Accept("}")) {
            Pair pair;
            pair.pos = tokens.Peek().pos;
            // Key and value have to be quoted here; bare words and numbers are refused.
            pair.key = tokens.ExpectText("a quoted key or }");
            tokens.Expect("=", "= between key and value");
            pair.value = tokens.ExpectText("a quoted value");
            section.items.push_back(pair);
        }
    } else {
        throw CompileError(pos, "expected the section kind templates, chained or pairs");
    }
    return section;
}

}  // namespace

RuleSource ParseRules(TokenStream& tokens)
{
    RuleSource source;
    while (!tokens.AtEnd()) {
        // Copied, because an include changes the token list. It serves as the position of the
        // include.
        SourcePos pos = tokens.Peek().pos;
        if (tokens.Accept("include")) tokens.Include(tokens.ExpectText("the quoted name of the file to include"), pos);
        else if (tokens.Accept("version")) source.version = tokens.ExpectText("the quoted constraint version");
        else if (tokens.Accept("rule")) source.rules.push_back(ReadRule(tokens));
        else tokens.Fail("include, version or rule");
    }
    return source;
}

TemplateFileSource ParseTemplates(TokenStream& tokens)
{
    TemplateFileSource source;
    while (!tokens.AtEnd()) {
        // Also passed to ReadSection, which starts reading behind the word section and could not
        // find its position itself.
        SourcePos pos = tokens.Peek().pos;
        if (tokens.Accept("include")) tokens.Include(tokens.ExpectText("the quoted name of the file to include"), pos);
        else if (tokens.Accept("section")) source.sections.push_back(ReadSection(tokens, pos));
        else tokens.Fail("include or section");
    }
    return source;
}

// The layout statement must be the very first tokens of the source, before any include, because it
// decides which parser reads the rest. Only the member that belongs to parsed.layout is filled;
// the others keep their defaults, so check the layout before using one.
ParsedSource Parse(TokenStream& tokens)
{
    ParsedSource parsed;
    tokens.Expect("layout", "layout at the start of the source");
    std::string layout = tokens.ExpectWord("the layout description, rules or templates");
    if (layout == "description") {
        parsed.layout = Layout::Description;
        parsed.description = ParseDescription(tokens);
    } else if (layout == "rules") {
        parsed.layout = Layout::Rules;
        parsed.rules = ParseRules(tokens);
    } else if (layout == "templates") {
        parsed.layout = Layout::Templates;
        parsed.templates = ParseTemplates(tokens);
    } else {
        tokens.Fail("the layout description, rules or templates");
    }
    return parsed;
}

}  // namespace xpdc
