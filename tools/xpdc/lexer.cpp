// Tokenizer of the data source language and the include-aware token stream.
#include "lexer.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace xpdc {
namespace {

// Binary mode hands the bytes to the scanner unchanged; the carriage returns of CRLF files are
// skipped there as blanks. An empty file gives an empty string. `from` is the place that asked for
// the file, so a failed open is reported at the include statement, or without a line for the main
// source.
std::string ReadWholeFile(const std::string& path, const SourcePos& from)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CompileError(from, "expected a readable file \"" + path + "\"");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Cuts the code point into groups of six bits behind a lead byte that tells the length. U+20AC
// takes the three-byte branch and gives 0xE2 0x82 0xAC. The range is not tested here: QuotedText
// has already refused surrogates and values above 0x10FFFF.
void AppendUtf8(std::string& out, uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Walks the text once with at_; the first character of a token decides which method reads it. No
// token can span a line end, so counting lines in SkipBlanks is enough, and pos_ stays right for
// errors raised in the middle of a token. The text is held by reference and must outlive the
// scanner.
class Scanner {
public:
    Scanner(const std::string& file, const std::string& text) : text_(text)
    {
        pos_.file = file;
        pos_.line = 1;
    }

    std::vector<Token> Run()
    {
        std::vector<Token> tokens;
        for (;;) {
            SkipBlanks();
            Token token;
            // Taken after the blanks are skipped, so a token carries the line it starts on and not
            // the line where the token before it ended.
            token.pos = pos_;
            // A new Token has the kind End, so the list closes with an end token even for an empty
            // text. Peek and Next rely on the list having at least that one token.
            if (at_ >= text_.size()) {
                tokens.push_back(token);
                return tokens;
            }
            char c = text_[at_];
            if (c == '"') {
                token.kind = TokenKind::Text;
                token.text = QuotedText();
            } else if (c == '\'') {
                token.kind = TokenKind::Text;
                token.text = RawText();
            } else if (std::isdigit(static_cast<unsigned char>(c)) || ((c == '-' || c == '+') && NextIsDigit())) {
                token.kind = TokenKind::Number;
                token.number = Number();
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                token.kind = TokenKind::Word;
                while (at_ < text_.size() &&
                       (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_'))
                    token.text += text_[at_++];
            } else {
                token.kind = TokenKind::Punct;
                token.text = Punctuation();
            }
            tokens.push_back(token);
        }
    }

private:
    // Lets Run take a sign as the start of a number only when a digit follows directly. Other
    // signs reach Punctuation, which refuses them, so "- 5" is an error while "-5" is a number.
    bool NextIsDigit() const
    {
        return at_ + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_ + 1]));
    }

    // A comment stops in front of its line end without consuming it, so that the next round of the
    // loop counts the line.
    void SkipBlanks()
    {
        while (at_ < text_.size()) {
            char c = text_[at_];
            if (c == '\n') {
                ++pos_.line;
                ++at_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++at_;
            } else if (c == '#') {
                while (at_ < text_.size() && text_[at_] != '\n') ++at_;
            } else {
                return;
            }
        }
    }

    // The magnitude may reach 0xFFFFFFFF with either sign, which is why the result is 64 bits
    // wide: -4294967295 fits no 32-bit type.
    int64_t Number()
    {
        bool negative = false;
        if (text_[at_] == '+' || text_[at_] == '-') negative = text_[at_++] == '-';
        int base = 10;
        // The prefix is looked for behind the sign, so "-0x10" gives -16.
        if (text_.compare(at_, 2, "0x") == 0 || text_.compare(at_, 2, "0X") == 0) {
            base = 16;
            at_ += 2;
        }
        int64_t value = 0;
        size_t digits = 0;
        while (at_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[at_]))) {
            char c = text_[at_];
            int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
            // A hex letter in a decimal number ends the digits here and then meets the letter test
            // below, so "12ab" is an error and not the number 12 followed by a word.
            if (digit >= base) break;
            value = value * base + digit;
            // Tested after each digit: value is below 2^32 before the next multiplication, so the
            // 64-bit arithmetic cannot overflow however many digits follow.
            if (value > 0xFFFFFFFFll) throw CompileError(pos_, "expected a number of at most 32 bits");
            ++at_;
            ++digits;
        }
        // Reached by "0x" without a hex digit behind it.
        if (digits == 0) throw CompileError(pos_, "expected digits");
        // This also refuses "10x20". A size has to be written "10 x 20", which gives a number, the
        // word x and a number.
        if (at_ < text_.size() && (std::isalpha(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) {
            throw CompileError(pos_, "expected a blank after a number");
        }
        return negative ? -value : value;
    }

    std::string QuotedText()
    {
        ++at_;  // opening quote
        std::string out;
        for (;;) {
            // Ending at the line end reports a forgotten quote on its own line instead of
            // swallowing the lines below it.
            if (at_ >= text_.size() || text_[at_] == '\n') throw CompileError(pos_, "expected a closing quote");
            char c = text_[at_++];
            if (c == '"') return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) throw CompileError(pos_, "expected an escape after a backslash");
            char e = text_[at_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'x': out += static_cast<char>(HexDigits(2, 2)); break;
            case 'u': {
                if (at_ >= text_.size() || text_[at_] != '{') throw CompileError(pos_, "expected { after \\u");
                ++at_;
                // Six digits can express up to 0xFFFFFF, so the range test below is still needed.
                // A seventh digit is left unread and fails the test for the closing brace.
                uint32_t codePoint = HexDigits(1, 6);
                if (at_ >= text_.size() || text_[at_] != '}') throw CompileError(pos_, "expected } after \\u{hex");
                ++at_;
                if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint < 0xE000))
                    throw CompileError(pos_, "expected a Unicode code point");
                AppendUtf8(out, codePoint);
                break;
            }
            default: throw CompileError(pos_, "expected one of the escapes \\\" \\\\ \\n \\r \\t \\xNN \\u{hex}");
            }
        }
    }

    // A text in single quotes, taken as it stands: for texts that carry escapes of their own (the
    // PJL template lines), which would otherwise need every backslash and quote doubled.
    std::string RawText()
    {
        ++at_;  // opening quote
        const size_t start = at_;
        while (at_ < text_.size() && text_[at_] != '\'' && text_[at_] != '\n') ++at_;
        if (at_ >= text_.size() || text_[at_] != '\'') throw CompileError(pos_, "expected a closing single quote");
        // at_++ yields the index of the closing quote for the length and then steps over that
        // quote. Two quotes in a row give an empty text.
        return text_.substr(start, at_++ - start);
    }

    // Stops at `maximum` even if more hex digits follow, so "\x414" is the byte 0x41 and then the
    // character 4. With at most six digits the value cannot overflow.
    uint32_t HexDigits(size_t minimum, size_t maximum)
    {
        uint32_t value = 0;
        size_t count = 0;
        while (count < maximum && at_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[at_]))) {
            char c = text_[at_++];
            value = value * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
            ++count;
        }
        if (count < minimum) throw CompileError(pos_, "expected hexadecimal digits");
        return value;
    }

    std::string Punctuation()
    {
        // The pairs are tried first; otherwise "<=" would come out as "<" and "=". A "!" without
        // "=" is no token, since the single characters below do not contain it.
        static const char* twoChar[] = {"!=", "<=", ">="};
        for (const char* p : twoChar) {
            if (text_.compare(at_, 2, p) == 0) {
                at_ += 2;
                return p;
            }
        }
        char c = text_[at_];
        if (std::string("{}()=:,<>").find(c) == std::string::npos)
            throw CompileError(pos_, std::string("expected a word, number, text or one of { } ( ) = : , < > (found '") +
                                         c + "')");
        ++at_;
        return std::string(1, c);
    }

    const std::string& text_;
    size_t at_ = 0;
    SourcePos pos_;
};

}  // namespace

