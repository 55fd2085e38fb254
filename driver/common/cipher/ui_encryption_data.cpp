// The password form of the model from its description data: the block "UI_Encryption" of
// QELMAR_D.XPD, read by each library that stores or reads passwords when it loads the model.
#include "ui_encryption_data.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "password.h"

BOOL Auth_ReadUiEncryptionEntry(XpdFile* file)
{
    XpdEntry entry{};
    XpdListDescriptor list{};
    if (file == nullptr || !Xpd_OpenEntry(file, "UI_Encryption", &entry) || !Xpd_OpenPairList(file, &entry, &list))
        return FALSE;
    std::vector<UiEncryptionItem> items;
    for (DWORD i = 0; i < list.count; ++i) {
        XpdPair pair{};
        if (!Xpd_ReadPair(file, &list, i, &pair)) return FALSE;
        UiEncryptionItem item{};
        static_assert(sizeof item.name == sizeof pair.key && sizeof item.value == sizeof pair.value);
        std::copy(std::begin(pair.key), std::end(pair.key), item.name);
        std::copy(std::begin(pair.value), std::end(pair.value), item.value);
        items.push_back(item);
    }
    Auth_ReadUiEncryption(items.data(), items.size());
    return TRUE;
}
