// The middle-server form cache and the default answers.
#include "auth/auth_cache.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "auth/auth_settings.h"
#include "password.h"
#include "secret.h"
#include "win/errors.h"

namespace {

size_t BoundedLength(const char* text, size_t width)
{
    size_t n = 0;
    while (n < width && text[n]) ++n;
    return n;
}

// Copies a text of a field `width` bytes wide whole into a stored buffer and encrypts it there.
template <size_t N, size_t P>
void Seal(HANDLE printer, EncText<N, P>& to, const char* from, size_t width)
{
    std::memset(to.bytes, 0, N);
    const size_t n = std::min(BoundedLength(from, width), N - 1);
    std::memcpy(to.bytes, from, n);
    to.length = static_cast<SHORT>(n ? Auth_EncryptCacheText(printer, to.bytes, N) : 0);
}

template <size_t N, size_t P>
void SealNumber(HANDLE printer, EncText<N, P>& to, long value)
{
    char text[24] = {};
    std::snprintf(text, sizeof text, "%ld", value);
    Seal(printer, to, text, sizeof text);
}

void SealSlot(HANDLE printer, char* bytes, size_t size, SHORT* length, const char* from, size_t width)
{
    std::memset(bytes, 0, size);
    const size_t n = std::min(BoundedLength(from, width), size - 1);
    std::memcpy(bytes, from, n);
    *length = static_cast<SHORT>(n ? Auth_EncryptCacheText(printer, bytes, static_cast<uint32_t>(size)) : 0);
}

// Decrypts a stored buffer into a field `width` bytes wide, cut to width - 1 characters. A stored
// length that cannot fit its buffer gives an empty text.
void OpenSlot(HANDLE printer, const char* bytes, size_t size, SHORT length, char* to, size_t width)
{
    std::memset(to, 0, width);
    if (length <= 0 || static_cast<size_t>(length) > size) return;
    std::vector<char> work(bytes, bytes + size);
    const int32_t n =
        Auth_DecryptCacheText(printer, work.data(), static_cast<uint32_t>(length), static_cast<uint32_t>(size));
    if (n > 0) std::memcpy(to, work.data(), std::min<size_t>(static_cast<size_t>(n), width - 1));
    Auth_WipeSecret(work.data(), work.size());
}

template <size_t N, size_t P>
void Open(HANDLE printer, const EncText<N, P>& from, char* to, size_t width)
{
    OpenSlot(printer, from.bytes, N, from.length, to, width);
}

template <size_t N, size_t P>
long OpenNumber(HANDLE printer, const EncText<N, P>& from)
{
    char text[N + 1] = {};
    Open(printer, from, text, sizeof text);
    return std::atol(text);
}

void PackEntries(HANDLE printer, CiEntryList& to, const FormEntryList& from)
{
    to.count = from.count;
    const int n = std::min<int>(from.count, kMaxListEntries);
    for (int j = 0; j < n; ++j) {
        Seal(printer, to.entries[j].key, from.entries[j].key, sizeof from.entries[j].key);
        Seal(printer, to.entries[j].text, from.entries[j].text, sizeof from.entries[j].text);
    }
}

void UnpackEntries(HANDLE printer, FormEntryList& to, const CiEntryList& from)
{
    to.count = static_cast<BYTE>(std::min<int>(from.count, kMaxListEntries));
    for (int j = 0; j < to.count; ++j) {
        Open(printer, from.entries[j].key, to.entries[j].key, sizeof to.entries[j].key);
        Open(printer, from.entries[j].text, to.entries[j].text, sizeof to.entries[j].text);
    }
}

void PackText9(HANDLE printer, CiText9& to, const FormText9Def& from)
{
    Seal(printer, to.text, from.defaultText, sizeof from.defaultText);
    to.flag = from.flag;
    Seal(printer, to.text32, from.text32, sizeof from.text32);
    Seal(printer, to.text16, from.text16, sizeof from.text16);
    to.charClass = from.charClass;
    to.minLength = from.minLength;
    to.lastByte = from.reserved;
}

void UnpackText9(HANDLE printer, FormText9Def& to, const CiText9& from)
{
    Open(printer, from.text, to.defaultText, sizeof to.defaultText);
    to.flag = from.flag;
    Open(printer, from.text32, to.text32, sizeof to.text32);
    Open(printer, from.text16, to.text16, sizeof to.text16);
    to.charClass = from.charClass;
    to.minLength = from.minLength;
    to.reserved = from.lastByte;
}

void PackItem(HANDLE printer, ControlInfoItem& to, const MiddleServerItem& from)
{
    to.byte0 = from.byte0;
    Seal(printer, to.label, from.label, sizeof from.label);
    Seal(printer, to.note, from.note, sizeof from.note);
    Seal(printer, to.key, from.key, sizeof from.key);
    to.displayMode = from.displayMode;
    Seal(printer, to.note8, from.note8, sizeof from.note8);
    to.inputMode = from.inputMode;
    to.kind = from.kind;
    switch (from.kind) {
    case kFormItemText:
        Seal(printer, to.u.text.text, from.text.defaultText, sizeof from.text.defaultText);
        to.u.text.editStyle = from.text.editStyle;
        to.u.text.charClass = from.text.charClass;
        to.u.text.minLength = from.text.minLength;
        to.u.text.reserved = from.text.reserved;
        break;
    case kFormItemNumber:
        SealNumber(printer, to.u.number.value, from.number.defaultValue);
        to.u.number.editStyle = from.number.editStyle;
        to.u.number.flag = from.number.flag;
        to.u.number.minimum = from.number.minimum;
        to.u.number.maximum = from.number.maximum;
        break;
    case kFormItemChoice:
        SealNumber(printer, to.u.choice.value, from.choice.defaultFirst);
        Seal(printer, to.u.choice.first, from.choice.first, sizeof from.choice.first);
        Seal(printer, to.u.choice.second, from.choice.second, sizeof from.choice.second);
        break;
    case kFormItemDateTime: {
        char year[16] = {};
        std::snprintf(year, sizeof year, "%d", from.date.year);
        const char* texts[7] = {year,
                                from.date.month,
                                from.date.day,
                                from.date.hour,
                                from.date.minute,
                                from.date.zoneHours,
                                from.date.zoneMinutes};
        for (int s = 0; s < 7; ++s)
            SealSlot(printer, to.u.date.slots[s].bytes, sizeof to.u.date.slots[s].bytes, &to.u.date.slots[s].length,
                     texts[s], s == 0 ? sizeof year : 8);
        to.u.date.dateKind = from.date.dateKind;
        to.u.date.noDefaults = from.date.noDefaults;
        break;
    }
    case kFormItemFixedText: Seal(printer, to.u.text.text, from.fixed.text, sizeof from.fixed.text); break;
    case kFormItemList:
        Seal(printer, to.u.list.defaultKey, from.list.defaultKey, sizeof from.list.defaultKey);
        to.u.list.flag = from.list.flag;
        PackEntries(printer, to.u.list.list, from.list.list);
        break;
    case kFormItemHiddenList:
        to.u.hiddenList.flag = from.hiddenList.flag;
        for (int j = 0; j < kMaxListEntries; ++j)
            SealSlot(printer, to.u.hiddenList.keys[j], 49, &to.u.hiddenList.keyLengths[j], from.hiddenList.keys[j], 32);
        to.u.hiddenList.flag2 = from.hiddenList.flag2;
        PackEntries(printer, to.u.hiddenList.list, from.hiddenList.list);
        break;
    case kFormItemText9: PackText9(printer, to.u.text9, from.text9); break;
    case kFormItemText10: PackText9(printer, to.u.text9, from.text10); break;
    default: break;
    }
}

void UnpackItem(HANDLE printer, MiddleServerItem& to, const ControlInfoItem& from)
{
    to.byte0 = from.byte0;
    Open(printer, from.label, to.label, sizeof to.label);
    Open(printer, from.note, to.note, sizeof to.note);
    Open(printer, from.key, to.key, sizeof to.key);
    to.displayMode = from.displayMode;
    Open(printer, from.note8, to.note8, sizeof to.note8);
    to.inputMode = from.inputMode;
    to.kind = from.kind;
    switch (from.kind) {
    case kFormItemText:
        Open(printer, from.u.text.text, to.text.defaultText, sizeof to.text.defaultText);
        to.text.editStyle = from.u.text.editStyle;
        to.text.charClass = from.u.text.charClass;
        to.text.minLength = from.u.text.minLength;
        to.text.reserved = from.u.text.reserved;
        break;
    case kFormItemNumber:
        to.number.defaultValue = static_cast<LONG>(OpenNumber(printer, from.u.number.value));
        to.number.editStyle = from.u.number.editStyle;
        to.number.flag = from.u.number.flag;
        to.number.minimum = from.u.number.minimum;
        to.number.maximum = from.u.number.maximum;
        break;
    case kFormItemChoice:
        to.choice.defaultFirst = OpenNumber(printer, from.u.choice.value) != 0 ? 1 : 0;
        Open(printer, from.u.choice.first, to.choice.first, sizeof to.choice.first);
        Open(printer, from.u.choice.second, to.choice.second, sizeof to.choice.second);
        break;
    case kFormItemDateTime: {
        char year[18] = {};
        OpenSlot(printer, from.u.date.slots[0].bytes, 17, from.u.date.slots[0].length, year, sizeof year);
        to.date.year = static_cast<SHORT>(std::atoi(year));
        char* texts[6] = {to.date.month,  to.date.day,       to.date.hour,
                          to.date.minute, to.date.zoneHours, to.date.zoneMinutes};
        for (int s = 1; s < 7; ++s)
            OpenSlot(printer, from.u.date.slots[s].bytes, 17, from.u.date.slots[s].length, texts[s - 1], 8);
        to.date.dateKind = from.u.date.dateKind;
        to.date.noDefaults = from.u.date.noDefaults;
        break;
    }
    case kFormItemFixedText: Open(printer, from.u.text.text, to.fixed.text, sizeof to.fixed.text); break;
    case kFormItemList:
        Open(printer, from.u.list.defaultKey, to.list.defaultKey, sizeof to.list.defaultKey);
        to.list.flag = from.u.list.flag;
        UnpackEntries(printer, to.list.list, from.u.list.list);
        break;
    case kFormItemHiddenList:
        to.hiddenList.flag = from.u.hiddenList.flag;
        for (int j = 0; j < kMaxListEntries; ++j)
            OpenSlot(printer, from.u.hiddenList.keys[j], 49, from.u.hiddenList.keyLengths[j], to.hiddenList.keys[j],
                     32);
        to.hiddenList.flag2 = from.u.hiddenList.flag2;
        UnpackEntries(printer, to.hiddenList.list, from.u.hiddenList.list);
        break;
    case kFormItemText9: UnpackText9(printer, to.text9, from.u.text9); break;
    case kFormItemText10: UnpackText9(printer, to.text10, from.u.text9); break;
    default: break;
    }
}

int HandledItems(SHORT count) { return std::clamp<int>(count, 0, kMaxFormItems); }

bool ReadFlag(HANDLE printer, LPCWSTR name, DWORD* out)
{
    DWORD value = 0;
    if (!Auth_ReadMiddleServerValue(printer, name, &value, sizeof value)) return false;
    if (out) *out = value;
    return true;
}

void WriteFlag(HANDLE printer, LPCWSTR name, DWORD type, DWORD value)
{
    HKEY key = nullptr;
    if (!Auth_OpenMiddleServerKey(printer, &key)) return;
    RegDeleteValueW(key, name);
    RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

int ClampedInt(const char* text, size_t width, int low, int high)
{
    char copy[16] = {};
    std::memcpy(copy, text, std::min(BoundedLength(text, width), sizeof copy - 1));
    return std::clamp(std::atoi(copy), low, high);
}

template <size_t N, size_t P>
void SealInt(HANDLE printer, EncText<N, P>& to, int value)
{
    char text[16] = {};
    std::snprintf(text, sizeof text, "%d", value);
    Seal(printer, to, text, sizeof text);
}

void SealDateSlot(HANDLE printer, char* bytes, SHORT* length, const char* text)
{
    SealSlot(printer, bytes, 17, length, text, 16);
}

void DefaultDate(HANDLE printer, AnswerDate& to, const FormDateDef& from)
{
    to.dateKind = from.dateKind;
    if (from.noDefaults == 1) return;  // all seven texts stay empty
    char texts[7][16] = {};
    std::snprintf(texts[0], 16, "%d", std::clamp<int>(from.year, 0, 9999));
    std::snprintf(texts[1], 16, "%d", ClampedInt(from.month, 8, 1, 12));
    std::snprintf(texts[2], 16, "%d", ClampedInt(from.day, 8, 1, 31));
    std::snprintf(texts[3], 16, "%d", ClampedInt(from.hour, 8, 0, 23));
    std::snprintf(texts[4], 16, "%d", ClampedInt(from.minute, 8, 0, 59));
    const char* hoursText = from.zoneHours;
    size_t hoursWidth = 8;
    if (hoursText[0] == '+') {
        ++hoursText;
        --hoursWidth;
    }
    const int hours = ClampedInt(hoursText, hoursWidth, -12, 13);
    const int minutesValue = ClampedInt(from.zoneMinutes, 8, -1000000, 1000000);
    const bool half = (minutesValue >= 16 && minutesValue <= 45) || (minutesValue >= -45 && minutesValue <= -16);
    const int minutes = half ? 30 : 0;
    if (hours == 0 && minutesValue < 0 && minutes == 30) std::snprintf(texts[5], 16, "-0");
    else std::snprintf(texts[5], 16, "%d", hours);
    std::snprintf(texts[6], 16, "%d", minutes);
    SealDateSlot(printer, to.year, &to.yearLength, texts[0]);
    for (int s = 1; s < 7; ++s) SealDateSlot(printer, to.slots[s - 1].bytes, &to.slots[s - 1].length, texts[s]);
}

bool SameKeyIgnoringCase(const char* a, const char* b, size_t width)
{
    for (size_t i = 0; i < width; ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y)) return false;
        if (x == 0) return true;
    }
    return true;
}

}  // namespace

