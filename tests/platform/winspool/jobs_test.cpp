// Jobs: a document's bytes land in its file, GetJob/SetJob see and change the job, and a failed
// or short write is reported as such.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "spool_fixture.h"

namespace {

using spool_test::Fetch;
using spool_test::kPrinter;

// Takes print jobs from StartDoc through writes and pages to EndDoc or AbortPrinter, and compares
// the output file with what GetJob and EnumJobs say. Start opens a document and gives the job's
// id, Write passes bytes on, and Contents reads the file back. A handle carries one document at a
// time, so tests with several open jobs use several handles. The bytes of a job are compared after
// its document has ended, since small writes may still be gathered before that.
class JobsTest : public spool_test::SpoolerTest {
protected:
    // Gives the new job's id, or 0 when the document is refused. With output left null the
    // document names no file. The strings are copied because DOC_INFO_1W wants writable pointers,
    // and they live only until this call returns.
    DWORD Start(HANDLE printer, const char16_t* document, const char16_t* output = nullptr)
    {
        std::u16string name = document;
        std::u16string file = output ? output : u"";
        DOC_INFO_1W info{name.data(), output ? file.data() : nullptr, const_cast<LPWSTR>(u"RAW")};
        return StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&info));
    }
    // True only if the call succeeded and took each byte. WritePrinter may return TRUE with a
    // smaller count, and that is false here; the count goes to written in both cases.
    static bool Write(HANDLE printer, const std::string& bytes, DWORD* written = nullptr)
    {
        DWORD count = 0;
        BOOL ok = WritePrinter(printer, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), &count);
        if (written) *written = count;
        return ok && count == bytes.size();
    }
    // Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
    // string, so comparing with "" does not show that the file exists.
    static std::string Contents(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(JobsTest, DocumentBytesLandInTheJobFile)
{
    HANDLE printer = Open(PRINTER_ACCESS_USE);
    DWORD job = Start(printer, u"Quarterly report");
    ASSERT_NE(job, 0u) << GetLastError();
    const std::string header = "\x1B%-12345X@PJL JOB\r\n";
    // The length of 4 is given because the first byte is zero; without it the string would end
    // before it began.
    const std::string page(std::string("\0\x01\x02\xFF", 4) + ") HP-PCL XL;2;0\n");
    ASSERT_TRUE(Write(printer, header));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(StartPagePrinter(printer));
        ASSERT_TRUE(Write(printer, page));
        ASSERT_TRUE(EndPagePrinter(printer));
    }

    // Read while the document is still open, so the status must say spooling. The lambda fixes
    // handle, job and level and leaves the buffer and its size to Fetch.
    auto info = Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetJobW(printer, job, 1, b, s, n); });
    // The struct and its strings lie in info, so level1 is no longer valid once info is filled
    // again for level 2.
    auto* level1 = reinterpret_cast<JOB_INFO_1W*>(info.data());
    EXPECT_EQ(level1->JobId, job);
    EXPECT_EQ(std::u16string(level1->pDocument), u"Quarterly report");
    EXPECT_EQ(std::u16string(level1->pPrinterName), kPrinter);
    EXPECT_EQ(std::u16string(level1->pUserName), u"PrintUser");
    EXPECT_EQ(std::u16string(level1->pDatatype), u"RAW");
    // Three start and end pairs make three pages; the header written before the first one counts
    // as none.
    EXPECT_EQ(level1->TotalPages, 3u);
    EXPECT_TRUE(level1->Status & JOB_STATUS_SPOOLING);

    ASSERT_TRUE(EndDocPrinter(printer));
    std::string file = platform::JobOutputFile(job);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(Contents(file), header + page + page + page);

    info = Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetJobW(printer, job, 2, b, s, n); });
    auto* level2 = reinterpret_cast<JOB_INFO_2W*>(info.data());
    // The header has 19 bytes and a page 20, so the size is 19 + 3 * 20 = 79.
    EXPECT_EQ(level2->Size, header.size() + 3 * page.size());
    EXPECT_EQ(level2->PagesPrinted, 3u);
    EXPECT_EQ(std::u16string(level2->pDriverName), spool_test::kDriver);
    ASSERT_NE(level2->pDevMode, nullptr);  // the printer's DEVMODE at the start of the job
    EXPECT_EQ(level2->pDevMode->dmDriverExtra, 40);
    EXPECT_TRUE(level2->Status & JOB_STATUS_PRINTED);

    // The next job gets the next id, also after a reload.
    Reload();
    // A fresh handle, as the one from before the reload is not carried over.
    printer = Open(PRINTER_ACCESS_USE);
    DWORD next = Start(printer, u"Next");
    EXPECT_EQ(next, job + 1);
    EXPECT_TRUE(EndDocPrinter(printer));
}

