// Parser of description sources: "strings" blocks of display texts, and "entry" blocks of one
// record kind each with items and their fields, pair lists, ranges and switch/case blocks.
// Which fields a kind takes, and the shape of their values, is the table below.
#include <algorithm>

#include "source.h"

namespace xpdc {
namespace {

// Value shapes: T display text (quoted or a text id), S quoted ASCII text, I number, x the word x.
struct FieldShape {
    // A pattern is read from left to right, one letter per value. "IS" wants a number and then a
    // quoted text.
    const char* name;
    const char* pattern;
};

// Ties a kind to the name it has in the source and to its fields. Empty itemFields mean that the
// kind holds pairs instead of fields, and a non-empty caseFields is what permits a "switch" inside
// its items.
struct KindShape {
    EntryKind kind;
    const char* name;
    std::vector<FieldShape> itemFields;
    std::vector<FieldShape> caseFields;  // fields inside "switch ... case"
};

// Eighteen numbers in a row. The shape table keeps a pointer into this string, so it has to live
// as long as the table and must not change.
const std::string kTable18(18, 'I');

// Built on the first call and then shared. The order matters in two places: ShapeOf falls back to
// the first row, and the error for an unknown kind lists the names in this order. A new kind needs
// a row here, and a branch in ReadEntryBody or ReadItem if its body is not made of items with
// fields.
const std::vector<KindShape>& KindShapes()
{
    static const std::vector<KindShape> shapes = {
        {EntryKind::Text, "text", {{"text", "T"}, {"value", "S"}}, {}},
        {EntryKind::Option, "option", {{"name", "T"}, {"id", "I"}, {"device", "S"}}, {}},
        {EntryKind::Tray,
         "tray",
         {{"name", "T"},
          {"id", "I"},
          {"present", "I"},
          {"value", "I"},
          {"device", "S"},
          {"text1", "S"},
          {"text2", "S"}},
         {}},
        {EntryKind::PaperSize,
         "paper",
         {{"name", "T"},
          {"alt", "T"},
          {"id", "I"},
          {"size", "IxI"},
          {"max", "IxI"},
          {"tableA", kTable18.c_str()},
          {"pair", "II"},
          {"margins", "IIII"},
          {"extra", "IIII"},
          {"pdl", "S"},
          {"reversebinding", "I"},
          {"value3", "I"},
          {"bookletbase", "S"},
          {"bookletid", "I"},
          {"bookletpage", "IxI"},
          {"bookletpdl", "S"},
          {"tableC", kTable18.c_str()}},
         {{"margins", "IIII"}}},
        {EntryKind::OutPaperSize,
         "outpaper",
         {{"name", "T"}, {"alt", "T"}, {"id", "I"}, {"size", "IxI"}, {"values", "II"}},
         {}},
        {EntryKind::Resolution, "resolution", {{"name", "T"}, {"dpi", "IxI"}, {"combined", "I"}, {"bits", "I"}}, {}},
        {EntryKind::TabPaper, "tabpaper", {{"name", "T"}, {"id", "I"}, {"layout", "III"}}, {}},
        {EntryKind::MachineInfo, "machine", {}, {}},
        {EntryKind::Country, "country", {{"language", "I"}}, {}},
        {EntryKind::Pairs, "pairs", {}, {}},
        {EntryKind::Range, "range", {{"min", "I"}, {"max", "I"}, {"default", "I"}}, {}},
        {EntryKind::KeyValue, "keyvalue", {}, {}},
        {EntryKind::Shop, "shop", {{"text", "T"}, {"value", "S"}, {"shop", "I"}}, {}},
        {EntryKind::Watermark,
         "watermark",
         {{"title", "T"},
          {"text", "T"},
          {"face", "T"},
          {"style", "I"},
          {"size", "I"},
          {"color", "I"},
          {"angle", "I"},
          {"position", "II"},
          {"frame", "I"},
          {"flags", "III"}},
         {}},
        {EntryKind::DeviceOption, "deviceoption", {{"name", "T"}}, {}},
        {EntryKind::CommandSets, "commandsets", {}, {}},
        // The rule of an edit field; its record starts as a range record does.
        {EntryKind::EditRule,
         "editrule",
         {{"min", "I"},
          {"max", "I"},
          {"default", "I"},
          {"unit", "I"},
          {"length", "II"},
          {"letters", "IS"},
          {"digits", "IS"},
          {"symbols", "IS"},
          {"wide", "IS"},
          {"check", "I"},
          {"rangemessage", "IIII"},
          {"lengthcheck", "IIII"}},
         {}},
    };
    return shapes;
}

// A kind without a row gets the first one, "text", so that callers can rely on a valid reference.
const KindShape& ShapeOf(EntryKind kind)
{
    for (const KindShape& shape : KindShapes()) {
        if (shape.kind == kind) return shape;
    }
    return KindShapes().front();
}

std::string ShapeNames(const std::vector<FieldShape>& fields)
{
    std::string names;
    for (const FieldShape& field : fields) names += (names.empty() ? "" : ", ") + std::string(field.name);
    return names;
}

// Reads one value for one pattern letter and keeps the position of its token for later messages. A
// letter without a case consumes nothing and gives an empty value; ReadField deals with x itself
// and does not pass it on.
Value ReadValue(TokenStream& tokens, char shape)
{
    Value value;
    value.pos = tokens.Peek().pos;
    switch (shape) {
    case 'I':
        value.kind = Value::Kind::Number;
        value.number = tokens.ExpectNumber("a number");
        break;
    case 'S':
        value.kind = Value::Kind::Text;
        value.text = tokens.ExpectText("a quoted text");
        break;
    case 'T':
        // An unquoted word is a text id. It is kept as a Word and not looked up here, so a
        // "strings" block may come after the entries that use it.
        if (tokens.Peek().kind == TokenKind::Word) {
            value.kind = Value::Kind::Word;
            value.text = tokens.Next().text;
        } else {
            value.kind = Value::Kind::Text;
            value.text = tokens.ExpectText("a quoted display text or a text id");
        }
        break;
    default: break;
    }
    return value;
}

// Reads one field "name values..." whose name is the next word; the name must be one of `allowed`.
Field ReadField(TokenStream& tokens, const std::vector<FieldShape>& allowed, const std::string& where)
{
    Field field;
    field.pos = tokens.Peek().pos;
    const Token& word = tokens.Peek();
    auto shape = std::find_if(allowed.begin(), allowed.end(),
                              [&](const FieldShape& s) { return word.kind == TokenKind::Word && word.text == s.name; });
    // An unknown field, a token that is no word and the end of the file all end here, with the
    // permitted names in the message.
    if (shape == allowed.end()) tokens.Fail("one of the fields " + ShapeNames(allowed) + " " + where);
    field.name = tokens.Next().text;
    // For the pattern "IxI", the source "size 10 x 20" stores the two values 10 and 20; the x is
    // checked and dropped. Later code can thus find a value by its index in the pattern without
    // the x.
    for (const char* p = shape->pattern; *p; ++p) {
        if (*p == 'x') tokens.Expect("x", "x between the two sizes of " + field.name);
        else field.values.push_back(ReadValue(tokens, *p));
    }
    return field;
}

// A pair "key = value"; both sides are quoted texts, words or numbers.
Pair ReadPair(TokenStream& tokens)
{
    // Numbers turn into decimal text, so 0x10 becomes "16" and +5 becomes "5". Quote a value whose
    // spelling has to survive.
    auto side = [&](const char* what) {
        const Token& token = tokens.Peek();
        if (token.kind == TokenKind::Number) return std::to_string(tokens.Next().number);
        if (token.kind == TokenKind::Word || token.kind == TokenKind::Text) return tokens.Next().text;
        tokens.Fail(what);
    };
    Pair pair;
    pair.pos = tokens.Peek().pos;
    pair.key = side("a key or }");
    tokens.Expect("=", "= between key and value");
    pair.value = side("a value after =");
    return pair;
}

// Accept gives false at the end of the file, and ReadPair then fails there, so a missing brace
// ends in an error and not in an endless loop. The other block loops of this parser end the same
// way.
std::vector<Pair> ReadPairBlock(TokenStream& tokens)
{
    std::vector<Pair> pairs;
    tokens.Expect("{", "{");
    while (!tokens.Accept("}")) pairs.push_back(ReadPair(tokens));
    return pairs;
}

// Reads "NAME { case VALUE { ... } ... }" after the word switch has been consumed. The cases are
// added to `item` in source order.
void ReadSwitch(TokenStream& tokens, const KindShape& shape, Item& item)
{
    item.switchName = tokens.ExpectWord("the name of the feature the values depend on");
    tokens.Expect("{", "{ after the switch name");
    while (!tokens.Accept("}")) {
        tokens.Expect("case", "case or }");
        Case entryCase;
        entryCase.selector.pos = tokens.Peek().pos;
        // The selector keeps its type: case 1 and case "1" give different kinds of selector.
        if (tokens.Peek().kind == TokenKind::Number) {
            entryCase.selector.kind = Value::Kind::Number;
            entryCase.selector.number = tokens.Next().number;
        } else {
            entryCase.selector.kind = Value::Kind::Text;
            entryCase.selector.text = tokens.ExpectText("a case value (number or quoted text)");
        }
        // A machine case holds free key and value pairs; for the other kinds a case takes the
        // fields listed in caseFields.
        if (shape.kind == EntryKind::MachineInfo) {
            entryCase.pairs = ReadPairBlock(tokens);
        } else {
            tokens.Expect("{", "{ after the case value");
            while (!tokens.Accept("}")) entryCase.fields.push_back(ReadField(tokens, shape.caseFields, "in a case"));
        }
        item.cases.push_back(entryCase);
    }
}

// Reads the part behind the word item, starting with the key. The kind decides which of three
// forms follows: a bare display text, a block of pairs, or a block of fields.
Item ReadItem(TokenStream& tokens, const KindShape& shape)
{
    Item item;
    item.pos = tokens.Peek().pos;
    item.key = tokens.ExpectText("the quoted key of the item");
    // The token kind is compared too, because a quoted "{" is a valid display text. The short form
    // is stored as a field named "text", so later code sees no difference from item "key" { text
    // "..." }.
    if (shape.kind == EntryKind::Text && !(tokens.Peek().kind == TokenKind::Punct && tokens.Peek().text == "{")) {
        Field text;  // short form: item "key" "display text"
        text.name = "text";
        text.pos = tokens.Peek().pos;
        text.values.push_back(ReadValue(tokens, 'T'));
        item.fields.push_back(text);
        return item;
    }
    if (shape.kind == EntryKind::MachineInfo || shape.kind == EntryKind::CommandSets) {
        item.pairs = ReadPairBlock(tokens);
        return item;
    }
    tokens.Expect("{", "{ or a display text after the item key");
    while (!tokens.Accept("}")) {
        // A kind without case fields does not take "switch" here; the word then reaches ReadField
        // and is refused as an unknown field.
        if (!shape.caseFields.empty() && tokens.Accept("switch")) ReadSwitch(tokens, shape, item);
        else
            item.fields.push_back(ReadField(tokens, shape.itemFields, "in an item of kind " + std::string(shape.name)));
    }
    return item;
}

// Needs entry.kind to be set, since the kind selects the grammar of the body. The order of the
// branches matters, as some words mean different things in different kinds.
void ReadEntryBody(TokenStream& tokens, Entry& entry)
{
    const KindShape& shape = ShapeOf(entry.kind);
    tokens.Expect("{", "{ after the entry kind");
    while (!tokens.Accept("}")) {
        // Tested before the keywords, so that words such as default, item or switch can be keys in
        // these entries.
        if (entry.kind == EntryKind::Pairs || entry.kind == EntryKind::KeyValue) {
            entry.pairs.push_back(ReadPair(tokens));
        } else if (entry.kind == EntryKind::Range || entry.kind == EntryKind::Country ||
                   entry.kind == EntryKind::EditRule) {
            // These kinds carry their fields directly, without items. The branch has to precede
            // the test for "default", which is a numeric field of range and editrule and not the
            // key of an item.
            entry.fields.push_back(
                ReadField(tokens, shape.itemFields, "in an entry of kind " + std::string(shape.name)));
        } else if (tokens.Accept("default")) {
            // Position of the key itself, so that a later message about the default can point at
            // it. The key is not compared with the items here, so it may name one that follows.
            entry.defaultPos = tokens.Peek().pos;
            entry.defaultKey = tokens.ExpectText("the quoted key of the default item");
        } else if (entry.kind == EntryKind::MachineInfo && tokens.Accept("switch")) {
            // switch OpMachine { case "OpMachine1" { ... } }: one machine item per case.
            Item holder;
            // The holder only carries the cases out of ReadSwitch. Each becomes an item of its own
            // with the selector as key, as if it had been written item "OpMachine1" { ... }.
            ReadSwitch(tokens, shape, holder);
            for (Case& c : holder.cases) {
                Item machine;
                machine.key = c.selector.text;
                machine.pos = c.selector.pos;
                machine.pairs = c.pairs;
                // ReadSwitch also accepts numbers as selectors, and those leave the selector text
                // empty. Without this test such a case would become a machine with an empty key.
                if (c.selector.kind != Value::Kind::Text)
                    throw CompileError(c.selector.pos, "expected a quoted machine name as case value");
                entry.items.push_back(machine);
            }
        } else {
            tokens.Expect("item", "item, default or }");
            entry.items.push_back(ReadItem(tokens, shape));
        }
    }
}

}  // namespace

const char* EntryKindName(EntryKind kind) { return ShapeOf(kind).name; }

// Returns the first field of that name, or null if there is none. ReadField does not refuse
// repeated names, so code that wants the repeats has to go through `fields` itself. The pointer is
// valid only while `fields` stays unchanged.
const Field* Item::Find(const std::string& name) const
{
    for (const Field& field : fields) {
        if (field.name == name) return &field;
    }
    return nullptr;
}

const Field* Entry::Find(const std::string& name) const
{
    for (const Field& field : fields) {
        if (field.name == name) return &field;
    }
    return nullptr;
}

DescriptionSource ParseDescription(TokenStream& tokens)
{
    DescriptionSource source;
    while (!tokens.AtEnd()) {
        // A copy, because Include inserts into the token list and would invalidate a reference. It
        // is the position of the statement's first word.
        SourcePos pos = tokens.Peek().pos;
        if (tokens.Accept("include")) {
            // The name is consumed before Include runs, so the new tokens land right behind the
            // statement and this loop reads them next. The included file may hold whole top-level
            // statements, but no "layout" line of its own.
            tokens.Include(tokens.ExpectText("the quoted name of the file to include"), pos);
        } else if (tokens.Accept("strings")) {
            tokens.Expect("{", "{ after strings");
            while (!tokens.Accept("}")) {
                SourcePos at = tokens.Peek().pos;
                std::string id = tokens.ExpectWord("a text id or }");
                tokens.Expect("=", "= after the text id");
                DisplayText text{tokens.ExpectText("the quoted display text"), at};
                // There is one table for the whole source, so an id defined twice is refused even
                // if the two lie in different blocks or included files.
                if (!source.texts.emplace(id, text).second)
                    throw CompileError(at, "expected a text id not defined before (\"" + id + "\")");
            }
        } else if (tokens.Accept("entry")) {
            Entry entry;
            entry.pos = pos;
            entry.name = tokens.ExpectText("the quoted entry name");
            std::string kindName = tokens.ExpectWord("the record kind of the entry");
            auto shape = std::find_if(KindShapes().begin(), KindShapes().end(),
                                      [&](const KindShape& s) { return kindName == s.name; });
            if (shape == KindShapes().end()) {
                std::string names;
                for (const KindShape& s : KindShapes()) names += (names.empty() ? "" : ", ") + std::string(s.name);
                throw CompileError(pos, "expected a record kind (" + names + "), not \"" + kindName + "\"");
            }
            // Must be set before the body is read, because ReadEntryBody chooses its grammar by
            // it.
            entry.kind = shape->kind;
            ReadEntryBody(tokens, entry);
            source.entries.push_back(entry);
        } else {
            tokens.Fail("include, strings or entry");
        }
    }
    return source;
}

}  // namespace xpdc
