// Hive files: "QLREGHV1", payload length (u32), CRC-32 of the payload (u32), then the payload.
// Payload, for each key depth first: name (u32 units + UTF-16), last write time (u64), value
// count (u32) and values (name, type u32, data length u32 + bytes), subkey count (u32), subkeys.
// All numbers little-endian. Counts and lengths are checked against what is left of the payload.
#include "advapi32/registry_store.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace platform::registry {
namespace {

constexpr char kMagic[8] = {'Q', 'L', 'R', 'E', 'G', 'H', 'V', '1'};
// The 8 magic bytes plus two u32 fields, 8 + 4 + 4. The payload starts at this offset.
constexpr size_t kHeaderSize = 16;
// Deeper trees are refused rather than followed, so a crafted file cannot exhaust the stack.
constexpr int kMaxDepth = 512;
// Applies to key names and value names alike. Text() refuses a longer one before it resizes the
// string.
constexpr uint32_t kMaxNameUnits = 16383;

// Table-driven CRC-32 in its reflected form, starting from all ones and inverted at the end, so an
// empty payload gives 0. The table is built on the first call and then shared.
uint32_t Crc32(const std::string& bytes)
{
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void PutU32(std::string& out, uint32_t v)
{
    // Shifting instead of copying memory makes the byte order independent of the host: 0x01020304
    // is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutU64(std::string& out, uint64_t v)
{
    // Low half first, the order in which Reader::U64 puts the halves together again.
    PutU32(out, static_cast<uint32_t>(v));
    PutU32(out, static_cast<uint32_t>(v >> 32));
}

// The length counts UTF-16 units, not bytes: u"ab" is written as 2, then 61 00 62 00.
void PutText(std::string& out, const std::u16string& text)
{
    PutU32(out, static_cast<uint32_t>(text.size()));
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
}

// The order of fields must stay in step with ReadKey, since the format has no tags to
// resynchronise on. The volatile flag is tested on subkeys only, so the key passed in is written
// whatever its own flag says.
void PutKey(std::string& out, const Key& key)
{
    PutText(out, key.name);
    PutU64(out, key.lastWriteTime);
    PutU32(out, static_cast<uint32_t>(key.values.size()));
    for (const Value& v : key.values) {
        PutText(out, v.name);
        PutU32(out, v.type);
        PutU32(out, static_cast<uint32_t>(v.data.size()));
        out += v.data;
    }
    // The count comes before the subkeys, so the kept ones are counted first: three subkeys with
    // one volatile give 2. Counting the skipped key would make the reader look for a key that is
    // not there. Skipping a volatile key drops its whole subtree, including keys below it that are
    // not volatile.
    uint32_t kept = 0;
    for (const auto& entry : key.subkeys) kept += entry.second->isVolatile ? 0 : 1;
    PutU32(out, kept);
    for (const auto& entry : key.subkeys)
        if (!entry.second->isVolatile) PutKey(out, *entry.second);
}

// Cursor over bytes it does not own, so the buffer must outlive it. A read checks what is left
// before it advances, which keeps position_ within the size and the subtractions from wrapping.
// After a false result the position may already have moved past earlier fields, so the caller has
// to give up the parse.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool U32(uint32_t& v)
    {
        if (bytes_.size() - position_ < 4) return false;
        v = 0;
        // The step through unsigned char keeps a byte of 0x80 or more from being sign-extended
        // into the higher bits.
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[position_ + i])) << (8 * i);
        position_ += 4;
        return true;
    }
    bool U64(uint64_t& v)
    {
        uint32_t low, high;
        if (!U32(low) || !U32(high)) return false;
        v = low | (static_cast<uint64_t>(high) << 32);
        return true;
    }
    bool Text(std::u16string& text)
    {
        uint32_t units;
        // Dividing what is left avoids an overflow that doubling the count could cause. With 5
        // bytes left, 2 units pass and 3 are refused.
        if (!U32(units) || units > kMaxNameUnits || Left() / 2 < units) return false;
        text.resize(units);
        for (uint32_t i = 0; i < units; ++i) {
            auto low = static_cast<unsigned char>(bytes_[position_ + 2 * i]);
            auto high = static_cast<unsigned char>(bytes_[position_ + 2 * i + 1]);
            text[i] = static_cast<char16_t>(low | (high << 8));
        }
        position_ += 2 * static_cast<size_t>(units);
        return true;
    }
    bool Bytes(uint32_t count, std::string& out)
    {
        if (Left() < count) return false;
        out.assign(bytes_.substr(position_, count));
        position_ += count;
        return true;
    }
    size_t Left() const { return bytes_.size() - position_; }

private:
    std::string_view bytes_;
    size_t position_ = 0;
};