void Auth_WriteControlInfo(HANDLE printer, DWORD renewalFlag, const MiddleServerSetting* setting)
{
    if (!setting) return;
    HKEY key = nullptr;
    if (!Auth_OpenMiddleServerKey(printer, &key)) return;
    auto cache = std::make_unique<ControlInfo>();
    std::memset(cache.get(), 0, sizeof *cache);
    std::memcpy(cache->magic, kControlInfoMagic, sizeof cache->magic);
    cache->version = kControlInfoVersion;
    cache->renewalFlag = renewalFlag;
    std::memcpy(cache->serverName, setting->serverName, BoundedLength(setting->serverName, 31));
    cache->itemCount = setting->itemCount;
    for (int i = 0; i < HandledItems(setting->itemCount); ++i) PackItem(printer, cache->items[i], setting->items[i]);
    SealSlot(printer, cache->trailingText.bytes, 49, &cache->trailingText.length, setting->trailingText, 48);
    RegSetValueExW(key, u"ControlInfo", 0, REG_BINARY, reinterpret_cast<const BYTE*>(cache.get()), sizeof *cache);
    RegCloseKey(key);
}

BOOL Auth_ReadControlInfo(HANDLE printer, MiddleServerSetting* out)
{
    HKEY key = nullptr;
    if (!Auth_OpenMiddleServerKey(printer, &key)) return FALSE;
    auto cache = std::make_unique<ControlInfo>();
    DWORD type = 0, size = sizeof *cache;
    const LONG status =
        RegQueryValueExW(key, u"ControlInfo", nullptr, &type, reinterpret_cast<BYTE*>(cache.get()), &size);
    if (status == ERROR_FILE_NOT_FOUND) {
        RegCloseKey(key);
        return FALSE;
    }
    const bool accepted = status == ERROR_SUCCESS && size == sizeof *cache &&
                          std::memcmp(cache->magic, kControlInfoMagic, sizeof cache->magic) == 0 &&
                          cache->version == kControlInfoVersion;
    if (!accepted) {
        RegDeleteValueW(key, u"RenewalFlag");
        RegCloseKey(key);
        return FALSE;
    }
    RegCloseKey(key);
    if (!out) return TRUE;
    std::memset(out, 0, sizeof *out);
    std::memcpy(out->serverName, cache->serverName, BoundedLength(cache->serverName, 31));
    out->itemCount = cache->itemCount;
    for (int i = 0; i < HandledItems(cache->itemCount); ++i) UnpackItem(printer, out->items[i], cache->items[i]);
    OpenSlot(printer, cache->trailingText.bytes, 49, cache->trailingText.length, out->trailingText, 32);
    Auth_WipeSecret(cache.get(), sizeof *cache);
    return TRUE;
}

