// Reader of the "qdoc" drawing format (described in win/engine_document.h): one statement a
// line, checked as it is read, with the first fault reported as "<file>:<line>: expected ...".
#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <sstream>

#include <fcntl.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include "win/engine_document.h"
#include "win/wstr.h"

namespace platform::engine {
namespace {

// Limits of what a document may ask for; beyond them a value is refused, not attempted.
constexpr double kMaxPageSize = 14400;     // points: 200 inches
constexpr double kMaxCoordinate = 100000;  // points, either sign
constexpr double kMaxPenWidth = 1000;      // points
constexpr size_t kMaxDashes = 16;
constexpr double kMaxFontSize = 1000;       // points
constexpr int kMaxImageSide = 8192;         // pixels
constexpr size_t kMaxLineLength = 1 << 20;  // characters

struct Token {
    std::string text;
    bool quoted = false;
};

class Failure {
public:
    explicit Failure(std::string what) : what_(std::move(what)) {}
    const std::string& what() const { return what_; }

private:
    std::string what_;
};

// Splits a statement into words and quoted texts, replacing `tokens` (whose room is kept from
// line to line). Outside quotes a '#' followed by a blank or the end of the line starts a
// comment; any other '#' begins a word (a colour).
void Tokenize(std::string_view line, std::vector<Token>& tokens)
{
    tokens.clear();
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#' &&
                   (i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t' || line[i + 1] == '\r')) {
            break;
        } else if (c == '"') {
            Token token{"", true};
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\') {
                    if (i >= line.size() || (line[i] != '"' && line[i] != '\\'))
                        throw Failure("\\\" or \\\\ after a backslash");
                    d = line[i++];
                }
                token.text.push_back(d);
            }
            if (!closed) throw Failure("a closing quote");
            tokens.push_back(std::move(token));
        } else {
            size_t end = line.find_first_of(" \t\r\"", i);
            if (end == std::string_view::npos) end = line.size();
            tokens.push_back({std::string(line.substr(i, end - i)), false});
            i = end;
        }
    }
}

// Reads the words of one statement in order, failing with what was expected. The tokens stay
// the caller's.
class Statement {
public:
    explicit Statement(const std::vector<Token>& tokens) : tokens_(tokens) {}

    bool AtEnd() const { return next_ >= tokens_.size(); }
    const std::string& Keyword() const { return tokens_.front().text; }
    bool PeekWord(std::string_view word) const
    {
        return !AtEnd() && !tokens_[next_].quoted && tokens_[next_].text == word;
    }

    const Token& Take(const char* what)
    {
        if (AtEnd()) throw Failure(what);
        return tokens_[next_++];
    }

    std::string Word(const char* what)
    {
        const Token& token = Take(what);
        if (token.quoted) throw Failure(std::string(what) + ", got a quoted text");
        return token.text;
    }

    std::string Quoted(const char* what)
    {
        const Token& token = Take(what);
        if (!token.quoted) throw Failure(std::string(what) + " in double quotes, got '" + token.text + "'");
        return token.text;
    }

