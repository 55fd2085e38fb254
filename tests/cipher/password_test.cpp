// Stored passwords and cache texts: the setting from "UI_Encryption", the stored forms against
// OpenSSL compositions, round trips at every field capacity, bad stored lengths, and the wiping
// of clear text from the caller's buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "key_fixture.h"
#include "password_fixture.h"
#include "ui_encryption_data.h"
#include "compiler.h"

namespace {

using cipher_test::PasswordTest;
using cipher_test::PrinterOne;
using cipher_test::PrinterTwo;
using cipher_test::UseSetting;

// A Windows-1252 password of `length` characters, with letters, digits, punctuation and bytes
// above 0x7F, but no '+' (which ends a DES-stored text).
std::string Password(size_t length)
{
    static const char alphabet[] = "aZ9!\xE9\xFC~ q#\x80k0=";
    std::string text;
    // The size less one leaves out the terminating NUL, so 14 characters repeat. That period does
    // not line up with blocks of 8 or 16 bytes.
    for (size_t i = 0; i < length; ++i) text += alphabet[i % (sizeof alphabet - 1)];
    return text;
}

// A field of `capacity` bytes holding `text`, the rest filled with a marker so that leftovers show.
Bytes Field(const std::string& text, size_t capacity)
{
    if (text.size() > capacity) throw std::invalid_argument("text longer than its field");
    Bytes field(capacity, 0xA5);
    std::memcpy(field.data(), text.data(), text.size());
    // A text that fills the field gets no terminating NUL. The plain-form test uses this to check
    // that reading stops at the capacity.
    if (text.size() < capacity) field[text.size()] = 0;
    return field;
}

// The pointer goes stale when the vector is replaced or grows, so the tests call this again for
// each use and do not keep the result.
char* Chars(Bytes& field) { return reinterpret_cast<char*>(field.data()); }

bool ZeroFrom(const Bytes& field, size_t from)
{
    for (size_t i = from; i < field.size(); ++i) {
        if (field[i] != 0) return false;
    }
    return true;
}

void StoreInitData(HANDLE printer, const Bytes& data)
{
    // Type 3 is REG_BINARY, the same type that Auth_SetUIAesKeyInfo is expected to write.
    cipher_test::PrinterDataStore()[printer]["InitDataBackup"] = {3, data};
}

Bytes InitData(uint8_t seed, size_t size)
{
    Bytes data(size);
    // Values wrap at 256. Because they rise evenly, each mirrored pair has the same sum: seed 0x3C
    // with 64 bytes gives 0x3C + 0xDD = 0x119, so the derived key string is "19" ten times.
    // Different seeds are therefore needed for different printer keys.
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(seed + i * 31);
    return data;
}

// Key string of "InitDataBackup" written out independently: pairs of data[i] + data[n-1-i].
std::string ExpectedPrinterKey(const Bytes& data)
{
    // Twenty hex digits and a NUL. Each snprintf call writes two digits and a NUL, which the next
    // call overwrites.
    char text[21];
    for (size_t i = 0; i < 10; ++i)
        std::snprintf(text + 2 * i, 3, "%02X", static_cast<uint8_t>(data[i] + data[data.size() - 1 - i]));
    return text;
}

struct ItemsCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> items;
    // In the order mode, key id, model id. The cases below write the mode as a number: 0 is plain,
    // 1 is DES and 2 is AES.
    UiEncryptionSetting expected;
};

