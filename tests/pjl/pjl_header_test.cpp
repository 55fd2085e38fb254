// The job-header rules over templates built in memory: which lines of a template are written for
// the settings, in the order of the templates, and the templates that write nothing.
#include "password.h"
#include "pjl_fixture.h"
#include "win/advapi32.h"

namespace {

using PjlHeaderTest = PjlTest;

TEST_F(PjlHeaderTest, TemplatesAreHandledInListOrderAndUnknownOnesWriteNothing)
{
    Oem().nDuplex = 2;
    Oem().nOrientation = 2;
    UseHeaderTemplates({
        {"Duplex", {{"DuplexON", "D+\n"}, {"DuplexOFF", "D-\n"}}},
        {"NoSuchTemplate", {{"Line", "X\n"}}},
        {"Orientation", {{"Portrait", "P\n"}, {"Landscape", "L\n"}}},
        {"Duplex", {{"DuplexOFF", "D-\n"}}},  // the line that applies is absent: nothing
        {"Orientation", {{"Landscape", "L2\n"}}},
    });
    EXPECT_EQ(Header(), "D+\nL\nL2\n");

    UseHeaderTemplates({{"", {}}, {"Orientation", {{"Landscape", "L\n"}}}});
    EXPECT_EQ(Header(), "");
}

TEST_F(PjlHeaderTest, OutputMethodAndAuthenticationFollowTheSettings)
{
    const std::initializer_list<TemplateSpec> templates = {
        {"JobRetention", {{"NormalPrint", "R0\n"}, {"SecurePrint", "R3\n"}}},
        {"OutputMethod",
         {{"NormalPrint", "N\n"},
          {"SecurePrint", "S\n"},
          {"SecurePrintId", "I\n"},
          {"SecPassword", "P\n"},
          {"HoldPrint", "H\n"}}},
        {"BoxHold", {{"BoxNum", "B\n"}, {"BoxFileName", "F\n"}}},
        {"UserAuthentication",
         {{"UserAuthenticationOFF", "A-\n"},
          {"PublicUser", "U\n"},
          {"PublicUserPassword", "UP\n"},
          {"UserAuthSVType_None", "SV0\n"}}},
    };
    struct Case {
        const char* name;
        BYTE method;
        bool hardening;
        const char* header;
    } cases[] = {
        {"normal", 0, false, "R0\nN\nA-\n"},         {"secure", 3, false, "R3\nS\nI\nP\n"},
        {"secure, hardened", 3, true, "R3\nS\nI\n"}, {"hold", 13, false, "H\n"},
        {"save in box", 7, false, "B\nF\nA-\n"},     {"store (no such line)", 1, false, "A-\n"},
    };
    g_modelRecord->HardSecurityMode = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Oem().nOutputMethod = c.method;
        pdev_->block.devDMode.devOption.HardSecurityMode = c.hardening ? 1 : 0;
        UseHeaderTemplates(templates);
        EXPECT_EQ(Header(), c.header);
    }
}

TEST_F(PjlHeaderTest, RulesThatWriteNothingForValuesOutsideTheirCases)
{
    struct Case {
        TemplateSpec spec;
        void (*set)(OEMDEV&);
        const char* header;
    } cases[] = {
        {{"ColorSetting", {{"Color_Auto", "A\n"}, {"Color_Disable", "D\n"}}},
         [](OEMDEV& o) { o.nColorMatch = 10; },
         ""},
        {{"ColorSetting", {{"Color_Auto", "A\n"}, {"Color_Disable", "D\n"}}},
         [](OEMDEV& o) { o.nColorMatch = 9; },
         "D\n"},
        {{"ThinningArea", {{"ThinningArea_Text", "T\n"}, {"ThinningArea_All", "A\n"}}},
         [](OEMDEV& o) {
             o.bThinning = 1;
             o.nThinningArea = 2;
         },
         ""},
        {{"HolePunch", {{"HolePunchOFF", "-\n"}, {"TwoHoles", "2\n"}, {"ThreeHoles", "3\n"}, {"StreamHoles", "S\n"}}},
         [](OEMDEV& o) {
             o.bPunch = 1;
             o.nPunchNum = 8;
         },
         "3\n"},
        {{"HolePunch", {{"HolePunchOFF", "-\n"}}},
         [](OEMDEV& o) {
             o.bPunch = 1;
             o.nPunchNum = 16;
         },
         "-\n"},
        {{"Nup", {{"2up", "2\n"}, {"4up", "4\n"}}},
         [](OEMDEV& o) {
             o.bNup = 1;
             o.nNup = 8;
         },
         ""},
        {{"Finish", {{"FinishAny2Point", "2\n"}, {"FinishNone", "-\n"}}},
         [](OEMDEV& o) {
             o.bStaple = 1;
             o.nStapleMode = 6;
         },
         "2\n"},
        {{"Embeded", {{"Line", "X\n"}}}, [](OEMDEV&) {}, ""},
    };
    g_modelRecord->ThinningArea = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec.name);
        Oem() = pdev_->block.oem;  // unchanged settings, then the case's
        c.set(Oem());
        UseHeaderTemplates({c.spec});
        EXPECT_EQ(Header(), c.header);
    }
}

