// Password and cache-text encryption: the model's setting picks the form and key, the cipher
// layer (keyed_cipher.h) does the work, and every path leaves the caller's buffer holding only
// the result followed by zeros.
#include "password.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "key_store.h"
#include "keyed_cipher.h"
#include "printer_key.h"
#include "secret.h"
#include "win/wstr.h"

namespace {

// No data file block: AES under table key 1, so that passwords are never stored in clear by default.
UiEncryptionSetting g_setting = {kUiEncryptionAes, 1, 0};

// The DES form: the text cut or padded with '+' to 64 characters, cipher 72 bytes, in a field of 73.
constexpr uint32_t kDesTextLength = 64;
constexpr uint32_t kDesStoredLength = 72;
constexpr uint32_t kDesMinimumCapacity = 73;
constexpr uint32_t kDesBlock = 8;
constexpr uint32_t kAesBlock = 16;

// The key id and sub id that cache texts use in DES mode, which stores them with AES.
constexpr int32_t kCacheKeyId = 1;
constexpr int32_t kCacheSubId = 0;

enum class Cipher { none, des, aes };

struct KeyChoice {
    Cipher cipher;
    int32_t keyId;
    int32_t subId;
};

KeyChoice PasswordChoice()
{
    switch (g_setting.mode) {
    case kUiEncryptionDes: return {Cipher::des, g_setting.encKeyId, g_setting.modelId};
    case kUiEncryptionAes: return {Cipher::aes, g_setting.encKeyId, g_setting.modelId};
    default: return {Cipher::none, 0, 0};
    }
}

KeyChoice CacheChoice()
{
    switch (g_setting.mode) {
    case kUiEncryptionDes: return {Cipher::aes, kCacheKeyId, kCacheSubId};
    case kUiEncryptionAes: return {Cipher::aes, g_setting.encKeyId, g_setting.modelId};
    default: return {Cipher::none, 0, 0};
    }
}

// Whole-value decimal parse with the rules of atoi: leading blanks, a sign, digits up to the
// first other character; no digits gives 0. Values beyond 32 bits are clamped.
int32_t ParseDecimal(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX) value = int64_t{INT32_MAX} + 1;
    }
    value = negative ? -value : value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<int32_t>(value);
}

std::string_view FieldText(const char* field, size_t size) { return {field, strnlen(field, size)}; }

// The result of an encrypting call: r bytes of stored form followed by zeros up to the capacity;
// a failure (r = 0) leaves nothing of the text behind.
int32_t FinishEncryption(char* text, uint32_t capacity, int32_t result)
{
    uint32_t keep = result > 0 ? static_cast<uint32_t>(result) : 0;
    if (keep < capacity) Auth_WipeSecret(text + keep, capacity - keep);
    return result > 0 ? result : 0;
}

// The result of a decrypting call: the text followed by zeros, or all zeros for no password.
uint32_t FinishDecryption(char* data, uint32_t capacity, uint32_t textLength)
{
    if (textLength < capacity) Auth_WipeSecret(data + textLength, capacity - textLength);
    return textLength;
}

int32_t EncryptWith(const KeyChoice& choice, HANDLE printer, char* text, uint32_t capacity)
{
    if (!text) return 0;
    switch (choice.cipher) {
    case Cipher::none: return FinishEncryption(text, capacity, static_cast<int32_t>(strnlen(text, capacity)));
    case Cipher::des: return Auth_DesEncryptPaddedWithKeyId(text, capacity, choice.keyId, choice.subId);
    case Cipher::aes: {
        SecretBuffer<kPrinterKeyStringSize> printerKey;
        char* key = reinterpret_cast<char*>(printerKey.bytes);
        bool havePrinterKey = choice.keyId == 0 && Auth_GetPrinterKeyString(printer, key);
        return Auth_AesEncryptText(text, capacity, havePrinterKey ? key : nullptr, choice.keyId, choice.subId);
    }
    }
    return 0;
}

uint32_t DecryptWith(const KeyChoice& choice, HANDLE printer, char* data, uint32_t length, uint32_t capacity)
{
    if (!data || capacity == 0) return 0;
    if (length == 0 || length > capacity) return FinishDecryption(data, capacity, 0);
    switch (choice.cipher) {
    case Cipher::none: return FinishDecryption(data, capacity, static_cast<uint32_t>(strnlen(data, length)));
    case Cipher::des: {
        const CipherKeyTables* tables = Auth_ProcessKeyTables();
        uint8_t* bytes = reinterpret_cast<uint8_t*>(data);
        if (!tables || length % kDesBlock != 0 ||
            !Auth_DesDecryptWithKeyId(*tables, bytes, static_cast<int32_t>(length), 1, choice.keyId, choice.subId))
            return FinishDecryption(data, capacity, 0);
        // The padding removal left a NUL where the text's '+' filling or padding began.
        uint32_t textLength = 0;
        while (textLength < length && data[textLength] != '\0' && data[textLength] != '+') ++textLength;
        return FinishDecryption(data, capacity, textLength);
    }
    case Cipher::aes: {
        SecretBuffer<kPrinterKeyStringSize> printerKey;
        char* key = reinterpret_cast<char*>(printerKey.bytes);
        bool havePrinterKey = choice.keyId == 0 && Auth_GetPrinterKeyString(printer, key);
        int32_t textLength = Auth_AesDecryptText(data, length, static_cast<int32_t>(capacity),
                                                 havePrinterKey ? key : nullptr, choice.keyId, choice.subId);
        return static_cast<uint32_t>(textLength);
    }
    }
    return 0;
}

