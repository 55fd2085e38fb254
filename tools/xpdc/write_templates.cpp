// Writer of the command template layout: 48-byte section entries chained from offset 8, then
// template items with their chained line records, chained version items and key/value pairs.
#include "compiler.h"
#include "image.h"

namespace xpdc {

// Reserves the header and the whole section directory first, then appends each section's payload
// in source order and stores its offsets back into the entry reserved for it. The header itself is
// filled last, and the report grows alongside the image.
CompiledFile WriteTemplates(const TemplateFileSource& source)
{
    auto checkName = [](const std::string& name, const SourcePos& pos, const char* what) {
        if (name.empty() || name.size() > 31)
            throw CompileError(pos, std::string("expected a ") + what + " of 1 to 31 characters");
        // The loop variable is unsigned because with a signed char, bytes from 0x80 up would be
        // negative and pass the comparison.
        for (unsigned char c : name) {
            if (c >= 0x80) throw CompileError(pos, std::string("expected an ASCII ") + what);
        }
    };
    ByteImage image;
    image.Reserve(8);
    std::vector<uint32_t> entries;
    // All entries are reserved before any payload, which keeps the directory contiguous and makes
    // the next entry's offset known when the chain is written.
    for (size_t i = 0; i < source.sections.size(); ++i) entries.push_back(image.Reserve(48));
    uint32_t directoryEnd = image.Size();
    std::string report = "layout templates sections=" + std::to_string(source.sections.size()) + "\n";
    for (size_t s = 0; s < source.sections.size(); ++s) {
        const SectionSource& section = source.sections[s];
        checkName(section.name, section.pos, "section name");
        uint32_t at = entries[s];
        image.PutChars(at, section.name);
        // The last entry links to the directory end, not to 0. With two sections at 8 and 56, the
        // links are 56 and 104, and the header also stores 104 at offset 4, so a reader can tell
        // where to stop.
        image.Put32(at + 36, s + 1 < entries.size() ? entries[s + 1] : directoryEnd);
        if (section.kind == SectionSource::Kind::Templates) {
            if (section.templates.size() > 512)
                throw CompileError(section.pos, "expected at most 512 templates in a section");
            uint32_t count = static_cast<uint32_t>(section.templates.size());
            // An empty section stores offset 0 in place of an array.
            uint32_t array = count ? image.Reserve(4 * count) : 0;
            image.Put32(at + 40, count);
            image.Put32(at + 44, array);
            report +=
                "section \"" + EscapeAscii(section.name) + "\" kind=templates items=" + std::to_string(count) + "\n";
            for (uint32_t t = 0; t < count; ++t) {
                const TemplateSource& entry = section.templates[t];
                checkName(entry.name, entry.pos, "template name");
                uint32_t item = image.Reserve(40);
                // Items are not adjacent, since each one is followed by its own lines and texts.
                // This offset array is what makes them reachable by index.
                image.Put32(array + 4 * t, item);
                image.PutChars(item, entry.name);
                image.Put32(item + 32, static_cast<int64_t>(entry.lines.size()));
                report +=
                    "  template \"" + EscapeAscii(entry.name) + "\" lines=" + std::to_string(entry.lines.size()) + "\n";
                std::vector<uint32_t> lines;
                // Every line record is reserved before the first text is appended, so the records
                // stay together and each can link forward to the next.
                for (size_t l = 0; l < entry.lines.size(); ++l) lines.push_back(image.Reserve(44));
                if (!lines.empty()) image.Put32(item + 36, lines[0]);
                for (size_t l = 0; l < entry.lines.size(); ++l) {
                    const TemplateLineSource& line = entry.lines[l];
                    checkName(line.name, line.pos, "line name");
                    // The stored size covers the whole text, so an embedded NUL would make it
                    // disagree with the length seen by a reader that stops at the terminator.
                    if (line.text.find('\0') != std::string::npos)
                        throw CompileError(line.pos, "expected a line text without NUL");
                    image.PutChars(lines[l], line.name);
                    // The size includes the terminator: the text "abc" is stored as 4.
                    image.Put32(lines[l] + 32, static_cast<int64_t>(line.text.size() + 1));
                    image.Put32(lines[l] + 36, image.Ascii(line.text));
                    // Unlike the section chain, this one ends with 0.
                    image.Put32(lines[l] + 40, l + 1 < lines.size() ? lines[l + 1] : 0);
                    report += "    line \"" + EscapeAscii(line.name) +
                              "\" size=" + std::to_string(line.text.size() + 1) + " text=\"" + EscapeAscii(line.text) +
                              "\"\n";
                }
            }
        } else if (section.kind == SectionSource::Kind::Chained) {
            uint32_t count = static_cast<uint32_t>(section.items.size());
            std::vector<uint32_t> items;
            for (uint32_t i = 0; i < count; ++i) items.push_back(image.Reserve(16));
            // A chained section keeps the offset of its first item at 32 in the entry, while the
            // other kinds put an array offset at 44.
            image.Put32(at + 32, items.empty() ? 0 : items[0]);
            image.Put32(at + 40, count);
            report +=
                "section \"" + EscapeAscii(section.name) + "\" kind=chained items=" + std::to_string(count) + "\n";
            for (uint32_t i = 0; i < count; ++i) {
                const Pair& pair = section.items[i];
                checkName(pair.key, pair.pos, "item key");
                std::u16string text = Utf8ToUtf16(pair.value, pair.pos);
                // The limit applies to UTF-16 units after conversion, not to the UTF-8 bytes of
                // the source.
                if (text.size() > 31) throw CompileError(pair.pos, "expected a version text of at most 31 characters");
                image.Put32(items[i], image.Ascii(pair.key));
                // An empty text gets offset 0 and no string is added to the image.
                image.Put32(items[i] + 8, text.empty() ? 0 : image.Wide(text));
                image.Put32(items[i] + 12, i + 1 < count ? items[i + 1] : 0);
                report += "  item key=\"" + EscapeAscii(pair.key) + "\" text=\"" + EscapeWide(text) + "\"\n";
            }
        } else {
            uint32_t array = image.Reserve(4);
            uint32_t list = image.Reserve(8);
            uint32_t count = static_cast<uint32_t>(section.items.size());
            uint32_t pairs = count ? image.Reserve(64 * count) : 0;
            // This counts the lists, not the pairs: the entry leads to a one-element array, that
            // element to a list header, and the header holds the pair count and the offset of the
            // pairs.
            image.Put32(at + 40, 1);
            image.Put32(at + 44, array);
            image.Put32(array, list);
            image.Put32(list, count);
            image.Put32(list + 4, pairs);
            report += "section \"" + EscapeAscii(section.name) + "\" kind=pairs items=" + std::to_string(count) + "\n";
            for (uint32_t i = 0; i < count; ++i) {
                // Each pair is a 64-byte record with the key in the first 32 bytes and the value
                // in the rest. The same builder supplies the report line, so listing and image
                // come from one set of fields.
                RecordBuilder record(64);
                record.Chars("key", 0, 32, section.items[i].key, section.items[i].pos);
                record.Chars("value", 32, 32, section.items[i].value, section.items[i].pos);
                record.WriteAt(image, pairs + 64 * i);
                report += "  pair " + record.Listing() + "\n";
            }
        }
    }
    image.Put32(4, directoryEnd);
    // The total size is final only after all sections have been appended, so this has to stay
    // behind the loop.
    image.Put32(0, image.Size());
    return {image.Bytes(), report};
}

}  // namespace xpdc