    double Number(const char* what, double low, double high)
    {
        std::string word = Word(what);
        size_t used = 0;
        double value = 0;
        // Plain decimal only: no hexadecimal, "inf" or "nan" spellings.
        if (word.find_first_not_of("+-0123456789.eE") != std::string::npos)
            throw Failure(std::string(what) + ", got '" + word + "'");
        try {
            value = std::stod(word, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != word.size() || !std::isfinite(value)) throw Failure(std::string(what) + ", got '" + word + "'");
        if (value < low || value > high) {
            std::ostringstream range;
            range << what << " from " << low << " to " << high << ", got " << word;
            throw Failure(range.str());
        }
        return value;
    }

    double Coordinate(const char* what) { return Number(what, -kMaxCoordinate, kMaxCoordinate); }
    DocPoint Point() { return {Coordinate("an x coordinate"), Coordinate("a y coordinate")}; }
    DocRect Rect()
    {
        DocRect r{Coordinate("a left edge"), Coordinate("a top edge"), Coordinate("a right edge"),
                  Coordinate("a bottom edge")};
        if (r.right < r.left || r.bottom < r.top) throw Failure("right >= left and bottom >= top");
        return r;
    }

    DocColor Color(const char* what)
    {
        std::string word = Word(what);
        bool valid = word.size() == 7 && word[0] == '#' &&
                     word.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!valid) throw Failure(std::string(what) + " as #RRGGBB, got '" + word + "'");
        unsigned long value = std::stoul(word.substr(1), nullptr, 16);
        return {uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    }

    void End()
    {
        if (!AtEnd()) throw Failure("the end of the '" + Keyword() + "' statement, got '" + tokens_[next_].text + "'");
    }

private:
    const std::vector<Token>& tokens_;
    size_t next_ = 1;  // after the keyword
};

// The value of each hex digit, 0xFF for any other character: one table look-up a digit.
constexpr std::array<uint8_t, 256> kHexValue = [] {
    std::array<uint8_t, 256> table{};
    table.fill(0xFF);
    for (int i = 0; i < 10; ++i) table['0' + i] = uint8_t(i);
    for (int i = 0; i < 6; ++i) table['a' + i] = table['A' + i] = uint8_t(10 + i);
    return table;
}();

// Hex digits are checked and decoded eight characters at a time in a 64-bit word (one byte a
// character, the first character in the lowest byte) where the machine is little-endian, one
// character at a time elsewhere and for the tail.
constexpr bool kWordAtATime = std::endian::native == std::endian::little;
constexpr uint64_t kEachByte = 0x0101010101010101ull;

uint64_t LoadWord(const char* p)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The high bit of each byte of `word` that is not a hex digit ('0'-'9', 'a'-'f', 'A'-'F').
uint64_t NonHexBytes(uint64_t word)
{
    const uint64_t high = 0x80 * kEachByte;
    const uint64_t low7 = word & ~high;  // adding below to 7-bit bytes never carries into the next
    const uint64_t digit = (low7 + (0x80 - '0') * kEachByte) & ~(low7 + (0x7F - '9') * kEachByte);
    const uint64_t lower = low7 | 0x20 * kEachByte;
    const uint64_t letter = (lower + (0x80 - 'a') * kEachByte) & ~(lower + (0x7F - 'f') * kEachByte);
    return ~((digit | letter) & ~word) & high;
}

// How many characters at the start of `text` are hex digits.
size_t HexDigitRun(std::string_view text)
{
    size_t i = 0;
    if constexpr (kWordAtATime) {
        for (; i + 8 <= text.size(); i += 8) {
            const uint64_t bad = NonHexBytes(LoadWord(text.data() + i));
            if (bad != 0) return i + static_cast<size_t>(std::countr_zero(bad)) / 8;
        }
    }
    while (i < text.size() && kHexValue[static_cast<unsigned char>(text[i])] != 0xFF) ++i;
    return i;
}

// The four bytes that eight hex digits (checked) in a word stand for, in the low half.
uint64_t PackHexWord(uint64_t word)
{
    // A digit's value is its low four bits, plus 9 for a letter (the bit 0x40 set).
    const uint64_t nibbles = (word & 0x0F * kEachByte) + ((word >> 6) & kEachByte) * 9;
    // Each even byte takes the next byte as its low half; the odd bytes are dropped.
    uint64_t bytes = ((nibbles << 4) | (nibbles >> 8)) & 0x00FF00FF00FF00FFull;
    bytes = (bytes | bytes >> 8) & 0x0000FFFF0000FFFFull;
    return (bytes | bytes >> 16) & 0xFFFFFFFFull;
}

// Decodes `digits` (pairs of hex digits, already checked) into `out`.
void DecodeHexDigits(std::string_view digits, uint8_t* out)
{
    const char* in = digits.data();
    size_t i = 0;
    if constexpr (kWordAtATime) {
        for (; i + 16 <= digits.size(); i += 16, out += 8) {
            const uint64_t eight = PackHexWord(LoadWord(in + i)) | PackHexWord(LoadWord(in + i + 8)) << 32;
            std::memcpy(out, &eight, sizeof eight);
        }
    }
    const auto* rest = reinterpret_cast<const unsigned char*>(in);
    for (; i < digits.size(); i += 2) *out++ = uint8_t(kHexValue[rest[i]] << 4 | kHexValue[rest[i + 1]]);
}

#if defined(__SSE2__)
// The values of 16 hex digits at `in`, one a byte; false when any of them is not a hex digit.
[[gnu::always_inline]] inline bool HexValues16(const char* in, __m128i& values)
{
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    // Bytes from 0x80 up compare as negative: below '0' and 'a', so never taken for digits.
    const __m128i digit =
        _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(c, _mm_set1_epi8('9' + 1)));
    const __m128i lower = _mm_or_si128(c, _mm_set1_epi8(0x20));
    const __m128i letter =
        _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(lower, _mm_set1_epi8('f' + 1)));
    if (_mm_movemask_epi8(_mm_or_si128(digit, letter)) != 0xFFFF) return false;
    values = _mm_or_si128(_mm_and_si128(digit, _mm_sub_epi8(c, _mm_set1_epi8('0'))),
                          _mm_andnot_si128(digit, _mm_sub_epi8(lower, _mm_set1_epi8('a' - 10))));
    return true;
}

// Each pair of digit values (high half first) as one byte value in a 16-bit lane.
__m128i PackHexPairs(__m128i values)
{
    const __m128i high = _mm_and_si128(values, _mm_set1_epi16(0x00FF));
    return _mm_or_si128(_mm_slli_epi16(high, 4), _mm_srli_epi16(values, 8));
}
#endif

