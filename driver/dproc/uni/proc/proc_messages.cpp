// Texts and message boxes of the "MessageStr" table. Texts used as formats go through the one
// formatter with their placeholders declared.
#include "proc/proc_messages.h"

#include <cstring>
#include <string>

#include "proc/proc_state.h"
#include "text_format.h"
#include "win/kernel32.h"

int Ui_MessageStrLen(const WCHAR* table, int slot)
{
    if (!table || slot < 0 || slot >= kMessageSlots) return 0;
    const WCHAR* text = table + static_cast<size_t>(slot) * kMessageChars;
    int length = 0;
    while (length < kMessageChars && text[length]) ++length;
    return length;
}

void Ui_GetMessageStr(int slot, WCHAR* out, int count)
{
    if (!out || count <= 0) return;
    std::memset(out, 0, static_cast<size_t>(count) * sizeof(WCHAR));
    const size_t length = Ui_GetMessageText(MessageTable::Message, slot, out, static_cast<size_t>(count));
    for (size_t i = 0; i + 1 < length; ++i)
        if (out[i] == u'\\' && out[i + 1] == u'n') {
            out[i] = u' ';
            out[i + 1] = u'\n';
        }
}

BOOL Ui_HasDensityRangeMessage()
{
    WCHAR text[kMessageBoxChars];
    return Ui_GetMessageText(MessageTable::Message, 96, text, kMessageBoxChars) ? TRUE : FALSE;
}

BOOL Ui_PageListMessageTakesNumber()
{
    WCHAR text[kMessageBoxChars];
    const size_t length = Ui_GetMessageText(MessageTable::Message, 234, text, kMessageBoxChars);
    for (size_t i = 0; i + 1 < length; ++i)
        if (text[i] == u'%' && text[i + 1] == u'd') return TRUE;
    return FALSE;
}

namespace {

// The caption and the text (with its second part) of a message box, read into work buffers.
struct MessageBoxTexts {
    WCHAR* caption = nullptr;
    WCHAR* text = nullptr;
    WCHAR* formatted = nullptr;

    MessageBoxTexts(int captionSlot, int textSlot, int secondTextSlot)
    {
        const SIZE_T bytes = kMessageBoxChars * sizeof(WCHAR);
        caption = static_cast<WCHAR*>(LocalAlloc(LPTR, bytes));
        text = static_cast<WCHAR*>(LocalAlloc(LPTR, bytes));
        formatted = static_cast<WCHAR*>(LocalAlloc(LPTR, bytes));
        if (!ready()) return;
        Ui_GetMessageStr(captionSlot, caption, kMessageBoxChars);
        Ui_GetMessageStr(textSlot, text, kMessageBoxChars);
        if (secondTextSlot > 0) {
            WCHAR second[kMessageBoxChars];
            Ui_GetMessageStr(secondTextSlot, second, kMessageBoxChars);
            size_t at = 0;
            while (at < kMessageBoxChars - 1 && text[at]) ++at;
            for (size_t i = 0; at < kMessageBoxChars - 1 && second[i]; ++i) text[at++] = second[i];
            text[at] = 0;
        }
    }
    ~MessageBoxTexts()
    {
        if (caption) LocalFree(caption);
        if (text) LocalFree(text);
        if (formatted) LocalFree(formatted);
    }
    bool ready() const { return caption && text && formatted; }
};

}  // namespace

int Ui_MsgBoxNum(HWND owner, int captionSlot, int textSlot, int secondTextSlot, UINT type, int number1, int number2)
{
    MessageBoxTexts texts(captionSlot, textSlot, secondTextSlot);
    if (!texts.ready()) return IDCANCEL;
    Txt_Format(texts.formatted, kMessageBoxChars, texts.text,
               {TextFormatArg::Number(number1), TextFormatArg::Number(number2)});
    return MessageBoxW(owner, texts.formatted, texts.caption, type);
}

int Ui_MsgBoxStr(HWND owner, int captionSlot, int textSlot, int secondTextSlot, UINT type, LPCWSTR text1, LPCWSTR text2)
{
    MessageBoxTexts texts(captionSlot, textSlot, secondTextSlot);
    if (!texts.ready()) return IDCANCEL;
    Txt_Format(texts.formatted, kMessageBoxChars, texts.text, {TextFormatArg::Text(text1), TextFormatArg::Text(text2)});
    return MessageBoxW(owner, texts.formatted, texts.caption, type);
}

int Ui_MsgBoxNoAnswer(HWND owner, const char* address)
{
    constexpr int kNoAnswer = 154;
    return Ui_MsgBoxForAddress(owner, kNoAnswer, address);
}

int Ui_MsgBoxForAddress(HWND owner, int textSlot, const char* address)
{
    constexpr int kWarningCaption = 7;
    MessageBoxTexts texts(kWarningCaption, textSlot, 0);
    if (!texts.ready()) return IDCANCEL;
    std::u16string body(texts.text);
    if (address && *address) {
        WCHAR wide[64] = {};
        MultiByteToWideChar(CP_ACP, 0, address, static_cast<int>(strnlen(address, 63)), wide, 63);
        body += u"\n\n";
        body += wide;
    }
    return MessageBoxW(owner, body.c_str(), texts.caption, MB_OK | MB_ICONWARNING);
}
