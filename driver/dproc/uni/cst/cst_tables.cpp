// The stop-icon table and the text helpers of the constraint engine.
#include "cst/cst_tables.h"

#include "win/wstr.h"

namespace {

// The constant part of one icon, its control id and the numbers of its bitmap pair. BuildIcons
// copies it into the writable table entry of the same index, so the order of this list is the
// order in which the table is searched.
struct IconIds {
    LONG id;
    WORD image, mask;
};
// The array size is fixed by kStopIconCount, so an icon is added together with a higher count.
// With a count higher than the list the spare elements would have id 0, and a walk over the table
// would end there.
constexpr IconIds kIcons[kStopIconCount] = {
    {1115, 198, 199}, {1110, 198, 199}, {1108, 198, 199}, {1111, 198, 199}, {2242, 198, 199}, {1140, 198, 199},
    {1195, 198, 199}, {1196, 198, 199}, {2536, 202, 203}, {2537, 202, 203}, {1112, 198, 199}, {1125, 198, 199},
    {1113, 198, 199}, {2211, 198, 199}, {2212, 198, 199}, {2279, 202, 203}, {3145, 198, 199}, {1407, 198, 199},
    {1608, 198, 199}, {1399, 198, 199}, {1425, 198, 199}, {3161, 198, 199}, {3162, 198, 199}, {3163, 198, 199},
    {3164, 198, 199}, {1891, 198, 199}, {1217, 198, 199}, {1151, 198, 199}, {1152, 198, 199}, {1153, 198, 199},
    {2277, 198, 199}, {2278, 198, 199}, {2214, 198, 199}, {1154, 198, 199}, {1155, 198, 199}, {2216, 198, 199},
    {2547, 198, 199}, {2215, 198, 199}, {2217, 202, 203}, {2218, 202, 203}, {2219, 198, 199}, {2368, 198, 199},
    {2220, 198, 199}, {2280, 198, 199}, {2221, 198, 199}, {2281, 198, 199}, {2282, 198, 199}, {1120, 198, 199},
    {2222, 202, 203}, {1219, 202, 203}, {1643, 198, 199}, {1117, 198, 199}, {1119, 198, 199}, {1297, 198, 199},
    {2213, 198, 199}, {1167, 198, 199}, {2257, 198, 199}, {2259, 198, 199}, {1168, 198, 199}, {2343, 198, 199},
    {2349, 198, 199}, {2351, 198, 199}, {2354, 198, 199}, {3159, 202, 203}, {3160, 198, 199}, {2346, 198, 199},
    {1636, 198, 199}, {1503, 198, 199}, {1402, 198, 199}, {1403, 198, 199}, {1505, 198, 199}, {1508, 198, 199},
    {1400, 198, 199}, {1401, 198, 199}, {1510, 198, 199}, {1512, 198, 199}, {1515, 198, 199}, {1518, 198, 199},
    {1521, 198, 199}, {1464, 198, 199}, {1881, 198, 199}, {2501, 202, 203}, {1548, 202, 203}, {1927, 202, 203},
    {1929, 403, 404}, {2194, 202, 203}, {2192, 202, 203}, {2193, 202, 203}, {2191, 202, 203}, {2195, 202, 203},
    {2196, 202, 203}, {2340, 202, 203}, {2197, 198, 199}, {2198, 198, 199}, {2199, 198, 199}, {2203, 198, 199},
    {2204, 198, 199}, {2205, 198, 199}, {2206, 198, 199}, {2210, 198, 199}, {2200, 202, 203}, {2201, 202, 203},
    {2202, 202, 203}, {2207, 202, 203}, {2208, 202, 203}, {2303, 202, 203}, {2209, 198, 199}, {1995, 202, 203},
    {2223, 198, 199}, {2224, 198, 199}, {2226, 405, 406}, {2230, 198, 199}, {2231, 405, 406}, {2232, 405, 406},
    {2233, 405, 406}, {2236, 202, 203}, {2260, 202, 203}, {2264, 202, 203}, {2262, 202, 203}, {2528, 202, 203},
    {2591, 202, 203}, {2271, 202, 203}, {2518, 202, 203}, {2519, 202, 203}, {2520, 198, 199}, {2521, 202, 203},
    {2317, 198, 199}, {2315, 198, 199}, {3070, 202, 203}, {3071, 202, 203}, {3072, 202, 203}, {3073, 202, 203},
    {2502, 198, 199}, {2503, 202, 203}, {2513, 198, 199}, {2514, 198, 199}, {2515, 198, 199}, {2504, 198, 199},
    {2523, 202, 203}, {2522, 198, 199}, {2532, 202, 203}, {2533, 202, 203}, {2534, 202, 203}, {2535, 202, 203},
    {2584, 202, 203}, {2586, 202, 203}, {2587, 202, 203}, {2545, 202, 203}, {2546, 403, 404}, {2538, 202, 203},
    {2539, 198, 199}, {2540, 198, 199}, {2541, 198, 199}, {2542, 198, 199}, {2543, 198, 199}, {2544, 198, 199},
    {2558, 198, 199}, {2563, 198, 199}, {2571, 198, 199}, {2572, 198, 199}, {1950, 198, 199}, {3105, 198, 199},
    {2600, 198, 199},
};

// The table starts zeroed (the end entry stays so but for its text); only each entry's ids and
// text are written, so that the 8 KB text of an entry is not touched until an icon text is
// stored in it.
StopIconEntry* BuildIcons()
{
    // One entry more than there are icons. Static storage starts zeroed, so that entry keeps
    // controlId 0, the value at which every walk stops.
    static StopIconEntry table[kStopIconCount + 1];
    static WCHAR texts[kStopIconCount + 1][kStopIconTextChars];
    for (int i = 0; i < kStopIconCount; ++i) {
        table[i].controlId = kIcons[i].id;
        table[i].imageBitmap = kIcons[i].image;
        table[i].maskBitmap = kIcons[i].mask;
    }
    // Runs to kStopIconCount inclusive, one step further than the loop above, so that the end
    // entry has a buffer too and no entry's text pointer is null.
    for (int i = 0; i <= kStopIconCount; ++i) table[i].text = texts[i];
    return table;
}

}  // namespace