// Decodes the pairs of hex digits at the start of `text` into `out` (room for text.size() / 2
// bytes), checking and decoding in one pass, and stops at the first character that is not a hex
// digit. Returns how many characters at the start are hex digits; a last odd digit is counted
// but not decoded.
size_t DecodeHexRun(std::string_view text, uint8_t* out)
{
    const char* in = text.data();
    const size_t n = text.size();
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 32 <= n; i += 32, out += 16) {
        __m128i values[2];
        if (!HexValues16(in + i, values[0]) || !HexValues16(in + i + 16, values[1])) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_packus_epi16(PackHexPairs(values[0]), PackHexPairs(values[1])));
    }
#endif
    if constexpr (kWordAtATime) {
        for (; i + 16 <= n; i += 16, out += 8) {
            const uint64_t first = LoadWord(in + i), second = LoadWord(in + i + 8);
            if ((NonHexBytes(first) | NonHexBytes(second)) != 0) break;
            const uint64_t eight = PackHexWord(first) | PackHexWord(second) << 32;
            std::memcpy(out, &eight, sizeof eight);
        }
    }
    const auto* rest = reinterpret_cast<const unsigned char*>(in);
    for (; i + 2 <= n; i += 2) {
        const uint8_t high = kHexValue[rest[i]], low = kHexValue[rest[i + 1]];
        if (high == 0xFF || low == 0xFF) break;
        *out++ = uint8_t(high << 4 | low);
    }
    if (i < n && kHexValue[rest[i]] != 0xFF) ++i;
    return i;
}

bool IsHexPairs(std::string_view digits) { return digits.size() % 2 == 0 && HexDigitRun(digits) == digits.size(); }

// Appends the bytes of a word of hex digit pairs to `bytes`, refusing more than `limit` bytes in
// all (the image's size) and any word that is not pairs of hex digits (`allDigits`: the caller
// found only hex digits in it).
void AppendHexBytes(std::string_view digits, std::vector<uint8_t>& bytes, size_t limit, int imageLine,
                    bool allDigits = false)
{
    if (allDigits ? digits.size() % 2 != 0 : !IsHexPairs(digits))
        throw Failure("pairs of hex digits, got '" + std::string(digits) + "'");
    if (bytes.size() + digits.size() / 2 > limit)
        throw Failure(std::to_string(limit) + " bytes of image data for the image on line " +
                      std::to_string(imageLine) + ", got more");
    const size_t start = bytes.size();
    bytes.resize(start + digits.size() / 2);
    DecodeHexDigits(digits, bytes.data() + start);
}

// Grey levels from black (index 0) to white, the palette of an indexed image that gives none.
std::vector<DocColor> GreyPalette(int bitsPerPixel)
{
    int count = 1 << bitsPerPixel;
    std::vector<DocColor> palette;
    palette.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto level = uint8_t(i * 255 / (count - 1));
        palette.push_back({level, level, level});
    }
    return palette;
}

// Sets pixel x of a row of an image of this depth to `value` (an index, or 0xRRGGBB(AA) for 24
// and 32 bpp); indexes are or-ed into a cleared row.
void SetPixel(uint8_t* row, int bitsPerPixel, int x, uint32_t value)
{
    switch (bitsPerPixel) {
    case 1: row[x / 8] |= uint8_t((value & 1) << (7 - x % 8)); break;
    case 4: row[x / 2] |= uint8_t((value & 0x0F) << (x % 2 ? 0 : 4)); break;
    case 8: row[x] = uint8_t(value); break;
    case 24:
        for (int i = 0; i < 3; ++i) row[x * 3 + i] = uint8_t(value >> (16 - 8 * i));
        break;
    case 32:
        for (int i = 0; i < 4; ++i) row[x * 4 + i] = uint8_t(value >> (24 - 8 * i));
        break;
    }
}

// Row y of a generated pattern: "checker" alternates the darkest and lightest value in squares
// of an eighth of the image; "ramp" runs from dark at the left to light at the right.
void PatternRow(const ImageItem& image, int y, uint8_t* row)
{
    const bool checker = image.source == ImageSource::Checker;
    std::fill(row, row + image.RowBytes(), uint8_t{0});
    const int square = std::max(1, std::min(image.columns, image.rows) / 8);
    const uint32_t levels = image.bitsPerPixel <= 8 ? (1u << image.bitsPerPixel) : 256;
    for (int x = 0; x < image.columns; ++x) {
        const uint32_t level = checker
                                   ? (((x / square + y / square) % 2) ? levels - 1 : 0)
                                   : static_cast<uint32_t>(uint64_t(x) * (levels - 1) / std::max(1, image.columns - 1));
        uint32_t value = level;
        if (image.bitsPerPixel == 24) value = level << 16 | (255 - level) << 8 | 128;
        if (image.bitsPerPixel == 32) value = (level << 24 | (255 - level) << 16 | 128u << 8 | 255);
        SetPixel(row, image.bitsPerPixel, x, value);
    }
}