// Reads one key and, by recursion, its subtree. On failure the key is left partly filled, which is
// why ParseHive passes a scratch key.
bool ReadKey(Reader& in, Key& key, int depth)
{
    // The root is depth 0, so 512 levels below it are accepted.
    if (depth > kMaxDepth) return false;
    uint32_t valueCount, subkeyCount;
    if (!in.Text(key.name) || !in.U64(key.lastWriteTime) || !in.U32(valueCount)) return false;
    // Every value takes at least 12 bytes and every key at least 20: a count beyond what is left
    // is refused before anything is reserved for it.
    if (valueCount > in.Left() / 12) return false;
    for (uint32_t i = 0; i < valueCount; ++i) {
        Value v;
        uint32_t length;
        if (!in.Text(v.name) || !in.U32(v.type) || !in.U32(length) || !in.Bytes(length, v.data)) return false;
        // Names are compared ignoring case, so "Path" and "PATH" in one key make the whole file
        // invalid.
        if (key.FindValue(v.name)) return false;
        key.values.push_back(std::move(v));
    }
    if (!in.U32(subkeyCount) || subkeyCount > in.Left() / 20) return false;
    for (uint32_t i = 0; i < subkeyCount; ++i) {
        auto child = std::make_shared<Key>();
        if (!ReadKey(in, *child, depth + 1)) return false;
        // Checked for children only: the root may have an empty name. A backslash separates keys
        // in registry paths, so a name containing one could not be reached by path.
        if (child->name.empty() || child->name.find(u'\\') != std::u16string::npos) return false;
        // The map ignores case, so emplace also fails for a sibling that differs only in case.
        if (!key.subkeys.emplace(child->name, child).second) return false;
    }
    return true;
}

}  // namespace

// Returns a pointer into the values vector, or null when there is no such name. Adding or removing
// values can invalidate it.
Value* Key::FindValue(std::u16string_view valueName)
{
    for (Value& v : values)
        if (wstr::EqualI(v.name, valueName)) return &v;
    return nullptr;
}

uint64_t NowFileTime()
{
    // 1601-01-01 to 1970-01-01 in 100 ns units.
    constexpr uint64_t kEpochDifference = 116444736000000000ull;
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // Nanoseconds divided by 100 give FILETIME ticks: one second after the start of 1970 is
    // 10000000 ticks past the difference.
    return kEpochDifference + static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100);
}

std::string SerializeHive(const Key& root)
{
    std::string payload;
    PutKey(payload, root);
    std::string out(kMagic, sizeof(kMagic));
    PutU32(out, static_cast<uint32_t>(payload.size()));
    PutU32(out, Crc32(payload));
    return out + payload;
}

// Checks run from cheap to costly, and root is assigned only after the last one, so a failed parse
// leaves it unchanged.
bool ParseHive(const std::string& bytes, Key& root)
{
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) return false;
    Reader header(std::string_view(bytes).substr(8, 8));
    uint32_t length = 0, crc = 0;
    if (!header.U32(length) || !header.U32(crc)) return false;
    // An exact match refuses both a truncated file and one with extra bytes at the end.
    if (length != bytes.size() - kHeaderSize) return false;
    std::string payload = bytes.substr(kHeaderSize);
    if (Crc32(payload) != crc) return false;
    Reader in(payload);
    Key parsed;
    // Bytes left over after the root key mean that the counts do not describe the payload, even if
    // the checksum matched.
    if (!ReadKey(in, parsed, 0) || in.Left() != 0) return false;
    root = std::move(parsed);
    return true;
}

std::shared_ptr<Hive> LoadHive(const std::string& file)
{
    auto hive = std::make_shared<Hive>();
    // Set even when the file does not exist yet, so that a later SaveHive knows where to create
    // it.
    hive->file = file;
    std::ifstream in(file, std::ios::binary);
    if (!in) return hive;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the possible rename below, as some systems refuse to rename an open file.
    in.close();
    if (!ParseHive(bytes, *hive->root)) {
        *hive->root = Key();
        std::rename(file.c_str(), (file + ".damaged").c_str());
    }
    return hive;
}

// A detached hive or one without a path has nothing to write, and that counts as success.
bool SaveHive(const Hive& hive)
{
    if (hive.detached || hive.file.empty()) return true;
    std::string bytes = SerializeHive(*hive.root);
    std::string temporary = hive.file + ".new";
    {
        // The inner scope closes the stream before the rename. Until then the previous hive file
        // stays in place under its own name.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    return std::rename(temporary.c_str(), hive.file.c_str()) == 0;
}

}  // namespace platform::registry
