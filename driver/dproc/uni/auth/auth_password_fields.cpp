#include "auth/auth_password_fields.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "password.h"
#include "proc/proc_messages.h"
#include "secret.h"
#include "ui/ui_edit_rules.h"
#include "win/kernel32.h"
#include "win/wstr.h"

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

// What a password field holds while it stands for a stored password: of fixed length, whatever the
// stored one's, and of a character that no password field takes, so that it is never mistaken for
// typed text.
constexpr std::u16string_view kPlaceholder = u"\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF";

// The fields that hold the placeholder as it was put there, while their windows live.
std::mutex& MarksLock()
{
    static std::mutex lock;
    return lock;
}
std::set<HWND>& Marks()
{
    static std::set<HWND> marks;
    return marks;
}

void Mark(HWND field, bool on)
{
    std::lock_guard<std::mutex> hold(MarksLock());
    std::erase_if(Marks(), [](HWND kept) { return !IsWindow(kept); });
    if (on) Marks().insert(field);
    else Marks().erase(field);
}

bool Marked(HWND field)
{
    std::lock_guard<std::mutex> hold(MarksLock());
    return Marks().count(field) != 0;
}

std::u16string TextOf(HWND field)
{
    WCHAR text[kPasswordBuffer] = {};
    GetWindowTextW(field, text, kPasswordBuffer);
    std::u16string out(text);
    Auth_WipeSecret(text, sizeof text);
    return out;
}

}  // namespace

void Auth_ShowStoredPassword(HWND dialog, int edit, SHORT length)
{
    HWND field = GetDlgItem(dialog, edit);
    if (!field) return;
    // Marked first: the field's own checks leave the placeholder alone as it goes in.
    Mark(field, length > 0);
    SetWindowTextW(field, length > 0 ? kPlaceholder.data() : u"");
}

bool Auth_KeepsStoredPassword(HWND dialog, int edit)
{
    HWND field = GetDlgItem(dialog, edit);
    return field && Marked(field) && !SendMessageW(field, EM_GETMODIFY, 0, 0) && TextOf(field) == kPlaceholder;
}

bool Auth_PasswordFieldNotice(HWND dialog, int edit, WORD code)
{
    HWND field = GetDlgItem(dialog, edit);
    if (!field || !Marked(field)) return false;
    if (code == EN_SETFOCUS) {
        SendMessageW(field, EM_SETSEL, 0, -1);
        return true;
    }
    if (code != EN_UPDATE) return true;
    if (!SendMessageW(field, EM_GETMODIFY, 0, 0)) {
        if (TextOf(field) == kPlaceholder) return true;
        Mark(field, false);  // another text was put in the field
        return false;
    }
    // The person edited the placeholder: what they typed stays, the placeholder goes (a key that
    // only deleted leaves the field empty). No one types its character, which no field takes.
    Mark(field, false);
    std::u16string typed = TextOf(field);
    std::erase(typed, kPlaceholder[0]);
    SetWindowTextW(field, typed.c_str());
    SendMessageW(field, EM_SETSEL, static_cast<WPARAM>(typed.size()), static_cast<LPARAM>(typed.size()));
    SendMessageW(field, EM_SETMODIFY, TRUE, 0);
    Auth_WipeSecret(typed.data(), typed.size() * sizeof(char16_t));
    return false;
}

void Auth_NameFieldNotice(HWND dialog, int nameEdit, WORD code, int passwordEdit, LPCWSTR storedName)
{
    HWND password = GetDlgItem(dialog, passwordEdit);
    if (code != EN_UPDATE || !password || !Marked(password)) return;
    if (TextOf(GetDlgItem(dialog, nameEdit)) == wstr::View(storedName)) return;
    Mark(password, false);
    SetWindowTextW(password, u"");
}

bool Auth_StoreTypedPassword(HWND dialog, int edit, HANDLE printer, int maxChars, BYTE* stored, size_t capacity,
                             SHORT* length)
{
    if (Auth_KeepsStoredPassword(dialog, edit)) return true;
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