// Bytes read from a file at a time, and the room of the buffer they go into: a line of up to
// the longest allowed, plus one character to tell it is longer, plus one read.
constexpr size_t kReadSize = size_t{256} << 10;
constexpr size_t kBufferSize = kMaxLineLength + 1 + kReadSize;

class Parser {
public:
    // Reads `text`, which the caller keeps alive.
    explicit Parser(std::string_view text) : text_(text), total_(text.size()) {}
    // Reads the open file `descriptor` (of `size` bytes when opened) through one buffer that is
    // refilled as the lines are used: the caller keeps the descriptor open while reading.
    Parser(int descriptor, size_t size) : total_(size), descriptor_(descriptor), buffer_(new char[kBufferSize]) {}

    // Reads the header and the statements before the first page.
    void Begin();
    // Reads the next page into `page`; false after the last one.
    bool NextPage(DocPage& page);
    int Line() const { return line_; }
    const std::optional<std::string>& Name() const { return name_; }
    int PagesRead() const { return pagesRead_; }

private:
    bool NextLine(std::string_view& line);
    // Gives back the line NextLine returned last, to be read again.
    void UnreadLine();
    // Moves the text not yet read to the start of the buffer when room is short and reads more
    // of the file behind it; false at the end of the file (or for text given whole).
    bool Refill();
    // Bytes of the text after those read so far.
    size_t Remaining() const { return total_ - std::min(total_, before_ + offset_); }
    bool NextStatement(std::vector<Token>& tokens);
    void Header();
    void Page(Statement& statement, DocPage& page);
    void PageStatement(DocPage& page, Statement& statement);
    void PathStatement(Statement& statement);
    void Paint(DocPage& page, Statement& statement);
    void Image(DocPage& page, Statement& statement);
    void Gradient(DocPage& page, Statement& statement);
    void ImageData(ImageItem& image);
    bool HexLine(std::string_view line, ImageItem& image, size_t expected, int imageLine);
    void Text(DocPage& page, Statement& statement);
    PageItem Item(int line) const { return {line, clip_, {}}; }

    std::string_view text_;  // the text at hand: all of it, or the buffer's part
    size_t offset_ = 0;      // in text_
    size_t total_ = 0;       // the whole text's size
    size_t before_ = 0;      // bytes of the file before text_
    int descriptor_ = -1;
    std::unique_ptr<char[]> buffer_;
    bool fileEnded_ = false;
    size_t lastLineStart_ = 0;  // in text_
    int lastLine_ = 0;
    int line_ = 0;
    std::optional<std::string> name_;  // the "document" statement
    int pagesRead_ = 0;
    DocClip clip_;
    int nextClipId_ = 1;
    std::vector<PathStep> path_;
    bool figureOpen_ = false;
    int pathLine_ = 0;
    std::vector<Token> pending_;  // a statement read ahead and not used
    bool havePending_ = false;
    // The tokens of the statement in hand: outside pages, in a page, in an image's data.
    std::vector<Token> tokens_;
    std::vector<Token> pageTokens_;
    std::vector<Token> dataTokens_;
};

// The next line of the text, without its line feed.
bool Parser::NextLine(std::string_view& line)
{
    if (offset_ >= text_.size() && !Refill()) return false;
    size_t searched = offset_;
    size_t end = std::string_view::npos;
    while (true) {
        end = text_.find('\n', searched);
        if (end != std::string_view::npos) break;
        if (text_.size() - offset_ > kMaxLineLength) {
            // Too long whatever follows: refused without reading on.
            ++line_;
            throw Failure("a line of at most 1048576 characters");
        }
        const size_t scanned = text_.size() - offset_;
        if (!Refill()) {
            end = text_.size();
            break;
        }
        searched = offset_ + scanned;
    }
    lastLineStart_ = offset_;
    lastLine_ = line_;
    line = text_.substr(offset_, end - offset_);
    offset_ = end + 1;
    ++line_;
    if (line.size() > kMaxLineLength) throw Failure("a line of at most 1048576 characters");
    return true;
}

void Parser::UnreadLine()
{
    offset_ = lastLineStart_;
    line_ = lastLine_;
}

bool Parser::Refill()
{
    if (descriptor_ < 0 || fileEnded_) return false;
    char* buffer = buffer_.get();
    const size_t kept = offset_ < text_.size() ? text_.size() - offset_ : 0;
    size_t start = text_.data() == nullptr ? 0 : static_cast<size_t>(text_.data() - buffer);
    if (kBufferSize - (start + text_.size()) < kReadSize) {
        // The unread text goes to the front; what was read before it is never read again.
        if (kept > 0) std::memmove(buffer, text_.data() + offset_, kept);
        before_ += text_.size() - kept;
        text_ = std::string_view(buffer, kept);
        offset_ = 0;
        start = 0;
    }
    const size_t end = start + text_.size();
    ssize_t got = 0;
    do {
        got = read(descriptor_, buffer + end, kReadSize);
    } while (got < 0 && errno == EINTR);
    if (got < 0) throw Failure("the rest of the file, which could not be read");
    if (got == 0) {
        fileEnded_ = true;
        return false;
    }
    text_ = std::string_view(buffer + start, text_.size() + static_cast<size_t>(got));
    return true;
}