TEST_F(JobsTest, OutputFileOfTheDocumentIsUsed)
{
    std::string host;
    ASSERT_TRUE(platform::MapWindowsPath(u"C:\\Out", host));
    // The folder has to exist before the job starts: a missing folder is an error, as the last
    // case below shows.
    std::filesystem::create_directories(host);
    HANDLE printer = Open(PRINTER_ACCESS_USE);
    DWORD job = Start(printer, u"To file", u"C:\\Out\\job.prn");
    ASSERT_NE(job, 0u) << GetLastError();
    ASSERT_TRUE(Write(printer, "bytes"));
    ASSERT_TRUE(EndDocPrinter(printer));
    EXPECT_EQ(Contents(host + "/job.prn"), "bytes");
    EXPECT_EQ(platform::JobOutputFile(job), host + "/job.prn");

    // Files that cannot be named or made inside the sandbox end the attempt with an error.
    struct Case {
        const char16_t* path;
        // In order: a path that climbs above the drive's root, a host path without a drive, and a
        // folder that does not exist.
        DWORD error;
    } cases[] = {{u"C:\\..\\..\\escape.prn", ERROR_ACCESS_DENIED},
                 {u"/tmp/escape.prn", ERROR_INVALID_NAME},
                 {u"C:\\No\\Such\\Folder\\job.prn", ERROR_PATH_NOT_FOUND}};
    for (const Case& c : cases) {
        // A refused start leaves no document open. If it did, the next start on this handle would
        // fail with ERROR_INVALID_PRINTER_STATE instead of the case's own error.
        EXPECT_EQ(Start(printer, u"Refused", c.path), 0u);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // Looks at the host's real folder, where the second case would have left its file.
    EXPECT_FALSE(std::filesystem::exists("/tmp/escape.prn"));
}

TEST_F(JobsTest, ShortAndFailedWritesAreReported)
{
    HANDLE printer = Open(PRINTER_ACCESS_USE);
    DWORD job = Start(printer, u"Faulty");
    ASSERT_NE(job, 0u);
    ASSERT_TRUE(Write(printer, "first"));

    platform::WritePrinterFault fault;
    fault.kind = platform::WritePrinterFault::Kind::Short;
    fault.maxBytes = 3;
    // One write goes through whole before the fault sets in, so "second" lands complete and
    // "third" is cut to maxBytes, leaving "thi".
    fault.afterWrites = 1;
    platform::SetWritePrinterFault(fault);
    DWORD written = 0;
    EXPECT_TRUE(Write(printer, "second", &written));  // the first write after setting behaves
    EXPECT_FALSE(Write(printer, "third", &written));  // then a short one: TRUE but 3 of 5
    EXPECT_EQ(written, 3u);

    fault.kind = platform::WritePrinterFault::Kind::Fail;
    // Setting a fault starts its count again; with 0 the very next write fails.
    fault.afterWrites = 0;
    platform::SetWritePrinterFault(fault);
    // Starts at 99 so that the zero checked below must have been stored by the failing call.
    DWORD count = 99;
    EXPECT_FALSE(WritePrinter(printer, const_cast<char*>("fourth"), 6, &count));
    EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
    EXPECT_EQ(count, 0u);

    // A default fault lets writes through again, as "fifth" then shows.
    platform::SetWritePrinterFault({});
    ASSERT_TRUE(Write(printer, "fifth"));
    ASSERT_TRUE(EndDocPrinter(printer));
    // The short write left its first three bytes and the failed one left nothing, so "fourth" is
    // missing.
    EXPECT_EQ(Contents(platform::JobOutputFile(job)), std::string("first") + "second" + "thi" + "fifth");
}

// Writes of every size, small ones gathered and large ones passed through, land in the file in the
// order they were made, and the job's size counts each as it is taken.
TEST_F(JobsTest, SmallAndLargeWritesLandInOrder)
{
    HANDLE printer = Open(PRINTER_ACCESS_USE);
    DWORD job = Start(printer, u"Mixed");
    ASSERT_NE(job, 0u) << GetLastError();
    std::string expected;
    // Values on both sides of 65536, with tiny pieces placed between large ones. A gathered piece
    // that was not written out before a large one passed through would land in the wrong place.
    const size_t sizes[] = {10, 5000, 70000, 3, 65535, 65536, 1, 200000, 40000, 40000, 7};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        // Each piece has a letter of its own, from 'a' to 'k', so a swapped or lost piece changes
        // the contents and not just the length.
        const std::string piece(sizes[i], static_cast<char>('a' + i));
        ASSERT_TRUE(Write(printer, piece)) << sizes[i];
        expected += piece;
        auto info = Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetJobW(printer, job, 2, b, s, n); });
        // Asked for with the document still open: after the third piece the size must be 10 + 5000
        // + 70000 = 75010, whether or not those bytes have reached the file yet.
        EXPECT_EQ(reinterpret_cast<JOB_INFO_2W*>(info.data())->Size, expected.size());
    }
    ASSERT_TRUE(EndDocPrinter(printer));
    // Compared inside EXPECT_TRUE so that a failure does not print both strings of 486092 bytes.
    EXPECT_TRUE(Contents(platform::JobOutputFile(job)) == expected);
}

