// Tokens of the data source language and the token stream the parsers read: words, numbers,
// quoted texts and punctuation, with "include" files spliced in where they are named. Every
// token keeps its file and line for the messages "file:line: expected ...".
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace xpdc {

struct SourcePos {
    std::string file;
    int line = 0;
};

// A compile error: its text is already "file:line: expected ..." (or "file: ..." without line).
class CompileError : public std::runtime_error {
public:
    CompileError(const SourcePos& pos, const std::string& message);
};

enum class TokenKind { Word, Number, Text, Punct, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;  // the word, the punctuation, or the decoded (UTF-8) quoted text
    int64_t number = 0;
    SourcePos pos;
};

// Reads source files into tokens. "#" starts a comment to the end of the line. Texts are in
// double quotes with the escapes \" \\ \n \r \t \xNN and \u{hex}, or in single quotes taken as they
// stand (no escapes; the text cannot hold a single quote or a line end). Numbers are decimal or 0x hex
// with an optional sign. Punctuation: { } ( ) = : , and the comparisons != < > <= >=.
class TokenStream {
public:
    // Loads the file; `includeDirs` are searched after the including file's own folder.
    TokenStream(const std::string& path, std::vector<std::string> includeDirs);
    // Reads tokens from a text held in memory, named `name` in messages.
    static TokenStream FromText(const std::string& name, const std::string& text);

    const Token& Peek(size_t ahead = 0) const;
    Token Next();
    bool AtEnd() const { return Peek().kind == TokenKind::End; }

    // Consumes the next token when it is that word or punctuation.
    bool Accept(const std::string& wordOrPunct);
    // The next token must be the given word or punctuation.
    void Expect(const std::string& wordOrPunct, const std::string& what);
    std::string ExpectWord(const std::string& what);
    std::string ExpectText(const std::string& what);
    int64_t ExpectNumber(const std::string& what);
    [[noreturn]] void Fail(const std::string& what) const;

    // Splices the tokens of an included file in front of the remaining tokens.
    void Include(const std::string& name, const SourcePos& from);

private:
    TokenStream() = default;
    std::vector<std::string> includeDirs_;
    std::vector<Token> tokens_;
    size_t position_ = 0;
    static constexpr int kMaxIncludes = 256;
    int includeCount_ = 0;
};

std::vector<Token> Tokenize(const std::string& fileName, const std::string& text);

}  // namespace xpdc
