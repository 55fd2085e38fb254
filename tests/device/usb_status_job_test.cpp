// The status request to a USB printer as the spooler carries it: the raw job byte for byte, the
// answer the port's print path writes read at the next try of a fixed clock, and the private
// folder of the answer gone on every path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "sandbox_fixture.h"
#include "usb_answerer.h"
#include "usb_status.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/winspool.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kPrinter[] = u"USB Printer";
const std::string kJobStart = "\x1b%-12345X@PJL \r\n@PJL INFO ZQOPTSTATUS\r\n@PJL COMMENT = \"";
const std::string kJobEnd = "\"\r\n\x1b%-12345X";

std::string Contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The port's print path: at the chosen sleep of the waiting driver it answers the request, or puts
// something else where the answer belongs.
struct Answerer {
    enum class Kind { File, Link, Folder, Huge };
    std::string sandbox;
    HANDLE printer = nullptr;
    std::string text;
    int answerAtSleep = 0;  // 0: never answers
    Kind kind = Kind::File;
    int sleeps = 0;
    std::string job;  // the bytes of the request as the spooler kept them

    static void OnSleep(void* context, DWORD) { static_cast<Answerer*>(context)->Sleep(); }

    void Sleep()
    {
        ++sleeps;
        job = LastJob();
        if (sleeps != answerAtSleep) return;
        const fs::path target = testing_support::UsbAnswerPath(sandbox, job);
        ASSERT_FALSE(target.empty()) << job;
        switch (kind) {
        case Kind::File: ASSERT_TRUE(testing_support::AnswerUsbStatusRequest(sandbox, job, text)); break;
        case Kind::Link: {
            const fs::path elsewhere = fs::path(sandbox) / "elsewhere.ini";
            std::ofstream(elsewhere, std::ios::binary) << text;
            fs::create_symlink(elsewhere, target);
            break;
        }
        case Kind::Folder: fs::create_directory(target); break;
        case Kind::Huge: std::ofstream(target, std::ios::binary) << text << std::string(70 * 1024, ';'); break;
        }
    }

    std::string LastJob() const
    {
        DWORD needed = 0, returned = 0;
        EnumJobsW(printer, 0, 100, 1, nullptr, 0, &needed, &returned);
        if (needed == 0) return {};
        std::vector<BYTE> buffer(needed);
        if (!EnumJobsW(printer, 0, 100, 1, buffer.data(), needed, &needed, &returned) || returned == 0) return {};
        const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
        const JOB_INFO_1W& last = jobs[returned - 1];
        EXPECT_EQ(std::u16string(last.pDocument), u"Printer Configuration");
        EXPECT_EQ(std::u16string(last.pDatatype), u"RAW");
        return Contents(platform::JobOutputFile(last.JobId));
    }
};

class UsbStatusJobTest : public testing_support::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        platform::PrinterInstall install;
        install.name = kPrinter;
        install.port = u"USB001";
        install.driverName = u"USB Test Driver";
        install.driverHostDirectory = testing_support::DriverDirectory();
        install.driverFile = u"QELMAR_G.DLL";
        install.dataFile = u"QELMAR_D.XPD";
        install.configFile = u"QELMAR_C.DLL";
        // Printed jobs stay listed, so that the answerer finds the request it answers.
        install.attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
        DWORD error = 0;
        ASSERT_TRUE(platform::InstallPrinter(install, &error)) << error;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer_, &defaults));
        SYSTEMTIME start{2026, 12, 3, 16, 9, 0, 0, 0};
        ASSERT_TRUE(platform::SetFixedClock(start, 1000));
        answerer_.sandbox = sandbox_;
        answerer_.printer = printer_;
        platform::SetSleepHook(&Answerer::OnSleep, &answerer_);
    }
    void TearDown() override
    {
        platform::SetSleepHook(nullptr, nullptr);
        ClosePrinter(printer_);
        SandboxTest::TearDown();
    }
    // What is left in the temporary folder of the answers' folders.
    std::vector<std::string> LeftInTemp() const
    {
        std::vector<std::string> left;
        const fs::path temp = fs::path(sandbox_) / "drive_c" / "Windows" / "Temp";
        if (!fs::exists(temp)) return left;
        for (const auto& entry : fs::directory_iterator(temp)) left.push_back(entry.path().filename().string());
        return left;
    }

    HANDLE printer_ = nullptr;
    Answerer answerer_;
};

std::vector<std::pair<std::string, std::string>> StatusEntries(const UsbPrinterStatus* status)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (uint64_t i = 0; i < status->count; ++i) entries.emplace_back(status->entries[i].key, status->entries[i].value);
    return entries;
}