TEST_F(PasswordTest, UiEncryptionItems)
{
    // Every case starts from plain, 7, 3, so a 7 or 3 in the expected setting means that the item
    // was absent or its name did not match. An unknown "Encryption" value does set the mode to
    // plain, whereas an unreadable number sets 0 and does not keep the old one.
    const ItemsCase cases[] = {
        {"names and values ignore case", {{"encryption", "des"}, {"enckeyid", "5"}, {"MODELID", "2"}}, {1, 5, 2}},
        {"AES", {{"Encryption", "AES"}}, {2, 7, 3}},
        {"other value is plain", {{"Encryption", "AES256"}}, {0, 7, 3}},
        {"empty value is plain", {{"Encryption", ""}}, {0, 7, 3}},
        {"later item wins",
         {{"Encryption", "DES"}, {"Encryption", "AES"}, {"EncKeyID", "1"}, {"EncKeyID", "0"}},
         {2, 0, 3}},
        {"text that is no number gives 0", {{"EncKeyID", "abc"}, {"ModelID", "x9"}}, {0, 0, 0}},
        {"number read up to the first other character", {{"EncKeyID", " 12ab"}, {"ModelID", "-4"}}, {0, 12, -4}},
        {"names match whole", {{"Encryption2", "DES"}, {"EncKey", "9"}, {"ModelIDs", "9"}}, {0, 7, 3}},
    };
    for (const ItemsCase& c : cases) {
        // The setting outlives each pass, so it is put back to known values before the next items
        // are applied.
        UseSetting("plain", 7, 3);
        std::vector<UiEncryptionItem> items(c.items.size());
        for (size_t i = 0; i < c.items.size(); ++i) {
            std::memset(&items[i], 0, sizeof items[i]);
            std::strncpy(items[i].name, c.items[i].first, 31);
            std::strncpy(items[i].value, c.items[i].second, 31);
        }
        Auth_ReadUiEncryption(items.data(), items.size());
        UiEncryptionSetting s = Auth_UiEncryption();
        EXPECT_EQ(s.mode, c.expected.mode) << c.name;
        EXPECT_EQ(s.encKeyId, c.expected.encKeyId) << c.name;
        EXPECT_EQ(s.modelId, c.expected.modelId) << c.name;
    }
}

// Fields without a terminating NUL are read within their 32 bytes.
TEST_F(PasswordTest, UiEncryptionItemFieldsAreBounded)
{
    UiEncryptionItem item;
    // Neither field has a NUL, so a reader that looked for one would run from the name into the
    // value and on past the item. The name matches nothing, and the mode set below must survive.
    std::memset(item.name, 'N', 32);
    std::memset(item.value, '7', 32);
    UseSetting("AES", 1, 0);
    Auth_ReadUiEncryption(&item, 1);
    EXPECT_EQ(Auth_UiEncryption().mode, kUiEncryptionAes);
}

struct FormCase {
    const char* name;
    const char* encryption;
    // The model id serves as the sub id in the key tables, for DES and AES alike.
    int32_t encKeyId, modelId;
    bool printerData;
};

// The stored bytes of each form equal the OpenSSL composition with the key the setting names.
TEST_F(PasswordTest, StoredFormsMatchReference)
{
    // 64 bytes are above the 42 that a printer key needs. The text has 15 characters, so the AES
    // forms take 16 bytes with a single padding byte of 0, while the DES form takes 72.
    const Bytes printerData = InitData(0x3C, 64);
    const std::string text = "Secret pass \xE9 1";
    const FormCase cases[] = {
        {"DES table key", "DES", 5, 1, false},
        {"AES table key", "AES", 17, 0, false},
        {"AES printer key", "AES", 0, 0, true},
        {"AES fallback key", "AES", 0, 0, false},
    };
    for (const FormCase& c : cases) {
        UseSetting(c.encryption, c.encKeyId, c.modelId);
        // The third case stores printer data and the fourth relies on there being none. Without
        // this clearing, the fallback case would use the printer key of the case before it.
        cipher_test::PrinterDataStore().clear();
        if (c.printerData) StoreInitData(PrinterOne(), printerData);
        Bytes expected;
        if (std::string(c.encryption) == "DES") {
            uint8_t key[8];
            cipher_test::ArrangedDesKey(c.encKeyId, c.modelId, key);
            expected = reference::StoredDes(key, text);
        } else if (c.encKeyId != 0) {
            expected = reference::StoredAes(cipher_test::ArrangedAesKeyString(c.encKeyId, c.modelId), text);
        } else {
            expected = reference::StoredAes(
                c.printerData ? ExpectedPrinterKey(printerData) : cipher_test::FallbackKeyString(), text);
        }
        // 73 bytes is the smallest password field in kFields. It holds the 72 bytes of the DES
        // form with one byte to spare, which must come back as zero.
        Bytes field = Field(text, 73);
        int32_t stored = Auth_EncryptPassword(PrinterOne(), Chars(field), 73);
        ASSERT_EQ(static_cast<size_t>(stored), expected.size()) << c.name;
        EXPECT_EQ(Bytes(field.begin(), field.begin() + stored), expected) << c.name;
        EXPECT_TRUE(ZeroFrom(field, static_cast<size_t>(stored))) << c.name;
    }
}

