// The middle server's answers in the job header: the input controls the server asked for and the
// values the user gave, stored encrypted in the RenderPdev. A stored value that does not decrypt
// is not sent: its line is dropped.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "password.h"
#include "pjl.h"
#include "pclxl/xl_stream.h"

namespace {

// Layout of interimUi as read here: the item count at 36, ten items of 440 bytes from 40, and the
// screen ID right behind them at 40 + 10 * 440 = 4440. The three constants depend on one another.
constexpr size_t kItemsOffset = 40;
constexpr size_t kItemSize = 440;
constexpr size_t kScreenIdOffset = 4440;

SHORT ReadShort(const BYTE* at)
{
    SHORT value = 0;
    // Copying the bytes avoids reading a SHORT through a pointer that may not be aligned for it.
    std::memcpy(&value, at, sizeof value);
    return value;
}

int ItemCount(const RenderPdev* pdev)
{
    const SHORT count = ReadShort(pdev->interimUi + 36);
    // The count comes from stored data, so it is held to 0 to 10, the number of items that fit
    // before the screen ID.
    return count < 0 ? 0 : count > 10 ? 10 : count;
}

const BYTE* CurrentItem(const RenderPdev* pdev)
{
    const int index = pdev->currentInputItem;
    // The index counts from 0 and is checked against the ten slots, not against ItemCount. Callers
    // must handle the null result before touching the item.
    if (index < 0 || index >= 10) return nullptr;
    return pdev->interimUi + kItemsOffset + kItemSize * static_cast<size_t>(index);
}

// Decrypts the field at `offset` of the item (its stored length at `lengthOffset`); false when a
// stored value does not decrypt. An empty field gives an empty text.
bool Decrypt(const RenderPdev* pdev, const BYTE* item, size_t offset, size_t fieldSize, size_t lengthOffset,
             std::string& text)
{
    text.clear();
    const SHORT length = ReadShort(item + lengthOffset);
    if (length <= 0) return true;
    // A length beyond the field is refused before anything is copied, since it would let the
    // decryption run past the buffer.
    if (static_cast<size_t>(length) > fieldSize) return false;
    std::string buffer(fieldSize, '\0');
    // The whole field is copied because the decryption works in place and must not alter the
    // stored item.
    std::memcpy(buffer.data(), item + offset, fieldSize);
    const int32_t plain = Auth_DecryptCacheText(pdev->printer, buffer.data(), static_cast<uint32_t>(length),
                                                static_cast<uint32_t>(fieldSize));
    if (plain <= 0) return false;
    // Taking the buffer as a C string cuts the text at its first null character, so the rest of
    // the field does not end up in it.
    text.assign(buffer.c_str());
    return true;
}

int Copy(const PjlRequest& r, const std::string& text) { return Rnd_CopyText(text.c_str(), 0, r.out, r.size, false); }

int DecryptedField(const PjlRequest& r, size_t offset, size_t fieldSize, size_t lengthOffset)
{
    const BYTE* item = CurrentItem(r.pdev);
    std::string text;
    // The order of the tests matters: the null check has to come before Decrypt, which reads from
    // the item.
    if (r.api || item == nullptr || !Decrypt(r.pdev, item, offset, fieldSize, lengthOffset, text)) return 0;
    return Copy(r, text);
}

// The date and time parts: "%04d" for the year, "%02d" for the others.
int DatePart(const PjlRequest& r, size_t offset, size_t lengthOffset, int width)
{
    const BYTE* item = CurrentItem(r.pdev);
    std::string text;
    if (r.api || item == nullptr || !Decrypt(r.pdev, item, offset, 17, lengthOffset, text)) return 0;
    // An empty part returns 1 with r.out left unwritten, which keeps it apart from the 0 of a
    // value that fails to decrypt.
    if (text.empty()) return 1;
    char value[16];
    // A month stored as "7" comes out as "07"; only a width of 4 selects the four-digit form.
    std::snprintf(value, sizeof value, width == 4 ? "%04d" : "%02d", static_cast<int>(Xl_DecimalToInt(text.c_str())));
    return Copy(r, value);
}

// Time-zone parts: a leading "-" of the hour gives the sign of both.
int ZonePart(const PjlRequest& r, bool minute)
{
    const BYTE* item = CurrentItem(r.pdev);
    std::string hour, text;
    // The hour is decrypted even when the minute is wanted, because only the hour carries the
    // sign.
    if (r.api || item == nullptr || !Decrypt(r.pdev, item, 136, 17, 154, hour)) return 0;
    if (minute && !Decrypt(r.pdev, item, 156, 17, 174, text)) return 0;
    if (!minute) text = hour;
    if (text.empty()) return 1;
    const bool negative = !hour.empty() && hour[0] == '-';
    // The hour's own "-" is skipped here since the format below puts it back; otherwise "-5" would
    // come out as "--5". Hour "-5" with minute "30" gives "-05" and "-30". A zero never gets a
    // sign, so hour "-0" gives "00" while its minute 30 still gives "-30".
    const int number = static_cast<int>(Xl_DecimalToInt(negative && !minute ? text.c_str() + 1 : text.c_str()));
    char value[16];
    std::snprintf(value, sizeof value, negative && number != 0 ? "-%02d" : "%02d", number);
    return Copy(r, value);
}

}  // namespace