bool Parser::NextStatement(std::vector<Token>& tokens)
{
    if (havePending_) {
        havePending_ = false;
        std::swap(tokens, pending_);
        return true;
    }
    std::string_view line;
    while (NextLine(line)) {
        Tokenize(line, tokens);
        if (!tokens.empty()) {
            if (tokens.front().quoted) throw Failure("a keyword at the start of the line");
            return true;
        }
    }
    return false;
}

void Parser::Begin()
{
    Header();
    while (NextStatement(tokens_)) {
        if (!tokens_.front().quoted && tokens_.front().text == "page") {
            std::swap(pending_, tokens_);
            havePending_ = true;
            return;
        }
        Statement statement(tokens_);
        if (statement.Keyword() != "document") throw Failure("'page' or 'document', got '" + statement.Keyword() + "'");
        name_ = statement.Quoted("a document name");
        statement.End();
    }
}

bool Parser::NextPage(DocPage& page)
{
    while (NextStatement(tokens_)) {
        Statement statement(tokens_);
        if (statement.Keyword() == "page") {
            Page(statement, page);
            ++pagesRead_;
            return true;
        }
        if (statement.Keyword() == "document") throw Failure("'document' before the first page");
        throw Failure("'page' or 'document', got '" + statement.Keyword() + "'");
    }
    if (pagesRead_ == 0) throw Failure("at least one page");
    return false;
}

void Parser::Header()
{
    if (!NextStatement(tokens_)) {
        line_ = 1;
        throw Failure("'qdoc 1' as the first statement");
    }
    Statement statement(tokens_);
    if (statement.Keyword() != "qdoc")
        throw Failure("'qdoc 1' as the first statement, got '" + statement.Keyword() + "'");
    if (statement.Word("the format version 1") != "1") throw Failure("the format version 1");
    statement.End();
}

void Parser::Page(Statement& statement, DocPage& page)
{
    page = DocPage{};
    page.line = line_;
    page.width = statement.Number("a page width", 1, kMaxPageSize);
    page.height = statement.Number("a page height", 1, kMaxPageSize);
    statement.End();
    clip_ = DocClip{};
    path_.clear();
    figureOpen_ = false;
    while (NextStatement(pageTokens_)) {
        Statement inner(pageTokens_);
        if (inner.Keyword() == "end") {
            inner.End();
            if (!path_.empty()) {
                line_ = pathLine_;
                throw Failure("fill, stroke or fillstroke to use the path begun here");
            }
            return;
        }
        PageStatement(page, inner);
    }
    throw Failure("'end' to close the page begun on line " + std::to_string(page.line));
}

void Parser::PageStatement(DocPage& page, Statement& statement)
{
    const std::string& keyword = statement.Keyword();
    if (keyword == "clip") {
        std::string kind = statement.Word("none, rect or add after clip");
        if (kind == "none") {
            clip_ = DocClip{};
        } else if (kind == "rect" || kind == "add") {
            DocRect rect = statement.Rect();
            if (kind == "rect" || !clip_.clipped) clip_.rects.clear();
            clip_.clipped = true;
            clip_.rects.push_back(rect);
        } else {
            throw Failure("none, rect or add after clip, got '" + kind + "'");
        }
        clip_.id = clip_.clipped ? nextClipId_++ : 0;
        statement.End();
    } else if (keyword == "move" || keyword == "line" || keyword == "bezier" || keyword == "close") {
        PathStatement(statement);
    } else if (keyword == "fill" || keyword == "stroke" || keyword == "fillstroke" || keyword == "hatchfill" ||
               keyword == "patternfill") {
        Paint(page, statement);
    } else if (keyword == "gradient") {
        Gradient(page, statement);
    } else if (keyword == "image") {
        Image(page, statement);
    } else if (keyword == "text") {
        Text(page, statement);
    } else {
        throw Failure("a page statement (clip, move, line, bezier, close, fill, stroke, fillstroke, hatchfill, "
                      "patternfill, gradient, image, text, end), got '" +
                      keyword + "'");
    }
}

void Parser::PathStatement(Statement& statement)
{
    const std::string& keyword = statement.Keyword();
    if (keyword == "move") {
        if (path_.empty()) pathLine_ = line_;
        path_.push_back({FigureStep::Move, {statement.Point()}});
        figureOpen_ = true;
        statement.End();
        return;
    }
    if (!figureOpen_) throw Failure("'move' before '" + keyword + "'");
    if (keyword == "close") {
        statement.End();
        path_.push_back({FigureStep::Close, {}});
        return;
    }
    bool bezier = keyword == "bezier";
    PathStep step{bezier ? FigureStep::Bezier : FigureStep::Line, {}};
    do {
        if (bezier)
            for (int i = 0; i < 3; ++i) step.points.push_back(statement.Point());
        else step.points.push_back(statement.Point());
    } while (!statement.AtEnd());
    path_.push_back(std::move(step));
}