struct Capacity {
    const char* field;
    uint32_t capacity;
    // Selects the function pair: the cache functions if true, the password functions if false.
    // They choose different keys and forms when the mode is DES.
    bool cacheText;
};

// Password fields of the settings record and text fields of the middle-server cache.
const Capacity kFields[] = {
    {"user password", 81, false},         {"department password", 73, false}, {"expense-code password", 73, false},
    {"secure-print password", 73, false}, {"cache text value", 401, true},    {"cache number value", 17, true},
    {"cache selection id", 33, true},     {"cache date field", 17, true},
};

struct ModeCase {
    const char* encryption;
    int32_t encKeyId;
};

// Padding adds at least one byte, so the longest text is one less than the whole blocks that fit.
// A field of 81 bytes takes 79 characters, 73 takes 63, 401 takes 399 and 17 takes 15.
size_t LongestAesText(uint32_t capacity) { return 16 * (capacity / 16) - 1; }

// Encrypts and decrypts `text` in a field; checks the stored length, the zeros behind the stored
// form and behind the text, and the text itself.
void RoundTrip(const Capacity& f, const std::string& text, int32_t expectedStored, const std::string& expectedText,
               const std::string& label)
{
    Bytes field = Field(text, f.capacity);
    int32_t stored = f.cacheText ? Auth_EncryptCacheText(PrinterOne(), Chars(field), f.capacity)
                                 : Auth_EncryptPassword(PrinterOne(), Chars(field), f.capacity);
    ASSERT_EQ(stored, expectedStored) << label;
    // A stored length of 0 reports failure, and the caller's clear text must be gone as well.
    // There is nothing to decrypt, so the round trip ends here.
    if (stored == 0) {
        EXPECT_TRUE(ZeroFrom(field, 0)) << label << ": a text that cannot be stored leaves nothing behind";
        return;
    }
    // The field began with 0xA5 behind its text, so zeros here show that the encrypting function
    // cleared the rest itself.
    EXPECT_TRUE(ZeroFrom(field, static_cast<size_t>(stored))) << label;
    // The password function returns an unsigned length and the cache function a signed one. The
    // 64-bit type holds both without changing a value, so a negative result would not look like a
    // large length.
    int64_t back = f.cacheText
                       ? Auth_DecryptCacheText(PrinterOne(), Chars(field), static_cast<uint32_t>(stored), f.capacity)
                       : Auth_DecryptPassword(PrinterOne(), Chars(field), static_cast<uint32_t>(stored),
                                              static_cast<int32_t>(f.capacity));
    ASSERT_EQ(back, static_cast<int64_t>(expectedText.size())) << label;
    EXPECT_EQ(std::string(Chars(field), expectedText.size()), expectedText) << label;
    EXPECT_TRUE(ZeroFrom(field, expectedText.size())) << label << ": nothing of the stored form behind the text";
}

TEST_F(PasswordTest, RoundTripsAtEveryFieldCapacityInAesForms)
{
    // Needed for the pass with AES and key id 0, which takes its key from this data. Without it
    // that pass would test the fallback key.
    StoreInitData(PrinterOne(), InitData(0x11, 64));
    // Table key, printer key, and DES mode. The last is run for cache fields only, since those are
    // stored as AES even when passwords use DES.
    for (const ModeCase& m : {ModeCase{"AES", 1}, ModeCase{"AES", 0}, ModeCase{"DES", 3}}) {
        UseSetting(m.encryption, m.encKeyId, 0);
        for (const Capacity& f : kFields) {
            if (std::string(m.encryption) == "DES" && !f.cacheText) continue;  // the DES form has a test of its own
            const std::string label = std::string(m.encryption) + "/" + std::to_string(m.encKeyId) + " " + f.field;
            const size_t longest = LongestAesText(f.capacity);
            for (size_t length : {size_t{0}, size_t{1}, size_t{15}, longest}) {
                if (length > longest) continue;
                // For the 401-byte field the longest text of 399 characters is stored in 16 * (24
                // + 1) = 400 bytes, which still leaves one byte free.
                RoundTrip(f, Password(length), static_cast<int32_t>(16 * (length / 16 + 1)), Password(length),
                          label + " length " + std::to_string(length));
            }
            // One character more needs another whole block: 64 characters in a 73-byte field would
            // take 80 bytes. The text is refused as a whole and not cut, unlike in the DES form.
            RoundTrip(f, Password(longest + 1), 0, "", label + " one past the longest");
        }
    }
}

