// The settings import/export functions through the library's exports, as a deployment tool calls
// them: export then import leaves every store as it was, the header checks, a user without
// administrator rights, the administrator's default settings and fixed settings.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "devmode/user_registry.h"
#include "devmode_block.h"
#include "oemdev_checksum.h"
#include "win/advapi32.h"
#include "settings_file_lines.h"
#include "spool_fixture.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace {

using SprinstProc = int (*)(LPCSTR, LPCSTR);

// Fixture for calls straight into QELMAR_U.DLL. The helpers read every result back through the
// spooler, the registry and the host's file system instead of asking the library, and mostly
// return raw bytes, so that a test can take a snapshot, call an export and compare. SetUp runs for
// each test, so no test sees options that another one stored.
class SprinstTest : public spool_test::SpoolerTest {
protected:
    void SetUp() override
    {
        SpoolerTest::SetUp();
        library_ = LoadLibraryW((std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_U.DLL").c_str());
        ASSERT_NE(library_, nullptr);
        // The record has to be there before a test exports: a printer without device options makes
        // the export answer 4. The count of 3 is also what tests later search for as
        // "OptionCount=3" in the exported file.
        StoreDevDMode(Open(), 3);
    }
    // The function returns a value, so gtest's ASSERT macros cannot be used in it. A missing
    // export is recorded as a failure under its name and null is returned.
    SprinstProc Bind(const char* name)
    {
        auto proc = reinterpret_cast<SprinstProc>(GetProcAddress(library_, name));
        EXPECT_NE(proc, nullptr) << name;
        return proc;
    }
    // The printer-wide record with `options` device options, each set to its second value.
    static DevDMode Options(LONG options)
    {
        // The record starts zeroed, so options past `options` stay 0. The count must not exceed
        // the length of the Option array, since the loop writes by index without a check.
        DevDMode record{};
        record.devOption.OptionCount = options;
        for (LONG i = 0; i < options; ++i) record.devOption.Option[i] = 1;
        record.devOption.Veltrisco = 1;
        return record;
    }
    // The spooler keeps the record as several binary values, not one. Each chunk gives the value
    // name, its offset in the record and its size, so the loop cuts the record in the same way as
    // DevDModeBytes joins it. It is a void function because ASSERT_EQ returns from it on failure.
    static void StoreDevDMode(HANDLE printer, LONG options)
    {
        DevDMode record = Options(options);
        for (const DevDModeChunk& chunk : kDevDModeChunks) {
            std::u16string name = chunk.name;
            ASSERT_EQ(SetPrinterDataW(printer, name.data(), REG_BINARY, reinterpret_cast<BYTE*>(&record) + chunk.offset,
                                      chunk.size),
                      0u);
        }
    }
    // Reads a printer data value in two calls, the first without a buffer to learn the size. Every
    // answer other than ERROR_MORE_DATA gives an empty vector, so a value that does not exist
    // reads as empty, and tests use that to prove nothing was stored.
    std::vector<BYTE> Value(const char16_t* valueName, const char16_t* printer = spool_test::kPrinter)
    {
        std::u16string name = valueName;
        HANDLE h = Open(PRINTER_READ, printer);
        DWORD type = 0, needed = 0;
        if (GetPrinterDataW(h, name.data(), &type, nullptr, 0, &needed) != ERROR_MORE_DATA) return {};
        std::vector<BYTE> bytes(needed);
        GetPrinterDataW(h, name.data(), &type, bytes.data(), needed, &needed);
        return bytes;
    }
    // Joins the pieces in the order of kDevDModeChunks. A missing piece adds no bytes, so a record
    // that lost one differs in length from a whole one and the comparison fails.
    std::vector<BYTE> DevDModeBytes(const char16_t* printer = spool_test::kPrinter)
    {
        std::vector<BYTE> all;
        for (const DevDModeChunk& chunk : kDevDModeChunks) {
            const std::vector<BYTE> piece = Value(chunk.name, printer);
            all.insert(all.end(), piece.begin(), piece.end());
        }
        return all;
    }
    // The private record of the DEVMODE the document properties give now.
    OEMDEV Settings(const char16_t* printer = spool_test::kPrinter)
    {
        std::u16string name = printer;
        HANDLE h = Open(PRINTER_READ, printer);
        // With mode 0 DocumentPropertiesW only returns the number of bytes the DEVMODE needs,
        // private part included. The second call, with DM_OUT_BUFFER, fills a buffer of that size
        // and answers 1, which is IDOK.
        const LONG size = DocumentPropertiesW(nullptr, h, name.data(), nullptr, nullptr, 0);
        EXPECT_GT(size, 0) << GetLastError();
        // A failed size call gives a negative number. Raising it to 0 keeps the cast to size_t
        // from asking for a huge vector.
        std::vector<BYTE> devmode(static_cast<size_t>(std::max<LONG>(size, 0)));
        EXPECT_EQ(DocumentPropertiesW(nullptr, h, name.data(), reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr,
                                      DM_OUT_BUFFER),
                  1);
        // The pointer found here points into the local buffer, so the record is returned as a
        // copy. When none is found the test fails and gets a zeroed record.
        const OEMDEV* record = FindOEMDevPtr(reinterpret_cast<DEVMODEW*>(devmode.data()));
        EXPECT_NE(record, nullptr);
        return record ? *record : OEMDEV{};
    }
    // Gives the bytes of the DEVMODE stored at level 8 (the printer's default) or level 9 (the
    // user's own default), or an empty vector when there is none. Two empty results compare equal,
    // so "still not stored" counts as unchanged.
    std::vector<BYTE> Level(DWORD level)
    {
        DWORD needed = 0;
        HANDLE h = Open();
        GetPrinterW(h, level, nullptr, 0, &needed);
        std::vector<BYTE> info(needed);
        if (!needed || !GetPrinterW(h, level, info.data(), needed, &needed)) return {};
        // PRINTER_INFO_8W and PRINTER_INFO_9W both consist of the one pDevMode pointer, so this
        // cast serves either level. Other levels have another layout and must not be passed in.
        const DEVMODEW* devmode = reinterpret_cast<const PRINTER_INFO_9W*>(info.data())->pDevMode;
        if (!devmode) return {};
        const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
        // The whole DEVMODE is its public part of dmSize bytes followed by dmDriverExtra bytes of
        // driver data. Copying both makes a change in the private record show up in the comparison
        // as well.
        return std::vector<BYTE>(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
    }
    static std::string HostPath(const char* name)
    {
        std::string host;
        EXPECT_TRUE(platform::MapWindowsPath(u"C:\\" + std::u16string(name, name + std::strlen(name)), host));
        return host;
    }
    std::string ReadHost(const char* name) const
    {
        // Binary mode keeps the CR LF pairs that the tests search for. A file that cannot be
        // opened reads as an empty string, so callers check the content and not an error.
        std::ifstream in(HostPath(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Creates the parent folder first, which "forms\a.zlf" needs. An existing file is replaced as
    // a whole, so the cases of a loop can reuse one file name without leftovers of a longer
    // earlier text.
    void WriteHost(const char* name, const std::string& text) const
    {
        std::filesystem::create_directories(std::filesystem::path(HostPath(name)).parent_path());
        std::ofstream(HostPath(name), std::ios::binary | std::ios::trunc) << text;
    }
    // Changes the first match only. Callers therefore add context where a key might match
    // elsewhere: "\nnCopies=1" starts at a line break, so it cannot hit the tail of a longer key
    // name. A pattern that is not found fails the test, because the import would otherwise run on
    // an unchanged file.
    static std::string Replace(std::string text, const std::string& from, const std::string& to)
    {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    }
    // `count` lines "k<n>xxx...=1" whose key names are `length` characters long.
    static std::string ManyKeys(int count, size_t length)
    {
        std::string lines;
        for (int i = 0; i < count; ++i) {
            std::string key = "k" + std::to_string(i);
            // Pads the name with x up to `length`. The number stays in front, so the names remain
            // distinct as long as `length` has room for the k and all digits; a smaller length
            // would cut digits off.
            key.resize(length, 'x');
            lines += key + "=1\r\n";
        }
        return lines;
    }
    // `count` lines "k<n>=" without a value.
    static std::string EmptyKeys(int count)
    {
        std::string lines;
        for (int i = 0; i < count; ++i) lines += "k" + std::to_string(i) + "=\r\n";
        return lines;
    }
    HMODULE library_ = nullptr;
};

// Proves the round trip by storing list 2, taking snapshots, exporting, overwriting list 2 with
// another one and importing. Without the overwrite an import that stores no list at all would pass
// too.
TEST_F(SprinstTest, ExportThenImportReturnsZeroAndLeavesEveryStoreEqual)
{
    // A per-page list of the user with two pages, to travel through the file.
    InterSheetList list{};
    ISPerPage pages[2] = {};
    // The sizes count bytes of UTF-16 text with its terminating null: "Report" is 6 + 1
    // characters, so 14 bytes, and "4-6" below is 3 + 1 characters, so 8 bytes.
    std::memcpy(list.name, u"Report", 14);
    list.pageCount = 2;
    // The list only points at the local array, which must stay alive until the save call and is
    // used again for the comparison at the end. The first page stays all zero; the second carries
    // the values to recognise.
    list.pages = pages;
    std::memcpy(pages[1].szPageNumber, u"4-6", 8);
    pages[1].nPaperSource = 3;
    list.tab2.nGap = 7;
    ASSERT_TRUE(Mdl_SaveInterSheetList(nullptr, nullptr, Mdl_VendorWord(), spool_test::kPrinter, spool_test::kDriver, 2,
                                       &list));
    // Both snapshots have to be taken before the export and import, since they are the state the
    // import must reproduce.
    const OEMDEV before = Settings();
    const std::vector<BYTE> devDMode = DevDModeBytes();

    ASSERT_EQ(Bind("SPRINST_SettingExport")("Office Printer", "C:\\settings.xsf"), 0);
    const std::string file = ReadHost("settings.xsf");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(file.find("[DriverInfo]\r\nmodel=\"Test PCL XL Driver\""), std::string::npos);
    EXPECT_NE(file.find("ISPerPage2.szPageNumber=\"4-6\""), std::string::npos);
    EXPECT_NE(file.find("OptionCount=3"), std::string::npos);
    // Keys and passwords must not leave the printer in a settings file. The search is for the
    // field names, so a field written with an empty value would fail as well.
    for (const char* password : {"szZQUserKey", "szZQSectionKey", "UserPass", "DepartmentPass", "SecurePrintPass"})
        EXPECT_EQ(file.find(password), std::string::npos) << password;

    // Another list 2 in between: the import brings the exported one back.
    InterSheetList other{};
    std::memcpy(other.name, u"Other", 12);
    ASSERT_TRUE(Mdl_SaveInterSheetList(nullptr, nullptr, Mdl_VendorWord(), spool_test::kPrinter, spool_test::kDriver, 2,
                                       &other));
    ASSERT_EQ(Bind("SPRINST_SettingImport")("Office Printer", "C:\\settings.xsf"), 0);
    OEMDEV after = Settings();
    // The printer handle of the call that made the DEVMODE (and so the checksum) is no setting.
    OEMDEV was = before;
    was.hPrinter = after.hPrinter = 0;
    was.dwChecksum = after.dwChecksum = 0;
    EXPECT_EQ(std::memcmp(&was, &after, sizeof was), 0);
    EXPECT_EQ(DevDModeBytes(), devDMode);
    InterSheetList* back =
        Mdl_LoadInterSheetList(nullptr, nullptr, Mdl_VendorWord(), spool_test::kPrinter, spool_test::kDriver, 2);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::u16string(wstr::View(back->name)), u"Report");
    ASSERT_EQ(LONG{back->pageCount}, 2);
    // Compares the second page because it is the one with a page range and a paper source; the
    // first was stored as zeros.
    EXPECT_EQ(std::memcmp(&back->pages[1], &pages[1], 784), 0);
    EXPECT_EQ(LONG{back->tab2.nGap}, 7);
    // The loaded list belongs to the caller and is given back through the library's own free
    // function once the last field has been read.
    Mdl_FreeInterSheetList(back);
}

// Each case changes one header field of a file that was just exported, so the result code can only
// come from that field. The last case expects 0 and shows that the language is compared without
// regard to letter case.
TEST_F(SprinstTest, ImportRefusesFilesOfAnotherVersionModelOrLanguage)
{
    ASSERT_EQ(Bind("SPRINST_SettingExport")("Office Printer", "C:\\settings.xsf"), 0);
    const std::string file = ReadHost("settings.xsf");
    const std::vector<BYTE> level9 = Level(9);
    const struct {
        const char* what;
        std::string from, to;
        int result;
    } cases[] = {
        {"version 2", "versionnum=1", "versionnum=2", 13},
        {"model of the monochrome driver", "model=\"Test PCL XL Driver\"", "model=\"Test PCL XL Driver Mono\"", 10},
        {"other language", "language=\"EN-US\"", "language=\"FR\"", 11},
        {"language in other letter case", "language=\"EN-US\"", "language=\"en-Us\"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteHost("changed.xsf", Replace(file, c.from, c.to));
        EXPECT_EQ(Bind("SPRINST_SettingImport")("Office Printer", "C:\\changed.xsf"), c.result);
        // Only a refused file has to leave the user's DEVMODE byte for byte as it was. An accepted
        // import stores a DEVMODE of its own, so its bytes are not compared.
        if (c.result != 0) {
            EXPECT_EQ(Level(9), level9);
        }
    }
    // A missing file answers 7, and an unknown printer answers 1 for import and export alike. The
    // same unknown printer called through QELMAR_W.DLL gives 99, because there no library can be
    // found to load.
    EXPECT_EQ(Bind("SPRINST_SettingImport")("Office Printer", "C:\\missing.xsf"), 7);
    EXPECT_EQ(Bind("SPRINST_SettingImport")("No Such Printer", "C:\\settings.xsf"), 1);
    EXPECT_EQ(Bind("SPRINST_SettingExport")("No Such Printer", "C:\\other.xsf"), 1);
}

TEST_F(SprinstTest, UserWithoutAdministratorRightsStoresOnlyTheirOwnSettings)
{
    platform::PrinterInstall limited;
    limited.name = u"Limited Printer";
    limited.port = u"IP_192.0.2.14";
    limited.driverName = spool_test::kDriver;
    limited.driverHostDirectory = testing_support::DriverDirectory();
    limited.driverFile = u"QELMAR_G.DLL";
    limited.dataFile = u"QELMAR_D.XPD";
    limited.configFile = u"QELMAR_C.DLL";
    limited.dependentFiles = {u"QELMAR_X.DLL", u"QELMAR_U.DLL"};
    limited.allowedAccess = 0x00020008;  // use, not administer
    // The options are handed over as part of the installation, not through StoreDevDMode, because
    // writing printer data afterwards needs the administer right that this printer does not grant.
    const DevDMode options = Options(3);
    for (const DevDModeChunk& chunk : kDevDModeChunks) {
        const auto* bytes = reinterpret_cast<const BYTE*>(&options) + chunk.offset;
        limited.printerData.push_back({u"", chunk.name, REG_BINARY, std::vector<BYTE>(bytes, bytes + chunk.size)});
    }
    ASSERT_TRUE(platform::InstallPrinter(limited));
    ASSERT_EQ(Bind("SPRINST_SettingExport")("Limited Printer", "C:\\settings.xsf"), 0);
    const std::string file = ReadHost("settings.xsf");
    // The file changes one setting of the user (nCopies 1 to 9) and one printer-wide record
    // (OptionCount 3 to 1). The import still answers 0: the part the user may not store is left
    // out without an error, and the two checks at the end tell the parts apart.
    WriteHost("changed.xsf", Replace(Replace(file, "OptionCount=3", "OptionCount=1"), "\nnCopies=1", "\nnCopies=9"));
    const std::vector<BYTE> devDMode = DevDModeBytes(u"Limited Printer");
    ASSERT_EQ(Bind("SPRINST_SettingImport")("Limited Printer", "C:\\changed.xsf"), 0);
    EXPECT_EQ(Settings(u"Limited Printer").nCopies, 9);      // the user's own default (level 9)
    EXPECT_EQ(DevDModeBytes(u"Limited Printer"), devDMode);  // the printer-wide options stay
}

// The changed file goes in through SPRINST_DefaultSetting, which must write the three printer data
// values read here and leave the effective settings of the user alone. The last check compares
// nCopies with the value taken before the call.
TEST_F(SprinstTest, DefaultSettingStoresTheAdministratorsDefaultsOnly)
{
    ASSERT_EQ(Bind("SPRINST_SettingExport")("Office Printer", "C:\\settings.xsf"), 0);
    WriteHost("defaults.xsf", Replace(ReadHost("settings.xsf"), "\nnCopies=1", "\nnCopies=5"));
    const OEMDEV before = Settings();
    ASSERT_EQ(Bind("SPRINST_DefaultSetting")("Office Printer", "C:\\defaults.xsf"), 0);
    const std::vector<BYTE> stored = Value(u"DefaultOEMDEV");
    ASSERT_EQ(stored.size(), 8984u);
    OEMDEV defaults;
    std::memcpy(&defaults, stored.data(), sizeof defaults);
    EXPECT_EQ(defaults.nCopies, 5);
    EXPECT_EQ(defaults.byEasySetKind, 0);
    // The checksum must match the record as stored, with nCopies already 5. A checksum carried
    // over from before the change would differ.
    EXPECT_EQ(defaults.dwChecksum, Es_OEMDevChecksum(defaults));
    EXPECT_EQ(Value(u"DefaultDevOption").size(), 3556u);
    const std::vector<BYTE> text = Value(u"DefaultEasySet");
    // The value holds UTF-16 text, so its byte size is halved to count characters. rfind with
    // position 0 tests whether the text starts with the section name, which also shows that no
    // byte order mark comes before it.
    const std::u16string body(reinterpret_cast<const char16_t*>(text.data()), text.size() / 2);
    EXPECT_EQ(body.rfind(u"[DriverInfo]", 0), 0u);
    EXPECT_NE(body.find(u"nCopies=5"), std::u16string::npos);
    EXPECT_EQ(Settings().nCopies, before.nCopies);
}

TEST_F(SprinstTest, FixSettingKeepsFourPairsAndAppliesTheColour)
{
    // Five keys go in. "Empty" has no value and is dropped, while SelectColor produces a second
    // pair, SelectColor_RB, with the same value. With Staple and HolePunch the four places are
    // full, so Duplex is not kept.
    WriteHost("fix.ini",
              "[FixSetting]\r\nSelectColor=Grayscale\r\nEmpty=\r\nStaple=StapleOFF\r\nHolePunch=HolePunchOFF\r\n"
              "Duplex=Simplex\r\n");
    ASSERT_EQ(Bind("SPRINST_FixSetting")("Office Printer", "C:\\fix.ini"), 0);
    const std::vector<BYTE> stored = Value(u"DD-FixSetting");
    // The value is a 4-byte count followed by four entries of 64 bytes, each a 32-byte key and a
    // 32-byte value: 4 + 4 * 64 = 260. The size stays the same when fewer pairs are used.
    ASSERT_EQ(stored.size(), 260u);
    LONG count = 0;
    std::memcpy(&count, stored.data(), 4);
    EXPECT_EQ(count, 4);
    const char* keys[] = {"SelectColor", "SelectColor_RB", "Staple", "HolePunch"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(reinterpret_cast<const char*>(stored.data() + 4 + 64 * i), keys[i]);
    }
    // Offset 4 + 64 + 32 is the value half of the second entry, so this checks that SelectColor_RB
    // received the value of SelectColor.
    EXPECT_STREQ(reinterpret_cast<const char*>(stored.data() + 4 + 64 + 32), "Grayscale");
    EXPECT_EQ(Settings().nColorMode, 1);
}

// Each listed key takes the value a read of that key gives: the first of its lines, names compared
// ignoring case, one pair of quotes taken off; keys without a value are passed over, an empty key
// name ends the list, and only the file's first "FixSetting" section is read.
TEST_F(SprinstTest, FixSettingTakesEachListedKeysValueAsAReadOfItGives)
{
    using Pair = std::pair<std::string, std::string>;
    // The pairs are listed in the order in which they must be stored. A repeated key keeps the
    // spelling of its own line but takes the value of the first line, so "staple=StapleOFF" after
    // "Staple=StapleON" is expected as {"staple", "StapleON"}.
    const struct {
        const char* what;
        std::string lines;
        std::vector<Pair> pairs;
        int colorMode;  // -1: as it was
    } cases[] = {
        {"a repeated key gives its first line's value each time",
         "Staple=StapleON\r\nHolePunch=Off\r\nstaple=StapleOFF\r\n",
         {{"Staple", "StapleON"}, {"HolePunch", "Off"}, {"staple", "StapleON"}},
         -1},
        {"the colour in any letter case",
         "SELECTCOLOR=FullColor\r\n",
         {{"SELECTCOLOR", "FullColor"}, {"SelectColor_RB", "FullColor"}},
         0},
        {"a repeated colour key applies the first value",
         "SelectColor=Grayscale\r\nSELECTCOLOR=FullColor\r\n",
         {{"SelectColor", "Grayscale"},
          {"SelectColor_RB", "Grayscale"},
          {"SELECTCOLOR", "Grayscale"},
          {"SelectColor_RB", "Grayscale"}},
         1},
        {"quotes around a value are taken off",
         "Staple=\"StapleOFF\"\r\nHolePunch='Off'\r\n",
         {{"Staple", "StapleOFF"}, {"HolePunch", "Off"}},
         -1},
        {"keys without a value are passed over",
         "Lonely\r\nEmpty=\r\nQuoted=\"\"\r\nStaple=StapleOFF\r\n",
         {{"Staple", "StapleOFF"}},
         -1},
        {"an empty key name ends the list", "Staple=A\r\n=x\r\nHolePunch=B\r\n", {{"Staple", "A"}}, -1},
        {"5,000 keys without a value before the colour",
         EmptyKeys(5000) + "SelectColor=Grayscale\r\n",
         {{"SelectColor", "Grayscale"}, {"SelectColor_RB", "Grayscale"}},
         1},
        {"four pairs at most",
         "a=1\r\nb=2\r\nc=3\r\nd=4\r\ne=5\r\n",
         {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}},
         -1},
        {"nothing to store", "Empty=\r\n", {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string name = u"DD-FixSetting";
        // Removes what the case before has stored. Otherwise the case with nothing to store would
        // find old pairs and could not show that no value was written.
        DeletePrinterDataW(Open(PRINTER_ALL_ACCESS), name.data());
        // The two sections at the end must not be read. Staple=Other belongs to a different
        // section, and Duplex=On to a second "FixSetting" section; either one would appear as an
        // extra pair.
        WriteHost("fix.ini", "[FixSetting]\r\n" + c.lines + "[Other]\r\nStaple=Other\r\n[FixSetting]\r\nDuplex=On\r\n");
        // Read anew for each case because earlier cases change the colour mode: FullColor sets it
        // to 0, Grayscale to 1. A case with -1 expects whatever mode was in force just before its
        // call.
        const BYTE colorModeBefore = Settings().nColorMode;
        ASSERT_EQ(Bind("SPRINST_FixSetting")("Office Printer", "C:\\fix.ini"), 0);
        const std::vector<BYTE> stored = Value(u"DD-FixSetting");
        EXPECT_EQ(Settings().nColorMode, c.colorMode < 0 ? colorModeBefore : c.colorMode);
        // With no usable pair the call still answers 0 but writes no value at all, rather than a
        // record with a count of 0.
        if (c.pairs.empty()) {
            EXPECT_TRUE(stored.empty());
            continue;
        }
        ASSERT_EQ(stored.size(), 260u);
        LONG count = 0;
        std::memcpy(&count, stored.data(), 4);
        std::vector<Pair> pairs;
        // The limit of 4 keeps the reads inside the 260 bytes even if the stored count is wrong;
        // the comparison of the pairs then reports the error.
        for (LONG i = 0; i < count && i < 4; ++i) {
            const char* entry = reinterpret_cast<const char*>(stored.data() + 4 + 64 * i);
            // strnlen stops at the 32-byte field, so a field without a terminating null cannot run
            // on into its neighbour.
            pairs.emplace_back(std::string(entry, strnlen(entry, 32)),
                               std::string(entry + 32, strnlen(entry + 32, 32)));
        }
        EXPECT_EQ(pairs, c.pairs);
    }
}

}  // namespace

namespace {

using FindProc = OEMDEV* (*)(DEVMODEW*);
using ChecksumProc = LONG (*)(const OEMDEV*);

TEST_F(SprinstTest, RecordHelpersAreExportedByTheirNames)
{
    auto find = reinterpret_cast<FindProc>(GetProcAddress(library_, "FindOEMDevPtr"));
    auto checksum = reinterpret_cast<ChecksumProc>(GetProcAddress(library_, "Es_OEMDevChecksum"));
    ASSERT_NE(find, nullptr);
    ASSERT_NE(checksum, nullptr);
    // The block starts zeroed, so only the sizes and the three header words written below can make
    // the record recognisable.
    std::vector<BYTE> bytes(sizeof(DModeBlock));
    auto* block = reinterpret_cast<DModeBlock*>(bytes.data());
    block->devmode.dmSize = kDevModePublicSize;
    block->devmode.dmDriverExtra = kDevModeDriverExtra;
    // The record at the start of the driver extra: dmSize bytes past the DEVMODE's start.
    const DWORD head[3] = {8984, 0x584C5053, 1};  // size, "SPLX", version
    std::memcpy(bytes.data() + kDevModePublicSize, head, sizeof head);
    EXPECT_EQ(reinterpret_cast<BYTE*>(find(&block->devmode)), bytes.data() + kDevModePublicSize);
    // A record that does not fit inside the driver extra is not offered.
    block->devmode.dmDriverExtra = 8983;
    // The last error is cleared before each call, so the code checked afterwards must have been
    // set by that call. The driver extra of 8983 bytes is one short of the 8984 the record claims.
    SetLastError(0);
    EXPECT_EQ(find(&block->devmode), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    SetLastError(0);
    EXPECT_EQ(find(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    EXPECT_EQ(checksum(nullptr), 0);
    OEMDEV record{};
    const LONG words[3] = {-5, 300, 7};
    std::memcpy(&record, words, sizeof words);
    // -5 + 300 + 7 = 302. The rest of the record is zero and adds nothing.
    EXPECT_EQ(checksum(&record), 302);  // the wrapping sum of the signed words
}

}  // namespace

namespace {

// The cases build on each other and must keep their order. Server 21 is refused with 14, so the 3
// of the first case stays, while Alice and Report of the same file are stored. In the third case
// the 31-character box name is refused, so Report stays and Bob is stored.
TEST_F(SprinstTest, PersonalInformationStoresEveryValidValueAndReportsABrokenOne)
{
    const struct {
        const char* what;
        std::string file;
        int result;
        BYTE namedUser;
        const char16_t* userName;
        SHORT server;
        const char16_t* box;
    } cases[] = {
        {"public user, server 3", "[PersonalInfo]\r\nZQUserName=Public\r\nServerSetting=3\r\nBoxFileName=Weekly\r\n", 0,
         0, u"", 3, u"Weekly"},
        {"named user, server 21", "[PersonalInfo]\r\nZQUserName=Alice\r\nServerSetting=21\r\nBoxFileName=Report\r\n",
         14, 1, u"Alice", 3, u"Report"},
        {"box name above 30 characters",
         "[PersonalInfo]\r\nZQUserName=Bob\r\nBoxFileName=" + std::string(31, 'x') + "\r\n", 14, 1, u"Bob", 3,
         u"Report"},
        {"public user after 2,000 other keys of 100 characters",
         "[PersonalInfo]\r\n" + ManyKeys(2000, 100) + "ZQUserName=Public\r\nServerSetting=4\r\nBoxFileName=Daily\r\n",
         0, 0, u"", 4, u"Daily"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteHost("personal.ini", c.file);
        EXPECT_EQ(Bind("SPRINST_PersonalInfoImport")("Office Printer", "C:\\personal.ini"), c.result);
        const OEMDEV record = Settings();
        EXPECT_EQ(record.bNamedUser, c.namedUser);
        if (c.namedUser) {
            EXPECT_EQ(std::u16string(wstr::View(record.szUserName)), c.userName);
        } else {
            // A public user is told by bNamedUser 0 together with bUserAuthentication 1. The name
            // field is not looked at in that case.
            EXPECT_EQ(record.bUserAuthentication, 1);
        }
        EXPECT_EQ(record.nServerSetting, c.server);
        EXPECT_EQ(std::u16string(wstr::View(record.szBoxFileName)), c.box);
    }
    EXPECT_EQ(Bind("SPRINST_PersonalInfoImport")("No Such Printer", "C:\\personal.ini"), 1);
}

}  // namespace

namespace {

// The user's overlay forms and watermarks, and the printer's shared watermarks, as their stores
// keep them: every value of the user's key of the printer and of its display-order key, and the
// printer data of the shared list.
class SprinstListsTest : public SprinstTest {
protected:
    using Values = std::map<std::u16string, std::pair<DWORD, std::vector<BYTE>>>;
    static std::u16string UserKey()
    {
        return u"Software\\" + std::u16string(Mdl_VendorWord()) + u"\\" + spool_test::kDriver + u"\\" +
               spool_test::kPrinter;
    }
    // Collects the values of one user key, without its subkeys, which is why the display order is
    // read with a second call. A missing key gives an empty map, and the map sorts by name, so two
    // snapshots compare equal whatever order the registry lists the values in.
    static Values KeyValues(const std::u16string& path)
    {
        Values values;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
        for (DWORD i = 0;; ++i) {
            WCHAR name[512] = {};
            DWORD length = 512, type = 0, size = 0;
            // The first call passes no data buffer and learns the type and size; the second
            // fetches the bytes. The loop ends at the first failure, normally the end of the list.
            if (RegEnumValueW(key, i, name, &length, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
            std::vector<BYTE> data(size);
            // RegEnumValueW takes the capacity of the name buffer in `length` and returns the
            // length of the name there. Without this reset the second call would offer a buffer
            // with no room for the terminating null and fail.
            length = 512;
            RegEnumValueW(key, i, name, &length, nullptr, &type, data.data(), &size);
            values[std::u16string(name, length)] = {type, data};
        }
        RegCloseKey(key);
        return values;
    }
    // Creates the key when it does not exist yet, so a test may store a value before the library
    // has written anything for the printer. `size` is in bytes and has to include the terminating
    // null for a REG_SZ.
    static void SetUserValue(const std::u16string& path, const char16_t* name, DWORD type, const void* data, DWORD size)
    {
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
        ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), 0);
        RegCloseKey(key);
    }
    void SetPrinterValue(const char16_t* valueName, DWORD type, const void* data, DWORD size)
    {
        std::u16string name = valueName;
        // SetPrinterDataW takes its data through a non-const pointer, hence the cast that lets
        // callers pass constants.
        ASSERT_EQ(SetPrinterDataW(Open(), name.data(), type, static_cast<BYTE*>(const_cast<void*>(data)), size), 0u);
    }
    // The texts are copied without their null; the zeroed record supplies it, provided each text
    // is shorter than its field. The key is a narrow string, the title is UTF-16 and so takes two
    // bytes a character.
    static WatermarkInfo Mark(const char* key, const char16_t* title)
    {
        WatermarkInfo mark{};
        std::memcpy(mark.szKey, key, std::strlen(key));
        std::memcpy(mark.szWmkTitle, title, std::char_traits<char16_t>::length(title) * 2);
        std::memcpy(mark.szWmkStr, title, std::char_traits<char16_t>::length(title) * 2);
        mark.wSize = 72;
        mark.nAngle = 45;
        mark.wFrame = 1;
        return mark;
    }
    // A registered form file C:\forms\a.zlf (a version-1 header), one private watermark "Mine"
    // and one shared watermark "Ours".
    void StoreLists()
    {
        std::vector<char> header(96, 0);
        std::memcpy(header.data(), "ZLF1", 4);
        header[4] = 1;
        header[6] = 96;
        WriteHost("forms\\a.zlf", std::string(header.begin(), header.end()));
        const std::u16string path = u"C:\\forms\\a.zlf";
        const DWORD one = 1;
        // The size counts the terminating null and is in bytes, hence (size + 1) * 2.
        SetUserValue(UserKey(), u"Form1", REG_SZ, path.c_str(), static_cast<DWORD>((path.size() + 1) * 2));
        SetUserValue(UserKey(), u"FormCount", REG_DWORD, &one, 4);
        // Both lists use the same value names, WaterMark1 and WMInfoCnt. What separates them is
        // the store: the private one is in the user's registry key, the shared one in the printer
        // data.
        const WatermarkInfo mine = Mark("U1", u"Mine"), ours = Mark("S1", u"Ours");
        SetUserValue(UserKey(), u"WaterMark1", REG_BINARY, &mine, sizeof mine);
        SetUserValue(UserKey(), u"WMInfoCnt", REG_DWORD, &one, 4);
        SetPrinterValue(u"WaterMark1", REG_BINARY, &ours, sizeof ours);
        SetPrinterValue(u"WMInfoCnt", REG_DWORD, &one, 4);
    }
    // Every store an import may write, for comparing before and after.
    struct Stores {
        Values user, order;
        std::vector<BYTE> sharedCount, shared1, level9, level8, devDMode, papers;
        // Compares member by member, and the maps and vectors by content, so a single changed byte
        // in one store makes two snapshots unequal.
        bool operator==(const Stores&) const = default;
    };
    // The initialisers follow the order of the members in Stores. Several members have the same
    // type, so a swap would compile and mislabel the stores.
    Stores TakeStores()
    {
        return {KeyValues(UserKey()),
                KeyValues(UserKey() + u"\\WMOrder"),
                Value(u"WMInfoCnt"),
                Value(u"WaterMark1"),
                Level(9),
                Level(8),
                DevDModeBytes(),
                Value(u"CustomPaperData")};
    }
};

TEST_F(SprinstListsTest, ExportWritesTheFormsAndWatermarksAndImportStoresThemBack)
{
    StoreLists();
    const Stores before = TakeStores();
    ASSERT_EQ(Bind("SPRINST_SettingExport")("Office Printer", "C:\\settings.xsf"), 0);
    const std::string file = ReadHost("settings.xsf");
    // Backslashes are doubled in the file, so the path C:\forms\a.zlf appears there as
    // C:\\forms\\a.zlf. The order section counts 2 entries, one for the shared and one for the
    // private watermark, although StoreLists writes no display order.
    for (const char* line :
         {"[Overlay]\r\nFormListNum=1\r\nForm1.szPath=\"C:\\\\forms\\\\a.zlf\"\r\n",
          "[Watermark_Private]\r\nWMInfoCnt=1\r\nWMInfo1.szKey=\"U1\"\r\nWMInfo1.szWmkTitle=\"Mine\"\r\n",
          "[Watermark_Public]\r\nWMInfoCnt=1\r\nWMInfo1.szKey=\"S1\"\r\nWMInfo1.szWmkTitle=\"Ours\"\r\n",
          "WMInfo1.nAngle=45\r\n", "[Watermark_Order]\r\nWMOrderCnt=2\r\n"})
        EXPECT_NE(file.find(line), std::string::npos) << line;
    EXPECT_EQ(TakeStores(), before);  // an export stores nothing

    // Other lists in between: the import brings the exported ones back.
    const DWORD zero = 0;
    // Setting only the counts to 0 makes the lists empty while the old entries stay behind. The
    // import therefore has to bring back the counts as well as the entries.
    SetUserValue(UserKey(), u"FormCount", REG_DWORD, &zero, 4);
    SetUserValue(UserKey(), u"WMInfoCnt", REG_DWORD, &zero, 4);
    SetPrinterValue(u"WMInfoCnt", REG_DWORD, &zero, 4);
    ASSERT_EQ(Bind("SPRINST_SettingImport")("Office Printer", "C:\\settings.xsf"), 0);
    const Stores after = TakeStores();
    EXPECT_EQ(after.user.at(u"FormCount"), before.user.at(u"FormCount"));
    EXPECT_EQ(after.user.at(u"Form1"), before.user.at(u"Form1"));
    EXPECT_EQ(after.user.at(u"WMInfoCnt"), before.user.at(u"WMInfoCnt"));
    EXPECT_EQ(after.user.at(u"WaterMark1"), before.user.at(u"WaterMark1"));
    EXPECT_EQ(after.sharedCount, before.sharedCount);
    EXPECT_EQ(after.shared1, before.shared1);
    // The display order names the shared watermark first, then the user's.
    ASSERT_EQ(after.order.size(), 2u);
    const std::vector<BYTE>& first = after.order.at(u"WMOrder00").second;
    const std::vector<BYTE>& second = after.order.at(u"WMOrder01").second;
    // An order entry has 100 bytes: it starts with the key of the watermark, and the byte at
    // offset 32 is 1 for a shared one and 0 for one of the user's.
    ASSERT_EQ(first.size(), 100u);
    EXPECT_STREQ(reinterpret_cast<const char*>(first.data()), "S1");
    EXPECT_EQ(first[32], 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(second.data()), "U1");
    EXPECT_EQ(second[32], 0);
}

TEST_F(SprinstListsTest, ImportWhoseDevModeCannotBeStoredReportsItAndKeepsEveryStore)
{
    StoreLists();
    ASSERT_EQ(Bind("SPRINST_SettingExport")("Office Printer", "C:\\settings.xsf"), 0);
    // A file that changes the settings, the device options, the forms and both watermark lists.
    std::string file = ReadHost("settings.xsf");
    // The file has to differ from the printer in every kind of store. If one part were the same,
    // writing it before the failure would go unnoticed in the comparison.
    file = Replace(file, "\nnCopies=1", "\nnCopies=9");
    file = Replace(file, "OptionCount=3", "OptionCount=1");
    file = Replace(file, "FormListNum=1", "FormListNum=0");
    file = Replace(file, "[Watermark_Private]\r\nWMInfoCnt=1", "[Watermark_Private]\r\nWMInfoCnt=0");
    file = Replace(file, "WMInfo1.szWmkTitle=\"Ours\"", "WMInfo1.szWmkTitle=\"Changed\"");
    WriteHost("changed.xsf", file);
    // Each DEVMODE level is made to fail in turn. With a fault at level 8 alone, a level 9 already
    // written would have to be back to its old bytes, which the checks below cover.
    for (DWORD level : {9u, 8u}) {
        SCOPED_TRACE(level);
        const Stores before = TakeStores();
        platform::SetSetPrinterFault({level, 1013});
        EXPECT_EQ(Bind("SPRINST_SettingImport")("Office Printer", "C:\\changed.xsf"), 3);
        // The fault is lifted before the second snapshot and before the next round, so it affects
        // the one import only.
        platform::SetSetPrinterFault({});
        const Stores after = TakeStores();
        // The stores are compared one by one instead of with a single ==, so a failure names the
        // store that changed.
        EXPECT_EQ(after.user, before.user);
        EXPECT_EQ(after.order, before.order);
        EXPECT_EQ(after.sharedCount, before.sharedCount);
        EXPECT_EQ(after.shared1, before.shared1);
        EXPECT_EQ(after.level9, before.level9);
        EXPECT_EQ(after.level8, before.level8);
        EXPECT_EQ(after.devDMode, before.devDMode);
        EXPECT_EQ(after.papers, before.papers);
    }
    // Without the fault the same file is taken.
    ASSERT_EQ(Bind("SPRINST_SettingImport")("Office Printer", "C:\\changed.xsf"), 0);
    EXPECT_EQ(Settings().nCopies, 9);
    // The accepted file had FormListNum=0, so the count is now a DWORD of four zero bytes.
    EXPECT_EQ(KeyValues(UserKey()).at(u"FormCount").second, std::vector<BYTE>(4, 0));
}

// A key or value longer than its 31-byte field is cut to the whole characters that fit, in the
// ANSI code page (a double-byte character that would reach the 32nd byte goes), never stored
// empty.
TEST_F(SprinstTest, FixSettingCutsLongKeysAndValuesAtACharacterBoundary)
{
    const std::string hiragana = "\xE3\x81\x82";  // U+3042, 0x82 0xA0 in code page 932
    const std::string wide = "\x82\xA0";
    auto repeat = [](const std::string& text, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += text;
        return out;
    };
    // A field has 32 bytes, one of them for the terminating null. Fifteen two-byte characters take
    // 30 bytes, and a sixteenth would need byte 32, so one byte stays unused. With a leading "A"
    // the same fifteen end at 1 + 30 = 31 and fill the field exactly.
    const struct {
        const char* what;
        UINT codePage;
        std::string key, value;              // UTF-8, as the file holds them
        std::string storedKey, storedValue;  // ANSI bytes
    } cases[] = {
        {"30 characters", 1252, "Staple", std::string(30, 'v'), "Staple", std::string(30, 'v')},
        {"31 characters", 1252, "Staple", std::string(31, 'v'), "Staple", std::string(31, 'v')},
        {"32 characters", 1252, "Staple", std::string(32, 'v'), "Staple", std::string(31, 'v')},
        {"200 characters", 1252, "Staple", std::string(200, 'v'), "Staple", std::string(31, 'v')},
        {"a 40-character key", 1252, std::string(40, 'k'), "On", std::string(31, 'k'), "On"},
        {"accented letters, one byte each", 1252, "Staple", repeat("\xC3\xA9", 40), "Staple", std::string(31, '\xE9')},
        {"double-byte characters: 15 fit", 932, "Staple", repeat(hiragana, 20), "Staple", repeat(wide, 15)},
        {"one byte then double-byte characters", 932, "Staple", "A" + repeat(hiragana, 20), "Staple",
         "A" + repeat(wide, 15)},
        {"double-byte characters in the key", 932, repeat(hiragana, 16), "On", repeat(wide, 15), "On"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(platform::SetAnsiCodePage(c.codePage));
        std::u16string name = u"DD-FixSetting";
        DeletePrinterDataW(Open(PRINTER_ALL_ACCESS), name.data());
        // The byte order mark at the start marks the file as UTF-8, so its text does not depend on
        // the code page set for the case. Only the stored bytes do.
        WriteHost("fix.ini", "\xEF\xBB\xBF[FixSetting]\r\n" + c.key + "=" + c.value + "\r\n");
        const int result = Bind("SPRINST_FixSetting")("Office Printer", "C:\\fix.ini");
        const std::vector<BYTE> stored = Value(u"DD-FixSetting");
        // Goes back to 1252 before the first ASSERT, which would leave the test at once and could
        // carry code page 932 into later work. The result and the stored bytes are already in
        // local variables by then.
        platform::SetAnsiCodePage(1252);
        ASSERT_EQ(result, 0);
        ASSERT_EQ(stored.size(), 260u);
        LONG count = 0;
        std::memcpy(&count, stored.data(), 4);
        EXPECT_EQ(count, 1);
        const char* entry = reinterpret_cast<const char*>(stored.data() + 4);
        EXPECT_EQ(std::string(entry, strnlen(entry, 32)), c.storedKey);
        EXPECT_EQ(std::string(entry + 32, strnlen(entry + 32, 32)), c.storedValue);
    }
}

}  // namespace

namespace {

// An import takes from a settings file only what the printer takes, as the print command's "-o"
// does: a value outside its field's range, a switch other than 0 or 1, a choice the model does
// not list, a number that is not one of its field, a text longer than its field, a custom size
// outside the Custom Size dialog's range and resolution fields that name no resolution of the
// model are each refused with the line that holds them. Nothing is stored, for the user or as
// the administrator's defaults, and the result's text names line and setting.
TEST_F(SprinstTest, ImportTakesOnlyValuesThePrinterTakesAndNamesTheLineItRefuses)
{
    ASSERT_EQ(Bind("SPRINST_SettingExport")("Office Printer", "C:\\settings.xsf"), 0);
    const std::string file = ReadHost("settings.xsf");
    auto message = reinterpret_cast<const char* (*)(int)>(GetProcAddress(library_, "SPRINST_GetErrorMsg"));
    ASSERT_NE(message, nullptr);
    const std::vector<BYTE> level9 = Level(9), defaults = Value(u"DefaultOEMDEV");
    const std::string wholeField(32, 'A');  // a font name fills its 32 characters with its end
    // `with` is used where a value is valid alone but contradicts another line. For nResoH=1200 it
    // names nResoV=600, because the two together are no resolution of the model.
    const struct {
        const char* kind;
        const char* key;
        std::string value;
        const char* with = nullptr;  // the line a value refused for another line's names, "KEY=VALUE"
    } cases[] = {
        {"range", "nMonoBrightness", "16"},
        {"range", "nMonoBrightness", "-16"},
        {"switch", "bStaple", "2"},
        {"switch", "bCopyProtect", "-1"},
        {"list", "nMediaType", "999"},
        {"list", "nResoH", "601"},
        {"list", "nPaperSize", "321"},
        {"list", "nOrientation", "3"},
        {"number form", "nCopies", "5x"},
        {"number form", "nCopies", ""},
        {"number form", "nScale", "abc"},
        {"number form", "nPaperSize", "32768"},
        {"number form", "ColorAdjustMFP.MatchAll.nSaturation", "128"},
        {"text", "WmkInfo.szFontName", "\"" + wholeField + "\""},
        {"custom size", "sizInUserDefPaperMM.cx", "-100"},
        {"custom size", "sizInUserDefPaperMM.cy", "4871"},
        {"resolution fields that disagree", "byResolution", "1", "nResoH=600"},
        {"resolution fields that disagree", "nResoH", "1200", "nResoV=600"},
        {"resolution of -1", "nResoH", "-1"},
        {"resolution of -1", "nResoV", "-1"},
        {"resolution of -1", "nResoHV", "-1"},
        {"unsigned", "dwHFE_StartNumber", "-1"},
        {"unsigned", "dwHFE_StartNumber", "4294967296"},
        {"short list", "nNumberingColor", "3"},
        {"short list", "nNumberingMode", "2"},
        {"short list", "nPatternSize", "2"},
        {"unit", "byUnitInUserDefPaper", "2"},
        {"text without its closing quote", "WmkInfo.szWmkTitle", "\"abc"},
        {"text without its closing quote", "PTInfoAuto.szKey", "\"Auto"},
        {"device option", "Option3", "2"},
        {"device option", "Option2", "-1"},
        {"device option", "Option1", "4294967296"},
        {"printer switch", "HardSecurityMode", "2"},
        {"printer switch", "ExcelJobCtrl", "-1"},
        {"short list", "nNup", "6"},
        {"custom paper count", "PaperCount", "30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + ": " + c.key + "=" + c.value);
        // Every case starts again from the exported file, so it holds exactly one wrong value, and
        // the helper reports the line on which that value stands.
        const testing_support::ChangedSetting changed = testing_support::WithSetting(file, c.key, c.value);
        ASSERT_FALSE(changed.text.empty());
        WriteHost("changed.xsf", changed.text);
        const int line = changed.line;
        std::string with;
        if (c.with) {
            const std::string pair = c.with;
            const size_t equals = pair.find('=');
            // Splits the pair at its equals sign, "nResoV=600" into the key nResoV and the value
            // 600. WithSetting is called here only for the line number of that key; its text is
            // not used.
            with = " with " + pair + " of line " +
                   std::to_string(
                       testing_support::WithSetting(file, pair.substr(0, equals), pair.substr(equals + 1)).line);
        }
        const std::string told = "The settings file cannot be read. Line " + std::to_string(line) + " holds " + c.key +
                                 "=" + c.value + with + ", a value this printer does not take.";
        for (const char* function : {"SPRINST_SettingImport", "SPRINST_DefaultSetting"}) {
            EXPECT_EQ(Bind(function)("Office Printer", "C:\\changed.xsf"), 7) << function;
            // The text of result 7 describes the latest refusal, so it is read straight after each
            // call, before the other function can replace it.
            EXPECT_EQ(message(7), told) << function;
        }
        EXPECT_EQ(Level(9), level9);
        EXPECT_EQ(Value(u"DefaultOEMDEV"), defaults);
    }
    // The exported file itself is taken, and the text of 7 names no line after it.
    EXPECT_EQ(Bind("SPRINST_SettingImport")("Office Printer", "C:\\settings.xsf"), 0);
    EXPECT_STREQ(message(7), "The settings file cannot be read.");
}

}  // namespace