BOOL Auth_ReadRenewalFlag(HANDLE printer, DWORD* out) { return ReadFlag(printer, u"RenewalFlag", out) ? TRUE : FALSE; }
BOOL Auth_ReadResetFlag(HANDLE printer, DWORD* out) { return ReadFlag(printer, u"ResetFlag", out) ? TRUE : FALSE; }
void Auth_WriteRenewalFlag(HANDLE printer, DWORD value) { WriteFlag(printer, u"RenewalFlag", REG_BINARY, value); }
void Auth_WriteResetFlag(HANDLE printer, DWORD value) { WriteFlag(printer, u"ResetFlag", REG_DWORD, value); }

BOOL Auth_BuildItemNodes(const MiddleServerSetting* setting, ItemNode** head)
{
    if (!setting || !head) return FALSE;
    *head = nullptr;
    ItemNode** tail = head;
    for (int i = 0; i < HandledItems(setting->itemCount); ++i) {
        const MiddleServerItem& item = setting->items[i];
        auto* node = new (std::nothrow) ItemNode{};
        if (!node) {
            Auth_FreeItemNodes(*head);
            *head = nullptr;
            return FALSE;
        }
        node->kind = item.kind;
        node->label = item.label;
        node->item = &item;
        switch (item.kind) {
        case kFormItemText: node->kindRecord = &item.text; break;
        case kFormItemNumber: node->kindRecord = &item.number; break;
        case kFormItemChoice: node->kindRecord = &item.choice; break;
        case kFormItemDateTime: node->kindRecord = &item.date; break;
        case kFormItemFixedText: node->kindRecord = &item.fixed; break;
        case kFormItemList: node->kindRecord = &item.list; break;
        case kFormItemText9: node->kindRecord = &item.text9; break;
        case kFormItemText10: node->kindRecord = &item.text10; break;
        default: node->kindRecord = nullptr; break;
        }
        *tail = node;
        tail = &node->next;
    }
    return TRUE;
}