// A file that takes nothing (a full disk) while the job's last bytes are still gathered: the
// document's end reports the disk full and the job ends failed, not printed.
TEST_F(JobsTest, LastBytesTheFileDoesNotTakeFailTheDocumentsEnd)
{
    HANDLE printer = Open(PRINTER_ACCESS_USE);
    // A Linux device that opens normally but answers each write with "no space left".
    const int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The result is the descriptor that was waiting before; -1 means there was none.
    ASSERT_EQ(platform::SetNextJobOutput(fd, "/dev/full"), -1);
    DWORD job = Start(printer, u"Full");
    ASSERT_NE(job, 0u) << GetLastError();
    // Succeeds although the device takes nothing, because so few bytes are only gathered. The
    // error can first show when the end of the document writes them out.
    ASSERT_TRUE(Write(printer, "the whole job"));
    EXPECT_FALSE(EndDocPrinter(printer));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    auto info = Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetJobW(printer, job, 1, b, s, n); });
    const DWORD status = reinterpret_cast<JOB_INFO_1W*>(info.data())->Status;
    // Masked, since other status bits may be set next to the error bit.
    EXPECT_EQ(status & JOB_STATUS_ERROR, static_cast<DWORD>(JOB_STATUS_ERROR)) << status;
    EXPECT_EQ(status & JOB_STATUS_PRINTED, 0u) << status;
    // The variable job is lent here as the count, as its id is not needed any more.
    EXPECT_FALSE(WritePrinter(printer, const_cast<char*>("x"), 1, &job));  // the document is over
}

