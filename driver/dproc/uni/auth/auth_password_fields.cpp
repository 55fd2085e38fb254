#include "auth/auth_password_fields.h"

#include <algorithm>
#include <cstring>

#include "password.h"
#include "proc/proc_messages.h"
#include "secret.h"
#include "ui/ui_edit_rules.h"
#include "win/kernel32.h"

namespace {

constexpr UINT kPasswordCodePage = 1252;
constexpr int kPasswordBuffer = 82;  // the longest field (81 bytes) and a terminator

// The rule's own length message for `edit`; the password length message without a rule.
void ShowNoStoredForm(HWND dialog, int edit)
{
    const EditRule* rule = Ui_FindEditRule(edit);
    const int caption = rule && rule->lengthCaption > 0 ? rule->lengthCaption : 7;
    const int text = rule && rule->lengthText > 0 ? rule->lengthText : 34;
    Ui_MsgBoxNum(dialog, caption, text, 0, MB_ICONWARNING, 0, 0);
    if (HWND field = GetDlgItem(dialog, edit)) SetFocus(field);
}

}  // namespace

void Auth_ShowStoredPassword(HWND dialog, int edit, HANDLE printer, const BYTE* stored, size_t capacity, SHORT length)
{
    char text[kPasswordBuffer] = {};
    WCHAR wide[kPasswordBuffer] = {};
    capacity = std::min<size_t>(capacity, kPasswordBuffer - 1);
    if (length > 0 && static_cast<size_t>(length) <= capacity) {
        std::memcpy(text, stored, capacity);
        Auth_DecryptPassword(printer, text, static_cast<uint32_t>(length), static_cast<int32_t>(capacity));
        text[capacity - 1] = 0;
        MultiByteToWideChar(kPasswordCodePage, 0, text, -1, wide, kPasswordBuffer);
    }
    SetDlgItemTextW(dialog, edit, wide);
    Auth_WipeSecret(text, sizeof text);
    Auth_WipeSecret(wide, sizeof wide);
}

bool Auth_TypedEqualsStored(HWND dialog, int edit, HANDLE printer, const BYTE* stored, size_t capacity, SHORT length,
                            size_t bytes)
{
    WCHAR wide[kPasswordBuffer] = {};
    char typed[kPasswordBuffer] = {};
    char decrypted[kPasswordBuffer] = {};
    capacity = std::min<size_t>(capacity, kPasswordBuffer - 1);
    GetDlgItemTextW(dialog, edit, wide, kPasswordBuffer);
    WideCharToMultiByte(kPasswordCodePage, 0, wide, -1, typed, kPasswordBuffer - 1, nullptr, nullptr);
    if (length > 0 && static_cast<size_t>(length) <= capacity) {
        std::memcpy(decrypted, stored, capacity);
        Auth_DecryptPassword(printer, decrypted, static_cast<uint32_t>(length), static_cast<int32_t>(capacity));
        decrypted[capacity - 1] = 0;
    }
    const bool equal = std::strncmp(typed, decrypted, bytes) == 0;
    Auth_WipeSecret(wide, sizeof wide);
    Auth_WipeSecret(typed, sizeof typed);
    Auth_WipeSecret(decrypted, sizeof decrypted);
    return equal;
}

bool Auth_StoreTypedPassword(HWND dialog, int edit, HANDLE printer, int maxChars, BYTE* stored, size_t capacity,
                             SHORT* length)
{
    WCHAR typed[kPasswordBuffer] = {};
    char buffer[kPasswordBuffer] = {};
    capacity = std::min<size_t>(capacity, kPasswordBuffer - 1);
    const size_t chars = std::min<size_t>(static_cast<size_t>(std::max(maxChars, 0)), capacity - 1);
    GetDlgItemTextW(dialog, edit, typed, kPasswordBuffer);
    typed[chars] = 0;
    int32_t result = 0;
    bool sound = true;
    if (typed[0]) {
        BOOL lossy = FALSE;
        const int converted =
            WideCharToMultiByte(kPasswordCodePage, 0, typed, -1, buffer, static_cast<int>(capacity), nullptr, &lossy);
        // The stored form of exactly what was typed (the text itself where the model keeps
        // passwords plain), never of a replacement of it.
        if (converted > 0 && !lossy) result = Auth_EncryptPassword(printer, buffer, static_cast<uint32_t>(capacity));
        sound = result > 0;
    }
    if (sound) {
        std::memset(stored, 0, capacity);
        if (result > 0) std::memcpy(stored, buffer, std::min(static_cast<size_t>(result), capacity));
        *length = static_cast<SHORT>(result > 0 ? result : 0);
    }
    Auth_WipeSecret(typed, sizeof typed);
    Auth_WipeSecret(buffer, sizeof buffer);
    if (!sound) ShowNoStoredForm(dialog, edit);
    return sound;
}
