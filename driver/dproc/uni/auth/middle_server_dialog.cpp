// The middle-server login dialog: filling the run-time controls from the saved answers, the
// checks of typed answers, storing them as cache texts, Verify with the working copy replaced for
// the test only, and the two ways in (the Basics page and the print-time export). Each open
// dialog keeps its state in its own parameter record (DWLP_USER), nothing process-wide.
#include "auth/middle_server_dialog.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "auth/auth_settings.h"
#include "auth/dvcx_connection.h"
#include "auth/dvcx_messages.h"
#include "auth/secure_print_dialog.h"
#include "auth/user_auth_dialog.h"
#include "cipher/password.h"
#include "model/device_options.h"
#include "proc/proc_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "secret.h"
#include "sheet_context.h"
#include "ui/ui_modal.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace {

constexpr int kAnswerChars = 64, kNumberChars = 11;

// Limits of a typed number or date field: length and value range.
struct AnswerLimit {
    int minLength, maxLength;
    long long minimum, maximum;
};
constexpr AnswerLimit kNumberLimit{1, 11, -2147483648LL, 2147483647LL};
constexpr AnswerLimit kDateLimits[5] = {{1, 4, 0, 9999}, {1, 2, 1, 12}, {1, 2, 1, 31}, {1, 2, 0, 23}, {1, 2, 0, 59}};

MiddleServerDlgParam* Param(HWND dialog)
{
    return reinterpret_cast<MiddleServerDlgParam*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

bool PublicChecked(HWND dialog) { return IsDlgButtonChecked(dialog, kMsPublicUser) == BST_CHECKED; }

// The visible mode of an item: 2 (hidden) when its display mode hides it, else its input mode.
BYTE ModeOf(const MiddleServerItem& item) { return item.displayMode == 2 ? 2 : item.inputMode; }

// ---- Texts ----

std::u16string FieldText(HWND dialog, int id)
{
    WCHAR text[kAnswerChars * 4 + 2] = {};
    GetDlgItemTextW(dialog, id, text, static_cast<int>(std::size(text)));
    std::u16string result(text);
    Auth_WipeSecret(text, sizeof text);
    return result;
}

std::string Narrow(const std::u16string& text, UINT codePage)
{
    char bytes[kAnswerChars * 8 + 4] = {};
    WideCharToMultiByte(codePage, 0, text.c_str(), -1, bytes, sizeof bytes - 1, nullptr, nullptr);
    std::string result(bytes);
    Auth_WipeSecret(bytes, sizeof bytes);
    return result;
}

void SetUtf8Text(HWND dialog, int id, const std::string& text)
{
    WCHAR wide[420] = {};
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide, 419);
    SetDlgItemTextW(dialog, id, wide);
    Auth_WipeSecret(wide, sizeof wide);
}

std::string Field(const char* text, size_t width) { return std::string(text, std::find(text, text + width, '\0')); }

// A stored cache text opened into a plain copy (empty when its length does not fit its buffer).
std::string Opened(HANDLE printer, const char* bytes, size_t size, SHORT length)
{
    if (length <= 0 || static_cast<size_t>(length) > size) return {};
    std::vector<char> work(bytes, bytes + size);
    const int32_t n =
        Auth_DecryptCacheText(printer, work.data(), static_cast<uint32_t>(length), static_cast<uint32_t>(size));
    std::string plain = n > 0 ? Field(work.data(), std::min<size_t>(static_cast<size_t>(n), size)) : std::string();
    Auth_WipeSecret(work.data(), work.size());
    return plain;
}
template <size_t N, size_t P>
std::string Opened(HANDLE printer, const EncText<N, P>& text)
{
    return Opened(printer, text.bytes, N, text.length);
}

void SealBytes(HANDLE printer, char* bytes, size_t size, SHORT* length, const std::string& text)
{
    std::memset(bytes, 0, size);
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(bytes, text.data(), n);
    *length = static_cast<SHORT>(n ? Auth_EncryptCacheText(printer, bytes, static_cast<uint32_t>(size)) : 0);
}
template <size_t N, size_t P>
void Seal(HANDLE printer, EncText<N, P>& to, const std::string& text)
{
    SealBytes(printer, to.bytes, N, &to.length, text);
}

