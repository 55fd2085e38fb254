// The common helpers of QELMAR_U's pages and dialogs. Texts of the description data used as
// formats go through the one formatter with their placeholders declared.
#include "ui/ui_common.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "devmode/devmode_ops.h"
#include "model/model_record.h"
#include "model/paper_lookup.h"
#include "model/sheet_helpers.h"
#include "model/truetype_lookup.h"
#include "printer_facts.h"
#include "proc/proc_helpers.h"
#include "proc/proc_pending_steps.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "text_format.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"
#include "win/winspool.h"
#include "win/wstr.h"

// ---- Exports ----

HINSTANCE GetImgResInst() { return Ui_ResourceLibrary(); }

void GetCompanyName(LPWSTR buffer, int count)
{
    if (!buffer || count <= 0) return;
    std::memset(buffer, 0, static_cast<size_t>(count) * sizeof(WCHAR));
    const WCHAR* vendor = Ui_TextSettings().vendorWord;
    // Stopping at count - 1 keeps the last character zero from the clearing above, so a vendor
    // word that is too long is cut but still terminated.
    for (int i = 0; i + 1 < count && vendor[i]; ++i) buffer[i] = vendor[i];
}

int Prc_GetDefaultInPaperKey(LPSTR buffer, int size)
{
    const char* key = Mdl_GetLocaleDefaultPaperKey();
    if (!key) key = "";
    const int length = static_cast<int>(std::strlen(key));
    if (buffer && size > 0) CopyAscii(buffer, static_cast<size_t>(size), key);
    // The full length counts even when the copy was cut or no buffer was given, so a caller can
    // ask with a null buffer first and size its memory from the answer. Without a key the result
    // is 1, the terminator alone.
    return length + 1;
}

// ---- Per-page work table ----

namespace {

// Each slot owns two GlobalAlloc blocks. Ui_FreePerPageWork releases them, so whoever fills a slot
// must use memory that GlobalFree accepts.
PerPageWorkSlot g_perPageWork[kPerPageLists][kPerPageSlots];
// Slots per list that the last allocation gave blocks to. It can be smaller than
// g_perPageSlotsUsed, which also counts slots handed out beyond it.
int g_perPageSlotCount = 0;
// Slots at and past this index of every list were never handed out or filled: they are still
// zero, and freeing leaves them unread (the table's later pages are never touched).
int g_perPageSlotsUsed = 0;

}  // namespace

// Called from the load sequence after the constraint rules are read. A block that cannot be had
// leaves its slot's pointer null; the users test it.
void Ui_AllocPerPageWork(LONG ruleCount)
{
    // Loading again must release the old blocks first, because the loop below overwrites the
    // pointers without looking at them.
    Ui_FreePerPageWork();
    int count = Ui_Model() ? Ui_Model()->PPS_LVEditLines : 20;
    // Keeps the count between 20 and the table's width: a model that asks for 5 lines gets 20, and
    // one that asks for more than kPerPageSlots gets exactly that many, so the loop stays inside
    // the array.
    count = count < 20 ? 20 : count > kPerPageSlots ? kPerPageSlots : count;
    const size_t rules = ruleCount > 0 ? static_cast<size_t>(ruleCount) : 0;
    for (auto& list : g_perPageWork)
        for (int i = 0; i < count; ++i) {
            // A moveable block gives a handle, not an address: it has to be locked before its
            // bytes are used. The rule results below are fixed, so there the returned value is
            // itself the pointer.
            list[i].pageEntry = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kPerPageEntryBytes);
            // With no rules, room for one LONG is still requested, so the request is never for
            // zero bytes.
            list[i].ruleResults =
                static_cast<LONG*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, (rules ? rules : 1) * sizeof(LONG)));
        }
    g_perPageSlotCount = count;
    g_perPageSlotsUsed = std::max(g_perPageSlotsUsed, count);
}

void Ui_FreePerPageWork()
{
    // Runs to the highest slot used rather than to the allocated count, because Ui_PerPageWorkSlot
    // also hands out slots past that count and a caller may have stored blocks there.
    for (auto& list : g_perPageWork)
        for (int i = 0; i < g_perPageSlotsUsed; ++i) {
            PerPageWorkSlot& slot = list[i];
            if (slot.pageEntry) GlobalFree(slot.pageEntry);
            if (slot.ruleResults) GlobalFree(slot.ruleResults);
            // Zeroing the slot lets this function run again, or run before the first allocation,
            // without freeing a block twice.
            slot = {};
        }
    g_perPageSlotCount = 0;
    g_perPageSlotsUsed = 0;
}

// Accepts each slot of the table, not just those given blocks: a slot past
// Ui_PerPageWorkSlotCount() has null pointers until someone fills it. The pointer leads into the
// static table, so it outlives Ui_FreePerPageWork, but the contents are zero afterwards.
PerPageWorkSlot* Ui_PerPageWorkSlot(int list, int slot)
{
    if (list < 0 || list >= kPerPageLists || slot < 0 || slot >= kPerPageSlots) return nullptr;
    // The mark is shared by all lists and must rise before the slot is handed out, or blocks
    // stored in it would be missed when the table is freed.
    g_perPageSlotsUsed = std::max(g_perPageSlotsUsed, slot + 1);
    return &g_perPageWork[list][slot];
}