CompileError::CompileError(const SourcePos& pos, const std::string& message)
    : std::runtime_error(pos.file + (pos.line > 0 ? ":" + std::to_string(pos.line) : std::string()) + ": " + message)
{}

std::vector<Token> Tokenize(const std::string& fileName, const std::string& text)
{
    return Scanner(fileName, text).Run();
}

TokenStream::TokenStream(const std::string& path, std::vector<std::string> includeDirs)
    : includeDirs_(std::move(includeDirs))
{
    SourcePos from{path, 0};
    tokens_ = Tokenize(path, ReadWholeFile(path, from));
}

// includeDirs_ stays empty here, so an include in such a text is searched only in the folder part
// of `name`.
TokenStream TokenStream::FromText(const std::string& name, const std::string& text)
{
    TokenStream stream;
    stream.tokens_ = Tokenize(name, text);
    return stream;
}

// Looking past the end gives the end token. The reference points into tokens_, which Include
// changes, so copy what is needed from it before including a file.
const Token& TokenStream::Peek(size_t ahead) const
{
    size_t at = std::min(position_ + ahead, tokens_.size() - 1);
    return tokens_[at];
}

Token TokenStream::Next()
{
    Token token = Peek();
    // The end token is never passed: Next returns it again on each further call. A loop waiting
    // for "}" must therefore fail on it instead of skipping tokens.
    if (position_ < tokens_.size() - 1) ++position_;
    return token;
}