TEST_F(JobsTest, CallsOutOfOrderGiveErrors)
{
    HANDLE printer = Open(PRINTER_ACCESS_USE);
    DWORD written = 0;
    // No document has been started on this handle, so writing, ending, starting a page and
    // aborting must each fail.
    EXPECT_FALSE(WritePrinter(printer, const_cast<char*>("x"), 1, &written));
    EXPECT_EQ(GetLastError(), ERROR_SPL_NO_STARTDOC);
    EXPECT_FALSE(EndDocPrinter(printer));
    EXPECT_EQ(GetLastError(), ERROR_SPL_NO_STARTDOC);
    EXPECT_FALSE(StartPagePrinter(printer));
    EXPECT_FALSE(AbortPrinter(printer));

    std::u16string name = u"doc";
    std::u16string emf = u"NT EMF 1.008";
    // RAW is the datatype the other documents here use; this one asks for spooled EMF and gets no
    // job.
    DOC_INFO_1W wrongType{name.data(), nullptr, emf.data()};
    EXPECT_EQ(StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&wrongType)), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATATYPE);
    // The struct still has the wrong datatype, yet the level is what gets reported: it is checked
    // first.
    EXPECT_EQ(StartDocPrinterW(printer, 2, reinterpret_cast<BYTE*>(&wrongType)), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);

    ASSERT_NE(Start(printer, u"one"), 0u);
    // The document "one" is still open on this handle. Another handle could start a second job on
    // the same printer.
    EXPECT_EQ(Start(printer, u"two"), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_STATE);
    // With a document open, the refusal is about the null buffer with a length of 1 and not about
    // a missing StartDoc.
    EXPECT_FALSE(WritePrinter(printer, nullptr, 1, &written));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    DWORD needed = 0;
    // No job has this id, and that counts as a bad parameter.
    EXPECT_FALSE(GetJobW(printer, 9999, 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // A handle with only the right to administer may not print.
    HANDLE admin = Open(PRINTER_ACCESS_ADMINISTER);
    EXPECT_EQ(Start(admin, u"admin"), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(JobsTest, SetJobChangesAndCancelsTheJob)
{
    HANDLE printer = Open(PRINTER_ACCESS_USE);
    DWORD job = Start(printer, u"Original");
    ASSERT_NE(job, 0u);
    auto info = Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetJobW(printer, job, 1, b, s, n); });
    JOB_INFO_1W change;
    // SetJobW at level 1 takes a whole record, so the job's current one is copied and two fields
    // are changed. The other pointers in the copy still lead into info, which must not be refilled
    // before the call.
    std::memcpy(&change, info.data(), sizeof(change));
    std::u16string renamed = u"Renamed";
    change.pDocument = renamed.data();
    change.Priority = 50;
    ASSERT_TRUE(SetJobW(printer, job, 1, reinterpret_cast<BYTE*>(&change), 0)) << GetLastError();
    info = Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetJobW(printer, job, 1, b, s, n); });
    EXPECT_EQ(std::u16string(reinterpret_cast<JOB_INFO_1W*>(info.data())->pDocument), renamed);
    EXPECT_EQ(reinterpret_cast<JOB_INFO_1W*>(info.data())->Priority, 50u);

    // Cancelling through another handle, as the driver does with its own printer handle.
    HANDLE other = Open(PRINTER_ACCESS_USE);
    // Level 0 carries no record, only the command, so the pointer may be null.
    ASSERT_TRUE(SetJobW(other, job, 0, nullptr, JOB_CONTROL_CANCEL));
    DWORD written = 0;
    // The writing handle learns of the cancelling at its next write.
    EXPECT_FALSE(WritePrinter(printer, const_cast<char*>("x"), 1, &written));
    EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
    // Level 0 without a command asks for nothing at all, and that is refused.
    EXPECT_FALSE(SetJobW(printer, job, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A cancelled document can still be ended, which frees the handle for another one.
    EXPECT_TRUE(EndDocPrinter(printer));
}

TEST_F(JobsTest, AbortRemovesWhatTheJobWrote)
{
    HANDLE printer = Open(PRINTER_ACCESS_USE);
    DWORD job = Start(printer, u"Aborted");
    ASSERT_NE(job, 0u);
    ASSERT_TRUE(Write(printer, "partial"));
    // Fetched before the abort, so that the same path can be looked at once the file should be
    // gone.
    std::string file = platform::JobOutputFile(job);
    ASSERT_TRUE(std::filesystem::exists(file));
    ASSERT_TRUE(AbortPrinter(printer));
    EXPECT_FALSE(std::filesystem::exists(file));
    auto info = Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetJobW(printer, job, 1, b, s, n); });
    // The job's record outlives its file and can still be read, marked as deleted.
    EXPECT_TRUE(reinterpret_cast<JOB_INFO_1W*>(info.data())->Status & JOB_STATUS_DELETED);

    // Closing a handle with a document open ends the document and keeps its bytes.
    DWORD kept = Start(printer, u"Closed early");
    ASSERT_TRUE(Write(printer, "kept"));
    ClosePrinter(printer);
    // The handle has just been closed here, so it is taken off the fixture's list.
    opened_.clear();
    EXPECT_EQ(Contents(platform::JobOutputFile(kept)), "kept");
}