TEST_F(PasswordTest, RoundTripsInTheDesForm)
{
    UseSetting("DES", 101, 2);
    for (const Capacity& f : kFields) {
        if (f.cacheText) continue;
        const std::string label = std::string("DES ") + f.field;
        // The text is filled to 64 characters before encryption, so lengths 0 to 64 all store 72
        // bytes. At 64 there is no fill character to mark the end, and the text must still come
        // back whole.
        for (size_t length : {0u, 1u, 3u, 63u, 64u})
            RoundTrip(f, Password(length), 72, Password(length), label + " " + std::to_string(length));
        // Longer texts keep their first 64 characters.
        RoundTrip(f, Password(65), 72, Password(64), label + " 65");
        // A full field holds 80 or 72 characters, and both are cut to 64.
        RoundTrip(f, Password(f.capacity - 1), 72, Password(64), label + " full field");
    }
    // The stored form has exactly 72 bytes, yet a field of 72 is refused while one of 73 is
    // accepted. Even a short text depends on this, because its stored size does not shrink.
    RoundTrip({"too small for DES", 72, false}, Password(3), 0, "", "DES in 72 bytes");
}

TEST_F(PasswordTest, RoundTripsInPlainForm)
{
    UseSetting("none", 1, 0);
    for (const Capacity& f : kFields) {
        // A text as long as the field has no NUL behind it, so both functions must go by the
        // capacity. The stored length is simply the text length.
        for (size_t length : {size_t{1}, size_t{f.capacity / 2}, size_t{f.capacity - 1}, size_t{f.capacity}})
            RoundTrip(f, Password(length), static_cast<int32_t>(length), Password(length),
                      std::string("plain ") + f.field);
        Bytes empty = Field("", f.capacity);
        // Checked on its own because RoundTrip takes a stored length of 0 for a refused text. In
        // plain form the two cannot be told apart by the length.
        EXPECT_EQ(Auth_EncryptPassword(PrinterOne(), Chars(empty), f.capacity), 0) << "an empty text has length 0";
    }
}

TEST_F(PasswordTest, DesFormCutsAtThePlusSign)
{
    UseSetting("DES", 1, 0);
    Bytes field = Field("abc", 73);
    ASSERT_EQ(Auth_EncryptPassword(PrinterOne(), Chars(field), 73), 72);
    ASSERT_EQ(Auth_DecryptPassword(PrinterOne(), Chars(field), 72, 73), 3u);
    EXPECT_STREQ(Chars(field), "abc");

    // The fill character also marks the end on reading, so a password with a plus sign loses
    // everything from that sign on. Encryption gives no hint of it: the stored length is 72 as
    // usual.
    field = Field("pass+word", 73);
    ASSERT_EQ(Auth_EncryptPassword(PrinterOne(), Chars(field), 73), 72);
    ASSERT_EQ(Auth_DecryptPassword(PrinterOne(), Chars(field), 72, 73), 4u);
    EXPECT_STREQ(Chars(field), "pass");
    EXPECT_TRUE(ZeroFrom(field, 4));
}

// A length of 0 is "no password" whatever older bytes the field still holds.
TEST_F(PasswordTest, LengthZeroIsAnEmptyPasswordInEveryMode)
{
    for (const char* mode : {"none", "DES", "AES"}) {
        UseSetting(mode, 1, 0);
        // The field still holds readable text, so a decrypting function that ignored the length
        // would hand back "oldpassword" in plain mode.
        Bytes field = Field("oldpassword", 73);
        EXPECT_EQ(Auth_DecryptPassword(PrinterOne(), Chars(field), 0, 73), 0u) << mode;
        EXPECT_EQ(field[0], 0) << mode;
        Bytes cache = Field("oldtext", 33);
        EXPECT_EQ(Auth_DecryptCacheText(PrinterOne(), Chars(cache), 0, 33), 0) << mode;
        EXPECT_EQ(cache[0], 0) << mode;
    }
}