// Reads "dash <length>..." when it comes next; the lengths must not all be 0.
void ReadDashes(Statement& statement, std::vector<double>& dash)
{
    if (!statement.PeekWord("dash")) return;
    statement.Word("dash");
    bool anyLength = false;
    do {
        if (dash.size() == kMaxDashes) throw Failure("at most 16 dash lengths");
        dash.push_back(statement.Number("a dash length", 0, kMaxCoordinate));
        anyLength = anyLength || dash.back() > 0;
    } while (!statement.AtEnd());
    if (!anyLength) throw Failure("a dash length above 0");
}

void Parser::Paint(DocPage& page, Statement& statement)
{
    const std::string& keyword = statement.Keyword();
    bool hasSegment = false;
    for (const PathStep& step : path_)
        hasSegment = hasSegment || step.kind == FigureStep::Line || step.kind == FigureStep::Bezier;
    if (!hasSegment) throw Failure("a path with 'move' and 'line' or 'bezier' before '" + keyword + "'");
    PageItem item = Item(line_);
    PathItem path;
    if (keyword == "hatchfill") {
        static const char* const kHatches[] = {"horizontal", "vertical", "fdiagonal",
                                               "bdiagonal",  "cross",    "diagcross"};
        const std::string name =
            statement.Word("a hatch (horizontal, vertical, fdiagonal, bdiagonal, cross, diagcross)");
        const auto found = std::find(std::begin(kHatches), std::end(kHatches), name);
        if (found == std::end(kHatches))
            throw Failure("a hatch (horizontal, vertical, fdiagonal, bdiagonal, cross, diagcross), got '" + name + "'");
        path.brush = FillBrush::Hatch;
        path.hatch = static_cast<int>(found - std::begin(kHatches));
    }
    if (keyword != "stroke") path.fill = statement.Color("a fill colour");
    if (keyword == "patternfill") {
        path.brush = FillBrush::Pattern;
        path.patternColor = statement.Color("a second pattern colour");
    }
    if (keyword == "fillstroke" || keyword == "stroke") {
        DocPen pen;
        pen.color = statement.Color("a stroke colour");
        pen.width = statement.Number("a pen width", 0, kMaxPenWidth);
        path.stroke = pen;
    }
    if (keyword != "stroke" && (statement.PeekWord("winding") || statement.PeekWord("alternate")))
        path.rule = statement.Word("a fill rule") == "winding" ? FillRule::Winding : FillRule::Alternate;
    if (path.stroke) ReadDashes(statement, path.stroke->dash);
    statement.End();
    path.steps = std::move(path_);
    path_.clear();
    figureOpen_ = false;
    item.content = std::move(path);
    page.items.push_back(std::move(item));
}

void Parser::Gradient(DocPage& page, Statement& statement)
{
    PageItem item = Item(line_);
    GradientItem gradient;
    gradient.place = statement.Rect();
    if (gradient.place.right <= gradient.place.left || gradient.place.bottom <= gradient.place.top)
        throw Failure("a gradient rectangle with its right and bottom beyond its left and top");
    gradient.from = statement.Color("a first gradient colour");
    gradient.to = statement.Color("a second gradient colour");
    const std::string kind = statement.Word("horizontal, vertical or triangle");
    if (kind == "horizontal") gradient.kind = GradientKind::Horizontal;
    else if (kind == "vertical") gradient.kind = GradientKind::Vertical;
    else if (kind == "triangle") gradient.kind = GradientKind::Triangle;
    else throw Failure("horizontal, vertical or triangle, got '" + kind + "'");
    statement.End();
    item.content = gradient;
    page.items.push_back(std::move(item));
}

