// Listings of operations and their comparison with an expected listing. A difference names the
// operation's index, its operator and the first attribute that differs, then prints both listings.
#include "pclxl_reader.h"

#include <sstream>

namespace pclxl {
namespace {

// Turns operations into lines of text and compares them by position with the lines a test expects.
// SameOperations finds the first line that differs and passes the pair to Difference, which splits
// both into words to name the operator or attribute. The result rests on the exact text of
// Operation::Describe, attribute order included.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Cuts "ColorDepth=ubyte:2" to "ColorDepth" and "data:12" to "data". A word with neither sign is
// kept whole.
std::string Key(const std::string& word) { return word.substr(0, word.find_first_of("=:")); }

// Says what differs between two descriptions of one operation.
std::string Difference(const std::string& expected, const std::string& actual)
{
    const auto want = Words(expected);
    const auto got = Words(actual);
    // An empty description stands for a listing that ended before the other.
    if (want.empty() || got.empty() || want[0] != got[0])
        return "operator " + (want.empty() ? "(none)" : want[0]) + " expected, " + (got.empty() ? "(none)" : got[0]) +
               " written";
    for (size_t i = 1; i < std::max(want.size(), got.size()); ++i) {
        const std::string w = i < want.size() ? want[i] : "";
        const std::string g = i < got.size() ? got[i] : "";
        if (w == g) continue;
        const std::string name = Key(w.empty() ? g : w);
        return want[0] + ": attribute " + name + " expected " + (w.empty() ? "(absent)" : w) + ", written " +
               (g.empty() ? "(absent)" : g);
    }
    // Reached when the words agree and just the spacing between them differs.
    return want[0] + ": differs";
}

}  // namespace

std::vector<std::string> Describe(const std::vector<Operation>& operations)
{
    std::vector<std::string> lines;
    for (const Operation& op : operations) lines.push_back(op.Describe());
    return lines;
}

::testing::AssertionResult SameOperations(const std::vector<std::string>& expected,
                                          const std::vector<Operation>& actual)
{
    const std::vector<std::string> written = Describe(actual);
    // Stops at the first mismatch or at the end of the shorter listing, so it also serves as the
    // index in the message.
    size_t i = 0;
    while (i < expected.size() && i < written.size() && expected[i] == written[i]) ++i;
    if (i == expected.size() && i == written.size()) return ::testing::AssertionSuccess();
    std::ostringstream message;
    message << "operation " << i << ": "
            << Difference(i < expected.size() ? expected[i] : "", i < written.size() ? written[i] : "") << "\n";
    message << "expected:\n";
    for (const auto& line : expected) message << "  " << line << "\n";
    message << "written:\n";
    for (const auto& line : written) message << "  " << line << "\n";
    return ::testing::AssertionFailure() << message.str();
}

}  // namespace pclxl