struct BadLength {
    const char* name;
    const char* encryption;
    uint32_t length;
};

// Lengths read back from a record, the registry or a cache are checked against the field: a bad
// one means no password, and nothing past the field is read or written.
TEST_F(PasswordTest, BadStoredLengthsMeanNoPassword)
{
    // Each length breaks one rule against a 73-byte field. 80 is whole blocks for both ciphers but
    // too long, 20 and 71 fit but are no whole blocks, 74 is one byte too many for plain text, and
    // -1 arrives as the largest 32-bit value.
    const BadLength cases[] = {
        {"AES longer than the field", "AES", 80},
        {"AES not whole blocks", "AES", 20},
        {"AES length read from a negative 16-bit field", "AES", static_cast<uint32_t>(int32_t{-1})},
        {"DES not whole blocks", "DES", 71},
        {"DES longer than the field", "DES", 80},
        {"plain longer than the field", "none", 74},
    };
    for (const BadLength& c : cases) {
        UseSetting(c.encryption, 1, 0);
        // The bytes behind the field are real memory with a known filling, so a write past the
        // capacity shows as a changed value.
        Bytes buffer(200, 0x5A);  // the field is the first 73 bytes
        EXPECT_EQ(Auth_DecryptPassword(PrinterOne(), Chars(buffer), c.length, 73), 0u) << c.name;
        // The whole field is wiped, not just the length that was claimed, so the caller is left
        // with an empty text.
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + 73, [](uint8_t b) { return b == 0; })) << c.name;
        EXPECT_TRUE(std::all_of(buffer.begin() + 73, buffer.end(), [](uint8_t b) { return b == 0x5A; }))
            << c.name << ": nothing past the field touched";
    }
    // With a capacity of 0 or less there is no field to wipe, so these calls must leave the buffer
    // alone. They differ in this from a bad length in a real field.
    Bytes untouched(16, 0x5A);
    EXPECT_EQ(Auth_DecryptPassword(PrinterOne(), Chars(untouched), 16, 0), 0u);
    EXPECT_EQ(Auth_DecryptPassword(PrinterOne(), Chars(untouched), 16, -5), 0u);
    EXPECT_EQ(untouched, Bytes(16, 0x5A));
    EXPECT_EQ(Auth_DecryptPassword(PrinterOne(), nullptr, 16, 73), 0u);
    EXPECT_EQ(Auth_EncryptPassword(PrinterOne(), nullptr, 73), 0);
}

// A padding byte larger than the data: the text length is not positive, so no password, and the
// decrypted bytes are wiped.
TEST_F(PasswordTest, AesPaddingBeyondTheDataIsNoPassword)
{
    UseSetting("AES", 1, 0);
    const std::string keyString = cipher_test::ArrangedAesKeyString(1, 0);
    Bytes key = reference::Sha256(Bytes(keyString.begin(), keyString.begin() + 10));
    Bytes iv = reference::Sha256(Bytes(keyString.begin() + 10, keyString.end()));
    Bytes plain(32, 'p');
    // The last byte is taken as the added count minus one, so the length comes to 32 - 40 - 1 =
    // -9. The key and the ciphertext are correct; only the padding is wrong.
    plain[31] = 40;
    Bytes field = reference::Aes256Cbc(key.data(), iv.data(), plain, true);
    field.resize(73, 0);
    EXPECT_EQ(Auth_DecryptPassword(PrinterOne(), Chars(field), 32, 73), 0u);
    EXPECT_TRUE(ZeroFrom(field, 0));
}