void Auth_FreeItemNodes(ItemNode* head)
{
    while (head) {
        ItemNode* next = head->next;
        delete head;
        head = next;
    }
}

BOOL Auth_BuildDefaultAnswers(HANDLE printer, const ItemNode* node, InterimAnswer* out)
{
    if (!node || !node->item || !out) return FALSE;
    std::memset(out, 0, sizeof *out);
    const MiddleServerItem& item = *node->item;
    std::memcpy(out->key, item.key, sizeof out->key);
    out->kind = item.kind;
    switch (item.kind) {
    case kFormItemText: Seal(printer, out->u.text, item.text.defaultText, sizeof item.text.defaultText); break;
    case kFormItemText9: Seal(printer, out->u.text, item.text9.defaultText, sizeof item.text9.defaultText); break;
    case kFormItemText10: Seal(printer, out->u.text, item.text10.defaultText, sizeof item.text10.defaultText); break;
    case kFormItemNumber: SealNumber(printer, out->u.number, item.number.defaultValue); break;
    case kFormItemChoice: SealInt(printer, out->u.number, item.choice.defaultFirst); break;
    case kFormItemDateTime: DefaultDate(printer, out->u.date, item.date); break;
    case kFormItemFixedText: Seal(printer, out->u.text, item.fixed.text, sizeof item.fixed.text); break;
    case kFormItemList: {
        const int n = std::min<int>(item.list.list.count, kMaxListEntries);
        for (int j = 0; j < n; ++j) {
            const FormListEntry& entry = item.list.list.entries[j];
            if (SameKeyIgnoringCase(entry.key, item.list.defaultKey, sizeof entry.key)) {
                Seal(printer, out->u.list.key, entry.key, sizeof entry.key);
                out->u.list.found = 1;
                break;
            }
        }
        break;
    }
    default: break;
    }
    return TRUE;
}

