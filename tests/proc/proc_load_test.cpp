// What QELMAR_U builds when it is loaded, from a driver folder with one piece or another missing:
// its siblings, the model, the rules, the device library's functions and the version texts; that
// all it reads of the description data comes from the file it loaded; and that its release leaves
// nothing behind; device capabilities that the device library answers.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler.h"
#include "devmode/devmode_ops.h"
#include "devmode/doc_defaults.h"
#include "devmode_block.h"
#include "model.h"
#include "proc_fixture.h"
#include "xpd.h"

namespace {

using proc_test::DeviceLibrary;
using proc_test::DriverFolder;
using proc_test::ProcTest;

int BoundSlots()
{
    int bound = 0;
    for (int i = 0; i < kDeviceSlotCount; ++i) bound += Mdl_DeviceSlot(i) != nullptr;
    return bound;
}

std::string Narrow(const WCHAR* text)
{
    std::string out;
    for (; *text; ++text) out += static_cast<char>(*text);
    return out;
}

struct AttachCase {
    const char* name;
    DriverFolder folder;
    bool resources, dialogs, model, rules;
    int slots;
    const char* versions[6];  // driver, basic, user-interface setup, localization, command, constraint
};

TEST_F(ProcTest, AttachBuildsWhatTheFolderHoldsAndGoesOnWithoutTheRest)
{
    const char* kShipped[6] = {"1.2.6", "7", "4", "2", "8", "6"};
    auto shipped = [&](int i) { return kShipped[i]; };
    const AttachCase cases[] = {
        {"everything",
         {},
         true,
         true,
         true,
         true,
         34,
         {shipped(0), shipped(1), shipped(2), shipped(3), shipped(4), shipped(5)}},
        {"no QELMAR_R", {{"QELMAR_R.DLL"}}, false, true, true, true, 34, {"1.2.6", "7", "4", "2", "8", "6"}},
        {"no QELMAR_S", {{"QELMAR_S.DLL"}}, true, false, true, true, 34, {"1.2.6", "7", "4", "2", "8", "6"}},
        {"no QELMAR_D", {{}, DeviceLibrary::None}, true, true, true, true, 0, {"1.2.6", "7", "4", "2", "8", "6"}},
        {"no QELMAR_D.XPD", {{"QELMAR_D.XPD"}}, true, true, false, true, 34, {"1.2.6", "6", "6", "6", "8", "6"}},
        {"no QELMAR_C.XPD", {{"QELMAR_C.XPD"}}, true, true, true, false, 34, {"1.2.6", "7", "4", "2", "8", "5"}},
        {"no QELMAR__.XPD", {{"QELMAR__.XPD"}}, true, true, true, true, 34, {"1.2.6", "7", "4", "2", "8", "6"}},
        {"no QELMAR_M.XPD", {{"QELMAR_M.XPD"}}, true, true, true, true, 34, {"1.2.6", "7", "4", "2", "6", "6"}},
        {"QELMAR_D without its dialog hook",
         {{}, DeviceLibrary::WithoutDlgProc},
         true,
         true,
         true,
         true,
         33,
         {"1.2.6", "7", "4", "2", "8", "6"}},
        // QELMAR_D is found in the own folder whatever QELMAR_U's file is called.
        {"QELMAR_U under a longer name",
         {{}, DeviceLibrary::All, "QELMAR_UI.DLL"},
         true,
         true,
         true,
         true,
         34,
         {"1.2.6", "7", "4", "2", "8", "6"}},
    };
    for (const AttachCase& c : cases) {
        SCOPED_TRACE(c.name);
        Install(c.folder);
        EXPECT_EQ(Ui_ResourceLibrary() != nullptr, c.resources);
        EXPECT_EQ(Ui_DialogLibrary() != nullptr, c.dialogs);
        EXPECT_EQ(g_modelRecord != nullptr, c.model);
        EXPECT_EQ(g_deviceOptionTable != nullptr, c.model);
        EXPECT_EQ(Ui_MediaListColumns() != nullptr, c.model);
        EXPECT_EQ(Ui_ConstraintHeader()->ruleCount > 0, c.rules);
        EXPECT_EQ(BoundSlots(), c.slots);
        if (c.slots == 33) {
            EXPECT_EQ(Mdl_DeviceSlot(13), nullptr) << Mdl_DeviceSlotName(13);
        }
        for (int t = 0; t < kMessageTableCount; ++t)
            EXPECT_NE(Ui_MessageTableHandle(static_cast<MessageTable>(t)), nullptr);
        for (const HintRow* row = Ui_HintRows(); row->hintId; ++row) {
            EXPECT_NE(row->messages, nullptr);
            EXPECT_NE(row->layout, nullptr);
        }
        const DriverVersionTexts& v = *Mdl_VersionTexts();
        const WCHAR* actual[6] = {v.driver, v.basic, v.uiSetup, v.localize, v.command, v.constraint};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(Narrow(actual[i]), c.versions[i]) << "version " << i;

        // The release empties every slot and table; LeakSanitizer checks that nothing stays allocated.
        Detach();
        EXPECT_EQ(g_modelRecord, nullptr);
        EXPECT_EQ(g_deviceOptionTable, nullptr);
        EXPECT_EQ(Ui_MediaListColumns(), nullptr);
        EXPECT_EQ(Ui_ResourceLibrary(), nullptr);
        EXPECT_EQ(Mdl_DeviceLibrary(), nullptr);
        EXPECT_EQ(BoundSlots(), 0);
        for (int t = 0; t < kMessageTableCount; ++t)
            EXPECT_EQ(Ui_MessageTableHandle(static_cast<MessageTable>(t)), nullptr);
        for (const HintRow* row = Ui_HintRows(); row->hintId; ++row) EXPECT_EQ(row->messages, nullptr);
        EXPECT_EQ(Ui_DescriptionData(), nullptr);
        FreeLibrary(library_);
        library_ = nullptr;
    }
}

// A text asked for before its table's slots were made (read alone from the data) is the text the
// slot holds once they are: every slot of every table of the shipped data.
TEST_F(ProcTest, MessagesReadBeforeTheirTableAreTheTextsOfItsSlots)
{
    Install({});
    std::vector<std::u16string> alone;
    for (int t = 0; t < kMessageTableCount; ++t)
        for (int number = 0; number < kMessageSlots; ++number) {
            WCHAR text[kMessageChars];
            Ui_GetMessageText(static_cast<MessageTable>(t), number, text, kMessageChars);
            alone.emplace_back(text);
        }
    int texts = 0;
    for (int t = 0; t < kMessageTableCount; ++t) {
        HGLOBAL block = Ui_MessageTableHandle(static_cast<MessageTable>(t));
        ASSERT_NE(block, nullptr);
        const auto* slots = static_cast<const WCHAR*>(GlobalLock(block));
        for (int number = 0; number < kMessageSlots; ++number) {
            const std::u16string slot(slots + static_cast<size_t>(number) * kMessageChars);
            EXPECT_EQ(alone[static_cast<size_t>(t * kMessageSlots + number)], slot)
                << Ui_MessageTableEntry(static_cast<MessageTable>(t)) << " " << number;
            texts += !slot.empty();
        }
        GlobalUnlock(block);
    }
    EXPECT_GT(texts, 500);  // the shipped data has texts in every table
}

TEST_F(ProcTest, BoundSlotsCallTheDeviceLibrarysExportsOfTheirNames)
{
    Install({});
    for (int i = 0; i < kDeviceSlotCount; ++i) {
        auto function = reinterpret_cast<int (*)()>(Mdl_DeviceSlot(i));
        ASSERT_NE(function, nullptr) << Mdl_DeviceSlotName(i);
        EXPECT_EQ(function(), i + 1) << Mdl_DeviceSlotName(i);
    }
    // Bound once per process: a second call keeps the library it has.
    HMODULE bound = Mdl_DeviceLibrary();
    Mdl_BindDeviceLibrary(library_);
    EXPECT_EQ(Mdl_DeviceLibrary(), bound);
}

TEST_F(ProcTest, StubExportsAnswerWithoutDoingAnything)
{
    Install({}, false);
    EXPECT_EQ(GetProcAddressAs<int (*)()>(library_, "Popup_FaxSendToDlg")(), 2);
    for (const char* name :
         {"Prc_DocCoverPageProc", "Prc_DocCoverPageProc_T2", "Prc_DocFaxProc", "Prc_DocFinishingProc_T1",
          "Prc_DocQualityProc", "Prc_DocQualityPrnMonoProc", "FPB_Request_Abbr", "SetChildInfo"}) {
        auto stub = GetProcAddressAs<int (*)()>(library_, name);
        ASSERT_NE(stub, nullptr) << name;
        EXPECT_EQ(stub(), 0) << name;
    }
}

// The locale's default paper is the model's paper of id 1 (Letter, country codes 1 and 2) or 9
// (A4, elsewhere), under the model's own key; a model without it has none: the key is empty.
TEST_F(ProcTest, LocaleDefaultPaperKeyIsTheModelsPaperOfTheLocalesId)
{
    const std::string base = "layout description\nentry \"Country\" country { language 1033 }\n";
    // Each model holds only one of the two locale papers, under a key of its own.
    const std::string letterOnly =
        "entry \"PaperSize\" paper { item \"LetterSheet\" { name \"Letter\" id 1 size 2159 x 2794 } "
        "item \"B5\" { name \"B5\" id 13 size 1820 x 2570 } }\n";
    const std::string a4Only = "entry \"PaperSize\" paper { item \"B5\" { name \"B5\" id 13 size 1820 x 2570 } "
                               "item \"IsoA4\" { name \"A4\" id 9 size 2100 x 2970 } }\n";
    struct Case {
        const char* name;
        std::string source;
        DWORD locale;
        const char* key;
    } cases[] = {
        {"Letter model, U.S. locale", base + letterOnly, 0x0409, "LetterSheet"},
        {"Letter model, German locale", base + letterOnly, 0x0407, ""},
        {"A4 model, U.S. locale", base + a4Only, 0x0409, ""},
        {"A4 model, German locale", base + a4Only, 0x0407, "IsoA4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriverFolder folder;
        folder.dataSource = c.source;
        Install(folder);
        platform::SetUserLocale(c.locale);
        // As the sibling libraries ask for it, through the export.
        auto defaultKey = GetProcAddressAs<int (*)(LPSTR, int)>(library_, "Prc_GetDefaultInPaperKey");
        ASSERT_NE(defaultKey, nullptr);
        char key[32];
        std::memset(key, 'x', sizeof key);
        EXPECT_EQ(defaultKey(key, sizeof key), static_cast<int>(std::strlen(c.key)) + 1);
        EXPECT_STREQ(key, c.key);
        EXPECT_STREQ(Mdl_GetLocaleDefaultPaperKey(nullptr), "");
        Detach();
        FreeLibrary(library_);
        library_ = nullptr;
    }
}

// The description data is read once, when the library is loaded, and kept: a data file replaced
// afterwards changes nothing the library reads later, neither the rest of its state built at the
// first export (the vendor word) nor the message tables read at the first message nor a text an
// export looks up. The model record and the texts all stay from the file loaded first.
TEST_F(ProcTest, DataFileReplacedAfterTheLoadChangesNothingTheLibraryReadsLater)
{
    auto source = [](const std::string& word) {
        std::string text = "layout description\nentry \"Country\" country { language 1033 }\n";
        text += "entry \"PaperSize\" paper { item \"" + word + "A4\" { name \"A4\" id 9 size 2100 x 2970 } }\n";
        text += "entry \"RegistryKeySetting\" keyvalue { \"VendorName\" = \"" + word + " VENDOR\" }\n";
        text += "entry \"MessageStr\" text { item \"MSG0003\" \"" + word + " message\" }\n";
        return text;
    };
    platform::SetUserLocale(0x0407);  // German (Germany): A4
    DriverFolder folder;
    folder.dataSource = source("First");
    // The loaded library attaches as the loader loads it; this copy attaches with its handle.
    Install(folder, false);
    ASSERT_TRUE(Mdl_LibraryEntry(library_, DLL_PROCESS_ATTACH, nullptr));
    attached_ = true;
    // The file is written over in place, as an update of the driver folder would.
    const std::vector<uint8_t> second = xpdc::CompileText("second.xpds", source("Second")).bytes;
    std::ofstream(std::filesystem::path(sandbox_) / "drive_c" / folderName_ / "QELMAR_D.XPD",
                  std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(second.data()), static_cast<std::streamsize>(second.size()));

    // The loaded library, through its exports.
    auto paperKey = GetProcAddressAs<int (*)(LPSTR, int)>(library_, "Prc_GetDefaultInPaperKey");
    auto companyName = GetProcAddressAs<void (*)(LPWSTR, int)>(library_, "GetCompanyName");
    auto single = GetProcAddressAs<int (*)(HINSTANCE, LPCSTR, LPCSTR, LPWSTR)>(library_, "SetDispStringSingle");
    ASSERT_TRUE(paperKey && companyName && single);
    char key[32] = {};
    paperKey(key, sizeof key);
    EXPECT_STREQ(key, "FirstA4");
    WCHAR vendor[64] = {};
    companyName(vendor, 64);
    EXPECT_EQ(Narrow(vendor), "First VENDOR");
    WCHAR text[kXpdStringChars] = {};
    EXPECT_EQ(single(library_, "MessageStr", "MSG0003", text), 1);
    EXPECT_EQ(Narrow(text), "First message");
    // This copy: its message table, read at the first message after the replacement.
    WCHAR message[kMessageChars] = {};
    Ui_GetMessageText(MessageTable::Message, 3, message, kMessageChars);
    EXPECT_EQ(Narrow(message), "First message");
}

TEST_F(ProcTest, TabDefaultsFollowTheModelsTabPaperOfTheLocalePaper)
{
    // A model with Letter tab paper on a Letter locale gets the narrow spaces; without a tab
    // paper of the locale paper the built-in A4 geometry stays.
    const std::string base = "layout description\nentry \"Country\" country { language 1033 }\n";
    const std::string letterTab =
        "entry \"PaperSize\" paper { item \"8half11\" { name \"Letter\" id 1 size 2159 x 2794 } }\n"
        "entry \"TabPaperPaperSize\" tabpaper { item \"8half11\" { name \"Letter\" id 1 layout 2286 2794 2159 } }\n";
    struct Case {
        const char* name;
        std::string source;
        TabPaperGeometry expected;
    } cases[] = {
        {"Letter tab paper", base + letterTab, {1, 2286, 2794, 2159, 5, 15, 15, 5, 0}},
        {"no tab paper", base, {9, 2100, 2970, 1860, 5, 34, 34, 10, 0}},
    };
    platform::SetUserLocale(1033);  // English (United States): Letter
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriverFolder folder;
        folder.dataSource = c.source;
        Install(folder);
        const TabPaperGeometry& g = Ui_DefaultTabPaperGeometry();
        EXPECT_EQ((std::vector<LONG>{g.paper, g.width, g.length, g.tabOffset, g.tabCount, g.spaceAbove, g.spaceBelow,
                                     g.gap, g.textPosition}),
                  (std::vector<LONG>{c.expected.paper, c.expected.width, c.expected.length, c.expected.tabOffset,
                                     c.expected.tabCount, c.expected.spaceAbove, c.expected.spaceBelow, c.expected.gap,
                                     c.expected.textPosition}));
        Detach();
        FreeLibrary(library_);
        library_ = nullptr;
    }
}

}  // namespace