TEST_F(PasswordTest, DerivedPrinterKeyString)
{
    // 42 is the smallest size accepted. The first pair is 0 + 41 * 41 = 1681, which is 0x91 modulo
    // 256, and the second is 1 + 40 * 40 = 1601, which is 0x41.
    Bytes squares(42);
    for (size_t i = 0; i < squares.size(); ++i) squares[i] = static_cast<uint8_t>(i * i);
    char out[kPrinterKeyStringSize];
    ASSERT_TRUE(Auth_DerivePrinterKeyString(squares.data(), 42, out));
    EXPECT_STREQ(out, "9141F5AD6929EDB58151");  // (i*i + (41-i)^2) mod 256 for i = 0..9
    // 0xFF + 0xFF is 0x1FE, and only the low byte FE is kept. A carry into the next pair or a
    // third digit would show here.
    Bytes ones(64, 0xFF);
    ASSERT_TRUE(Auth_DerivePrinterKeyString(ones.data(), 64, out));
    EXPECT_STREQ(out, "FEFEFEFEFEFEFEFEFEFE");
    EXPECT_FALSE(Auth_DerivePrinterKeyString(squares.data(), 41, out));
    // A refusal also empties the output, so the key of an earlier successful call cannot be used
    // by mistake.
    EXPECT_STREQ(out, "");
}

// Key id 0: the printer's own key string, or the fallback key when its data is missing or short.
TEST_F(PasswordTest, PrinterKeyStringOrFallback)
{
    UseSetting("AES", 0, 0);
    const std::string text = "printer secret";
    struct Case {
        const char* name;
        size_t size;
        // Tells a value that is there but too short (41 bytes) from no value at all. Both must
        // lead to the fallback key.
        bool present;
    } cases[] = {{"64 bytes", 64, true}, {"42 bytes", 42, true}, {"41 bytes", 41, true}, {"no value", 0, false}};
    for (const Case& c : cases) {
        cipher_test::PrinterDataStore().clear();
        const Bytes data = InitData(0x77, c.size);
        if (c.present) StoreInitData(PrinterOne(), data);
        // Data of 42 bytes or more gives the printer's key, the same limit as in the derivation
        // test above.
        const std::string key = c.size >= 42 ? ExpectedPrinterKey(data) : cipher_test::FallbackKeyString();
        Bytes field = Field(text, 73);
        int32_t stored = Auth_EncryptPassword(PrinterOne(), Chars(field), 73);
        ASSERT_EQ(stored, 16) << c.name;
        EXPECT_EQ(Bytes(field.begin(), field.begin() + 16), reference::StoredAes(key, text)) << c.name;
    }
    // The printer data may be there, but a key id other than 0 means a table key, and the function
    // must then report that there is no printer key.
    UseSetting("AES", 1, 0);
    char out[kPrinterKeyStringSize];
    EXPECT_FALSE(Auth_GetPrinterKeyString(PrinterOne(), out)) << "no printer key unless the key id is 0";
}

// A process handling two printers applies each printer's own key.
TEST_F(PasswordTest, EachPrinterUsesItsOwnKey)
{
    UseSetting("AES", 0, 0);
    // With 64 bytes, seed 1 derives "A3" ten times and seed 2 derives "A5" ten times, so the two
    // printers really have different keys.
    StoreInitData(PrinterOne(), InitData(0x01, 64));
    StoreInitData(PrinterTwo(), InitData(0x02, 64));
    const std::string text = "shared text";
    Bytes one = Field(text, 73), two = Field(text, 73);
    ASSERT_EQ(Auth_EncryptPassword(PrinterOne(), Chars(one), 73), 16);
    ASSERT_EQ(Auth_EncryptPassword(PrinterTwo(), Chars(two), 73), 16);
    EXPECT_NE(one, two);
    // Decryption works in place, so the attempt with the wrong printer runs on a copy and leaves
    // the original for the right one. Its return value is not checked, because a wrong key can
    // produce any last byte.
    Bytes copy = one;
    Auth_DecryptPassword(PrinterTwo(), Chars(copy), 16, 73);
    EXPECT_NE(std::string(Chars(copy)), text);
    ASSERT_EQ(Auth_DecryptPassword(PrinterOne(), Chars(one), 16, 73), text.size());
    EXPECT_EQ(std::string(Chars(one)), text);
}