// A file the host opened takes the bytes of the next document that names no file of its own; the
// job is listed with it and no job file of the spool folder is made. An aborted job leaves the
// host's file to the host.
TEST_F(JobsTest, FileHandedOverByTheHostTakesTheNextJob)
{
    const std::string folder = sandbox_ + "/host";
    std::filesystem::create_directories(folder);
    std::string named;
    ASSERT_TRUE(platform::MapWindowsPath(u"C:\\Out", named));
    // Made ahead for the case whose document names a file in this folder.
    std::filesystem::create_directories(named);
    HANDLE printer = Open(PRINTER_ACCESS_USE);
    struct Case {
        const char* name;
        const char16_t* documentOutput;  // the document's own output file, if any
        bool abort;
        // The first two cases fill the host's file, even when the job is aborted. In the third the
        // bytes go to own.prn, and the host's file stays as O_TRUNC left it, empty.
        const char* kept;  // what the host's file holds afterwards
    } cases[] = {
        {"finished", nullptr, false, "whole job"},
        {"aborted", nullptr, true, "whole job"},
        {"a document naming its own file", u"C:\\Out\\own.prn", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name + ".prn";
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        // Nothing is waiting at the start of a round, because the round before took back what was
        // not used.
        EXPECT_EQ(platform::SetNextJobOutput(fd, path), -1);
        DWORD job = Start(printer, u"Handed", c.documentOutput);
        ASSERT_NE(job, 0u) << GetLastError();
        ASSERT_TRUE(Write(printer, "whole job"));
        ASSERT_TRUE(c.abort ? AbortPrinter(printer) : EndDocPrinter(printer));
        // Passing -1 clears the waiting file and returns it: -1 if the job took it, otherwise the
        // descriptor handed over above.
        const int untaken = platform::SetNextJobOutput(-1, {});
        if (c.documentOutput) {
            EXPECT_EQ(untaken, fd);
            EXPECT_EQ(platform::JobOutputFile(job), named + "/own.prn");
            // No job took this descriptor, so it is still the test's to close. One that a job took
            // is not closed here.
            close(untaken);
        } else {
            EXPECT_EQ(untaken, -1);
            EXPECT_EQ(platform::JobOutputFile(job), path);
            auto info = Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetJobW(printer, job, 2, b, s, n); });
            // "whole job" has 9 bytes, and after an abort the record keeps that size as well.
            EXPECT_EQ(reinterpret_cast<JOB_INFO_2W*>(info.data())->Size, 9u);
        }
        EXPECT_EQ(Contents(path), c.kept);
        // Checked in all three cases: a job with an output elsewhere gets no file of its own in
        // the spool folder.
        EXPECT_FALSE(std::filesystem::exists(sandbox_ + "/state/spool/job-" + std::to_string(job) + ".prn"));
    }
}

