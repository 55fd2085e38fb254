// A USB printer's status answer read through QELMAR_D's exports: the supported models, the
// installed options by the option table, and each input tray's media by the tray tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "usb_status.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

struct StatusHolder {
    explicit StatusHolder(const Entries& entries) : status(Dev_MakeUsbStatus(entries)) {}
    ~StatusHolder() { DDProc_DeletePrinterStatus_USB(status); }
    UsbPrinterStatus* status;
};

std::vector<std::string> AskOptions(UsbPrinterStatus* status, const std::vector<const char*>& features, BOOL* result)
{
    std::vector<OptionRequestItem> items(features.size());
    for (size_t i = 0; i < features.size(); ++i) {
        std::strcpy(items[i].feature, features[i]);
        std::strcpy(items[i].value, "stale");
    }
    *result = DDProc_OptionRequest_USB(nullptr, status, static_cast<int>(items.size()), items.data());
    std::vector<std::string> values;
    for (const OptionRequestItem& item : items) values.emplace_back(item.value, strnlen(item.value, sizeof item.value));
    return values;
}

TEST(UsbStatus, OptionsFollowTheStatusKeys)
{
    const struct {
        Entries entries;
        std::vector<const char*> features;
        std::vector<std::string> expected;
    } cases[] = {
        {{{"MODEL", "8840"}, {"PFUNIT", "ZE-942+ZE-941"}},
         {"OpMachine", "OpInTrayUnit", "OpPunchKit"},
         {"OpMachine1NoBinder", "OpInTrayUnit3", "DisOpPunchKit"}},
        {{{"MODEL", "8471"}, {"PFUNIT", "NONE"}, {"PUNCHKIT", "TW-817(4H)"}},
         {"opmachine", "OpInTrayUnit", "OPPUNCHKIT"},
         {"OpMachine2NoBinder", "DisOpInTrayUnit", "OpPunchKit2"}},
        {{{"MODEL", "8840P"}}, {"OpMachine"}, {"OpMachine1"}},
        {{{"MODEL", "8471P"}}, {"OpMachine"}, {"OpMachine2"}},
        {{{"MODEL", "8840"}, {"LARGESTACKERKIT", "HJ-472x2"}, {"SADDLEKIT", "ENABLE"}, {"STAPLEKIT", "enable"}},
         {"OpStacker", "OpSaddleKit", "OpStaplerUnit", "OpPerfectBinder", "OpStreamPunch", "OpPIInTrayUnit", "OpColor"},
         {"OpStacker3", "SaddleKit1", "DisOpStaplerUnit", "DisOpPerfectBinder", "DisOpStreamPunch", "DisOpPIInTrayUnit",
          ""}},
    };
    for (const auto& c : cases) {
        StatusHolder holder(c.entries);
        ASSERT_NE(holder.status, nullptr);
        BOOL result = FALSE;
        EXPECT_EQ(AskOptions(holder.status, c.features, &result), c.expected);
        EXPECT_TRUE(result);
    }
}

TEST(UsbStatus, AnUnsupportedModelAnswersNothing)
{
    for (const Entries& entries : {Entries{{"MODEL", "9999"}}, Entries{{"PFUNIT", "ZE-941"}}, Entries{}}) {
        StatusHolder holder(entries);
        EXPECT_FALSE(DDProc_IsSupportModel_USB(nullptr, holder.status));
        BOOL result = TRUE;
        AskOptions(holder.status, {"OpMachine"}, &result);
        EXPECT_FALSE(result);
        TrayMediaStatus tray{};
        std::strcpy(tray.trayKey, "InTray1");
        EXPECT_FALSE(DDProc_InputTrayStatus_USB(nullptr, holder.status, 1, &tray));
    }
    EXPECT_FALSE(DDProc_IsSupportModel_USB(nullptr, nullptr));
    StatusHolder supported(Entries{{"MODEL", "8471"}});
    EXPECT_TRUE(DDProc_IsSupportModel_USB(nullptr, supported.status));
}

TEST(UsbStatus, TraysTakeTheirMediaFromTheirStatusKeys)
{
    StatusHolder holder(Entries{{"MODEL", "8840"},
                                {"TRAY5PAPERSIZE", "LETTER"},
                                {"TRAY5PAPERDIRECTION", "SEF"},
                                {"TRAY5PAPERTYPE", "THICK2"},
                                {"TRAY5PAPERSECONDSIDE", "ON"},
                                {"TRAY1PAPERSIZE", "FOOLSCAP"},
                                {"TRAY1PAPERDIRECTION", "LEF"},
                                {"TRAY1PAPERTYPE", "PAPER"},
                                {"TRAY1PAPERCOLOR", "ON"},
                                {"TRAY2PAPERSIZE", "WIDEP5HALFX8HALF"},
                                {"TRAY2PAPERTYPE", "PAPER"},
                                {"TRAY2PAPERSECONDSIDE", "ON"}});
    const struct {
        const char* tray;
        std::vector<std::string> keywords;  // size, orientation, type, weight, colour, punch
        int trayValue;
    } cases[] = {
        {"InTrayLCT", {"8half11", "MediaTypeList_Landscape", "Thick2_2nd", "NoSettingW", "ColorNoSet", "Punch_OFF"}, 1},
        {"InTray1", {"", "MediaTypeList_Portrait", "Color", "NoSettingW", "ColorNoSet", "Punch_OFF"}, 1},
        {"intray2", {"5half8halfW", "", "PlainPaper2nd", "NoSettingW", "ColorNoSet", "Punch_OFF"}, 1},
        {"InTray7",
         {"MediaTypeList_Size_Unknown", "MediaTypeList_Orient_Unknown", "MediaTypeList_Type_Unknown",
          "MediaTypeList_Weight_Unknown", "MediaTypeList_Color_Unknown", "MediaTypeList_Hole_Unknown"},
         0},
    };
    std::vector<TrayMediaStatus> trays(std::size(cases));
    for (size_t i = 0; i < trays.size(); ++i) {
        std::memset(&trays[i], 0x7A, sizeof trays[i]);
        std::memset(trays[i].trayKey, 0, sizeof trays[i].trayKey);
        std::strcpy(trays[i].trayKey, cases[i].tray);
    }
    ASSERT_TRUE(DDProc_InputTrayStatus_USB(nullptr, holder.status, static_cast<int>(trays.size()), trays.data()));
    for (size_t i = 0; i < trays.size(); ++i) {
        SCOPED_TRACE(cases[i].tray);
        const TrayMediaStatus& t = trays[i];
        const auto text = [](const char(&field)[32]) { return std::string(field, strnlen(field, 32)); };
        EXPECT_EQ((std::vector<std::string>{text(t.paperSize), text(t.orientation), text(t.mediaType), text(t.weight),
                                            text(t.colour), text(t.punch)}),
                  cases[i].keywords);
        EXPECT_EQ(t.trayValue, cases[i].trayValue);
        EXPECT_EQ(t.trayName[0], 0);
        EXPECT_EQ(t.entryPaperName[0], 0);
    }
}

}  // namespace