TEST_F(PasswordTest, SetUIAesKeyInfoWritesFreshRandomDataOnlyForKeyIdZero)
{
    UseSetting("AES", 1, 0);
    Auth_SetUIAesKeyInfo(PrinterOne());
    EXPECT_TRUE(cipher_test::PrinterDataStore()[PrinterOne()].empty());

    UseSetting("AES", 0, 0);
    Auth_SetUIAesKeyInfo(PrinterOne());
    // A copy, not a reference: the second call replaces the stored value, and the comparison below
    // needs the first one.
    const cipher_test::StoredValue first = cipher_test::PrinterDataStore()[PrinterOne()]["InitDataBackup"];
    EXPECT_EQ(first.type, 3u) << "REG_BINARY";
    ASSERT_EQ(first.data.size(), 64u);
    Auth_SetUIAesKeyInfo(PrinterOne());
    EXPECT_NE(cipher_test::PrinterDataStore()[PrinterOne()]["InitDataBackup"].data, first.data);

    const std::string text = "after initialise";
    Bytes field = Field(text, 73);
    // The text has exactly 16 characters, so a whole padding block is added and 32 bytes are
    // stored. It also shows that the new data is used by the next encryption without any reload.
    ASSERT_EQ(Auth_EncryptPassword(PrinterOne(), Chars(field), 73), 32);
    EXPECT_EQ(Bytes(field.begin(), field.begin() + 32),
              reference::StoredAes(
                  ExpectedPrinterKey(cipher_test::PrinterDataStore()[PrinterOne()]["InitDataBackup"].data), text));
}

// Cache texts use AES in DES mode too, with table key 1/0.
TEST_F(PasswordTest, CacheTextsUseAesInBothEncryptingModes)
{
    const std::string text = "cache answer";
    // The DES setting 5/1 must have no effect on the cache text. The expected bytes use AES table
    // key 1/0, not the key id from the setting.
    UseSetting("DES", 5, 1);
    Bytes field = Field(text, 401);
    ASSERT_EQ(Auth_EncryptCacheText(PrinterOne(), Chars(field), 401), 16);
    EXPECT_EQ(Bytes(field.begin(), field.begin() + 16),
              reference::StoredAes(cipher_test::ArrangedAesKeyString(1, 0), text));

    // In AES mode the cache does follow the setting, so the key changes with the key id.
    UseSetting("AES", 17, 0);
    field = Field(text, 401);
    ASSERT_EQ(Auth_EncryptCacheText(PrinterOne(), Chars(field), 401), 16);
    EXPECT_EQ(Bytes(field.begin(), field.begin() + 16),
              reference::StoredAes(cipher_test::ArrangedAesKeyString(17, 0), text));

    UseSetting("none", 1, 0);
    field = Field(text, 401);
    EXPECT_EQ(Auth_EncryptCacheText(PrinterOne(), Chars(field), 401), static_cast<int32_t>(text.size()));
    EXPECT_EQ(std::string(Chars(field)), text);
}