int Ui_PerPageWorkSlotCount() { return g_perPageSlotCount; }

// ---- Messages ----

int Ui_MessageStrLen(const WCHAR* table, int slot)
{
    if (!table || slot < 0 || slot >= kMessageSlots) return 0;
    // The table is a row of cells of kMessageChars characters each, so slot 3 begins at 3 *
    // kMessageChars. A text may fill its cell without a terminator, which is why the count below
    // also stops at the cell's end.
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
    // The table writes a line break as the two characters backslash and n. They become a space and
    // a line feed, two for two, so the text keeps its length and can be changed in place: the four
    // characters a, \, n, b turn into a, space, line feed, b.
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

// Tells callers whether the text at slot 234 has a "%d" to fill. Only that exact pair is looked
// for, so a width as in "%3d" would not count.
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
    // Three zeroed LocalAlloc blocks owned by the object and freed by its destructor. Keep it a
    // local that is not copied, and test ready() before using the texts, as each block can fail on
    // its own.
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
        // Zero or less means there is no second part, so slot 0 cannot serve as one.
        if (secondTextSlot > 0) {
            WCHAR second[kMessageBoxChars];
            Ui_GetMessageStr(secondTextSlot, second, kMessageBoxChars);
            size_t at = 0;
            while (at < kMessageBoxChars - 1 && text[at]) ++at;
            // Appends directly behind the first text with nothing in between and stops one
            // character short of the buffer's end, which leaves room for the terminator. An
            // overlong pair loses the end of its second part.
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

// Joins the two texts first and formats afterwards, so the placeholders may stand in either part;
// number1 belongs to the first placeholder of the joined text and number2 to the next.
int Ui_MsgBoxNum(HWND owner, int captionSlot, int textSlot, int secondTextSlot, UINT type, int number1, int number2)
{
    MessageBoxTexts texts(captionSlot, textSlot, secondTextSlot);
    // Without memory no box appears and the caller gets the same answer as if the user had
    // cancelled.
    if (!texts.ready()) return IDCANCEL;
    Txt_Format(texts.formatted, kMessageBoxChars, texts.text, {TextFormatArg::Number(number1), TextFormatArg::Number(number2)});
    return MessageBoxW(owner, texts.formatted, texts.caption, type);
}

// The counterpart of Ui_MsgBoxNum for texts that take strings: same joining, same order of
// arguments and the same IDCANCEL when memory runs out.
int Ui_MsgBoxStr(HWND owner, int captionSlot, int textSlot, int secondTextSlot, UINT type, LPCWSTR text1, LPCWSTR text2)
{
    MessageBoxTexts texts(captionSlot, textSlot, secondTextSlot);
    if (!texts.ready()) return IDCANCEL;
    Txt_Format(texts.formatted, kMessageBoxChars, texts.text, {TextFormatArg::Text(text1), TextFormatArg::Text(text2)});
    return MessageBoxW(owner, texts.formatted, texts.caption, type);
}

// ---- Numbers and edit fields ----

namespace {

// Reads a decimal text into an integer scaled by `factor`, which must be 10 to the power of
// `decimals`. With 2 and 100, "12.5" gives whole 12 and fraction 50, so 1250. Digits past the last
// position are dropped, not rounded: "1.239" gives 123. Reading stops at the first character that
// does not fit, and a text without digits gives 0.
LONG ParseFixed(LPCWSTR text, int decimals, LONG factor)
{
    if (!text) return 0;
    while (*text == u' ') ++text;
    // The sign is kept apart and applied to the finished sum. Otherwise "-0.05" would lose it,
    // since its whole part is 0; here it gives -5.
    LONG sign = 1;
    if (*text == u'-') {
        sign = -1;
        ++text;
    } else if (*text == u'+') {
        ++text;
    }
    LONG whole = 0;
    while (*text >= u'0' && *text <= u'9') whole = whole * 10 + (*text++ - u'0');
    LONG fraction = 0;
    if (*text == u'.') {
        ++text;
        // Exactly `decimals` positions: a non-digit counts as 0, the end of the text fills with 0.
        for (int i = 0; i < decimals; ++i) {
            fraction *= 10;
            // Does not advance at the terminator, so the remaining rounds only multiply by 10 and
            // the pointer never runs past the end of the text.
            if (*text == 0) continue;
            if (*text >= u'0' && *text <= u'9') fraction += *text - u'0';
            ++text;
        }
    }
    return sign * (whole * factor + fraction);
}

// The inverse of ParseFixed for 1 to 3 decimals. -1234 with 2 decimals splits into 12 and 34 and
// is written "-12.34".
void FormatFixed(LONG value, int decimals, LPWSTR out, int count)
{
    if (!out || count <= 0) return;
    static constexpr LONG kPowers[] = {1, 10, 100, 1000};
    // Negating in unsigned arithmetic also works for the smallest LONG, whose positive counterpart
    // does not fit a LONG.
    const unsigned long magnitude = value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    const unsigned long whole = magnitude / kPowers[decimals], fraction = magnitude % kPowers[decimals];
    WCHAR work[32] = {};
    // The minus sign is part of the format because the whole part can be 0: -5 with 2 decimals has
    // to read "-0.05". The zero padding keeps 5 hundredths from appearing as 5 tenths.
    const WCHAR* format = value < 0 ? (decimals == 1 ? u"-%d.%01d" : decimals == 2 ? u"-%d.%02d" : u"-%d.%03d")
                                    : (decimals == 1 ? u"%d.%01d" : decimals == 2 ? u"%d.%02d" : u"%d.%03d");
    Txt_Format(work, 32, format, {TextFormatArg::Number(static_cast<long long>(whole)),
                                  TextFormatArg::Number(static_cast<long long>(fraction))});
    int i = 0;
    for (; i + 1 < count && work[i]; ++i) out[i] = work[i];
    out[i] = 0;
}

int DecimalChars(long long value)
{
    int chars = value < 0 ? 1 : 0;
    unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // The body runs at least once, so 0 counts as one character. -120 gives 4: the sign and three
    // digits.
    do {
        ++chars;
        magnitude /= 10;
    } while (magnitude);
    return chars;
}

}  // namespace

LONG Ui_ParseHundredths(LPCWSTR text) { return ParseFixed(text, 2, 100); }
LONG Ui_ParseThousandths(LPCWSTR text) { return ParseFixed(text, 3, 1000); }
void Ui_FormatTenths(LONG value, LPWSTR out, int count) { FormatFixed(value, 1, out, count); }
void Ui_FormatHundredths(LONG value, LPWSTR out, int count) { FormatFixed(value, 2, out, count); }
void Ui_FormatThousandths(LONG value, LPWSTR out, int count) { FormatFixed(value, 3, out, count); }

int Ui_MaxDigits(int a, int b)
{
    const int ca = DecimalChars(a), cb = DecimalChars(b);
    return ca > cb ? ca : cb;
}

// Because of the signed reading, 0xFFFFFFFF counts as "-1" with 2 characters, not as the 10 digits
// of 4294967295.
int Ui_MaxDigitsLong(DWORD a, DWORD b)
{
    // "%ld" of the values as the signed numbers they are passed as.
    const int ca = DecimalChars(static_cast<LONG>(a)), cb = DecimalChars(static_cast<LONG>(b));
    return ca > cb ? ca : cb;
}

// Everything from the first forbidden character on is dropped, even digits behind it: "12a34"
// leaves "12" and returns 2. Only the kind of character is checked, not its place, so "1-2" passes
// where a minus is allowed.
int Ui_FilterNumericText(HWND dialog, int editId, LPCWSTR text, BOOL allowMinus, BOOL allowPoint)
{
    if (!text) return 0;
    int length = 0;
    for (; text[length]; ++length) {
        const WCHAR c = text[length];
        const bool allowed = (c >= u'0' && c <= u'9') || (allowMinus && c == u'-') || (allowPoint && c == u'.');
        if (allowed) continue;
        std::u16string kept(text, static_cast<size_t>(length));
        HWND edit = GetDlgItem(dialog, editId);
        // The edit is written only when something was cut. Setting its text can raise another
        // change notification; the next pass then finds nothing to cut and leaves the edit alone,
        // so a handler that calls this does not loop.
        SetWindowTextW(edit, kept.c_str());
        // Setting the text moves the caret to the start, so it is put back behind the last
        // character kept.
        SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(length), length);
        return length;
    }
    return length;
}

// ---- Paper and zoom ----

BOOL Ui_GetPaperExtent(const OEMDEV* record, LONG paperCode, BOOL outputSide, LONG size[2], LONG margins[4])
{
    // Custom sizes, server forms and user papers take their size from the record and their margins
    // from the model; other codes are looked up in the model's paper table. `outputSide` matters
    // only for the first group. On FALSE neither array has been written.
    if (!record || !size || !margins) return FALSE;
    const ModelRecord* model = Ui_Model();
    const bool custom = paperCode == kCustomPaperId;
    const bool recordSized = (paperCode & kServerFormBit) != 0 || (paperCode >= kFirstUserPaperId && paperCode <= kLastUserPaperId);
    if (custom || recordSized) {
        // The custom code is tested first and has its own pair of fields; server forms and user
        // papers share the other pair.
        const SizeI16& source = custom ? (outputSide ? record->sizOutUserDefPaperMM : record->sizInUserDefPaperMM)
                                       : (outputSide ? record->sizOutPaper : record->sizServerPaper);
        size[0] = source.cx;
        size[1] = source.cy;
        for (int i = 0; i < 4; ++i) margins[i] = model ? model->UserPaperMargins[i] : 0;
        return TRUE;
    }
    const PaperSizeItem* item = Mdl_FindPaperSizeItem(model, paperCode);
    if (!item) return FALSE;
    size[0] = item->width;
    size[1] = item->length;
    for (int i = 0; i < 4; ++i) margins[i] = item->margins[i];
    return TRUE;
}

namespace {

// value x numerator / denominator rounded half away from zero; -1 for a zero denominator.
LONG MulDivRounded(LONG value, LONG numerator, LONG denominator)
{
    if (denominator == 0) return -1;
    // Working in double keeps the product from overflowing a 32-bit LONG before the division. 1380
    // x 100 / 2000 gives 69, and 2000 x 100 / 2870 = 69.69 gives 70.
    return static_cast<LONG>(std::llround(static_cast<double>(value) * numerator / denominator));
}

}  // namespace

// Compares the printable areas of the document paper and the output paper. Whatever prevents a
// meaningful answer, such as an unknown paper, no separate output paper or an empty area, ends in
// 100, meaning no scaling.
LONG Ui_CalcFitZoom(const OEMDEV* record)
{
    if (!record) return 100;
    LONG documentSize[2], documentMargins[4];
    if (!Ui_GetPaperExtent(record, record->nPaperSize, FALSE, documentSize, documentMargins)) return 100;
    LONG outputSize[2], outputMargins[4];
    BookletPageGeometry booklet{};
    const LONG output = record->nOutPaperSize;
    if (output == kOutputPaperTwice) return 100;
    // A booklet's page geometry takes precedence over the output paper, as one page then fills
    // only the area given there. Only without it is the output paper examined, and its extent is
    // fetched inside the last condition of the branch below.
    if (Mdl_GetBookletPageGeometry(nullptr, record, nullptr, nullptr, &booklet)) {
        outputSize[0] = booklet.pageWidth;
        outputSize[1] = booklet.pageLength;
        for (int i = 0; i < 4; ++i) outputMargins[i] = booklet.margins[i];
    } else if (output == kOutputSameAsPaper || output == kOutputSameAsPaper2 ||
               !Ui_GetPaperExtent(record, output, TRUE, outputSize, outputMargins)) {
        return 100;
    }
    const LONG documentWidth = documentSize[0] - documentMargins[0] - documentMargins[2];
    const LONG documentLength = documentSize[1] - documentMargins[1] - documentMargins[3];
    // Margins as large as the paper would leave nothing to divide by, or a negative zoom.
    if (documentWidth <= 0 || documentLength <= 0) return 100;
    const LONG across = MulDivRounded(outputSize[0] - outputMargins[0] - outputMargins[2], 100, documentWidth);
    const LONG down = MulDivRounded(outputSize[1] - outputMargins[1] - outputMargins[3], 100, documentLength);
    // The smaller percentage makes both directions fit. A document area of 2000 x 2870 on an
    // output area of 1380 x 2000 gives 69 across and 70 down, so 69.
    const LONG zoom = across < down ? across : down;
    const ModelRecord* model = Ui_Model();
    // A zoom outside the model's range is not moved to the nearest limit: the answer falls back to
    // 100.
    if (!model || zoom < model->ZoomMin || zoom > model->ZoomMax) return 100;
    return zoom;
}

// ---- Settings that follow the orientation ----

namespace {

// Writes only a differing value, so the result tells whether the record really changed. The
// Ui_Adjust functions pass this answer on.
BOOL Store(BYTE& field, int value)
{
    if (field == value) return FALSE;
    field = static_cast<BYTE>(value);
    return TRUE;
}

// Replaces a staple or punch choice that the present binding position does not permit with the one
// the model's table names for that position. A value the table does not list is left as it is.
BOOL AdjustFinishing(const ModelRecord* model, OEMDEV* record, BYTE& field, const FinishingOptionItem* table)
{
    if (!model || !record || !table) return FALSE;
    const BYTE position = Mdl_GetBindingPosition(model, record->nOrientation, record);
    // Must come before the table is read: the position selects a group in each item, and one
    // outside left to top would index beyond the groups.
    if (position < kBindingLeft || position > kBindingTop) return FALSE;
    // The table has no count; an item with an empty key ends it.
    for (const FinishingOptionItem* item = table; item->key[0] != 0; ++item) {
        if (item->id != field) continue;
        // Each item holds four LONGs per binding position, with the left position first, so the
        // position after left starts at index 4. The first LONG of a group says whether a
        // replacement is needed, the third is its id.
        const LONG* group = item->positions + (position - kBindingLeft) * 4;
        if (group[0] == 0) return FALSE;  // this item may stay at that binding position
        field = static_cast<BYTE>(group[2]);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

// Without BindingEdge in the model, only the values from auto to top are kept and others become
// auto. With it, the field holds one of eight values, of which 2 to 5 belong to landscape sheets
// and 0, 1, 6 and 7 to portrait ones.
BOOL Ui_AdjustBinding(OEMDEV* record)
{
    if (!record) return FALSE;
    const BYTE binding = record->nBinding;
    if (!Ui_Model() || !Ui_Model()->BindingEdge) {
        if (binding >= kBindingAuto && binding <= kBindingTop) return FALSE;
        return Store(record->nBinding, kBindingAuto);
    }
    // Indexed by the present value. Values that already suit the sheet map to themselves, the
    // others to their partner: 0 becomes 2 and 7 becomes 5 on a landscape sheet, and the portrait
    // table turns them back. Turning the sheet twice therefore restores the setting. A value of 8
    // or more would index past the table and is replaced before it is used.
    static constexpr BYTE kLandscape[8] = {2, 3, 2, 3, 4, 5, 4, 5};
    static constexpr BYTE kPortrait[8] = {0, 1, 0, 1, 6, 7, 6, 7};
    switch (Mdl_IsSheetLandscape(record)) {
    case 1: return Store(record->nBinding, binding >= 8 ? 2 : kLandscape[binding]);
    case 0: return Store(record->nBinding, binding >= 8 ? 0 : kPortrait[binding]);
    default: return FALSE;
    }
}

// Works on the sheet's own record and, unlike Ui_AdjustBinding, does nothing for a model without
// BindingEdge.
BOOL Ui_AdjustSheetBinding(const PageContext* context)
{
    OEMDEV* record = Mdl_GetOEMDev(context);
    if (!record || !Ui_Model() || !Ui_Model()->BindingEdge) return FALSE;
    return Ui_AdjustBinding(record);
}

// The order kind decides which layouts are valid: 0 and 1, 2 and 3, or 4 to 7. Between the first
// two groups the second member keeps its place, so 3 becomes 1 and 1 becomes 3; other foreign
// values go to the first member of the valid group, for example 5 to 0, 2 or, if valid, itself.
BOOL Ui_AdjustPageLayout(OEMDEV* record)
{
    if (!record) return FALSE;
    const BYTE layout = record->nPageLayout;
    switch (Mdl_GetNupOrderKind(record)) {
    case 0: return layout <= 1 ? FALSE : Store(record->nPageLayout, layout == 3 ? 1 : 0);
    case 1: return layout == 2 || layout == 3 ? FALSE : Store(record->nPageLayout, layout == 1 ? 3 : 2);
    case 2: return layout >= 4 && layout <= 7 ? FALSE : Store(record->nPageLayout, 4);
    default: return FALSE;
    }
}

// Takes the context instead of a record and so reaches only the sheet's own record, which is why
// Ui_AdjustDependentSettings has to exchange records before calling it.
BOOL Ui_AdjustStapleMode(const PageContext* context)
{
    OEMDEV* record = Mdl_GetOEMDev(context);
    if (!record || !Ui_Model()) return FALSE;
    return AdjustFinishing(Ui_Model(), record, record->nStapleMode, Ui_Model()->StapleTable);
}

BOOL Ui_AdjustPunchNum(OEMDEV* record)
{
    if (!record || !Ui_Model()) return FALSE;
    return AdjustFinishing(Ui_Model(), record, record->nPunchNum, Ui_Model()->HolePunchTable);
}

// Orders 1 and 2 belong to portrait and 3 and 4 to the other orientation, each two apart from its
// counterpart: order 2 becomes 4 when the page is turned and 2 again when it is turned back. A
// value outside 1 to 4 becomes the first order of its orientation.
BOOL Ui_AdjustBookletOrder(OEMDEV* record)
{
    if (!record) return FALSE;
    const bool portrait = record->nOrientation == 1;
    switch (const BYTE order = record->nBookletOrder) {
    case 1:
    case 2: return portrait ? FALSE : Store(record->nBookletOrder, order + 2);
    case 3:
    case 4: return portrait ? Store(record->nBookletOrder, order - 2) : FALSE;
    default: return Store(record->nBookletOrder, portrait ? 1 : 3);
    }
}

// Modes 2 and 3 pair with 4 and 5, the latter for sheet orientation 1. Modes outside 2 to 5 do not
// depend on the orientation and stay. The test uses the sheet's orientation from the model helper,
// not the record's own field.
BOOL Ui_AdjustLayoutMode(OEMDEV* record)
{
    if (!record) return FALSE;
    const BYTE sheet = Mdl_GetSheetOrientation(Ui_Model(), record->nOrientation, record);
    const BYTE mode = record->nLayoutMode;
    if (sheet == 1) return mode == 2 || mode == 3 ? Store(record->nLayoutMode, mode + 2) : FALSE;
    return mode == 4 || mode == 5 ? Store(record->nLayoutMode, mode - 2) : FALSE;
}

BOOL Ui_AdjustDependentSettings(const PageContext* context, OEMDEV* record)
{
    OEMDEV* working = Mdl_GetOEMDev(context);
    if (!context || !record || !working) return FALSE;
    // Some of the rules find their record through the context. A foreign record is therefore
    // copied into the sheet's record for the duration of the rules, and the sheet's contents are
    // put back at the end.
    const bool own = record == working;
    OEMDEV saved;
    if (!own) {
        std::memcpy(&saved, working, sizeof saved);
        std::memcpy(working, record, sizeof *working);
    }
    // The results are joined with |= because every rule has to run; a short-circuiting || would
    // stop after the first change.
    BOOL changed = Ui_AdjustSheetBinding(context);
    changed |= Ui_AdjustPageLayout(working);
    changed |= Ui_AdjustStapleMode(context);
    changed |= Ui_AdjustBookletOrder(working);
    changed |= Ui_AdjustLayoutMode(working);
    WCHAR printer[MAX_PATH] = {};
    const HANDLE handle = Mdl_GetPrinterHandle(context);
    // The test needs the printer's name, so the colour mode stays as it is when the name cannot be
    // read.
    if (Mdl_GetPrinterName(handle, printer, MAX_PATH) && Mdl_IsMonoDriver(handle, printer)) working->nColorMode = 1;
    if (!own) {
        // The adjusted contents must leave the sheet's record before the saved ones return to it.
        // A return added between the exchange above and this point would leave the foreign
        // settings in the sheet.
        std::memcpy(record, working, sizeof *record);
        std::memcpy(working, &saved, sizeof saved);
    }
    return changed ? TRUE : FALSE;
}

BOOL Ui_AdjustNupForSpool(const PageContext*) { return FALSE; }
BOOL Ui_AdjustDuplexForSpool(const PageContext*) { return FALSE; }

// ---- Watermarks ----

void Ui_CheckWatermarkFont(WatermarkInfo* info)
{
    if (!info) return;
    bool found = false;
    if (HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr)) {
        // One character longer than the name field's limit and zeroed, so a name that fills all
        // LF_FACESIZE characters is still terminated.
        WCHAR face[LF_FACESIZE + 1] = {};
        for (size_t i = 0; i < LF_FACESIZE && info->szFontName[i]; ++i) face[i] = info->szFontName[i];
        LOGFONTW font{};
        // An empty name is not searched for. It counts as not found, as does a display context
        // that could not be created, and both lead to "Arial".
        found = face[0] != 0 && Mdl_FindTrueTypeFont(dc, nullptr, face, 0, &font);
        DeleteDC(dc);
    }
    if (found) return;
    // Clearing the whole field supplies the terminator, since only the five letters are copied,
    // and leaves no rest of a longer name behind them.
    std::memset(info->szFontName, 0, sizeof info->szFontName);
    std::memcpy(info->szFontName, u"Arial", 5 * sizeof(WCHAR));
}

// The key decides whenever either side has one: both must then have it and be equal, and the names
// are ignored. Names are compared only when both keys are empty.
BOOL Ui_WatermarkOrderMatches(const WatermarkOrderEntry* entry, const WatermarkInfo* info)
{
    if (!entry || !info) return FALSE;
    // One byte longer than the stored keys, so a key that uses all 32 bytes is still terminated
    // for the comparison.
    char entryKey[33] = {}, infoKey[33] = {};
    std::memcpy(entryKey, entry->key, 32);
    std::memcpy(infoKey, info->szKey, 32);
    if (entryKey[0]) return infoKey[0] && std::strcmp(entryKey, infoKey) == 0;
    if (infoKey[0]) return FALSE;
    for (int i = 0; i < 32; ++i) {
        if (entry->name[i] != info->szWmkTitle[i]) return FALSE;
        // The characters are equal here, so a terminator in one name is also the end of the other;
        // what follows it in the fields is not compared.
        if (!entry->name[i]) break;
    }
    return TRUE;
}

void Ui_MakeWatermarkOrderEntry(WatermarkOrderEntry* out, const WatermarkInfo* info, LONG shared)
{
    if (!out || !info) return;
    std::memset(out, 0, sizeof *out);
    std::memcpy(out->key, info->szKey, sizeof out->key);
    // The last character of the key, and of the name below, is given up for the terminator, which
    // leaves 31 usable ones.
    out->key[31] = 0;
    std::memcpy(out->name, info->szWmkTitle, sizeof out->name);
    out->name[31] = 0;
    out->shared = shared;
}

// ---- Owner-draw ----

void Ui_DrawItemFocus(const DRAWITEMSTRUCT* item)
{
    // DrawFocusRect inverts pixels: a second call with the same rectangle removes the frame, so
    // calls for gaining and losing the focus must come in pairs unless the background is
    // repainted.
    if (item) DrawFocusRect(item->hDC, &item->rcItem);
}

void Ui_FillItemBackground(const DRAWITEMSTRUCT* item)
{
    if (!item) return;
    // Items of a disabled list box are painted in the normal colours; the grey ones are for the
    // other control types.
    const bool greyed = (item->itemState & ODS_DISABLED) && item->CtlType != ODT_LISTBOX;
    const int index = (item->itemState & ODS_SELECTED) ? (greyed ? COLOR_INACTIVECAPTION : COLOR_HIGHLIGHT)
                                                       : (greyed ? COLOR_BTNFACE : COLOR_WINDOW);
    HBRUSH brush = CreateSolidBrush(GetSysColor(index));
    FillRect(item->hDC, &item->rcItem, brush);
    DeleteObject(brush);
}

SIZE Ui_GetBitmapSize(HBITMAP bitmap)
{
    BITMAP info{};
    // For an object that is not a bitmap GetObjectW reports another size or fails, so the
    // comparison also checks the object's kind.
    if (!bitmap || GetObjectW(bitmap, sizeof info, &info) != static_cast<int>(sizeof info)) return {0, 0};
    return {info.bmWidth, info.bmHeight};
}

// ---- Strings, names and the printer ----

BOOL Ui_CanAdministerPrinter(LPCWSTR printerName)
{
    // Opening the printer with administer access is the test itself, and the handle is not needed
    // afterwards. A failure for another reason, such as an unknown name, also gives FALSE.
    if (!printerName) return FALSE;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, &defaults)) return FALSE;
    ClosePrinter(printer);
    return TRUE;
}

LPWSTR Ui_DupString(LPCWSTR text)
{
    if (!text) return nullptr;
    const size_t length = wstr::Length(text);
    // The memory comes zeroed and two characters longer than the text, so the copy ends in two
    // zeros. The caller frees it with LocalFree.
    auto* copy = static_cast<LPWSTR>(LocalAlloc(LPTR, (length + 2) * sizeof(WCHAR)));
    if (copy) std::memcpy(copy, text, length * sizeof(WCHAR));
    return copy;
}

// Takes over `first`, which must come from LocalAlloc: it is freed even when the joined text
// cannot be allocated, so the caller may use only the result afterwards. If either argument is
// null, nothing is freed.
LPWSTR Ui_AppendString(LPWSTR first, LPCWSTR second)
{
    if (!first || !second) return nullptr;
    const size_t a = wstr::Length(first), b = wstr::Length(second);
    auto* joined = static_cast<LPWSTR>(LocalAlloc(LPTR, (a + b + 1) * sizeof(WCHAR)));
    if (joined) {
        std::memcpy(joined, first, a * sizeof(WCHAR));
        std::memcpy(joined + a, second, b * sizeof(WCHAR));
    }
    LocalFree(first);
    return joined;
}

// Checks for a name of 1 to 8 bytes, a dot and an extension of 1 to 3 bytes. The extension is
// required: "A.TXT" passes, "README" does not.
BOOL Ui_IsShortFileName(LPCWSTR name)
{
    if (!name || !name[0]) return FALSE;
    char bytes[261] = {};
    // Lengths are counted in the ANSI code page, so a double-byte character takes two of the eight
    // places. A name that does not fit the buffer fails here.
    if (WideCharToMultiByte(CP_ACP, 0, name, -1, bytes, 260, nullptr, nullptr) == 0) return FALSE;
    int parts[2] = {0, 0};
    int part = 0;
    for (const char* p = bytes; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (IsDBCSLeadByte(c)) {
            parts[part] += 2;
            if (!p[1]) break;
            // Skips the trail byte, which in some code pages has the value of a backslash or
            // another forbidden character and must not be judged alone.
            ++p;
            continue;
        }
        if (std::strchr("\"*+,/:;<=>?[\\]|", c)) return FALSE;
        if (c == '.') {
            if (part == 1) return FALSE;
            part = 1;
            continue;
        }
        ++parts[part];
    }
    return part == 1 && parts[0] >= 1 && parts[0] <= 8 && parts[1] >= 1 && parts[1] <= 3;
}

namespace {

struct LanguageCode {
    LONG id;
    const char* code;
};
// The id has to match exactly. Most entries are bare primary languages, so 0x0007 gives "DE" while
// 0x0407 is not found and becomes "0407".
constexpr LanguageCode kLanguageCodes[] = {
    {0x0009, "EN"}, {0x0409, "EN-US"}, {0x0809, "EN-GB"}, {0x000c, "FR"}, {0x0007, "DE"}, {0x0010, "IT"},
    {0x000a, "ES"}, {0x0011, "JA"},    {0x0804, "ZH-CN"}, {0x0404, "ZH-TW"}, {0x0012, "KO"}, {0x0005, "CS"},
    {0x000d, "HE"}, {0x000e, "HU"},    {0x0015, "PL"},    {0x0016, "PT"},    {0x0019, "RU"}, {0x001b, "SK"},
    {0x0001, "AR"}, {0x0006, "DA"},    {0x001d, "SV"},    {0x000b, "FI"},    {0x0014, "NO"}, {0x0013, "NL"},
    {0x0018, "RO"}, {0x001f, "TR"},    {0x0008, "EL"},    {0x0027, "LT"},    {0x0025, "ET"}, {0x0026, "LV"},
    {0x0024, "SL"}, {0x0022, "UK"},    {0x001a, "HR"},    {0x003e, "MS"},    {0x0021, "ID"}, {0x001e, "TH"},
    {0x002a, "VI"}, {0x0020, "UR"},    {0x0039, "HI"},    {0x0050, "MN"},    {0x0036, "AF"}, {0x0003, "CA"},
    {0x0029, "FA"}, {0x0023, "BE"},    {0x0002, "BG"},    {0x003a, "MT"},
};
// Adding or removing a language means changing this number too, or the build stops.
static_assert(std::size(kLanguageCodes) == 46);

WCHAR g_languageCode[64];
WCHAR g_driverName[MAX_PATH];

}  // namespace

LPCWSTR Ui_GetLanguageCode()
{
    const LONG id = Ui_Model() ? Ui_Model()->LangId : 0;
    char code[16] = {};
    const char* known = nullptr;
    for (const LanguageCode& entry : kLanguageCodes)
        if (entry.id == id) {
            known = entry.code;
            break;
        }
    if (known) {
        CopyAscii(code, sizeof code, known);
    } else {
        static constexpr char kHex[] = "0123456789abcdef";
        // Takes the low 16 bits from the highest digit down, with shifts of 12, 8, 4 and 0.
        // Without a model the id is 0 and the code "0000".
        for (int i = 0; i < 4; ++i) code[i] = kHex[(static_cast<DWORD>(id) >> (12 - 4 * i)) & 0xF];
    }
    std::memset(g_languageCode, 0, sizeof g_languageCode);
    for (int i = 0; code[i]; ++i) g_languageCode[i] = static_cast<WCHAR>(code[i] >= 'a' && code[i] <= 'z' ? code[i] - 32 : code[i]);
    return g_languageCode;
}

LPCWSTR Ui_GetDriverNameOfPrinter(HANDLE printer)
{
    std::memset(g_driverName, 0, sizeof g_driverName);
    DWORD needed = 0;
    // The first call has no buffer and only asks for the size; its failure is expected. If the
    // size stays 0, the printer could not be queried.
    GetPrinterDriverW(printer, nullptr, 1, nullptr, 0, &needed);
    if (needed == 0) return g_driverName;
    auto* buffer = static_cast<BYTE*>(LocalAlloc(LPTR, needed));
    if (!buffer) return g_driverName;
    if (GetPrinterDriverW(printer, nullptr, 1, buffer, needed, &needed)) {
        const LPCWSTR name = reinterpret_cast<const DRIVER_INFO_1W*>(buffer)->pName;
        // pName points into the buffer, so the name has to be copied before the buffer is freed.
        for (size_t i = 0; name && i < MAX_PATH - 1 && name[i]; ++i) g_driverName[i] = name[i];
    }
    LocalFree(buffer);
    return g_driverName;
}

// `first` must hold MAX_PATH characters and `second` 96, since both are cleared in full. Only the
// first comma divides: "a,b,c" gives "a" and "b,c". Without a comma both stay empty.
void Ui_SplitCommaPair(LPCWSTR text, LPWSTR first, LPWSTR second)
{
    if (first) std::memset(first, 0, MAX_PATH * sizeof(WCHAR));
    if (second) std::memset(second, 0, 96 * sizeof(WCHAR));
    if (!text || !first || !second) return;
    size_t comma = 0;
    while (text[comma] && text[comma] != u',') ++comma;
    if (!text[comma]) return;
    for (size_t i = 0; i < comma && i < MAX_PATH - 1; ++i) first[i] = text[i];
    for (size_t i = 0; i < 95 && text[comma + 1 + i]; ++i) second[i] = text[comma + 1 + i];
}

BOOL Ui_GetMyTabMenuText(LPCSTR key, LPWSTR out)
{
    const DlgDispStringRow* row = Ui_DlgTextTable("MyTab_Right_Menu");
    // A row whose first id is 0 ends the table, and a missing table is handled like an empty one.
    for (; row != nullptr && row->ids[0] != 0; ++row) {
        if (std::strcmp(row->key, key) != 0) continue;
        wstr::Copy(out, kMyTabMenuTextChars, row->text);
        return TRUE;
    }
    return FALSE;
}

namespace {

// Rows `top` to `top + height` of `bitmap` as a bitmap of their own of `bits` bits per pixel.
HBITMAP CutStrip(HBITMAP bitmap, int width, int top, int height, UINT bits)
{
    HBITMAP strip = CreateBitmap(width, height, 1, bits, nullptr);
    HDC source = CreateCompatibleDC(nullptr);
    HDC target = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSource = SelectObject(source, bitmap);
    HGDIOBJ oldTarget = SelectObject(target, strip);
    BitBlt(target, 0, 0, width, height, source, 0, top, SRCCOPY);
    // The old objects go back first: a bitmap still selected into a device context cannot be
    // selected elsewhere or deleted, and the caller goes on to do both. The caller owns the
    // returned strip.
    SelectObject(target, oldTarget);
    SelectObject(source, oldSource);
    DeleteDC(target);
    DeleteDC(source);
    return strip;
}

}  // namespace

HIMAGELIST Ui_CreateCheckImageList()
{
    constexpr int kSide = 15;
    constexpr int kImages = 3;
    HIMAGELIST list = ImageList_Create(kSide, kSide, ILC_MASK, kImages, 0);
    if (!list) return nullptr;
    HINSTANCE images = GetImgResInst();
    HBITMAP pictures = images ? LoadBitmapW(images, MAKEINTRESOURCEW(10034)) : nullptr;
    HBITMAP masks = images ? LoadBitmapW(images, MAKEINTRESOURCEW(10035)) : nullptr;
    BITMAP info{};
    if (pictures && masks && GetObjectW(pictures, sizeof info, &info) != 0) {
        // The images lie one below the other, so a strip 45 rows high is cut at rows 0, 15 and 30.
        const int third = info.bmHeight / kImages;
        for (int k = 0; k < kImages && third > 0; ++k) {
            HBITMAP picture = CutStrip(pictures, info.bmWidth, k * third, third, 32);
            HBITMAP mask = CutStrip(masks, info.bmWidth, k * third, third, 1);
            ImageList_Add(list, picture, mask);
            // The image list keeps its own copy of the pixels, so the cut pieces can go at once.
            // The list itself belongs to the caller.
            DeleteObject(picture);
            DeleteObject(mask);
        }
    }
    if (pictures) DeleteObject(pictures);
    if (masks) DeleteObject(masks);
    return list;
}