void Parser::Image(DocPage& page, Statement& statement)
{
    PageItem item = Item(line_);
    ImageItem image;
    DocPoint at = statement.Point();
    double width = statement.Number("an image width", 0, kMaxCoordinate);
    double height = statement.Number("an image height", 0, kMaxCoordinate);
    image.place = {at.x, at.y, at.x + width, at.y + height};
    std::string bpp = statement.Word("bits per pixel (1, 4, 8, 24 or 32)");
    if (bpp != "1" && bpp != "4" && bpp != "8" && bpp != "24" && bpp != "32")
        throw Failure("bits per pixel (1, 4, 8, 24 or 32), got '" + bpp + "'");
    image.bitsPerPixel = std::stoi(bpp);
    std::string size = statement.Word("the pixel size as <columns>x<rows>");
    size_t cross = size.find('x');
    int columns = 0, rows = 0;
    bool sized = cross != std::string::npos && cross > 0 && cross + 1 < size.size() &&
                 size.find_first_not_of("0123456789x") == std::string::npos &&
                 size.find('x', cross + 1) == std::string::npos && cross <= 5 && size.size() - cross - 1 <= 5;
    if (sized) {
        columns = std::stoi(size.substr(0, cross));
        rows = std::stoi(size.substr(cross + 1));
    }
    if (!sized || columns < 1 || rows < 1 || columns > kMaxImageSide || rows > kMaxImageSide)
        throw Failure("the pixel size as <columns>x<rows>, each from 1 to 8192, got '" + size + "'");
    image.columns = columns;
    image.rows = rows;
    if (image.bitsPerPixel <= 8) image.palette = GreyPalette(image.bitsPerPixel);
    std::string source = statement.Word("pattern or hex");
    if (source == "pattern") {
        // The pixels are made row by row when the image is drawn, not held with the page.
        const std::string name = statement.Word("a pattern name (checker or ramp)");
        if (name == "checker") image.source = ImageSource::Checker;
        else if (name == "ramp") image.source = ImageSource::Ramp;
        else throw Failure("pattern checker or ramp, got '" + name + "'");
        statement.End();
    } else if (source == "hex") {
        statement.End();
        ImageData(image);
    } else {
        throw Failure("pattern or hex, got '" + source + "'");
    }
    item.content = std::move(image);
    page.items.push_back(std::move(item));
}

// Decodes a "hex" line straight from the text, each word checked and decoded in one pass into
// the image's pixels. Lines with quotes go the general way (returns false, with nothing of the
// line kept), so that their faults read as elsewhere; a quote stops a word's digits, so the line
// is looked at for quotes only where a word is not all digit pairs, or at a comment.
bool Parser::HexLine(std::string_view line, ImageItem& image, size_t expected, int imageLine)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    size_t i = 0;
    while (i < line.size() && blank(line[i])) ++i;
    if (line.substr(i, 3) != "hex" || (i + 3 < line.size() && !blank(line[i + 3]))) return false;
    i += 3;
    std::vector<uint8_t>& pixels = image.pixels;
    const size_t lineStart = pixels.size();
    auto quoted = [&] {
        if (line.find('"') == std::string_view::npos) return false;
        pixels.resize(lineStart);
        return true;
    };
    while (i < line.size()) {
        if (blank(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '#' && (i + 1 == line.size() || blank(line[i + 1]))) return !quoted();
        // The word's bytes go straight behind the pixels, as many as the image still takes.
        const size_t start = pixels.size();
        const size_t room = std::min((line.size() - i) / 2, expected - start);
        pixels.resize(start + room);
        size_t digits = DecodeHexRun(line.substr(i, 2 * room), pixels.data() + start);
        if (digits == 2 * room) digits += HexDigitRun(line.substr(i + digits));
        size_t end = i + digits;
        while (end < line.size() && !blank(line[end])) ++end;
        const std::string_view word = line.substr(i, end - i);
        if (word.size() != digits || digits % 2 != 0) {
            if (quoted()) return false;
            pixels.resize(start);
            AppendHexBytes(word, pixels, expected, imageLine);  // throws its fault
        }
        if (digits / 2 > room) {
            if (quoted()) return false;
            pixels.resize(start);
            AppendHexBytes(word, pixels, expected, imageLine, true);  // throws its fault
        }
        pixels.resize(start + digits / 2);
        i = end;
    }
    return true;
}

// Reads the optional palette line and the hex lines that follow an "image ... hex" statement.
void Parser::ImageData(ImageItem& image)
{
    int imageLine = line_;
    size_t expected = image.RowBytes() * image.rows;
    // Two digits a byte: no more than the rest of the text can hold is set aside.
    image.pixels.reserve(std::min(expected, Remaining() / 2));
    std::vector<Token>& tokens = dataTokens_;
    bool first = true;
    std::string_view line;
    while (true) {
        if (!NextLine(line)) break;
        if (HexLine(line, image, expected, imageLine)) {
            first = false;
            if (image.pixels.size() == expected) break;
            continue;
        }
        Tokenize(line, tokens);
        if (tokens.empty()) continue;
        if (tokens.front().quoted) throw Failure("a keyword at the start of the line");
        const std::string& keyword = tokens.front().text;
        if (keyword != "hex" && !(first && keyword == "palette")) {
            // The statement after the data belongs to the page: read it again from there.
            UnreadLine();
            break;
        }
        Statement statement(tokens);
        if (statement.Keyword() == "palette") {
            if (image.bitsPerPixel > 8) throw Failure("no palette for a 24 or 32 bpp image");
            image.palette.clear();
            while (!statement.AtEnd()) {
                if (image.palette.size() == (size_t{1} << image.bitsPerPixel))
                    throw Failure("at most " + std::to_string(1 << image.bitsPerPixel) + " palette colours");
                image.palette.push_back(statement.Color("a palette colour"));
            }
            if (image.palette.empty()) throw Failure("palette colours");
        } else {
            while (!statement.AtEnd()) AppendHexBytes(statement.Word("hex digits"), image.pixels, expected, imageLine);
        }
        first = false;
        if (image.pixels.size() == expected) break;
    }
    if (image.pixels.size() != expected) {
        line_ = imageLine;
        throw Failure(std::to_string(expected) + " bytes of image data for the image on line " +
                      std::to_string(imageLine) + ", got " + std::to_string(image.pixels.size()));
    }
}