// The control count, control number and screen ID do not need a valid current item and are
// answered first. The names after them read from the item and return 0 without one.
int Rnd_FormatInputVariable(const char* name, const PjlRequest& r)
{
    const std::string_view n = name;
    if (n == "InpControlCount") {
        // Items whose kind byte, at offset 32, is 5 are left out of the count.
        int counted = 0;
        for (int i = 0; i < ItemCount(r.pdev); ++i)
            if (r.pdev->interimUi[kItemsOffset + kItemSize * static_cast<size_t>(i) + 32] != 5) ++counted;
        return Rnd_FormatNumber(r, counted);
    }
    if (n == "InpControlNumber") return Rnd_FormatNumber(r, r.pdev->currentInputItem + 1);
    if (n == "InterimScreenID") {
        // The extra byte ends the text even when all 32 stored bytes are in use.
        char screen[33] = {};
        std::memcpy(screen, r.pdev->interimUi + kScreenIdOffset, 32);
        return Rnd_CopyText(screen, 0, r.out, r.size, false);
    }
    const BYTE* item = CurrentItem(r.pdev);
    if (item == nullptr) return 0;
    if (n == "InpControlID") {
        char id[33] = {};
        std::memcpy(id, item, 32);
        return Rnd_CopyText(id, 0, r.out, r.size, false);
    }
    if (n == "InpControlType") {
        if (r.api) return 0;
        const BYTE kind = item[32];
        if (kind == 1 || kind == 9 || kind == 10) return Rnd_CopyText("STRING", r.utf8, r.out, r.size, false);
        if (kind == 2) return Rnd_CopyText("NUMERIC", r.utf8, r.out, r.size, false);
        if (kind == 3) return Rnd_CopyText("TOGGLE", r.utf8, r.out, r.size, false);
        if (kind == 6) return Rnd_CopyText("STATICSELECT", r.utf8, r.out, r.size, false);
        // For kind 4 the byte at 36 selects one of four forms, 3 giving "DATEANDTIME3". That is
        // why the year field starts at 37, while the values of other kinds start at 36.
        if (kind != 4 || item[36] < 1 || item[36] > 4) return 0;
        const std::string form = "DATEANDTIME" + std::to_string(item[36]);
        return Rnd_CopyText(form.c_str(), r.utf8, r.out, r.size, false);
    }
    if (n == "InpStringValue") return DecryptedField(r, 36, 401, 438);
    if (n == "InpSelectionID") return DecryptedField(r, 36, 33, 70);
    if (n == "InpNumericValue" || n == "InpToggleValue") {
        std::string text;
        if (r.api || !Decrypt(r.pdev, item, 36, 17, 54, text)) return 0;
        if (n == "InpToggleValue") return Copy(r, Xl_DecimalToInt(text.c_str()) != 0 ? "true" : "false");
        return Rnd_FormatNumber(r, Xpd_ParseInt(text.c_str()));
    }
    if (n == "InpDateTimeYear") return DatePart(r, 37, 54, 4);
    if (n == "InpDateTimeMonth") return DatePart(r, 56, 74, 2);
    if (n == "InpDateTimeDay") return DatePart(r, 76, 94, 2);
    if (n == "InpDateTimeHour") return DatePart(r, 96, 114, 2);
    if (n == "InpDateTimeMinute") return DatePart(r, 116, 134, 2);
    if (n == "InpDateTimeTZHour") return ZonePart(r, false);
    if (n == "InpDateTimeTZMinute") return ZonePart(r, true);
    // A name not handled here returns 1 and writes nothing.
    return 1;
}