StopIconEntry* Cst_StopIcons()
{
    // Initialised at the first call only. Later calls get the same table, with whatever state and
    // texts have been stored in it since.
    static StopIconEntry* table = BuildIcons();
    return table;
}

StopIconEntry* Cst_FindStopIcon(LONG controlId)
{
    // Id 0 is never found, because the walk ends at the entry that holds it.
    for (StopIconEntry* e = Cst_StopIcons(); e->controlId; ++e)
        if (e->controlId == controlId) return e;
    return nullptr;
}

void Cst_AppendHintLine(WCHAR* buffer, int capacity, const WCHAR* text)
{
    if (!buffer || capacity <= 0 || !text) return;
    size_t length = wstr::LengthBounded(buffer, static_cast<size_t>(capacity));
    const size_t limit = static_cast<size_t>(capacity) - 1;
    // A buffer without a terminator inside its capacity counts as full. The clamp keeps the last
    // place free for the terminator written below.
    if (length > limit) length = limit;
    // Drops whatever does not fit, so a long text is cut without notice. With capacity 8, buffer
    // "abc" and text "defg", the limit is 7: CR LF makes five characters, "de" fills up to seven,
    // and the terminator goes to index 7.
    auto put = [&](WCHAR c) {
        if (length < limit) buffer[length++] = c;
    };
    if (length > 0) {
        put(u'\r');
        put(u'\n');
    }
    for (const WCHAR* p = text; *p; ++p) put(*p);
    buffer[length] = 0;
}

void Cst_ConvertNewlineEscapes(WCHAR* text)
{
    // Both characters are replaced in place, so the length stays the same and no capacity is
    // needed. A backslash at the very end is compared with the terminator and left alone. A null
    // text ends the loop at once.
    for (WCHAR* p = text; p && p[0]; ++p)
        if (p[0] == u'\\' && p[1] == u'n') {
            p[0] = u' ';
            p[1] = u'\n';
            ++p;
        }
}

bool Cst_AppendMessage(WCHAR* text, int capacity, MessageTable table, LONG number, int headingCut)
{
    if (!text || number <= 0) return false;
    WCHAR message[kMessageChars] = {};
    Ui_GetMessageText(table, number, message, kMessageChars);
    // Tested before `text` is touched, so a heading is never left standing without a message under
    // it.
    if (!message[0]) return false;
    if (!text[0]) {
        WCHAR heading[kMessageChars] = {};
        Ui_GetMessageText(table, 1, heading, kMessageChars);
        Cst_AppendHintLine(text, capacity, heading);
        const size_t length = wstr::LengthBounded(text, static_cast<size_t>(capacity));
        // Cuts the heading from its end: 10 characters with a cut of 2 end at index 8. A heading
        // shorter than the cut becomes empty, and the message below then starts the text without a
        // CR LF before it.
        text[length >= static_cast<size_t>(headingCut) ? length - headingCut : 0] = 0;
    }
    Cst_AppendHintLine(text, capacity, message);
    return true;
}