TEST_F(JobsTest, AnsiDocumentStarts)
{
    HANDLE printer = Open(PRINTER_ACCESS_USE);
    char name[] = "Ansi document";
    char raw[] = "RAW";
    // The ANSI struct goes in and the record is read back through the wide call, so the name has
    // to be stored converted.
    DOC_INFO_1A info{name, nullptr, raw};
    DWORD job = StartDocPrinterA(printer, 1, reinterpret_cast<BYTE*>(&info));
    ASSERT_NE(job, 0u);
    ASSERT_TRUE(EndDocPrinter(printer));
    auto record = Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetJobW(printer, job, 1, b, s, n); });
    EXPECT_EQ(std::u16string(reinterpret_cast<JOB_INFO_1W*>(record.data())->pDocument), u"Ansi document");
}

// The queue as EnumJobsW lists it: jobs being written, oldest first, at their positions; a
// printed job leaves unless the printer keeps printed jobs.
TEST_F(JobsTest, EnumJobsListsTheQueueBeforeAndAfterAPrint)
{
    // Both rounds do the same steps on a printer of their own; only the attribute for keeping
    // printed jobs differs.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keeps printed jobs" : "printed jobs leave");
        platform::PrinterInstall install;
        install.name = keep ? u"Keeping Printer" : u"Plain Printer";
        install.port = u"FILE:";
        install.driverName = spool_test::kDriver;
        install.driverHostDirectory = testing_support::DriverDirectory();
        install.driverFile = u"QELMAR_G.DLL";
        install.dataFile = u"QELMAR_D.XPD";
        install.configFile = u"QELMAR_C.DLL";
        install.attributes = PRINTER_ATTRIBUTE_LOCAL | (keep ? PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS : 0);
        DWORD error = 0;
        ASSERT_TRUE(platform::InstallPrinter(install, &error)) << error;
        HANDLE first = Open(PRINTER_ACCESS_USE, install.name.c_str());
        // A second handle to the same printer, because two documents are to be open in one queue
        // at once.
        HANDLE second = Open(PRINTER_ACCESS_USE, install.name.c_str());
        HANDLE other = Open(PRINTER_ACCESS_USE);  // another printer's job is not in this queue

        // An empty queue: nothing to list, and no buffer needed (so "is a job waiting?" is no).
        DWORD needed = 99, returned = 99;
        EXPECT_TRUE(EnumJobsW(first, 0, 1, 1, nullptr, 0, &needed, &returned));
        EXPECT_EQ(needed, 0u);
        EXPECT_EQ(returned, 0u);

        const DWORD a = Start(first, u"Invoice");
        const DWORD b = Start(second, u"Letter");
        // Started on the fixture's printer; if the queues were mixed, the lists below would have
        // three jobs instead of two.
        ASSERT_NE(Start(other, u"Elsewhere"), 0u);
        ASSERT_TRUE(Write(first, "0123456789"));
        // Is a job waiting? The first job does not fit in no buffer.
        EXPECT_FALSE(EnumJobsW(first, 0, 1, 1, nullptr, 0, &needed, &returned));
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(returned, 0u);

        for (const DWORD level : {1u, 2u}) {
            // Asked for again at each level, as the two structs differ in size and so does the
            // buffer they need.
            ASSERT_FALSE(EnumJobsW(first, 0, 10, level, nullptr, 0, &needed, &returned));
            std::vector<BYTE> buffer(needed);
            ASSERT_TRUE(EnumJobsW(first, 0, 10, level, buffer.data(), needed, &needed, &returned)) << GetLastError();
            ASSERT_EQ(returned, 2u);
            if (level == 1) {
                const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
                EXPECT_EQ(jobs[0].JobId, a);
                EXPECT_EQ(std::u16string(jobs[0].pDocument), u"Invoice");
                // Positions count from 1 in the order the jobs were started.
                EXPECT_EQ(jobs[0].Position, 1u);
                EXPECT_EQ(jobs[1].JobId, b);
                EXPECT_EQ(std::u16string(jobs[1].pDocument), u"Letter");
                EXPECT_EQ(jobs[1].Position, 2u);
                EXPECT_EQ(std::u16string(jobs[1].pPrinterName), install.name);
                EXPECT_TRUE(jobs[0].Status & JOB_STATUS_SPOOLING);
            } else {
                const auto* jobs = reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
                EXPECT_EQ(jobs[0].JobId, a);
                EXPECT_EQ(jobs[0].Size, 10u);
                EXPECT_EQ(std::u16string(jobs[0].pDatatype), u"RAW");
                EXPECT_EQ(std::u16string(jobs[1].pUserName), u"PrintUser");
            }
        }
        // From the second position on.
        std::vector<BYTE> one(1024);
        // The first argument after the handle counts from 0 while Position counts from 1, so index
        // 1 gives the job at position 2. Five are asked for and the one that is left is returned.
        ASSERT_TRUE(EnumJobsW(first, 1, 5, 1, one.data(), 1024, &needed, &returned));
        ASSERT_EQ(returned, 1u);
        EXPECT_EQ(reinterpret_cast<const JOB_INFO_1W*>(one.data())->JobId, b);
        EXPECT_EQ(reinterpret_cast<const JOB_INFO_1W*>(one.data())->Position, 2u);

        // The first job printed, the second cancelled.
        ASSERT_TRUE(EndDocPrinter(first));
        // An aborted job leaves the queue on both printers; the attribute holds back printed jobs
        // only.
        ASSERT_TRUE(AbortPrinter(second));
        ASSERT_TRUE(EndDocPrinter(other));
        std::vector<BYTE> after(2048);
        ASSERT_TRUE(EnumJobsW(first, 0, 10, 1, after.data(), 2048, &needed, &returned)) << GetLastError();
        // Either the printed job alone is left, or nothing.
        ASSERT_EQ(returned, keep ? 1u : 0u);
        if (keep) {
            const auto& kept = *reinterpret_cast<const JOB_INFO_1W*>(after.data());
            EXPECT_EQ(kept.JobId, a);
            EXPECT_TRUE(kept.Status & JOB_STATUS_PRINTED);
        }
    }
}