// The key string for key id 0: the caller's, else the key file's fallback string (null without
// keys). With another key id the cipher takes its key from the tables and only needs a non-null
// argument.
const char* KeyStringOrFallback(const CipherKeyTables* tables, const char* keyString)
{
    if (keyString) return keyString;
    return tables ? tables->fallbackKey : nullptr;
}

// Capacities travel as 32-bit counts; nothing here is ever near 2 GB, so larger values are cut.
uint32_t ClampCapacity(uint32_t capacity) { return capacity > INT32_MAX ? INT32_MAX : capacity; }

}  // namespace

void Auth_ReadUiEncryption(const UiEncryptionItem* items, size_t count)
{
    if (!items) return;
    for (size_t i = 0; i < count; ++i) {
        std::string_view name = FieldText(items[i].name, sizeof items[i].name);
        std::string_view value = FieldText(items[i].value, sizeof items[i].value);
        if (wstr::EqualAsciiI(name, "Encryption")) {
            g_setting.mode = wstr::EqualAsciiI(value, "AES")   ? kUiEncryptionAes
                             : wstr::EqualAsciiI(value, "DES") ? kUiEncryptionDes
                                                               : kUiEncryptionPlain;
        } else if (wstr::EqualAsciiI(name, "EncKeyID")) {
            g_setting.encKeyId = ParseDecimal(value);
        } else if (wstr::EqualAsciiI(name, "ModelID")) {
            g_setting.modelId = ParseDecimal(value);
        }
    }
}

UiEncryptionSetting Auth_UiEncryption() { return g_setting; }

int32_t Auth_DesEncryptPaddedWithKeyId(char* text, uint32_t capacity, int32_t keyId, int32_t subId)
{
    if (!text) return 0;
    capacity = ClampCapacity(capacity);
    const CipherKeyTables* tables = Auth_ProcessKeyTables();
    if (capacity < kDesMinimumCapacity || !tables) return FinishEncryption(text, capacity, 0);
    uint32_t length = static_cast<uint32_t>(strnlen(text, kDesTextLength));
    std::memset(text + length, '+', kDesTextLength - length);
    Auth_WipeSecret(text + kDesTextLength, kDesMinimumCapacity - kDesTextLength);
    int32_t stored = 0;
    bool done = Auth_DesEncryptWithKeyId(*tables, reinterpret_cast<uint8_t*>(text), kDesTextLength,
                                         static_cast<int32_t>(capacity), 1, &stored, keyId, subId);
    return FinishEncryption(text, capacity, done && stored == kDesStoredLength ? stored : 0);
}

int32_t Auth_DesEncryptPadded(char* text, uint32_t capacity)
{
    return Auth_DesEncryptPaddedWithKeyId(text, capacity, g_setting.encKeyId, g_setting.modelId);
}

int32_t Auth_AesEncryptText(char* text, uint32_t capacity, const char* keyString, int32_t keyId, int32_t subId)
{
    if (!text) return 0;
    capacity = ClampCapacity(capacity);
    const uint32_t length = static_cast<uint32_t>(strnlen(text, capacity));
    const CipherKeyTables* tables = Auth_ProcessKeyTables();
    const char* key = KeyStringOrFallback(tables, keyString);
    int32_t stored = 0;
    bool done = key && Auth_AesEncryptWithKeyId(tables, reinterpret_cast<uint8_t*>(text), length, capacity, 0, key,
                                                &stored, keyId, subId);
    return FinishEncryption(text, capacity, done ? stored : 0);
}

int32_t Auth_AesDecryptText(char* data, uint32_t length, int32_t capacity, const char* keyString, int32_t keyId,
                            int32_t subId)
{
    if (!data || capacity <= 0) return 0;
    const uint32_t field = static_cast<uint32_t>(capacity);
    if (length == 0 || length > field || length % kAesBlock != 0)
        return static_cast<int32_t>(FinishDecryption(data, field, 0));
    const CipherKeyTables* tables = Auth_ProcessKeyTables();
    const char* key = KeyStringOrFallback(tables, keyString);
    int32_t textLength = 0;
    bool done = key && Auth_AesDecryptWithKeyId(tables, reinterpret_cast<uint8_t*>(data), length, key, &textLength,
                                                keyId, subId);
    uint32_t result = done && textLength > 0 ? static_cast<uint32_t>(textLength) : 0;
    return static_cast<int32_t>(FinishDecryption(data, field, result));
}

int32_t Auth_EncryptPassword(HANDLE printer, char* text, uint32_t capacity)
{
    return EncryptWith(PasswordChoice(), printer, text, ClampCapacity(capacity));
}

uint32_t Auth_DecryptPassword(HANDLE printer, char* data, uint32_t length, int32_t capacity)
{
    if (capacity <= 0) return 0;
    return DecryptWith(PasswordChoice(), printer, data, length, static_cast<uint32_t>(capacity));
}

int32_t Auth_EncryptCacheText(HANDLE printer, char* text, uint32_t capacity)
{
    return EncryptWith(CacheChoice(), printer, text, ClampCapacity(capacity));
}

int32_t Auth_DecryptCacheText(HANDLE printer, char* data, uint32_t length, uint32_t capacity)
{
    return static_cast<int32_t>(DecryptWith(CacheChoice(), printer, data, length, ClampCapacity(capacity)));
}