// The seven date texts of an answer: year, month, day, hour, minute, zone hours, zone minutes.
void OpenDate(HANDLE printer, const AnswerDate& date, std::string out[7])
{
    out[0] = Opened(printer, date.year, sizeof date.year, date.yearLength);
    for (int s = 0; s < 6; ++s)
        out[s + 1] = Opened(printer, date.slots[s].bytes, sizeof date.slots[s].bytes, date.slots[s].length);
}
void SealDate(HANDLE printer, AnswerDate& date, int slot, const std::string& text)
{
    if (slot == 0) SealBytes(printer, date.year, sizeof date.year, &date.yearLength, text);
    else
        SealBytes(printer, date.slots[slot - 1].bytes, sizeof date.slots[slot - 1].bytes, &date.slots[slot - 1].length,
                  text);
}

const WCHAR* ZoneText(int row)
{
    const char* key = Auth_ZoneRows()[row].key;
    for (DlgDispStringRow* r = Ui_DlgTextTable("Dlg_InterimAuthenticSetting", 1); r && r->ids[0]; ++r)
        if (Xpd_NameEquals(r->key, key) && r->text[0]) return r->text;
    return u"";
}

// ---- Filling ----

void FillDate(HWND dialog, const ItemNode& node, HANDLE printer, const InterimAnswer* answer)
{
    static constexpr int kLimits[5] = {4, 2, 2, 2, 2};
    const int d = node.controlIds[0];
    std::string texts[7];
    if (answer) OpenDate(printer, answer->u.date, texts);
    for (int f = kMsYear; f <= kMsMinute; ++f) {
        SendDlgItemMessageW(dialog, d + f, EM_LIMITTEXT, kLimits[f], 0);
        SetUtf8Text(dialog, d + f, texts[f]);
    }
    HWND combo = GetDlgItem(dialog, d + kMsZone);
    const LONG wanted = answer ? Auth_PackZone(texts[5].c_str(), texts[6].c_str()) : -1;
    for (int row = 0; row < kMsZoneRows; ++row) {
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ZoneText(row)));
        if (at < 0) continue;
        SendMessageW(combo, CB_SETITEMDATA, at, row);
        if (!texts[5].empty() && Auth_ZoneRows()[row].value == wanted) SendMessageW(combo, CB_SETCURSEL, at, 0);
    }
    RECT place{};
    GetWindowRect(combo, &place);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    MoveWindow(combo, place.left, place.top, place.right - place.left, 240, TRUE);
}

