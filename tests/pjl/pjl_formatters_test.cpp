// The value formatters of the job header's variables that build their text from several settings:
// signed colour values, the perfect binder's cover tray record, the copy-protection pattern
// records, the offset counts, the header/footer start number and the middle server's time zone;
// and the user name of a job rendered under the system account.
#include "password.h"
#include "pjl_fixture.h"

namespace {

using PjlFormatterTest = PjlTest;

// One variable expanded on its own in a line of the job header.
std::string Line(const char* variable) { return std::string("V=%s{STR(") + variable + "),-1,,}"; }

TEST_F(PjlFormatterTest, SignedColourValuesAreWrittenAsSignedBytes)
{
    Oem().nMonoBrightness = -5;
    EXPECT_EQ(Expand(Line("ColAdj_Brightness")), "V=-5");
    Oem().nMonoBrightness = static_cast<int8_t>(200);  // a stored byte of 200
    EXPECT_EQ(Expand(Line("ColAdj_Brightness")), "V=-56");
}

// The perfect binder's cover tray: a tray of the machine with the media of its per-tray entry, an
// inserter tray or the binder's own tray without media.
TEST_F(PjlFormatterTest, CoverTrayRecordNamesTheTrayAndItsMedia)
{
    const ModelRecord* model = Rnd_Model();
    ASSERT_NE(+model->MediaTypeTable, nullptr);
    ASSERT_NE(model->MediaTypeTable[1].key[0], '\0');
    Oem().bPerfectBinding = 1;
    for (PTInfo& info : Oem().PTInfoEach) info = PTInfo{"", 0, 32000, 32000, 32000, 0};  // ids no table has
    Oem().PTInfoEach[2].nPaperType2 = static_cast<SHORT>(model->MediaTypeTable[1].id);
    Oem().PTInfoEach[1].nPaperType2 = static_cast<SHORT>(model->MediaTypeTable[0].id);
    const std::string media = std::string(model->MediaTypeTable[1].deviceValue) + ",NOSET,NOSET";
    struct Case {
        BYTE tray;
        std::string text;
    } cases[] = {
        {3, "V=TRAY3," + media},
        {10, "V=PITRAY2,NOSET,NOSET,NOSET"},
        {20, "V=PBTRAY,NOSET,NOSET,NOSET"},
    };
    for (const Case& c : cases) {
        Oem().nCoverTray = c.tray;
        EXPECT_EQ(Expand(Line("PBTray")), c.text) << int(c.tray);
    }
    Oem().bPerfectBinding = 0;  // without the binder the value is empty
    EXPECT_EQ(Expand(Line("PBTray")), "V=");
}

TEST_F(PjlFormatterTest, CopyProtectionPatternsFillTheirSlotsInOrder)
{
    Oem().bCopyProtect = 1;
    Oem().bStamp = 1;
    Oem().nStampType = 0;
    Oem().nFixedStamp = 3;
    Oem().bTimeDate = 1;
    Oem().nTimeFormat = 0;
    Oem().bSerialNo = 1;
    Oem().bDistributionNumber = 1;
    Oem().bJobNumber = 1;
    Oem().CP_DateTime.bTimeFormat = 1;
    EXPECT_EQ(Expand(Line("CP_Pattern")), "V=FIXED,DATE,SERIALNUMBER,OFF,OFF,OFF,OFF,OFF");
    EXPECT_EQ(Expand(Line("CP_Pattern2")), "V=FIXED,DATE,TIME,SERIALNUMBER,NUMBERING,JOBID,OFF,OFF");
    EXPECT_EQ(Expand(Line("CP_PatIdx")), "V=2,0,0,0,0,0,0,0");
    Oem().nStampType = 1;  // a stamp of the user's own
    Oem().nRecordStamp = 6;
    EXPECT_EQ(Expand(Line("CP_Pattern")).substr(0, 12), "V=ARBITRARY,");
    EXPECT_EQ(Expand(Line("CP_PatIdx")), "V=6,0,0,0,0,0,0,0");
}

TEST_F(PjlFormatterTest, OffsetCountsAndStartNumbers)
{
    Oem().bCollate = 1;
    Oem().bOffset_SortOn = 1;
    Oem().Offset_SortOnCopies = 7;
    Oem().Offset_SortOnSheets = 9;
    EXPECT_EQ(Expand(Line("SheetsOffset")), "V=7");
    EXPECT_EQ(Expand(Line("CopiesOffset")), "V=7");
    Oem().bOffset_SortOn = 2;
    Oem().bOffset_SortOnSheetsCopies = 1;
    EXPECT_EQ(Expand(Line("SheetsOffset")), "V=9");
    EXPECT_EQ(Expand(Line("CopiesOffset")), "V=1");
    Oem().dwHFE_StartNumber = 42;
    EXPECT_EQ(Expand(Line("HFE_HeadStartNum")), "V=42");
    EXPECT_EQ(Expand(Line("HFE_FootStartNum")), "V=42");
}

// A date-and-time answer of the middle server: the time zone's sign is the hour's, and a zero
// hour has none.
TEST_F(PjlFormatterTest, MiddleServerTimeZoneTakesTheSignOfItsHour)
{
    BYTE* item = pdev_->interimUi + 40;
    const SHORT count = 1;
    std::memcpy(pdev_->interimUi + 36, &count, 2);
    item[32] = 4;  // a date-and-time control
    item[36] = 4;  // date, time and time zone
    auto store = [&](size_t field, size_t lengthAt, const char* text) {
        char buffer[17] = {};
        std::strncpy(buffer, text, 16);
        const SHORT length = static_cast<SHORT>(Auth_EncryptCacheText(printer_, buffer, sizeof buffer));
        ASSERT_GT(length, 0);
        std::memcpy(item + field, buffer, sizeof buffer);
        std::memcpy(item + lengthAt, &length, 2);
    };
    pdev_->currentInputItem = 0;
    struct Case {
        const char* hour;
        const char* minute;
        const char* hourText;
        const char* minuteText;
    } cases[] = {
        {"-05", "30", "V=-05", "V=-30"},
        {"-00", "30", "V=00", "V=-30"},
        {"09", "15", "V=09", "V=15"},
    };
    for (const Case& c : cases) {
        store(136, 154, c.hour);
        store(156, 174, c.minute);
        EXPECT_EQ(Expand(Line("InpDateTimeTZHour")), c.hourText) << c.hour;
        EXPECT_EQ(Expand(Line("InpDateTimeTZMinute")), c.minuteText) << c.hour;
    }
    EXPECT_EQ(Expand(Line("InpControlType")), "V=DATEANDTIME4");
}

// A job rendered under the system account (the name "system" or "SYSTEM" exactly) is named after
// the user who printed it, the owner of the spooler job; any other spelling is a name of its own.
TEST_F(PjlFormatterTest, SystemAccountIsReplacedByTheJobsOwner)
{
    pdev_->jobId = jobId_;
    EXPECT_EQ(Expand("U=%s{API(UserName),-1,,}"), "U=PrintUser");
    struct Case {
        const char16_t* name;
        const char16_t* sid;
        const char* text;
    } cases[] = {
        {u"SYSTEM", u"S-1-5-21-7-7-7-1001", "U=PrintUser"},
        {u"system", u"S-1-5-21-7-7-7-1002", "U=PrintUser"},
        {u"System", u"S-1-5-21-7-7-7-1003", "U=System"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(platform::DefineUser(c.name, c.sid));
        ASSERT_TRUE(platform::ImpersonateUser(c.sid));
        EXPECT_EQ(Expand("U=%s{API(UserName),-1,,}"), c.text);
        platform::RevertImpersonation();
    }
    // The document's job id stands in for a spooler job id of 0.
    ASSERT_TRUE(platform::ImpersonateUser(u"S-1-5-21-7-7-7-1001"));
    pdev_->jobId = 0;
    pdev_->documentJobId = static_cast<LONG>(jobId_);
    EXPECT_EQ(Expand("U=%s{API(UserName),-1,,}"), "U=PrintUser");
    platform::RevertImpersonation();
}

}  // namespace