BOOL Auth_StoreDefaultAnswers(HANDLE printer, const void*, const MiddleServerSetting* setting)
{
    if (!setting) return FALSE;
    if (setting->itemCount <= 0) return TRUE;
    ItemNode* head = nullptr;
    if (!Auth_BuildItemNodes(setting, &head)) return FALSE;
    auto answers = std::make_unique<InterimUI>();
    std::memset(answers.get(), 0, sizeof *answers);
    std::memcpy(answers->serverName, setting->serverName, BoundedLength(setting->serverName, 31));
    SHORT count = 0;
    for (const ItemNode* node = head; node && count < kMaxFormItems; node = node->next)
        if (Auth_BuildDefaultAnswers(printer, node, &answers->answers[count])) ++count;
    Auth_FreeItemNodes(head);
    answers->answerCount = count;
    std::memcpy(answers->trailingText, setting->trailingText, sizeof answers->trailingText);
    const bool written =
        Auth_WriteInterimUI(printer, answers.get()) == 0 && Auth_WriteInterimUITmp(printer, answers.get()) == 0;
    Auth_WipeSecret(answers.get(), sizeof *answers);
    return written ? TRUE : FALSE;
}

const InterimAnswer* Auth_FindAnswer(const MiddleServerItem* item, const InterimUI* answers)
{
    if (!item || !answers) return nullptr;
    for (int i = 0; i < HandledItems(answers->answerCount); ++i) {
        const InterimAnswer& answer = answers->answers[i];
        if (answer.kind == item->kind && std::memcmp(answer.key, item->key, sizeof answer.key) == 0) return &answer;
    }
    return nullptr;
}