bool SameKeyIgnoringCase(const char* a, const std::string& b)
{
    const std::string left = Field(a, 32);
    if (left.size() != b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(left[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void FillList(HWND dialog, const ItemNode& node, HANDLE printer, const InterimAnswer* answer)
{
    HWND combo = GetDlgItem(dialog, node.controlIds[0]);
    const FormEntryList& list = node.item->list.list;
    const std::string key = answer ? Opened(printer, answer->u.list.key) : std::string();
    if (answer && answer->u.list.found == 0) {
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u""));
        SendMessageW(combo, CB_SETITEMDATA, at, 0);
        SendMessageW(combo, CB_SETCURSEL, at, 0);
    }
    const int count = std::min<int>(list.count, kMaxListEntries);
    for (int j = 0; j < count; ++j) {
        WCHAR text[130] = {};
        MultiByteToWideChar(CP_UTF8, 0, Field(list.entries[j].text, 128).c_str(), -1, text, 129);
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        if (at < 0) continue;
        SendMessageW(combo, CB_SETITEMDATA, at, reinterpret_cast<LPARAM>(list.entries[j].key));
        if (answer && SameKeyIgnoringCase(list.entries[j].key, key)) SendMessageW(combo, CB_SETCURSEL, at, 0);
    }
    RECT place{};
    GetWindowRect(combo, &place);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    MoveWindow(combo, place.left, place.top, place.right - place.left, std::min(count, 5) * 100, TRUE);
}

// A password field that stays empty at print time: the stored answer is never shown there.
bool HiddenAtPrintTime(const MiddleServerDlgParam& p, const MiddleServerItem& item, BYTE editStyle)
{
    const auto shown = [](BYTE mode) { return mode == 1 || mode == 3; };
    return !p.workArea && editStyle == 2 && shown(item.displayMode) && shown(item.inputMode);
}

void ShowItemControls(HWND dialog, const MiddleServerDlgParam& p, bool publicUser)
{
    for (const ItemNode* node = p.items; node; node = node->next) {
        const BYTE mode = ModeOf(*node->item);
        std::vector<int> ids;
        const int c = node->controlIds[1], d = node->controlIds[0];
        switch (node->kind) {
        case kFormItemChoice: ids = {d, d + 1, node->controlIds[2]}; break;
        case kFormItemDateTime: {
            bool visible[kMsDateFields];
            Auth_VisibleDateFields(node->item->date.dateKind, visible);
            for (int f = 0; f < kMsDateFields; ++f)
                if (visible[f]) ids.insert(ids.end(), {c + f, d + f});
            if (visible[kMsYear]) ids.insert(ids.end(), {c + kMsDateSlash1, c + kMsDateSlash2});
            if (visible[kMsHour]) ids.push_back(c + kMsDateColon);
            ids.push_back(node->controlIds[2]);
            break;
        }
        case kFormItemFixedText: ids = {c, c + 1}; break;
        default:
            if (d) ids = {c, d};
            break;
        }
        for (int id : ids) {
            HWND control = GetDlgItem(dialog, id);
            if (!control) continue;
            ShowWindow(control, mode == 2 ? SW_HIDE : SW_SHOW);
            EnableWindow(control, mode == 2 || publicUser || mode == 4 ? FALSE : TRUE);
        }
    }
}

void UpdateButtons(HWND dialog, const MiddleServerDlgParam& p)
{
    if (!p.items && p.noCache) EnableWindow(GetDlgItem(dialog, kMsPublicUser), FALSE);
    if (PublicChecked(dialog)) EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
    const ModelRecord* model = Ui_Model();
    HWND verify = GetDlgItem(dialog, kMsVerify);
    if (model && model->AuthenticationVerify) {
        const BOOL fromDevice = p.devOption && p.devOption->AutoAcquisition && p.deviceReached ? TRUE : FALSE;
        const SHORT kind = Auth_GetUserAuthKind(p.devOption, fromDevice, p.deviceAuthType);
        const SHORT account = Auth_GetAccountTrackKind(p.devOption, fromDevice, p.deviceAccountType);
        if (p.deviceReached && (kind != 0 || account != 0)) Mdl_EnableIfVisible(verify, TRUE);
        else EnableWindow(verify, FALSE);
    } else {
        ShowWindow(verify, SW_HIDE);
    }
    EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
}

void FillDialog(HWND dialog, MiddleServerDlgParam& p)
{
    if (DlgDispStringRow* rows = Ui_DlgTextTable("Dlg_InterimAuthenticSetting")) ReplaceDlgDispString(dialog, rows);
    CheckDlgButton(dialog, kMsPublicUser, p.oem->bNamedUser == 0 ? BST_CHECKED : BST_UNCHECKED);
    for (const ItemNode* node = p.items; node; node = node->next) {
        const MiddleServerItem& item = *node->item;
        const InterimAnswer* answer = Auth_FindAnswer(&item, p.answers);
        const int d = node->controlIds[0];
        switch (node->kind) {
        case kFormItemText:
        case kFormItemText9:
        case kFormItemText10:
        case kFormItemNumber: {
            if (!d) break;
            const bool number = node->kind == kFormItemNumber;
            SendDlgItemMessageW(dialog, d, EM_LIMITTEXT, number ? kNumberChars : kAnswerChars, 0);
            const BYTE style = number ? item.number.editStyle : node->kind == kFormItemText ? item.text.editStyle : 1;
            if (!answer || HiddenAtPrintTime(p, item, style)) break;
            std::string text = number ? Opened(p.printer, answer->u.number) : Opened(p.printer, answer->u.text);
            SetUtf8Text(dialog, d, text);
            Auth_WipeSecret(text.data(), text.size());
            break;
        }
        case kFormItemChoice: {
            const bool first = !answer || std::atol(Opened(p.printer, answer->u.number).c_str()) != 0;
            CheckDlgButton(dialog, d, first ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(dialog, d + 1, first ? BST_UNCHECKED : BST_CHECKED);
            break;
        }
        case kFormItemDateTime: FillDate(dialog, *node, p.printer, answer); break;
        case kFormItemFixedText:
            if (answer) SetUtf8Text(dialog, node->controlIds[1] + 1, Opened(p.printer, answer->u.text));
            break;
        case kFormItemList: FillList(dialog, *node, p.printer, answer); break;
        default: break;
        }
    }
    ShowItemControls(dialog, p, PublicChecked(dialog));
}

// ---- Checks ----

void ShowAnswerError(HWND dialog, const MiddleServerItem* item)
{
    WCHAR caption[kMessageBoxChars] = {}, text[kMessageBoxChars] = {};
    Ui_GetMessageStr(1, caption, kMessageBoxChars);
    Ui_GetMessageStr(432, text, kMessageBoxChars);
    std::u16string message = text;
    if (item) {
        WCHAR label[70] = {};
        MultiByteToWideChar(CP_UTF8, 0, Field(item->label, sizeof item->label).c_str(), -1, label, 69);
        message += u"\n[";
        message += label;
        message += u"]";
    }
    MessageBoxW(dialog, message.c_str(), caption, MB_OK | MB_ICONWARNING);
}

void Refuse(HWND dialog, int id, const MiddleServerItem& item)
{
    if (HWND field = GetDlgItem(dialog, id)) SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
    ShowAnswerError(dialog, &item);
}

// Digits with an optional leading "-", within the limit's lengths and range.
bool WithinLimit(const std::string& text, const AnswerLimit& limit)
{
    const int length = static_cast<int>(text.size());
    if (length < limit.minLength || length > limit.maxLength) return false;
    size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size()) return false;
    for (size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return value >= limit.minimum && value <= limit.maximum;
}

bool CheckTextField(HWND dialog, const ItemNode& node, int id)
{
    const MiddleServerItem& item = *node.item;
    const std::string text = Narrow(FieldText(dialog, id), CP_ACP);
    const bool required = item.inputMode == 3;
    switch (node.kind) {
    case kFormItemNumber: {
        if (text.empty()) return !required;
        if (!WithinLimit(text, kNumberLimit)) return false;
        const long long value = std::strtoll(text.c_str(), nullptr, 10);
        if (item.number.minimum < item.number.maximum)
            return value >= item.number.minimum && value <= item.number.maximum;
        return true;
    }
    case kFormItemDateTime: {
        const int field = (id - kMsFirstDate) % kMsDateFields;
        if (field > kMsMinute || !required) return true;
        return WithinLimit(text, kDateLimits[field]);
    }
    case kFormItemText:
    case kFormItemText9:
    case kFormItemText10: {
        if (text.empty()) return !required;
        const FormText9Def& nine = node.kind == kFormItemText9 ? item.text9 : item.text10;
        const BYTE minLength = node.kind == kFormItemText ? item.text.minLength : nine.minLength;
        const BYTE charClass = node.kind == kFormItemText ? item.text.charClass : nine.charClass;
        if (text.size() < std::max<size_t>(minLength, 1) || text.size() > kAnswerChars) return false;
        for (unsigned char ch : text) {
            if (charClass == 2 && (ch < 0x20 || ch > 0x7E)) return false;
            if (charClass == 3 && !(ch < 0x80 && std::isalnum(ch))) return false;
        }
        return true;
    }
    default: return true;
    }
}

bool Checked(const ItemNode& node)
{
    return node.item->displayMode != 2 && node.item->inputMode != 2 && node.item->inputMode != 4;
}

bool CheckTextAnswers(HWND dialog, const MiddleServerDlgParam& p)
{
    for (const ItemNode* node = p.items; node; node = node->next) {
        if (!Checked(*node)) continue;
        const int d = node->controlIds[0];
        if (node->kind == kFormItemDateTime) {
            bool visible[kMsDateFields];
            Auth_VisibleDateFields(node->item->date.dateKind, visible);
            int empty = 0;
            for (int f = kMsYear; f <= kMsMinute && !empty; ++f)
                if (visible[f] && FieldText(dialog, d + f).empty()) empty = d + f;
            if (empty) {
                if (node->item->inputMode != 3) continue;
                Refuse(dialog, empty, *node->item);
                return false;
            }
            for (int f = kMsYear; f <= kMsMinute; ++f) {
                if (!visible[f] || CheckTextField(dialog, *node, d + f)) continue;
                Refuse(dialog, d + f, *node->item);
                return false;
            }
        } else if (d && (node->kind == kFormItemText || node->kind == kFormItemNumber || node->kind == kFormItemText9 ||
                         node->kind == kFormItemText10)) {
            if (CheckTextField(dialog, *node, d)) continue;
            Refuse(dialog, d, *node->item);
            return false;
        }
    }
    return true;
}

LRESULT Selected(HWND dialog, int id, LRESULT* data)
{
    const LRESULT at = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
    *data = at >= 0 ? SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, at, 0) : 0;
    return at;
}

bool CheckListAnswers(HWND dialog, const MiddleServerDlgParam& p)
{
    for (const ItemNode* node = p.items; node; node = node->next) {
        const BYTE input = node->item->inputMode;
        if (input == 2 || input == 4 || input != 3) continue;
        const int d = node->controlIds[0];
        LRESULT data = 0;
        if (node->kind == kFormItemDateTime) {
            bool visible[kMsDateFields];
            Auth_VisibleDateFields(node->item->date.dateKind, visible);
            if (!visible[kMsZone]) continue;
            if (Selected(dialog, d + kMsZone, &data) >= 0 && data != 0) continue;
            Refuse(dialog, d + kMsZone, *node->item);
            return false;
        }
        if (node->kind == kFormItemList) {
            if (Selected(dialog, d, &data) >= 0 && data != 0) continue;
            Refuse(dialog, d, *node->item);
            return false;
        }
    }
    return true;
}

// ---- Collecting ----

// The zone chosen in the combo as its two texts; both empty for no zone.
void ChosenZone(HWND dialog, int id, std::string* hours, std::string* minutes)
{
    hours->clear();
    minutes->clear();
    LRESULT row = 0;
    if (Selected(dialog, id, &row) < 0 || row <= 0 || row >= kMsZoneRows) return;
    const LONG value = Auth_ZoneRows()[row].value;
    const int h = static_cast<SHORT>(static_cast<DWORD>(value) >> 16), m = static_cast<SHORT>(value & 0xFFFF);
    if (h == 0 && m == -30) {
        *hours = "-0";
        *minutes = "30";
        return;
    }
    *hours = std::to_string(h);
    *minutes = std::to_string(m);
}

// One item's answer; false (with the error shown) when it fails.
bool CollectItem(HWND dialog, const MiddleServerDlgParam& p, const ItemNode& node, InterimAnswer& answer, bool store)
{
    const MiddleServerItem& item = node.item[0];
    const int d = node.controlIds[0];
    const BYTE input = item.inputMode;
    switch (node.kind) {
    case kFormItemText:
    case kFormItemText9:
    case kFormItemText10: {
        std::string text = d ? Narrow(FieldText(dialog, d), CP_UTF8) : std::string();
        Seal(p.printer, answer.u.text, text);
        Auth_WipeSecret(text.data(), text.size());
        return true;
    }
    case kFormItemNumber: {
        const std::string text = d ? Narrow(FieldText(dialog, d), CP_UTF8) : std::string();
        const bool accepted = !text.empty() || input == 3;
        if (!accepted && input == 1 && !store) {
            Refuse(dialog, d, item);
            return false;
        }
        if (accepted || store) Seal(p.printer, answer.u.number, text);
        return true;
    }
    case kFormItemChoice:
        Seal(p.printer, answer.u.number, IsDlgButtonChecked(dialog, d) == BST_CHECKED ? "1" : "0");
        return true;
    case kFormItemDateTime: {
        answer.u.date.dateKind = item.date.dateKind;
        bool visible[kMsDateFields];
        Auth_VisibleDateFields(item.date.dateKind, visible);
        for (int f = kMsYear; f <= kMsMinute; ++f) {
            if (!visible[f]) continue;
            const std::string text = Narrow(FieldText(dialog, d + f), CP_UTF8);
            const bool accepted = text.empty() ? input != 3 : (WithinLimit(text, kDateLimits[f]) || input == 3);
            if (accepted || store) {
                SealDate(p.printer, answer.u.date, f, text);
            } else if (input == 1) {
                Refuse(dialog, d + f, item);
                return false;
            }
        }
        if (visible[kMsZone] && store) {
            std::string hours, minutes;
            ChosenZone(dialog, d + kMsZone, &hours, &minutes);
            SealDate(p.printer, answer.u.date, 5, hours);
            SealDate(p.printer, answer.u.date, 6, minutes);
        }
        return true;
    }
    case kFormItemFixedText:
        Seal(p.printer, answer.u.text, Field(item.fixed.text, sizeof item.fixed.text));
        return true;
    case kFormItemList: {
        const InterimAnswer* before = Auth_FindAnswer(&item, &p.answersAtStart);
        answer.u.list.found = before ? before->u.list.found : 0;
        LRESULT data = 0;
        if (store && Selected(dialog, d, &data) >= 0 && data != 0 && data != CB_ERR)
            Seal(p.printer, answer.u.list.key, Field(reinterpret_cast<const char*>(data), 32));
        return true;
    }
    default: return true;
    }
}

bool CollectAnswers(HWND dialog, MiddleServerDlgParam& p, bool store)
{
    InterimUI& answers = *p.answers;
    if (store) {
        std::memcpy(answers.trailingText, p.setting->trailingText, sizeof answers.trailingText);
        answers.renewalFlag = p.renewalFlag;
        std::memset(answers.serverName, 0, sizeof answers.serverName);
        std::memcpy(answers.serverName, p.setting->serverName, Field(p.setting->serverName, 31).size());
        p.oem->bNamedUser = PublicChecked(dialog) ? 0 : 1;
    }
    if (!p.items) {
        if (p.noCache) return true;
        answers.answerCount = 0;
    }
    SHORT count = 0;
    for (const ItemNode* node = p.items; node && count < kMaxFormItems; node = node->next, ++count) {
        InterimAnswer& answer = answers.answers[count];
        Auth_WipeSecret(&answer, sizeof answer);
        if (store) {
            std::memcpy(answer.key, node->item->key, sizeof answer.key);
            answer.kind = node->kind;
        }
        if (!CollectItem(dialog, p, *node, answer, store)) return false;
    }
    answers.answerCount = count;
    return true;
}

// ---- Commands ----

void Verify(HWND dialog, MiddleServerDlgParam& p)
{
    char address[64] = {};
    Mdl_GetDeviceAddress(nullptr, p.printer, p.devOption, address);
    Auth_WriteUpdateFlag(p.printer, 0);
    std::unique_ptr<InterimUI> kept(new (std::nothrow) InterimUI{});
    const bool hadWorkingCopy = kept && Auth_ReadInterimUITmp(p.printer, kept.get());
    CollectAnswers(dialog, p, true);
    Auth_WriteInterimUITmp(p.printer, p.answers);
    char errorName[260] = {};
    const LONG result = Auth_TestLogin(Ui_OwnModule(), p.printer, address, p.oem, errorName, nullptr, 1);
    if (hadWorkingCopy) Auth_WriteInterimUITmp(p.printer, kept.get());
    if (kept) Auth_WipeSecret(kept.get(), sizeof *kept);
    Auth_WriteUpdateFlag(p.printer, 1);
    const WCHAR* caption = Dvcx_GetMessageById(8);
    MessageBoxW(GetActiveWindow(), Dvcx_GetResultMessage(result, errorName), caption ? caption : u"",
                MB_OK | MB_ICONINFORMATION);
}

void Ok(HWND dialog, MiddleServerDlgParam& p)
{
    if (!PublicChecked(dialog) && p.items &&
        !(CheckTextAnswers(dialog, p) && CheckListAnswers(dialog, p) && CollectAnswers(dialog, p, false)))
        return;
    CollectAnswers(dialog, p, true);
    Auth_WriteInterimUITmp(p.printer, p.answers);
    EndDialog(dialog, 1);
}

void Cancel(HWND dialog, MiddleServerDlgParam& p)
{
    *p.oem = p.oemAtStart;
    if (p.workArea) *p.answers = p.answersAtStart;
    EndDialog(dialog, 2);
}

void AskDevice(MiddleServerDlgParam& p)
{
    char address[64] = {};
    Mdl_GetDeviceAddress(nullptr, p.printer, p.devOption, address);
    Auth_WriteUpdateFlag(p.printer, 0);
    p.deviceReached = false;
    p.deviceAuthType = p.deviceAccountType = 0;
    if (DvcxSession* session = DVCX_StartupAndGetAuth(p.printer, address)) {
        p.deviceReached = true;
        p.deviceAuthType = DVCX_GetAuthType(session);
        p.deviceAccountType = Dvcx_GetAccountTrackType(session);
        DVCX_Cleanup(session);
    }
    Auth_WriteUpdateFlag(p.printer, 1);
}

void Start(HWND dialog, MiddleServerDlgParam& p)
{
    ShowWindow(dialog, SW_HIDE);
    EnableWindow(dialog, FALSE);
    WaitCursor cursor;
    Ui_InitWaitCursor(&cursor);
    cursor.Show();
    AskDevice(p);
    Auth_LayOutMiddleServerDlg(dialog, p.items);
    FillDialog(dialog, p);
    UpdateButtons(dialog, p);
    cursor.Hide();
    ShowWindow(dialog, SW_SHOW);
    EnableWindow(dialog, TRUE);
}

void Command(HWND dialog, MiddleServerDlgParam& p, int id, int code)
{
    if (code == EN_CHANGE || code == CBN_SELENDOK) {
        UpdateButtons(dialog, p);
        return;
    }
    if (code != BN_CLICKED) return;
    if (id >= kMsFirstChoice && id <= 2999) {
        const int first = id - (id - kMsFirstChoice) % 2;
        CheckDlgButton(dialog, first, id == first ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, first + 1, id == first ? BST_UNCHECKED : BST_CHECKED);
        return;
    }
    switch (id) {
    case IDOK: Ok(dialog, p); break;
    case IDCANCEL: Cancel(dialog, p); break;
    case kMsPublicUser:
        ShowItemControls(dialog, p, PublicChecked(dialog));
        UpdateButtons(dialog, p);
        break;
    case kMsVerify: {
        bool passed = true;
        if (!PublicChecked(dialog)) passed = CheckTextAnswers(dialog, p) && CheckListAnswers(dialog, p);
        if (passed && CollectAnswers(dialog, p, false)) Verify(dialog, p);
        break;
    }
    default: break;
    }
}

}  // namespace

const MsZoneRow* Auth_ZoneRows()
{
    static const auto rows = [] {
        std::array<MsZoneRow, kMsZoneRows> table{};
        std::snprintf(table[0].key, sizeof table[0].key, "InterimDATCTZNone");
        table[0].value = -1;
        for (int row = 1; row < kMsZoneRows; ++row) {
            const int total = -720 + 30 * (row - 1);  // minutes from -12:00 to +13:00
            const int hours = total / 60;
            const int minutes = hours == 0 ? total % 60 : std::abs(total % 60);
            std::snprintf(table[row].key, sizeof table[row].key, "InterimDATCTZ%c%02d%02d", total < 0 ? '-' : '+',
                          std::abs(total) / 60, std::abs(total) % 60);
            table[row].value =
                static_cast<LONG>((static_cast<DWORD>(static_cast<WORD>(hours)) << 16) | static_cast<WORD>(minutes));
        }
        return table;
    }();
    return rows.data();
}

LONG Auth_PackZone(const char* hoursText, const char* minutesText)
{
    if (!hoursText || !hoursText[0]) return -1;
    const int hours = std::atoi(hoursText);
    int minutes = minutesText ? std::atoi(minutesText) : 0;
    if (hours == 0 && hoursText[0] == '-') minutes = -minutes;
    return static_cast<LONG>((static_cast<DWORD>(static_cast<WORD>(hours)) << 16) | static_cast<WORD>(minutes));
}

SHORT Auth_GetUserAuthKind(const DevOption* devOption, BOOL fromDevice, SHORT deviceAuthType)
{
    return Auth_GetAuthKind(devOption, fromDevice, deviceAuthType);
}

INT_PTR CALLBACK Auth_MiddleServerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        if (auto* p = reinterpret_cast<MiddleServerDlgParam*>(lParam)) Start(dialog, *p);
        return TRUE;
    }
    MiddleServerDlgParam* p = Param(dialog);
    if (!p) return FALSE;
    switch (message) {
    case WM_ACTIVATE:
        ShowWindow(dialog, SW_SHOW);
        EnableWindow(dialog, TRUE);
        return FALSE;
    case WM_COMMAND: Command(dialog, *p, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    default: return FALSE;
    }
}