// Without the key file nothing is encrypted under a made-up key and nothing is kept in clear;
// a key string at hand (the printer's) still works.
TEST_F(PasswordTest, WithoutTheKeyFileNoClearTextIsStored)
{
    // SetUp has already loaded the installed keys. The failed call must drop them too, or the
    // encryptions below would still succeed with the earlier tables.
    EXPECT_FALSE(Auth_UseCipherKeyFile(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\MISSING.DAT"));
    for (const char* mode : {"DES", "AES"}) {
        UseSetting(mode, 1, 0);
        Bytes field = Field("secret", 81);
        EXPECT_EQ(Auth_EncryptPassword(PrinterOne(), Chars(field), 81), 0) << mode;
        // The caller gets length 0 and an empty field, so a caller that stores the field without
        // looking at the length still writes no password.
        EXPECT_TRUE(ZeroFrom(field, 0)) << mode;
    }
    UseSetting("AES", 0, 0);
    Bytes field = Field("secret", 81);
    EXPECT_EQ(Auth_EncryptPassword(PrinterOne(), Chars(field), 81), 0) << "fallback key needed but missing";
    // With printer data present, the key is derived from that data and the key file is not needed,
    // so both directions work again.
    StoreInitData(PrinterOne(), InitData(0x42, 64));
    field = Field("secret", 81);
    EXPECT_EQ(Auth_EncryptPassword(PrinterOne(), Chars(field), 81), 16);
    EXPECT_EQ(Auth_DecryptPassword(PrinterOne(), Chars(field), 16, 81), 6u);
}

// The job-string helpers take their key from the arguments, not from the setting.
TEST_F(PasswordTest, JobStringHelpersUseTheGivenKeys)
{
    // Deliberately different from the keys used below. A helper that looked at the setting would
    // produce bytes under table key 1/0 and fail the comparison.
    UseSetting("AES", 1, 0);
    const std::string text = "job pin";
    uint8_t desKey[8];
    cipher_test::ArrangedDesKey(102, 3, desKey);
    Bytes field = Field(text, 73);
    ASSERT_EQ(Auth_DesEncryptPaddedWithKeyId(Chars(field), 73, 102, 3), 72);
    EXPECT_EQ(Bytes(field.begin(), field.begin() + 72), reference::StoredDes(desKey, text));

    // Exactly 20 characters, the length that reference::StoredAes insists on. The key id 0 passed
    // below makes the helper use this string instead of a table entry.
    const char deviceKey[] = "DeviceKeyText1234567";
    field = Field(text, 73);
    ASSERT_EQ(Auth_AesEncryptText(Chars(field), 73, deviceKey, 0, 0), 16);
    EXPECT_EQ(Bytes(field.begin(), field.begin() + 16), reference::StoredAes(deviceKey, text));
    ASSERT_EQ(Auth_AesDecryptText(Chars(field), 16, 73, deviceKey, 0, 0), static_cast<int32_t>(text.size()));
    EXPECT_EQ(std::string(Chars(field)), text);
}

// The block "UI_Encryption" of a compiled description file, as the libraries read it at load:
// a DES model, an AES model whose key is the printer's own, and data without the block.
TEST_F(PasswordTest, UiEncryptionBlockOfTheDescriptionData)
{
    struct Case {
        const char* name;
        const char* block;
        // Whether the block was found, which is what the reading function returns. It is true for
        // a plain setting too, so it does not tell whether passwords get encrypted.
        bool read;
        UiEncryptionSetting expected;
    };
    // Items missing from a block keep the values set before it: the AES and plain cases leave out
    // the model id and keep 3, and the plain case keeps key id 7 as well. Without the block the
    // whole setting stays.
    const Case cases[] = {
        {"DES model",
         "\"Encryption\" = \"DES\"  \"EncKeyID\" = \"5\"  \"ModelID\" = \"2\"",
         true,
         {kUiEncryptionDes, 5, 2}},
        {"AES with the printer key", "\"Encryption\" = \"aes\"  \"EncKeyID\" = \"0\"", true, {kUiEncryptionAes, 0, 3}},
        {"plain", "\"Encryption\" = \"None\"", true, {kUiEncryptionPlain, 7, 3}},
        {"no block", nullptr, false, {kUiEncryptionPlain, 7, 3}},
    };
    for (const Case& c : cases) {
        // The source always has another entry, so the case without the block still compiles to a
        // valid description and tests a missing entry, not a broken file.
        std::string source = "layout description\nentry \"Copies\" range { min 1 max 9999 default 1 }\n";
        if (c.block) source += std::string("entry \"UI_Encryption\" pairs { ") + c.block + " }\n";
        const std::vector<uint8_t> image = xpdc::CompileText("model.xpds", source).bytes;
        // In the sandbox the directory drive_c stands for drive C:, so the file written here
        // through the host path is the one opened below as C:\MODEL.XPD. It is overwritten for
        // each case.
        const std::filesystem::path host = std::filesystem::path(sandbox_) / "drive_c" / "MODEL.XPD";
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        XpdFile* file = Xpd_Open(u"C:\\MODEL.XPD", 0);
        ASSERT_NE(file, nullptr) << c.name;
        UseSetting("plain", 7, 3);
        EXPECT_EQ(Auth_ReadUiEncryptionEntry(file) != FALSE, c.read) << c.name;
        // Closed before the setting is checked, so the setting must not depend on the open file.
        Xpd_Close(file);
        const UiEncryptionSetting s = Auth_UiEncryption();
        EXPECT_EQ(s.mode, c.expected.mode) << c.name;
        EXPECT_EQ(s.encKeyId, c.expected.encKeyId) << c.name;
        EXPECT_EQ(s.modelId, c.expected.modelId) << c.name;
    }
}

}  // namespace