// Quoted texts do not match, so "item" in quotes is not taken for the keyword. When the answer is
// false, nothing has been consumed.
bool TokenStream::Accept(const std::string& wordOrPunct)
{
    const Token& token = Peek();
    if ((token.kind == TokenKind::Word || token.kind == TokenKind::Punct) && token.text == wordOrPunct) {
        Next();
        return true;
    }
    return false;
}

void TokenStream::Expect(const std::string& wordOrPunct, const std::string& what)
{
    if (!Accept(wordOrPunct)) Fail(what);
}

std::string TokenStream::ExpectWord(const std::string& what)
{
    if (Peek().kind != TokenKind::Word) Fail(what);
    return Next().text;
}

std::string TokenStream::ExpectText(const std::string& what)
{
    if (Peek().kind != TokenKind::Text) Fail(what);
    return Next().text;
}

int64_t TokenStream::ExpectNumber(const std::string& what)
{
    if (Peek().kind != TokenKind::Number) Fail(what);
    return Next().number;
}

// Position and found text come from the next unread token. A number token has no text, so its
// value is printed instead.
void TokenStream::Fail(const std::string& what) const
{
    const Token& token = Peek();
    std::string found = token.kind == TokenKind::End ? "the end of the file" : "\"" + token.text + "\"";
    if (token.kind == TokenKind::Number) found = std::to_string(token.number);
    throw CompileError(token.pos, "expected " + what + " (found " + found + ")");
}

// Call this once the file name has been consumed, so that position_ is the place right behind the
// include statement. includeCount_ counts the includes of the whole stream, not their nesting
// depth.
void TokenStream::Include(const std::string& name, const SourcePos& from)
{
    // Included tokens are spliced in place, so an include cycle would splice without end: a bound
    // on the includes of one compilation stops it.
    if (++includeCount_ > kMaxIncludes)
        throw CompileError(from, "expected at most " + std::to_string(kMaxIncludes) + " includes");
    std::vector<std::string> folders;
    // Spliced tokens keep the path of their own file, so a nested include is searched from the
    // folder of the file that contains it.
    folders.push_back(std::filesystem::path(from.file).parent_path().string());
    folders.insert(folders.end(), includeDirs_.begin(), includeDirs_.end());
    for (const std::string& folder : folders) {
        std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (!std::filesystem::exists(candidate)) continue;
        std::vector<Token> included = Tokenize(candidate.string(), ReadWholeFile(candidate.string(), from));
        // Left in, this end token would make the parser stop before the rest of the including
        // file.
        included.pop_back();  // its end token
        tokens_.insert(tokens_.begin() + static_cast<std::ptrdiff_t>(position_), included.begin(), included.end());
        return;
    }
    throw CompileError(from, "expected an include file \"" + name + "\" that exists");
}

}  // namespace xpdc