int Auth_ShowMiddleServerDlg(HWND owner, MiddleServerDlgParam* p)
{
    std::unique_ptr<InterimUI> own;
    if (!p->answers) {
        own.reset(new (std::nothrow) InterimUI{});
        if (!own) return 2;
        if (!p->noCache && !Auth_ReadInterimUITmp(p->printer, own.get())) return 2;
        p->answers = own.get();
    }
    p->answersAtStart = *p->answers;
    p->items = nullptr;
    if (p->setting->itemCount > 0 && !Auth_BuildItemNodes(p->setting, &p->items)) return 2;
    p->oemAtStart = *p->oem;
    std::vector<BYTE> dialogTemplate = Auth_BuildMiddleServerTemplate(p->items);
    INT_PTR result = 2;
    if (!dialogTemplate.empty())
        result = Ui_DialogBoxIndirect(owner, reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.data()),
                                      Auth_MiddleServerDlgProc, reinterpret_cast<LPARAM>(p));
    Auth_FreeItemNodes(p->items);
    p->items = nullptr;
    Auth_WipeSecret(&p->answersAtStart, sizeof p->answersAtStart);
    Auth_WipeSecret(&p->oemAtStart, sizeof p->oemAtStart);
    if (own) {
        Auth_WipeSecret(own.get(), sizeof *own);
        p->answers = nullptr;
    }
    return result == 1 ? 1 : 2;
}

