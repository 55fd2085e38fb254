// The note the constraint engine writes with OutputDebugStringW for each setting it changed in a
// pass that no person's change started (a sheet opened on settings the printer's rules do not
// allow), and its reading. The settings that follow others (the staple position the binding edge,
// the repeat direction the sheet's orientation) are noted the same way when they are brought in
// line by themselves. A person at the sheet sees such a change on the page; a program that passes
// settings through the sheet reads the notes to tell which rule or which other setting changed a
// setting and why.
#pragma once

#include <string>
#include <string_view>

// The note's fields, each without tabs or line breaks.
struct RulesNote {
    std::u16string key;     // the setting's key in the settings-key table, e.g. "nDuplex"
    std::u16string label;   // the setting's name as the sheet shows it, e.g. "Print Type"
    std::u16string reason;  // the rule's own text; empty when the rule carries none
    // The keys of the settings the change follows, separated by commas (e.g. "nBinding"); empty
    // for a rule's change.
    std::u16string causes;
    // The keys of the printer's device options the rule asks about, separated by commas (e.g.
    // "OpStaplerUnit"), when it asks about nothing else: the setting was changed because of what
    // the printer has installed, whatever the other settings are. Empty otherwise.
    std::u16string units;
};

// A note is one line: this start, then the fields separated by tabs (the causes only when there
// are any or units follow, the units only when there are any).
inline constexpr std::u16string_view kRulesNoteStart = u"rules changed a setting\t";

inline std::u16string Rules_FormatNote(const RulesNote& note)
{
    auto clean = [](std::u16string text) {
        for (char16_t& c : text)
            if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
        return text;
    };
    std::u16string line =
        std::u16string(kRulesNoteStart) + clean(note.key) + u'\t' + clean(note.label) + u'\t' + clean(note.reason);
    if (!note.causes.empty() || !note.units.empty()) line += u'\t' + clean(note.causes);
    if (!note.units.empty()) line += u'\t' + clean(note.units);
    return line + u'\n';
}

// False for a line that is no note.
inline bool Rules_ParseNote(std::u16string_view line, RulesNote& note)
{
    if (line.substr(0, kRulesNoteStart.size()) != kRulesNoteStart) return false;
    line.remove_prefix(kRulesNoteStart.size());
    if (!line.empty() && line.back() == u'\n') line.remove_suffix(1);
    const size_t first = line.find(u'\t');
    const size_t second = first == std::u16string_view::npos ? first : line.find(u'\t', first + 1);
    if (second == std::u16string_view::npos) return false;
    const size_t third = line.find(u'\t', second + 1);
    note.key = std::u16string(line.substr(0, first));
    note.label = std::u16string(line.substr(first + 1, second - first - 1));
    note.reason =
        std::u16string(line.substr(second + 1, third == std::u16string_view::npos ? third : third - second - 1));
    const size_t fourth = third == std::u16string_view::npos ? third : line.find(u'\t', third + 1);
    note.causes =
        third == std::u16string_view::npos
            ? std::u16string()
            : std::u16string(line.substr(third + 1, fourth == std::u16string_view::npos ? fourth : fourth - third - 1));
    note.units = fourth == std::u16string_view::npos ? std::u16string() : std::u16string(line.substr(fourth + 1));
    return !note.key.empty();
}
