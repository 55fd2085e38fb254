// The middle-server form cache: every item kind through "ControlInfo" and back, the item and count
// limits, the refused forms of the value, the flags, and the default answers built from a form.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "auth/auth_cache.h"
#include "auth_fixture.h"

namespace {

using auth_test::AuthTest;

// Zeroes the whole field before copying, so a shorter text ends in NULs and leaves no old bytes
// behind. A text of N or more characters fills the field and gets no NUL, so the result must not
// always be read as a C string.
template <size_t N>
void Put(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text, std::min(std::strlen(text), N));
}

// Zeroes every byte, so sub-records a test leaves alone are known to be zero; the whole-item
// memcmp of the round-trip test depends on that. The server name and trailing text are set here
// because later tests look for them in the cache and in the answers.
std::unique_ptr<MiddleServerSetting> EmptyForm()
{
    auto form = std::make_unique<MiddleServerSetting>();
    std::memset(form.get(), 0, sizeof *form);
    Put(form->serverName, "auth-ms-01");
    Put(form->trailingText, "tail");
    return form;
}

// Appends at itemCount and raises it, with no check against the size of the items array, so the
// caller must keep the number of calls within it. The returned reference points into the form and
// is used to fill the sub-record that belongs to the kind.
MiddleServerItem& AddItem(MiddleServerSetting& form, BYTE kind, const char* key)
{
    MiddleServerItem& item = form.items[form.itemCount++];
    item.kind = kind;
    item.byte0 = 0x5A;
    Put(item.key, key);
    Put(item.label, (std::string("Label of ") + key).c_str());
    Put(item.note, "a longer note");
    Put(item.note8, "n8");
    item.displayMode = 1;
    item.inputMode = 3;
    return item;
}

// A form with one item of every kind, each field the cache keeps set to a value of its own.
std::unique_ptr<MiddleServerSetting> FormOfEveryKind()
{
    // The order of the items matters: other tests address them by index, such as 1 for the number,
    // 5 for the list and 6 for the hidden list. A new kind should go at the end, and the count of
    // 10 and the offset table must grow with it.
    auto form = EmptyForm();
    MiddleServerItem& text = AddItem(*form, kFormItemText, "user");
    Put(text.text.defaultText, "guest");
    text.text.editStyle = 2;
    text.text.charClass = 3;
    text.text.minLength = 4;
    text.text.reserved = 5;
    MiddleServerItem& number = AddItem(*form, kFormItemNumber, "copies");
    number.number.defaultValue = -42;
    number.number.editStyle = 1;
    number.number.flag = 9;
    number.number.minimum = -100;
    number.number.maximum = 100000;
    MiddleServerItem& choice = AddItem(*form, kFormItemChoice, "colour");
    choice.choice.defaultFirst = 1;
    Put(choice.choice.first, "Yes");
    Put(choice.choice.second, "No");
    MiddleServerItem& date = AddItem(*form, kFormItemDateTime, "when");
    date.date.year = 2026;
    Put(date.date.month, "12");
    Put(date.date.day, "16");
    Put(date.date.hour, "23");
    Put(date.date.minute, "05");
    Put(date.date.zoneHours, "+9");
    Put(date.date.zoneMinutes, "30");
    date.date.dateKind = 4;
    MiddleServerItem& fixed = AddItem(*form, kFormItemFixedText, "notice");
    Put(fixed.fixed.text, "Printing is charged to your department.");
    MiddleServerItem& list = AddItem(*form, kFormItemList, "site");
    Put(list.list.defaultKey, "b");
    list.list.flag = 1;
    list.list.list.count = 2;
    Put(list.list.list.entries[0].key, "a");
    Put(list.list.list.entries[0].text, "Building A");
    Put(list.list.list.entries[1].key, "b");
    Put(list.list.list.entries[1].text, "Building B");
    MiddleServerItem& hidden = AddItem(*form, kFormItemHiddenList, "route");
    hidden.hiddenList.flag = 2;
    // Only slots 0 and 19 are filled, so the empty slots between them show that keys are kept by
    // position and not closed up.
    Put(hidden.hiddenList.keys[0], "r1");
    Put(hidden.hiddenList.keys[19], "r20");
    hidden.hiddenList.flag2 = 3;
    hidden.hiddenList.list.count = 1;
    Put(hidden.hiddenList.list.entries[0].key, "x");
    Put(hidden.hiddenList.list.entries[0].text, "Route X");
    // Kinds 9 and 10 share one record type but have separate records inside the item, so the
    // reference picks the one that matches the kind. Filling the wrong one would leave the tested
    // record zero.
    for (BYTE kind : {kFormItemText9, kFormItemText10}) {
        MiddleServerItem& item = AddItem(*form, kind, kind == kFormItemText9 ? "mail" : "phone");
        FormText9Def& kindRecord = kind == kFormItemText9 ? item.text9 : item.text10;
        Put(kindRecord.defaultText, "someone@example.org");
        kindRecord.flag = 7;
        Put(kindRecord.text32, "thirty-two");
        Put(kindRecord.text16, "sixteen");
        kindRecord.charClass = 2;
        kindRecord.minLength = 6;
        kindRecord.reserved = 8;
    }
    // Kind 8 has no sub-record of its own here. It checks that an item of such a kind still keeps
    // its common fields and its place in the order.
    AddItem(*form, 8, "unknown");
    return form;
}