TEST_F(PjlHeaderTest, MiddleServerWithoutInterimAuthenticationCountsAsDisabled)
{
    const char* option = "DevUserAuthentication";
    const DeviceOptionEntry* entry = Mdl_FindItemByKey(g_deviceOptionTable, option);
    ASSERT_NE(entry, nullptr);
    LONG interim = -1;
    for (LONG i = 0; entry->values[i].key[0] != '\0'; ++i)
        if (std::strcmp(entry->values[i].key, "DevUserAuthentic_InterSV") == 0) interim = i;
    ASSERT_GE(interim, 0);
    pdev_->block.devDMode.devOption.Option[entry->id] = interim;
    g_modelRecord->UserAuthentication_M = 1;
    Oem().bNamedUser = 1;
    const std::initializer_list<TemplateSpec> templates = {{"UserAuthentication",
                                                            {{"UserAuthenticationOFF", "A-\n"},
                                                             {"RecipientUser", "RU\n"},
                                                             {"Interim_SelectType_Flex", "IF\n"},
                                                             {"Interim_ScreenID", "IS\n"}}}};
    g_modelRecord->InterimAuthenticSetting = 0;
    UseHeaderTemplates(templates);
    EXPECT_EQ(Header(), "A-\n");
    g_modelRecord->InterimAuthenticSetting = 1;
    UseHeaderTemplates(templates);
    EXPECT_EQ(Header(), "RU\nIF\nIS\n");
}