int Auth_RunMiddleServerDlg(PageContext* context, HWND owner, OEMDEV* oem, DevOption* devOption, HANDLE printer)
{
    if (!oem) return 2;
    BYTE* area = context ? Mdl_GetPageWorkArea(context) : nullptr;
    const BYTE userType = oem->bNamedUser;
    std::unique_ptr<MiddleServerSetting> setting(new (std::nothrow) MiddleServerSetting);
    std::unique_ptr<MiddleServerDlgParam> p(new (std::nothrow) MiddleServerDlgParam{});
    if (!setting || !p) return 2;
    std::memset(setting.get(), 0, sizeof *setting);
    p->printer = printer;
    p->oem = oem;
    p->devOption = devOption;
    p->workArea = area;
    p->setting = setting.get();
    // A cache that cannot be read leaves a form without items.
    const bool cacheRead = Auth_ReadControlInfo(printer, setting.get()) != FALSE;
    if (!cacheRead) std::memset(setting.get(), 0, sizeof *setting);
    const bool cached = cacheRead && Auth_ReadRenewalFlag(printer, &p->renewalFlag);
    if (cached) {
        LONG stored = 0;
        if (area && Auth_ReadUpdateCount(printer, &stored) &&
            stored != Ui_WorkAreaField<LONG>(context, sheet_context::kWorkAreaInterimUpdateCount)) {
            Ui_SetWorkAreaField<LONG>(context, sheet_context::kWorkAreaInterimUpdateCount, stored);
            Auth_ReadInterimUI(printer, reinterpret_cast<InterimUI*>(area + sheet_context::kWorkAreaInterimAnswers));
        }
    } else {
        Ui_MsgBoxNum(owner, 7, 439, 0, MB_OK | MB_ICONWARNING, 0, 0);
        oem->bNamedUser = 0;
        p->noCache = true;
    }
    if (setting->itemCount > kMaxFormItems) return 2;
    if (area) p->answers = reinterpret_cast<InterimUI*>(area + sheet_context::kWorkAreaInterimAnswers);
    const int result = Auth_ShowMiddleServerDlg(owner, p.get());
    if (result != 1 && p->noCache) oem->bNamedUser = userType;
    Auth_WipeSecret(setting.get(), sizeof *setting);
    return result;
}

int Popup_MiddleServerAuthenticDlg(void* record)
{
    Ui_EnsureAttachComplete();
    const auto* r = static_cast<const PrintDialogRecord*>(record);
    if (!r || !r->oem || !r->devOption) return 2;
    return Auth_RunMiddleServerDlg(nullptr, GetActiveWindow(), r->oem, r->devOption,
                                   r->printer ? *r->printer : nullptr) == 1
               ? 1
               : 2;
}
