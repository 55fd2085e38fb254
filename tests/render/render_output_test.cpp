// The output buffer and the spooler sink: small writes wait in the 512-byte buffer, which is
// flushed before an append would fill it; large writes go straight through after the waiting
// bytes; a spooler write that fails or reports success with nothing written marks the document
// failed and makes the calls that need the spooler return FALSE, without looping; cancelled
// output is dropped and reported as success. The sink is exercised on a PDEV record of its own
// (render_output.cpp is compiled into this test) and then through whole jobs.
#include <memory>

#include "render_fixture.h"
#include "render_job.h"

namespace {

class OutputBufferTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Install(Options());
        pdev_ = std::make_unique<RenderPdev>();
        pdev_->printer = printer_;
        pdev_->outputBuffer = storage_;
        pdev_->outputCapacity = 512;
    }

    BOOL Write(size_t count, BYTE value = 'x')
    {
        std::vector<BYTE> bytes(count, value);
        return Rnd_BufferedWrite(pdev_.get(), bytes.data(), bytes.size());
    }

    std::unique_ptr<RenderPdev> pdev_;
    BYTE storage_[512] = {};
};

TEST_F(OutputBufferTest, SmallWritesWaitUntilTheBufferWouldFill)
{
    ASSERT_TRUE(Write(511));
    EXPECT_EQ(pdev_->outputWaiting, 511u);
    EXPECT_EQ(SpooledBytes(), 0u);
    ASSERT_TRUE(Write(1));  // 511 + 1 would fill the buffer: the 511 go first
    EXPECT_EQ(SpooledBytes(), 511u);
    EXPECT_EQ(pdev_->outputWaiting, 1u);
    ASSERT_TRUE(Rnd_FlushOutputBuffer(pdev_.get()));
    EXPECT_EQ(SpooledBytes(), 512u);
    EXPECT_EQ(pdev_->outputWaiting, 0u);
}

TEST_F(OutputBufferTest, LargeWriteFollowsTheWaitingBytesInTwoSpoolerWrites)
{
    ASSERT_TRUE(Write(100, 'a'));
    // The second spooler write fails: the first held exactly the 100 waiting bytes.
    platform::SetWritePrinterFault({platform::WritePrinterFault::Kind::Fail, 1, 0, 29});
    EXPECT_FALSE(Write(600, 'b'));
    EXPECT_EQ(SpooledBytes(), 100u);
    EXPECT_NE(pdev_->jobFlags & JobFlag::WriteFailed, 0u);
}

TEST_F(OutputBufferTest, LargeWriteAfterWaitingBytesKeepsTheOrder)
{
    ASSERT_TRUE(Write(100, 'a'));
    ASSERT_TRUE(Write(600, 'b'));
    EXPECT_EQ(pdev_->outputWaiting, 0u);
    const std::vector<uint8_t> bytes = JobBytes();
    ASSERT_EQ(bytes.size(), 700u);
    EXPECT_EQ(bytes[99], 'a');
    EXPECT_EQ(bytes[100], 'b');
}

TEST_F(OutputBufferTest, SpoolerFailureEndsTheDocumentsOutput)
{
    struct Case {
        const char* name;
        platform::WritePrinterFault fault;
    } cases[] = {
        {"write fails", {platform::WritePrinterFault::Kind::Fail, 0, 0, 29}},
        {"write reports success with 0 bytes", {platform::WritePrinterFault::Kind::Short, 0, 0, 29}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pdev_->jobFlags = 0;
        pdev_->outputWaiting = 0;
        platform::SetWritePrinterFault(c.fault);
        ASSERT_TRUE(Write(300));
        EXPECT_FALSE(Rnd_FlushOutputBuffer(pdev_.get()));
        EXPECT_NE(pdev_->jobFlags & JobFlag::WriteFailed, 0u);
        // Later small writes are only buffered; anything that needs the spooler fails.
        platform::SetWritePrinterFault({});
        EXPECT_TRUE(Write(10));
        EXPECT_FALSE(Rnd_FlushOutputBuffer(pdev_.get()));
        EXPECT_FALSE(Write(600));
        EXPECT_EQ(SpooledBytes(), 0u);
    }
}

TEST_F(OutputBufferTest, ShortWritesAreContinuedUntilAllBytesAreOut)
{
    platform::SetWritePrinterFault({platform::WritePrinterFault::Kind::Short, 0, 7, 29});
    ASSERT_TRUE(Write(600));
    EXPECT_EQ(SpooledBytes(), 600u);
    EXPECT_EQ(pdev_->jobFlags, 0u);
}

TEST_F(OutputBufferTest, CancelledOutputIsDroppedAsSuccess)
{
    pdev_->outputCancelled = 1;
    EXPECT_TRUE(Write(300));
    EXPECT_TRUE(Rnd_FlushOutputBuffer(pdev_.get()));
    EXPECT_TRUE(Write(2000));
    EXPECT_EQ(SpooledBytes(), 0u);
    EXPECT_EQ(pdev_->jobFlags, 0u);
}

// Whole jobs: the DDI call that saw the failure reports it.
TEST_F(RenderTest, SpoolerFailureFailsTheCallThatSawIt)
{
    struct Case {
        const char* name;
        platform::WritePrinterFault::Kind kind;
        DWORD afterWrites;
        const char* failedCall;
        int pagesSent;
    } cases[] = {
        {"first page", platform::WritePrinterFault::Kind::Fail, 0, "DrvSendPage", 0},
        {"zero bytes written", platform::WritePrinterFault::Kind::Short, 0, "DrvSendPage", 0},
        // The PJL job header and the first page fill the output buffer six times.
        {"second page", platform::WritePrinterFault::Kind::Fail, 6, "DrvSendPage", 1},
    };
    Install(Options());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::SetWritePrinterFault({c.kind, c.afterWrites, 0, 29});
        platform::engine::PrintJob job = Job(Options());
        const platform::engine::PrintReport report = platform::engine::PrintDocument(EmptyPages(3), job);
        EXPECT_FALSE(report.ok);
        EXPECT_EQ(report.failedCall, c.failedCall) << report.error;
        EXPECT_EQ(report.pagesSent, c.pagesSent);
    }
}

TEST_F(RenderTest, FailureAtTheLastFlushFailsEndDoc)
{
    Install(Options());
    platform::engine::DriverSession session;
    std::vector<BYTE> devmode = DevMode(Options());
    ASSERT_TRUE(Open(session, &devmode)) << session.Error();
    ASSERT_TRUE(session.StartDoc(u"doc", jobId_));
    ASSERT_TRUE(session.PrintPage(EmptyPages(1).pages[0], 1));
    platform::SetWritePrinterFault({platform::WritePrinterFault::Kind::Fail, 0, 0, 29});
    EXPECT_FALSE(session.EndDoc());
    EXPECT_EQ(session.FailedCall(), "DrvEndDoc");
}

}  // namespace