TEST_F(JobsTest, EnumJobsReadsTheListSharedByEveryProcess)
{
    HANDLE printer = Open(PRINTER_ACCESS_USE);
    const DWORD job = Start(printer, u"Left by another run");
    ASSERT_NE(job, 0u);
    ASSERT_TRUE(Write(printer, "abc"));
    // The handle is dropped without ClosePrinter on purpose: closing would end the document, and
    // the job would no longer be one that is being written.
    opened_.clear();
    Reload();  // this process forgets its jobs; the list still has the one being written
    HANDLE again = Open(PRINTER_ACCESS_USE);
    DWORD needed = 0, returned = 0;
    std::vector<BYTE> buffer(2048);
    ASSERT_TRUE(EnumJobsW(again, 0, 10, 2, buffer.data(), 2048, &needed, &returned)) << GetLastError();
    // After the reload this process has started no job itself, so the entry must come from the
    // shared list, with its names and position intact.
    ASSERT_EQ(returned, 1u);
    const auto& listed = *reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
    EXPECT_EQ(listed.JobId, job);
    EXPECT_EQ(std::u16string(listed.pDocument), u"Left by another run");
    EXPECT_EQ(std::u16string(listed.pPrinterName), spool_test::kPrinter);
    EXPECT_EQ(std::u16string(listed.pUserName), u"PrintUser");
    EXPECT_EQ(listed.Position, 1u);
}

TEST_F(JobsTest, EnumJobsRefusesWhatItCannotAnswer)
{
    HANDLE printer = Open(PRINTER_ACCESS_USE);
    DWORD needed = 0, returned = 0;
    // Each call has one thing wrong: a level other than 1 and 2, no place for the needed size, and
    // no handle.
    EXPECT_FALSE(EnumJobsW(printer, 0, 1, 3, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
    EXPECT_FALSE(EnumJobsW(printer, 0, 1, 1, nullptr, 0, nullptr, &returned));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(EnumJobsW(nullptr, 0, 1, 1, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