// The request names a file in a folder of its own under the temporary folder, the answer is read
// at the try after it arrives, and folder and answer are gone afterwards.
TEST_F(UsbStatusJobTest, AnswerArrivingWhileTheDriverWaitsIsReadWholeAndCleanedUp)
{
    answerer_.text = "[Other]\r\nMODEL=9999\r\n[PrinterStatus]\r\nMODEL=8840\r\nPFUNIT=ZE-942\r\nTRAY1PAPERSIZE=A4\r\n";
    answerer_.answerAtSleep = 2;
    const ULONGLONG before = GetTickCount64();
    auto* status = static_cast<UsbPrinterStatus*>(DDProc_GetPrinterStatus_USB(printer_));
    ASSERT_NE(status, nullptr);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"MODEL", "8840"}, {"PFUNIT", "ZE-942"}, {"TRAY1PAPERSIZE", "A4"}};
    EXPECT_EQ(StatusEntries(status), expected);
    EXPECT_TRUE(DDProc_IsSupportModel_USB(printer_, status));
    DDProc_DeletePrinterStatus_USB(status);

    // Two tries a second apart found nothing; the third found the answer.
    EXPECT_EQ(answerer_.sleeps, 2);
    EXPECT_EQ(GetTickCount64() - before, 2000u);
    ASSERT_EQ(answerer_.job.rfind(kJobStart, 0), 0u);
    ASSERT_GT(answerer_.job.size(), kJobStart.size() + kJobEnd.size());
    ASSERT_EQ(answerer_.job.substr(answerer_.job.size() - kJobEnd.size()), kJobEnd);
    const std::string path =
        answerer_.job.substr(kJobStart.size(), answerer_.job.size() - kJobStart.size() - kJobEnd.size());
    EXPECT_TRUE(std::regex_match(path, std::regex(R"(C:\\Windows\\Temp\\dat[0-9A-F]+\.TMP\\[^\\"]+)"))) << path;
    EXPECT_EQ(LeftInTemp(), std::vector<std::string>{});
}

// Every way no usable answer comes: nothing after five tries (about five seconds), a link, a
// folder or an oversized file where the answer belongs. No record, and nothing left behind.
TEST_F(UsbStatusJobTest, NoUsableAnswerGivesNoRecordAndLeavesNothing)
{
    const struct {
        const char* name;
        int answerAtSleep;
        Answerer::Kind kind;
        int sleeps;
    } cases[] = {
        {"never answered", 0, Answerer::Kind::File, 5},
        {"a link to another file", 1, Answerer::Kind::Link, 5},
        {"a folder", 1, Answerer::Kind::Folder, 5},
        {"far too large", 1, Answerer::Kind::Huge, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerer_.text = "[PrinterStatus]\r\nMODEL=8840\r\n";
        answerer_.answerAtSleep = c.answerAtSleep;
        answerer_.kind = c.kind;
        answerer_.sleeps = 0;
        const ULONGLONG before = GetTickCount64();
        EXPECT_EQ(DDProc_GetPrinterStatus_USB(printer_), nullptr);
        EXPECT_EQ(answerer_.sleeps, c.sleeps);
        EXPECT_EQ(GetTickCount64() - before, 1000u * c.sleeps);
        EXPECT_EQ(LeftInTemp(), std::vector<std::string>{});
    }
}

// An answer without the status section is a record of no entries: no supported model, and the
// option and tray questions fail.
TEST_F(UsbStatusJobTest, AnswerWithoutTheSectionIsAnEmptyRecord)
{
    answerer_.text = "[Something]\r\nMODEL=8840\r\n";
    answerer_.answerAtSleep = 1;
    auto* status = static_cast<UsbPrinterStatus*>(DDProc_GetPrinterStatus_USB(printer_));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->count, 0u);
    EXPECT_FALSE(DDProc_IsSupportModel_USB(printer_, status));
    OptionRequestItem item{};
    std::strcpy(item.feature, "OpMachine");
    EXPECT_FALSE(DDProc_OptionRequest_USB(printer_, status, 1, &item));
    DDProc_DeletePrinterStatus_USB(status);
}

// A request the spooler does not take whole is not waited for.
TEST_F(UsbStatusJobTest, RequestNotWrittenWholeIsNotWaitedFor)
{
    for (const auto kind : {platform::WritePrinterFault::Kind::Fail, platform::WritePrinterFault::Kind::Short}) {
        platform::WritePrinterFault fault;
        fault.kind = kind;
        fault.maxBytes = 10;
        platform::SetWritePrinterFault(fault);
        answerer_.answerAtSleep = 1;
        answerer_.sleeps = 0;
        EXPECT_EQ(DDProc_GetPrinterStatus_USB(printer_), nullptr);
        EXPECT_EQ(answerer_.sleeps, 0);
        EXPECT_EQ(LeftInTemp(), std::vector<std::string>{});
    }
    platform::SetWritePrinterFault({});
}

// The answer's path stands between double quotes on one line of the job: a path that would end
// the quotes or the line early is refused before any job.
TEST(UsbStatusJob, PathsThatWouldBreakTheCommentAreRefused)
{
    const struct {
        std::string path;
        bool taken;
    } cases[] = {
        {"C:\\Temp\\dat1.TMP\\answer.ini", true},
        {"C:\\Temp\\My Folder\\answer.ini", true},
        {"C:\\Temp\\a\"b\\answer.ini", false},
        {"C:\\Temp\\a\r\n@PJL RESET\\answer.ini", false},
        {"C:\\Temp\\a\tb\\answer.ini", false},
        {std::string("C:\\Temp\\a\x1b"
                     "b\\answer.ini"),
         false},
        {"C:\\Temp\\a\x7f"
         "b\\answer.ini",
         false},
    };
    for (const auto& c : cases) {
        std::string job = "untouched";
        EXPECT_EQ(Dev_BuildUsbStatusJob(c.path, job), c.taken) << c.path;
        if (c.taken) {
            EXPECT_EQ(job, kJobStart + c.path + kJobEnd);
        }
    }
}

}  // namespace