TEST_F(AuthTest, EveryItemKindComesBackFromTheCacheAsItWasGiven)
{
    const auto form = FormOfEveryKind();
    ASSERT_EQ(form->itemCount, 10);
    Auth_WriteControlInfo(printer_, 0xCAFE0001, form.get());
    auto back = std::make_unique<MiddleServerSetting>();
    // Filling the target with 0xCC makes the comparison strict: a byte the reader does not set
    // stays 0xCC and fails the memcmp, even where the expected value is zero.
    std::memset(back.get(), 0xCC, sizeof *back);
    ASSERT_EQ(Auth_ReadControlInfo(printer_, back.get()), TRUE);
    EXPECT_STREQ(back->serverName, "auth-ms-01");
    EXPECT_EQ(back->itemCount, 10);
    EXPECT_STREQ(back->trailingText, "tail");
    for (int i = 0; i < 10; ++i) {
        // The cache keeps every field but the sub-records of other kinds, which come back zero,
        // as they were given.
        EXPECT_EQ(std::memcmp(&back->items[i], &form->items[i], sizeof(MiddleServerItem)), 0)
            << "item " << i << " kind " << +form->items[i].kind;
    }
}

TEST_F(AuthTest, CacheLayoutHoldsHeaderAndNumbersInPlaceAndNoTextInClear)
{
    const auto form = FormOfEveryKind();
    Auth_WriteControlInfo(printer_, 0x01020304, form.get());
    DWORD type = 0;
    const std::vector<BYTE> cache = MiddleServerValue(u"ControlInfo", &type);
    // The size follows from the layout: a header of 56 bytes and ten items of 5464 bytes end at 56
    // + 54640 = 54696, which leaves 56 bytes after the items. A change to any of these moves the
    // total and makes stored caches unreadable.
    ASSERT_EQ(cache.size(), 54752u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(std::string(cache.begin(), cache.begin() + 4), "ZQCI");
    double version = 0;
    // The header fields are copied out with memcpy because the byte vector is not an object of
    // their types. The exact comparison of the double is right, since the same constant is stored
    // and compared with no arithmetic between.
    std::memcpy(&version, cache.data() + 8, 8);
    EXPECT_EQ(version, 42.05);
    DWORD renewal = 0;
    std::memcpy(&renewal, cache.data() + 16, 4);
    EXPECT_EQ(renewal, 0x01020304u);
    // The server name is readable as stored, unlike the item texts searched for below. Its field
    // runs from 20 up to the item count at 52, which is 32 bytes.
    EXPECT_STREQ(reinterpret_cast<const char*>(cache.data() + 20), "auth-ms-01");
    SHORT count = 0;
    std::memcpy(&count, cache.data() + 52, 2);
    EXPECT_EQ(count, 10);
    // Item 1 is the number: kind at 435, minimum and maximum at 476 and 480.
    const BYTE* number = cache.data() + 56 + 5464;
    // Item 1 starts at 56 + 5464 = 5520, so its kind is at byte 5955 of the value and its limits
    // are at 5996 and 6000. These are cache offsets and differ from those of the in-memory item.
    EXPECT_EQ(number[435], kFormItemNumber);
    LONG minimum = 0, maximum = 0;
    std::memcpy(&minimum, number + 476, 4);
    std::memcpy(&maximum, number + 480, 4);
    EXPECT_EQ(minimum, -100);
    EXPECT_EQ(maximum, 100000);
    // The search covers the whole value, so a text left in clear at any offset is found. The
    // samples come from a default text, a list entry, a kind 9 or 10 record, a label and a choice.
    const std::string blob(cache.begin(), cache.end());
    for (const char* text : {"guest", "Building B", "someone@example.org", "Label of user", "Yes"})
        EXPECT_EQ(blob.find(text), std::string::npos) << text;
}

// Texts that fill their whole field come back cut to the field's width less one.
TEST_F(AuthTest, TextsFillingTheirFieldComeBackCutByOne)
{
    auto form = EmptyForm();
    MiddleServerItem& item = AddItem(*form, kFormItemList, "k");
    // Filling with memset leaves no NUL in the field. The widths follow from the results: a label
    // of 64 bytes comes back with 63 characters, a key of 32 with 31, a note8 of 8 with 7 and an
    // entry text of 128 with 127.
    std::memset(item.label, 'L', sizeof item.label);
    std::memset(item.key, 'K', sizeof item.key);
    std::memset(item.note8, 'N', sizeof item.note8);
    item.list.list.count = 1;
    std::memset(item.list.list.entries[0].text, 'T', sizeof item.list.list.entries[0].text);
    Auth_WriteControlInfo(printer_, 1, form.get());
    auto back = std::make_unique<MiddleServerSetting>();
    ASSERT_EQ(Auth_ReadControlInfo(printer_, back.get()), TRUE);
    const MiddleServerItem& got = back->items[0];
    EXPECT_EQ(std::string(got.label), std::string(63, 'L'));
    EXPECT_EQ(std::string(got.key), std::string(31, 'K'));
    EXPECT_EQ(std::string(got.note8), std::string(7, 'N'));
    EXPECT_EQ(std::string(got.list.list.entries[0].text), std::string(127, 'T'));
}

// Counts as received are kept, but only the handled number of items and entries is packed.
struct CountCase {
    const char* what;
    SHORT itemCount;
    BYTE listCount;
    int itemsBack;
    int entriesBack;
};
// The two counts behave differently. The item count comes back as received, even 12 or -3, so code
// that walks a form read from the cache must bound it itself. The list count comes back already
// limited: 255 is returned as 20.
const CountCase kCounts[] = {
    {"twelve items", 12, 2, 10, 2},
    {"negative count", -3, 2, 0, 0},
    {"list of 255 entries", 1, 255, 1, 20},
};

TEST_F(AuthTest, ReceivedCountsAreKeptAndBoundedBeforeUse)
{
    for (const CountCase& c : kCounts) {
        auto form = EmptyForm();
        // Twelve items are built in each case, and the count under test replaces AddItem's own
        // count afterwards. With a count of 12, items 10 and 11 therefore hold real data that must
        // not reach the cache.
        for (int i = 0; i < 12; ++i) {
            MiddleServerItem& item = AddItem(*form, kFormItemList, ("k" + std::to_string(i)).c_str());
            item.list.list.count = c.listCount;
            for (int j = 0; j < 20; ++j) Put(item.list.list.entries[j].key, ("e" + std::to_string(j)).c_str());
        }
        form->itemCount = c.itemCount;
        Auth_WriteControlInfo(printer_, 1, form.get());
        auto back = std::make_unique<MiddleServerSetting>();
        ASSERT_EQ(Auth_ReadControlInfo(printer_, back.get()), TRUE) << c.what;
        EXPECT_EQ(back->itemCount, c.itemCount) << c.what;
        // Counts the leading items with a nonzero kind, since itemCount repeats the received
        // number and says nothing about what was packed. It works because the target starts
        // zeroed; the limit of 100 only stops a runaway loop.
        int items = 0;
        while (items < 100 && back->items[items].kind != 0) ++items;
        EXPECT_EQ(items, c.itemsBack) << c.what;
        if (c.itemsBack > 0) {
            EXPECT_EQ(back->items[0].list.list.count, c.entriesBack) << c.what;
        }
    }
}

// A cache of the wrong size, magic or version is refused and its renewal flag dropped, so that
// the next connection fetches the form again; the value itself stays.
struct Refusal {
    const char* what;
    size_t size;
    size_t patchAt;
    std::vector<BYTE> patch;
};

TEST_F(AuthTest, CacheOfWrongSizeMagicOrVersionIsRefusedAndItsRenewalFlagDropped)
{
    const auto form = FormOfEveryKind();
    Auth_WriteControlInfo(printer_, 5, form.get());
    const std::vector<BYTE> good = MiddleServerValue(u"ControlInfo");
    ASSERT_EQ(good.size(), 54752u);
    const double oldVersion = 42.0;
    std::vector<BYTE> versionBytes(8);
    std::memcpy(versionBytes.data(), &oldVersion, 8);
    // Each case differs from the good value in one respect, so a refusal can be traced to one
    // check. The version case holds a well-formed double that differs only in value, 42.0 against
    // 42.05, and the magic case changes only the fourth byte.
    const Refusal cases[] = {
        {"one byte short", 54751, 0, {}},
        {"one byte long", 54753, 0, {}},
        {"version 42.0", 54752, 8, versionBytes},
        {"other magic", 54752, 0, {'Z', 'Q', 'C', 'J'}},
    };
    for (const Refusal& c : cases) {
        std::vector<BYTE> value = good;
        value.resize(c.size, 0);
        std::copy(c.patch.begin(), c.patch.end(), value.begin() + c.patchAt);
        SetValue(u"\\Middle Server Setting", u"ControlInfo", REG_BINARY, value.data(),
                 static_cast<DWORD>(value.size()));
        // The flag has to be written again in each round, because the refusal before it dropped
        // the flag. Without this, the failed flag read below would prove nothing from the second
        // case on.
        Auth_WriteRenewalFlag(printer_, 5);
        // A null target asks only whether the cache is usable; the checks still run and a refusal
        // still drops the flag.
        EXPECT_EQ(Auth_ReadControlInfo(printer_, nullptr), FALSE) << c.what;
        DWORD flag = 0;
        EXPECT_EQ(Auth_ReadRenewalFlag(printer_, &flag), FALSE) << c.what;
        EXPECT_EQ(MiddleServerValue(u"ControlInfo").size(), c.size) << c.what;
    }
    // The counterpart to the refusals: with the good bytes back, the same calls accept the cache
    // and leave the flag at 5, so the losses above came from the spoiled values and not from
    // reading.
    SetValue(u"\\Middle Server Setting", u"ControlInfo", REG_BINARY, good.data(), static_cast<DWORD>(good.size()));
    Auth_WriteRenewalFlag(printer_, 5);
    EXPECT_EQ(Auth_ReadControlInfo(printer_, nullptr), TRUE);
    DWORD flag = 0;
    EXPECT_EQ(Auth_ReadRenewalFlag(printer_, &flag), TRUE);
    EXPECT_EQ(flag, 5u);
}

TEST_F(AuthTest, FlagsAreFourByteValuesOfTheirOwnType)
{
    Auth_WriteRenewalFlag(printer_, 0xABCD);
    Auth_WriteResetFlag(printer_, 1);
    DWORD type = 0;
    EXPECT_EQ(MiddleServerValue(u"RenewalFlag", &type).size(), 4u);
    // The two flags have the same size but different registry types, REG_BINARY for the renewal
    // flag and REG_DWORD for the reset flag, and both types are part of the stored format.
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(MiddleServerValue(u"ResetFlag", &type).size(), 4u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    DWORD value = 0;
    EXPECT_EQ(Auth_ReadRenewalFlag(printer_, &value), TRUE);
    EXPECT_EQ(value, 0xABCDu);
    // Three bytes are too few for a DWORD, so the value must read as absent and not be filled up
    // to 1. The type differs from the written one as well.
    const BYTE three[3] = {1, 0, 0};
    SetValue(u"\\Middle Server Setting", u"ResetFlag", REG_BINARY, three, 3);
    EXPECT_EQ(Auth_ReadResetFlag(printer_, &value), FALSE);
}

// Default answers of a date item: the clamps and the zone forms.
struct DateCase {
    const char* what;
    SHORT year;
    const char* month;
    const char* day;
    const char* hour;
    const char* minute;
    const char* zoneHours;
    const char* zoneMinutes;
    BYTE noDefaults;
    std::vector<std::string> texts;  // year, month, day, hour, minute, zone hours, zone minutes
};
// The rows show the limits: year 0 to 9999, month 1 to 12, day 1 to 31, hour 0 to 23, minute 0 to
// 59, zone hours -12 to 13. Zone minutes become 0 or 30 without a sign: 10 and 46 give 0, while 45
// and -16 give 30. With zero hours the sign moves to the hours, so 0 and -30 become "-0" and "30".
const DateCase kDates[] = {
    {"half an hour west of UTC", 2026, "6", "15", "8", "30", "0", "-30", 0, {"2026", "6", "15", "8", "30", "-0", "30"}},
    {"minutes 10 give 0", 2026, "6", "15", "8", "30", "+5", "10", 0, {"2026", "6", "15", "8", "30", "5", "0"}},
    {"negative year and month 13",
     -5,
     "13",
     "0",
     "24",
     "60",
     "-13",
     "45",
     0,
     {"0", "12", "1", "23", "59", "-12", "30"}},
    {"year beyond 9999 and zone 14",
     12000,
     "0",
     "32",
     "-1",
     "-1",
     "14",
     "46",
     0,
     {"9999", "1", "31", "0", "0", "13", "0"}},
    {"zone minutes -16 with hours -3",
     2000,
     "1",
     "1",
     "0",
     "0",
     "-3",
     "-16",
     0,
     {"2000", "1", "1", "0", "0", "-3", "30"}},
    {"no default values", 2026, "6", "15", "8", "30", "0", "-30", 1, {"", "", "", "", "", "", ""}},
};

TEST_F(AuthTest, DefaultDateAnswersAreClampedAndCarryTheZoneForms)
{
    for (const DateCase& c : kDates) {
        auto form = EmptyForm();
        MiddleServerItem& item = AddItem(*form, kFormItemDateTime, "when");
        item.date.year = c.year;
        Put(item.date.month, c.month);
        Put(item.date.day, c.day);
        Put(item.date.hour, c.hour);
        Put(item.date.minute, c.minute);
        Put(item.date.zoneHours, c.zoneHours);
        Put(item.date.zoneMinutes, c.zoneMinutes);
        item.date.dateKind = 4;
        // When this is set, all seven texts must come out empty, yet the answer still carries the
        // date kind, which is checked before the texts.
        item.date.noDefaults = c.noDefaults;
        ASSERT_EQ(Auth_StoreDefaultAnswers(printer_, nullptr, form.get()), TRUE) << c.what;
        InterimUI answers{};
        ASSERT_EQ(Auth_ReadInterimUITmp(printer_, &answers), TRUE) << c.what;
        const AnswerDate& date = answers.answers[0].u.date;
        EXPECT_EQ(date.dateKind, 4) << c.what;
        // The year has its own field and length, while the other six texts sit in slots in the
        // order of DateCase::texts. Each is decrypted from a 17-byte field with its own stored
        // length. Comparing whole vectors also checks that there are exactly six slots.
        std::vector<std::string> texts = {Plain(date.year, 17, date.yearLength)};
        for (const CiDateSlot& slot : date.slots) texts.push_back(Plain(slot.bytes, 17, slot.length));
        EXPECT_EQ(texts, c.texts) << c.what;
    }
}

TEST_F(AuthTest, DefaultAnswersFollowEachKindAndAreWrittenToBothValues)
{
    auto form = FormOfEveryKind();
    ASSERT_EQ(Auth_StoreDefaultAnswers(printer_, nullptr, form.get()), TRUE);
    InterimUI accepted{}, working{};
    ASSERT_EQ(Auth_ReadInterimUI(printer_, &accepted), TRUE);
    ASSERT_EQ(Auth_ReadInterimUITmp(printer_, &working), TRUE);
    // Storing defaults sets the accepted and the working answers to the same bytes, so a later
    // change to the working copy can be told from the accepted one.
    EXPECT_EQ(std::memcmp(&accepted, &working, sizeof accepted), 0);
    EXPECT_EQ(working.answerCount, 10);
    EXPECT_EQ(working.renewalFlag, 0u);
    EXPECT_STREQ(working.serverName, "auth-ms-01");
    EXPECT_STREQ(working.trailingText, "tail");
    const InterimAnswer* a = working.answers;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(std::memcmp(a[i].key, form->items[i].key, 32), 0) << i;
        EXPECT_EQ(a[i].kind, form->items[i].kind) << i;
    }
    EXPECT_EQ(Plain(a[0].u.text), "guest");
    // Numbers are stored as encrypted decimal text, so -42 comes back as "-42". A choice uses the
    // same member, with "1" for a default on the first option.
    EXPECT_EQ(Plain(a[1].u.number), "-42");
    EXPECT_EQ(Plain(a[2].u.number), "1");
    EXPECT_EQ(Plain(a[4].u.text), "Printing is charged to your department.");
    EXPECT_EQ(Plain(a[5].u.list.key), "b");
    EXPECT_EQ(a[5].u.list.found, 1);
    EXPECT_EQ(a[6].u.text.length, 0);  // kind 7: key and kind only
    EXPECT_EQ(Plain(a[7].u.text), "someone@example.org");
    EXPECT_EQ(Plain(a[8].u.text), "someone@example.org");

    // The default key matches an entry whatever its letter case; a key not among the entries
    // gives an empty key and no found flag.
    for (auto [defaultKey, key, found] : {std::tuple{"B", "b", 1}, std::tuple{"c", "", 0}}) {
        Put(form->items[5].list.defaultKey, defaultKey);
        ASSERT_EQ(Auth_StoreDefaultAnswers(printer_, nullptr, form.get()), TRUE);
        ASSERT_EQ(Auth_ReadInterimUITmp(printer_, &working), TRUE);
        EXPECT_EQ(Plain(working.answers[5].u.list.key), key) << defaultKey;
        EXPECT_EQ(working.answers[5].u.list.found, found) << defaultKey;
    }
}

TEST_F(AuthTest, FormWithoutItemsWritesNoAnswers)
{
    auto form = EmptyForm();
    // TRUE here does not mean that answers exist: with no items the call succeeds and writes
    // neither value, so both reads fail afterwards.
    EXPECT_EQ(Auth_StoreDefaultAnswers(printer_, nullptr, form.get()), TRUE);
    InterimUI answers{};
    EXPECT_EQ(Auth_ReadInterimUI(printer_, &answers), FALSE);
    EXPECT_EQ(Auth_ReadInterimUITmp(printer_, &answers), FALSE);
}

TEST_F(AuthTest, AnswerIsFoundByKindAndWholeKey)
{
    auto form = FormOfEveryKind();
    ASSERT_EQ(Auth_StoreDefaultAnswers(printer_, nullptr, form.get()), TRUE);
    InterimUI answers{};
    ASSERT_EQ(Auth_ReadInterimUITmp(printer_, &answers), TRUE);
    // The result points into the caller's answers, so it is valid only as long as they are. No
    // match gives null.
    EXPECT_EQ(Auth_FindAnswer(&form->items[1], &answers), &answers.answers[1]);
    MiddleServerItem other = form->items[1];
    other.kind = kFormItemText;  // same key, other kind
    EXPECT_EQ(Auth_FindAnswer(&other, &answers), nullptr);
    // Setting the kind back to number leaves letter case as the only difference. The lookup is
    // case-sensitive, unlike the matching of a list's default key.
    Put(other.key, "COPIES");
    other.kind = kFormItemNumber;
    EXPECT_EQ(Auth_FindAnswer(&other, &answers), nullptr);
}

TEST_F(AuthTest, ItemNodesPointAtEachKindsSubRecord)
{
    const auto form = FormOfEveryKind();
    ItemNode* head = nullptr;
    ASSERT_EQ(Auth_BuildItemNodes(form.get(), &head), TRUE);
    // Offsets within the in-memory item, in the order of FormOfEveryKind. Here 0 means a null
    // kindRecord, expected for the hidden list and for kind 8.
    const size_t offsets[] = {364, 624, 640, 706, 758, 1014, 0, 8411, 8719, 0};
    int i = 0;
    for (const ItemNode* node = head; node; node = node->next, ++i) {
        ASSERT_LT(i, 10);
        const BYTE* item = reinterpret_cast<const BYTE*>(&form->items[i]);
        EXPECT_EQ(node->kind, form->items[i].kind);
        // The nodes hold pointers into the form and no copies, so the form must outlive the list.
        // Auth_FreeItemNodes releases the nodes, not the items.
        EXPECT_EQ(static_cast<const void*>(node->label), item + 1);
        EXPECT_EQ(node->kindRecord, offsets[i] ? item + offsets[i] : nullptr) << i;
    }
    // Ten nodes for ten items: kinds without a sub-record still get a node, in form order.
    EXPECT_EQ(i, 10);
    Auth_FreeItemNodes(head);
}

}  // namespace