DLLEXPORT DWORD Prc_DeviceCapabilities(const DEVMODEW* devmode, const OEMDEV* record, const DevDMode* devDMode,
                                       void* reserved, WORD capability, void* output);

namespace {

DWORD DeviceCapabilities(WORD capability)
{
    DModeBlock block{};
    block.oem = Mdl_DefaultOEMDev();
    block.devDMode.devOption = *Mdl_DefaultDevOption();
    Dm_ResetDocDMode(&block.devmode, &block.oem, nullptr, nullptr);
    return Prc_DeviceCapabilities(&block.devmode, &block.oem, &block.devDMode, nullptr, capability, nullptr);
}

}  // namespace

// Device capabilities go to the device library first; what it leaves is answered from the model.
TEST_F(ProcTest, DeviceCapabilitiesAskTheDeviceLibraryFirst)
{
    constexpr WORD kDuplex = 7, kCollate = 22;
    DriverFolder folder;
    folder.device = DeviceLibrary::ScriptedRules;
    Install(folder);
    auto answer = reinterpret_cast<void (*)(unsigned short, unsigned)>(
        GetProcAddress(Mdl_DeviceLibrary(), "StandIn_AnswerCapability"));
    ASSERT_NE(answer, nullptr);
    answer(kDuplex, 0);  // the device has no duplex unit
    EXPECT_EQ(DeviceCapabilities(kDuplex), 0u);
    EXPECT_EQ(DeviceCapabilities(kCollate), 1u);
    answer(0, 0);
    EXPECT_EQ(DeviceCapabilities(kDuplex), 1u);
}
