// The parsed data sources: a description file (entries of one record kind each, with items,
// fields, pairs and switch/case blocks), a rule file and a template file. The parsers check the
// shape of the text; the writers check values against the binary layouts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "lexer.h"

namespace xpdc {

// ---- Description files (QELMAR_D.XPD, QELMAR__.XPD) ----

enum class EntryKind {
    Text,
    Option,
    Tray,
    PaperSize,
    OutPaperSize,
    Resolution,
    TabPaper,
    MachineInfo,
    Country,
    Pairs,
    Range,
    KeyValue,
    Shop,
    Watermark,
    DeviceOption,
    CommandSets,
    EditRule,
};

struct Value {
    enum class Kind { Number, Text, Word } kind = Kind::Number;
    int64_t number = 0;
    std::string text;  // a quoted text, or the word (a display text id)
    SourcePos pos;
};

struct Field {
    std::string name;
    std::vector<Value> values;
    SourcePos pos;
};

struct Pair {
    std::string key;
    std::string value;
    SourcePos pos;
};

// One case of a switch: the selector value and the fields or pairs that depend on it.
struct Case {
    Value selector;
    std::vector<Field> fields;
    std::vector<Pair> pairs;
};

struct Item {
    std::string key;
    SourcePos pos;
    std::vector<Field> fields;
    std::vector<Pair> pairs;  // machine items and command sets
    std::string switchName;   // the feature a switch depends on ("Resolution")
    std::vector<Case> cases;

    const Field* Find(const std::string& name) const;
};

struct Entry {
    std::string name;
    EntryKind kind = EntryKind::Text;
    SourcePos pos;
    std::string defaultKey;
    SourcePos defaultPos;
    std::vector<Item> items;
    std::vector<Pair> pairs;    // pair and key/value entries
    std::vector<Field> fields;  // range and country entries

    const Field* Find(const std::string& name) const;
};

struct DisplayText {
    std::string text;  // UTF-8
    SourcePos pos;
};

struct DescriptionSource {
    std::vector<Entry> entries;
    std::map<std::string, DisplayText> texts;  // display texts by id
};

// ---- Rule files (QELMAR_C.XPD) ----

struct RuleBlock {
    std::string feature;
    std::string option;
    int32_t comparison = 0;
};

struct Rule {
    int32_t kind = 0;
    SourcePos pos;
    RuleBlock target;
    RuleBlock value;
    std::vector<RuleBlock> conditions;
    std::vector<int32_t> codes;  // postfix: condition indexes, 1003 AND, 1004 OR, 1017 end
    std::vector<std::pair<int32_t, int32_t>> actions;
};

struct RuleSource {
    std::string version;  // empty: no "Ver_Cst" tag
    std::vector<Rule> rules;
};

// ---- Template files (QELMAR_M.XPD) ----

struct TemplateLineSource {
    std::string name;
    std::string text;
    SourcePos pos;
};

struct TemplateSource {
    std::string name;
    std::vector<TemplateLineSource> lines;
    SourcePos pos;
};

struct SectionSource {
    enum class Kind { Templates, Chained, Pairs } kind = Kind::Templates;
    std::string name;
    SourcePos pos;
    std::vector<TemplateSource> templates;
    std::vector<Pair> items;  // chained items (key, UTF-8 text) or pairs
};

struct TemplateFileSource {
    std::vector<SectionSource> sections;
};

// ---- Parsing ----

enum class Layout { Description, Rules, Templates };

struct ParsedSource {
    Layout layout = Layout::Description;
    DescriptionSource description;
    RuleSource rules;
    TemplateFileSource templates;
};

// Parses a whole source: "layout description|rules|templates" first, then its statements.
ParsedSource Parse(TokenStream& tokens);
DescriptionSource ParseDescription(TokenStream& tokens);
RuleSource ParseRules(TokenStream& tokens);
TemplateFileSource ParseTemplates(TokenStream& tokens);

const char* EntryKindName(EntryKind kind);

}  // namespace xpdc