void Parser::Text(DocPage& page, Statement& statement)
{
    PageItem item = Item(line_);
    TextItem text;
    text.origin = statement.Point();
    text.font = statement.Quoted("a font name");
    if (text.font.empty()) throw Failure("a font name that is not empty");
    text.size = statement.Number("a font size", 0.1, kMaxFontSize);
    text.text = wstr::FromUtf8(statement.Quoted("the text"));
    if (!statement.AtEnd() && !statement.PeekWord("angle")) text.color = statement.Color("a text colour");
    if (statement.PeekWord("angle")) {
        statement.Word("angle");
        text.angle = statement.Number("an angle in degrees", -360, 360);
    }
    statement.End();
    item.content = std::move(text);
    page.items.push_back(std::move(item));
}

}  // namespace

namespace {

bool ReadAllPages(DocumentReader& reader, Document& document, std::string& error)
{
    document.name = reader.Name();
    DocPage page;
    while (reader.NextPage(page, error)) document.pages.push_back(std::move(page));
    return error.empty();
}

}  // namespace

struct DocumentReader::State {
    std::string fileName;
    int descriptor = -1;  // the file read, -1 when reading a caller's text
    std::optional<Parser> parser;
    bool failed = false;
};

DocumentReader::DocumentReader() : state_(std::make_unique<State>()) {}

DocumentReader::~DocumentReader()
{
    if (state_->descriptor >= 0) close(state_->descriptor);
}

void DocumentReader::Close()
{
    if (state_->descriptor >= 0) close(state_->descriptor);
    state_ = std::make_unique<State>();
}

bool DocumentReader::Start(std::string_view text, std::string_view fileName, std::string& error)
{
    state_->parser.emplace(text);
    return Begin(fileName, error);
}

bool DocumentReader::Begin(std::string_view fileName, std::string& error)
{
    State& state = *state_;
    state.fileName = std::string(fileName);
    try {
        state.parser->Begin();
    } catch (const Failure& failure) {
        state.failed = true;
        error = state.fileName + ":" + std::to_string(state.parser->Line()) + ": expected " + failure.what();
        return false;
    }
    error.clear();
    return true;
}

bool DocumentReader::Open(const std::string& hostPath, std::string& error)
{
    Close();
    const int descriptor = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    // Why no document can be read there, as the system gives it.
    std::string why;
    if (descriptor < 0 || fstat(descriptor, &status) != 0) why = std::strerror(errno);
    else if (S_ISDIR(status.st_mode)) why = "it is a folder, not a document";
    else if (!S_ISREG(status.st_mode)) why = "it is no plain file (a device or a pipe)";
    if (!why.empty()) {
        if (descriptor >= 0) close(descriptor);
        error = hostPath + ": cannot read: " + why;
        return false;
    }
    // Read front to back once: the system reads ahead and need not keep what was read.
    posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    state_->descriptor = descriptor;
    state_->parser.emplace(descriptor, static_cast<size_t>(status.st_size));
    return Begin(hostPath.substr(hostPath.find_last_of('/') + 1), error);
}

const std::string& DocumentReader::Name() const
{
    return state_->parser && state_->parser->Name() ? *state_->parser->Name() : state_->fileName;
}

int DocumentReader::PagesRead() const { return state_->parser ? state_->parser->PagesRead() : 0; }

bool DocumentReader::NextPage(DocPage& page, std::string& error)
{
    State& state = *state_;
    error.clear();
    if (!state.parser || state.failed) {
        error = state.fileName + ": no document to read";
        return false;
    }
    bool more = false;
    try {
        more = state.parser->NextPage(page);
    } catch (const Failure& failure) {
        state.failed = true;
        error = state.fileName + ":" + std::to_string(state.parser->Line()) + ": expected " + failure.what();
        return false;
    }
    return more;
}

const uint8_t* ImageRow(const ImageItem& image, int y, std::vector<uint8_t>& scratch)
{
    if (image.source == ImageSource::Hex) return image.pixels.data() + image.RowBytes() * static_cast<size_t>(y);
    scratch.resize(image.RowBytes());
    PatternRow(image, y, scratch.data());
    return scratch.data();
}

bool ParseDocument(std::string_view text, std::string_view fileName, Document& document, std::string& error)
{
    document = Document{};
    DocumentReader reader;
    if (!reader.Start(text, fileName, error)) return false;
    return ReadAllPages(reader, document, error);
}

bool LoadDocument(const std::string& hostPath, Document& document, std::string& error)
{
    document = Document{};
    DocumentReader reader;
    if (!reader.Open(hostPath, error)) return false;
    return ReadAllPages(reader, document, error);
}

}  // namespace platform::engine