// Custom papers: the document's own size (number 0), then the document's papers (at most 9) and
// the device's papers of "M-CustomPaperData", which the header appends to the job's list.
TEST_F(PjlHeaderTest, CustomPaperLineForTheDocumentSizeAndEveryListedPaper)
{
    std::vector<BYTE> data(2252, 0);
    const LONG count = 3;
    std::memcpy(data.data() + 4, &count, 4);
    for (int i = 0; i < count; ++i) {
        BYTE* record = data.data() + 16 + 112 * i;
        std::snprintf(reinterpret_cast<char*>(record), 10, "DEV%d", i);
        const LONG width = 1000 + i, length = 2000 + i;
        const SHORT paperId = static_cast<SHORT>(521 + i);
        std::memcpy(record + 52, &width, 4);
        std::memcpy(record + 56, &length, 4);
        std::memcpy(record + 100, &paperId, 2);
    }
    WCHAR name[] = u"M-CustomPaperData";
    ASSERT_EQ(SetPrinterDataW(printer_, name, REG_BINARY, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
    auto* list = reinterpret_cast<CustomPaperList*>(pdev_->customPaperData);
    g_modelRecord->SetCustomPaper_Device = 1;
    // Two papers of the document, then the device's three: their ids 521 to 523 are sent as 10 to 12.
    list->documentCount = 2;
    UseHeaderTemplates({{"CustomPaper", {{"CustomPaper", "%s{STR(CustomPaperNo),3,,};"}}}});
    EXPECT_EQ(Header(), "0;1;2;10;11;12;");
    EXPECT_EQ(static_cast<int>(list->deviceCount), 3);
    EXPECT_EQ(static_cast<long>(list->entries[4].length), 200200);
    EXPECT_EQ(static_cast<long>(list->entries[4].imageable[2]), 100200);
    // Of the document's papers nine at most are counted.
    std::memset(list, 0, sizeof *list);
    list->documentCount = 12;
    UseHeaderTemplates({{"CustomPaper", {{"CustomPaper", "%s{STR(CustomPaperNo),3,,};"}}}});
    EXPECT_EQ(Header(), "0;1;2;3;4;5;6;7;8;9;10;11;12;");
    g_modelRecord->SetCustomPaper_Device = 0;
    UseHeaderTemplates({{"CustomPaper", {{"CustomPaper", "%s{STR(CustomPaperNo),3,,};"}}}});
    std::memset(list, 0, sizeof *list);
    list->documentCount = 12;
    EXPECT_EQ(Header(), "0;1;2;3;4;5;6;7;8;9;");
    // The list holds 29 papers: of the device's three only those that fit behind 27 are added.
    std::memset(list, 0, sizeof *list);
    list->documentCount = 27;
    Header();
    EXPECT_EQ(static_cast<int>(list->deviceCount), 2);
    EXPECT_EQ(static_cast<int>(list->entries[28].paperId), 522);
}

// The device's papers of "M-CustomPaperData" (ids 521 on), each record named as given.
void StoreDeviceCustomPapers(HANDLE printer, std::initializer_list<const char*> names)
{
    std::vector<BYTE> data(2252, 0);
    const LONG count = static_cast<LONG>(names.size());
    std::memcpy(data.data() + 4, &count, 4);
    int i = 0;
    for (const char* name : names) {
        BYTE* record = data.data() + 16 + 112 * i;
        std::memcpy(record, name, std::strlen(name));
        const LONG width = 1000, length = 2000;
        const SHORT paperId = static_cast<SHORT>(521 + i++);
        std::memcpy(record + 52, &width, 4);
        std::memcpy(record + 56, &length, 4);
        std::memcpy(record + 100, &paperId, 2);
    }
    WCHAR value[] = u"M-CustomPaperData";
    ASSERT_EQ(SetPrinterDataW(printer, value, REG_BINARY, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
}

// The paper line of a job on a custom paper: its custom paper number, and for a device custom
// paper its name in a line of its own; the size variables of the document's own paper follow the
// paper printed on. A device paper name cannot close its quoted string or start a line.
TEST_F(PjlHeaderTest, PaperLinesOfAJobOnACustomPaper)
{
    StoreDeviceCustomPapers(printer_, {"DEV0", "Wide Label", "E\"\r\n@PJL"});
    g_modelRecord->SetCustomPaper_Device = 1;
    auto* list = reinterpret_cast<CustomPaperList*>(pdev_->customPaperData);
    struct Case {
        const char* name;
        SHORT paper;
        SHORT inchFlag;  // of the document's custom paper 2 (id 513)
        BYTE userUnit;   // of the user size (id 256)
        const char* header;
        const char* size;  // width, height and unit of the document's own paper
    } cases[] = {
        {"listed paper in inches", 513, 1, 0, "@PJL SET PAPER=CUSTOMPAPER2\r\n", "8500,11000,I"},
        {"listed paper in millimetres", 513, 0, 0, "@PJL SET PAPER=CUSTOMPAPER2\r\n", "2159,2794,M"},
        {"device paper", 522, 0, 0, "@PJL SET PAPER=CUSTOMPAPER11\r\n@PJL SET CUSTOMPAPERNAME=\"Wide Label\"\r\n",
         "2159,2794,M"},
        {"hostile device paper name", 523, 0, 0,
         "@PJL SET PAPER=CUSTOMPAPER12\r\n@PJL SET CUSTOMPAPERNAME=\"E'@PJL\"\r\n", "2159,2794,M"},
        {"user size in inches", 256, 0, 1, "@PJL SET PAPER=CUSTOMPAPER0\r\n", "8500,11000,I"},
        {"model paper", 1, 0, 0, "@PJL SET PAPER=LETTER\r\n", "2159,2794,M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(list, 0, sizeof *list);
        list->documentCount = 2;
        list->entries[1] = {u"Own", 215900, 279400, {}, 513, c.inchFlag};
        Oem().nPaperSize = c.paper;
        Oem().nOutPaperSize = 357;
        Oem().sizPaper = {2159, 2794};
        Oem().sizInUserDefPaperMM = {2159, 2794};
        Oem().sizInUserDefPaperIN = {8500, 11000};
        Oem().byUnitInUserDefPaper = c.userUnit;
        UseHeaderTemplates(
            {{"OutPaperSize",
              {{"OutPaperSize", R"("@PJL SET PAPER=%s{STR(OutPaperSize),32,,}\r\n"/OMIT)"},
               {"CustomPaperName",
                R"("@PJL SET CUSTOMPAPERNAME=\"%s{STR(CustomPaperNameString),40,UTF8,}\"\r\n"/OMIT)"}}}});
        EXPECT_EQ(Header(), c.header);
        pdev_->currentCustomPaper = 0;
        EXPECT_EQ(Expand("%s{STR(CustomPaperWidth),6,,},%s{STR(CustomPaperHeight),6,,},%s{STR(CustomPaperUnit),1,,}"),
                  c.size);
    }
}

// The print position is sent only for an output paper that lets the job choose one.
TEST_F(PjlHeaderTest, PrintPositionOnlyForPapersThatAllowIt)
{
    struct Case {
        const char* name;
        bool modelSwitch;
        SHORT paper, outputPaper;
        LONG a3Allows;
        BYTE position;
        const char* header;
    } cases[] = {
        {"A4 does not allow it", true, 9, 357, 0, 1, ""},
        {"output paper A3 allows it", true, 9, 8, 1, 1, "C\n"},
        {"output paper A3 does not", true, 9, 8, 0, 2, ""},
        {"the user size allows it", true, 256, 357, 0, 2, "B\n"},
        {"a device custom paper allows it", true, 522, 357, 0, 0, "T\n"},
        {"the model has no print position", false, 256, 357, 1, 1, ""},
    };
    PaperSizeItem* a3 = Mdl_FindPaperSizeItem(g_modelRecord, 8);
    ASSERT_NE(a3, nullptr);
    ASSERT_EQ(Mdl_FindPaperSizeItem(g_modelRecord, 9)->value3, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_modelRecord->PrintPosition = c.modelSwitch ? 1 : 0;
        a3->value3 = c.a3Allows;
        Oem().nPaperSize = c.paper;
        Oem().nOutPaperSize = c.outputPaper;
        Oem().nPrintPosition = c.position;
        UseHeaderTemplates({{"PrintPositionSetting",
                             {{"PrnPos_TopEdge", "T\n"}, {"PrnPos_Center", "C\n"}, {"PrnPos_BackEdge", "B\n"}}}});
        EXPECT_EQ(Header(), c.header);
    }
    a3->value3 = 0;
}

// Colour adjustment: one line for the whole page, or one per object kind.
TEST_F(PjlHeaderTest, ColourAdjustmentLinesForTheWholePageOrPerObject)
{
    const std::initializer_list<TemplateSpec> templates = {
        {"ColAdj_Brightness",
         {{"ColAdj_Brightness", "B%s{STR(ColAdj_Brightness),4,,};"},
          {"ColAdj_BrightnessText", "BT%s{STR(ColAdj_BrightnessText),4,,};"},
          {"ColAdj_BrightnessPhoto", "BP;"},
          {"ColAdj_BrightnessGraph", "BG;"}}},
        {"ColAdj_Cyan",
         {{"ColAdj_Cyan", "C%s{STR(ColAdj_Cyan),4,,};"},
          {"ColAdj_CyanText", "CT%s{STR(ColAdj_CyanText),4,,};"},
          {"ColAdj_CyanPhoto", "CP;"},
          {"ColAdj_CyanGraph", "CG;"}}},
        {"ColAdj_Screen",
         {{"OT_ScreenAuto", "SA;"},
          {"OT_ScreenReso1", "SR1;"},
          {"OT_ScreenAuto2", "SA2;"},
          {"OT_ScreenHiRes3", "SH3;"}}},
        {"ColAdj_Smoothing", {{"OT_SmoothAuto", "MA;"}, {"OT_SmoothDark2", "MD2;"}, {"OT_SmoothLight3", "ML3;"}}},
    };
    struct Case {
        BYTE matchSettings;
        LONG modelSmoothing;
        const char* header;
    } cases[] = {
        {0, 1, "B-3;C5;SA;MA;"},
        {1, 1, "BT7;BP;BG;CT-2;CP;CG;SR1;SA2;SH3;MD2;ML3;"},
        {1, 0, "BT7;BP;BG;CT-2;CP;CG;SR1;SA2;SH3;"},
        {2, 1, "BT7;BP;BG;C;"},  // balance per object only with 1; its whole-page value is then empty
    };
    ColorAdjustment& a = Oem().ColorAdjustMFP;
    Oem().nMonoBrightness = static_cast<BYTE>(-3);
    a.EachText.Match.nBrightness = 7;
    a.BalanceAll.nCyan = 5;
    a.EachText.Balance.nCyan = -2;
    a.EachText.Others.nScreen = 2;
    a.EachPhoto.Others.nScreen = 0;
    a.EachEtcType2.Others.nScreen = 3;
    a.EachPhoto.Others.nSmoothing = 2;
    a.EachEtcType2.Others.nSmoothing = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "settings " << int{c.matchSettings} << ", model smoothing "
                                        << c.modelSmoothing);
        a.nMatchSettings = c.matchSettings;
        g_modelRecord->ColAdj_Smoothing = c.modelSmoothing;
        UseHeaderTemplates(templates);
        EXPECT_EQ(Header(), c.header);
    }
}

// The middle server's answers: controls of kind 5 are not sent, values are decrypted and cleaned,
// and a value that does not decrypt drops its line.
TEST_F(PjlHeaderTest, MiddleServerAnswersAreSentDecryptedAndClean)
{
    BYTE* answers = pdev_->interimUi;
    const SHORT count = 3;
    std::memcpy(answers + 36, &count, 2);
    auto item = [&](int i) { return answers + 40 + 440 * i; };
    auto storeText = [&](int i, const char* text) {
        char buffer[401] = {};
        std::strncpy(buffer, text, 400);
        const SHORT length = static_cast<SHORT>(Auth_EncryptCacheText(printer_, buffer, sizeof buffer));
        ASSERT_GT(length, 0);
        std::memcpy(item(i) + 36, buffer, sizeof buffer);
        std::memcpy(item(i) + 438, &length, 2);
    };
    std::strcpy(reinterpret_cast<char*>(item(0)), "Project");
    item(0)[32] = 1;
    storeText(0, "P\"7\r\n@PJL X");
    item(1)[32] = 5;  // not sent, not counted
    std::strcpy(reinterpret_cast<char*>(item(2)), "Code");
    item(2)[32] = 1;
    std::memset(item(2) + 36, 0x33, 32);  // a stored value that does not decrypt
    const SHORT garbage = 32;
    std::memcpy(item(2) + 438, &garbage, 2);
    std::strcpy(reinterpret_cast<char*>(answers + 4440), "S1");

    const DeviceOptionEntry* entry = Mdl_FindItemByKey(g_deviceOptionTable, "DevUserAuthentication");
    ASSERT_NE(entry, nullptr);
    for (LONG i = 0; entry->values[i].key[0] != '\0'; ++i)
        if (std::strcmp(entry->values[i].key, "DevUserAuthentic_InterSV") == 0)
            pdev_->block.devDMode.devOption.Option[entry->id] = i;
    g_modelRecord->UserAuthentication_M = 1;
    g_modelRecord->InterimAuthenticSetting = 1;
    Oem().bNamedUser = 1;
    UseHeaderTemplates({{"UserAuthentication",
                         {{"Interim_ControlCount", "N=%s{STR(InpControlCount),3,,};"},
                          {"Interim_ControlID", "ID=%s{STR(InpControlID),32,,};"},
                          {"Interim_ControlType", "T=%s{STR(InpControlType),16,,};"},
                          {"Interim_String", "V=\\\"%s{STR(InpStringValue),400,,}\\\";"},
                          {"Interim_ScreenID", "S=%s{STR(InterimScreenID),32,,}"}}}});
    EXPECT_EQ(Header(), "N=2;ID=Project;T=STRING;V=\"P'7@PJL X\";ID=Code;T=STRING;S=S1");
}

}  // namespace
