// The model's choice of password form, one per process: read from the description data's block
// "UI_Encryption" by the loader, used by the password operations (password.h) and the printer key.
#pragma once

#include <cstddef>
#include <cstdint>

enum : int32_t {
    kUiEncryptionPlain = 0,
    kUiEncryptionDes = 1,
    kUiEncryptionAes = 2,
};

// The model's choice of password form, one per process.
struct UiEncryptionSetting {
    int32_t mode;      // kUiEncryption*
    int32_t encKeyId;  // 0: the printer key string; else a key id of the key tables
    int32_t modelId;   // sub id of the key tables
};

// One item of the description data block "UI_Encryption": NUL-terminated ASCII name and value.
struct UiEncryptionItem {
    char name[32];
    char value[32];
};
static_assert(sizeof(UiEncryptionItem) == 64);

// Applies the items of the block "UI_Encryption" in order (a later item overrides an earlier):
// "Encryption" "AES" -> AES, "DES" -> DES, any other value -> plain; "EncKeyID" and "ModelID"
// take a decimal value (text that is no number gives 0). Names and values compare whole,
// ignoring case; other names are ignored. The loader calls this only when the block exists;
// without it the setting stays AES with key id 1, sub id 0, so a model whose data lacks the block
// never stores passwords in clear.
void Auth_ReadUiEncryption(const UiEncryptionItem* items, size_t count);
UiEncryptionSetting Auth_UiEncryption();
