// Overlay forms through whole jobs: a form job writes its first page after the header of the
// file it is handed (cutting off what an older form left there) and prints nothing; a later job
// defines the registered form once and executes it on its pages. Registered paths that do not
// name a valid form file, or name one whose page data is damaged, leave the pages without it.
#include <cstring>

#include "devmode/user_registry.h"
#include "driver_escape.h"
#include "render_fixture.h"
#include "win/advapi32.h"

namespace {

class FormTest : public RenderTest {
protected:
    // A form file header: magic, version, header size, zeros, then the name.
    static std::vector<BYTE> Header(WORD version, WORD size)
    {
        std::vector<BYTE> header(size == 96 || size == 224 ? size : 224, 0);
        std::memcpy(header.data(), "ZLF1", 4);
        header[4] = static_cast<BYTE>(version);
        header[6] = static_cast<BYTE>(size);
        std::memcpy(header.data() + 16, "Logo", 4);
        return header;
    }

    static std::string Host(std::u16string_view path)
    {
        std::string host;
        EXPECT_TRUE(platform::MapWindowsPath(path, host));
        return host;
    }

    static void WriteHostFile(std::u16string_view path, const std::vector<BYTE>& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(Host(path)).parent_path());
        std::ofstream(Host(path), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    static std::vector<BYTE> ReadHostFile(std::u16string_view path)
    {
        std::ifstream in(Host(path), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Registers `path` as the user's form 1 of the printer.
    void Register(std::u16string_view path)
    {
        DRIVER_INFO_1W* info = nullptr;
        DWORD needed = 0;
        GetPrinterDriverW(printer_, nullptr, 1, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        ASSERT_TRUE(GetPrinterDriverW(printer_, nullptr, 1, buffer.data(), needed, &needed));
        info = reinterpret_cast<DRIVER_INFO_1W*>(buffer.data());
        const std::u16string key =
            std::u16string(u"Software\\") + Mdl_VendorWord() + u"\\" + info->pName + u"\\" + printerName_;
        HKEY handle = nullptr;
        ASSERT_EQ(Mdl_CreateUserRegKey(nullptr, 0, key.c_str(), &handle), ERROR_SUCCESS);
        const std::u16string value(path);
        RegSetValueExW(handle, u"Form1", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * 2));
        const DWORD count = 1;
        RegSetValueExW(handle, u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4);
        RegCloseKey(handle);
    }

    pclxl::Stream PrintWithForm(int pages, int pagesPerSheet = 1,
                                const std::vector<std::pair<std::string, std::string>>& settings = {})
    {
        qelprint::JobOptions options = Options();
        options.overlay = "print";
        options.pagesPerSheet = pagesPerSheet;
        for (const auto& setting : settings) options.settings.push_back(setting);
        platform::engine::PrintJob job = Job(options);
        const platform::engine::PrintReport report = platform::engine::PrintDocument(EmptyPages(pages), job);
        EXPECT_TRUE(report.ok) << report.error;
        return pclxl::Decode(JobBytes());
    }

    static size_t Count(const pclxl::Stream& stream, const std::string& name, const std::string& streamName)
    {
        size_t count = 0;
        for (const pclxl::Operation& op : stream.operations)
            if (op.Name() == name && op.Find("StreamName") != nullptr &&
                op.Find("StreamName")->value.Text() == streamName)
                ++count;
        return count;
    }
};

constexpr char16_t kFormPath[] = u"C:\\Users\\forms\\logo.zlf";

TEST_F(FormTest, CapturedFormIsItsHeaderAndFirstPageAndPrintsUnderALaterJob)
{
    Install(Options());
    std::vector<BYTE> old = Header(2, 224);
    old.resize(224 + 5000, 0x5A);  // an older, longer form's data
    WriteHostFile(kFormPath, old);

    qelprint::JobOptions options = Options();
    options.overlay = "create";
    std::vector<BYTE> devmode = DevMode(options);
    {
        platform::engine::DriverSession session;
        ASSERT_TRUE(Open(session, &devmode)) << session.Error();
        HANDLE file = CreateFileW(kFormPath, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        ASSERT_EQ(SetFilePointer(file, 224, nullptr, FILE_BEGIN), 224u);
        LONGLONG handle = reinterpret_cast<intptr_t>(file);
        ASSERT_EQ(session.Escape(DriverEscape::SetFormCapture, 8, &handle, 0, nullptr), 1u);
        ASSERT_TRUE(session.StartDoc(u"form", jobId_));
        ASSERT_TRUE(session.PrintPage(EmptyPages(1).pages[0], 1));
        ASSERT_TRUE(session.PrintPage(EmptyPages(1).pages[0], 2));
        ASSERT_TRUE(session.EndDoc());
        EXPECT_EQ(Pdev(session)->formFile, -1);
    }
    EXPECT_EQ(SpooledBytes(), 0u);  // a form job prints nothing
    const std::vector<BYTE> form = ReadHostFile(kFormPath);
    ASSERT_GT(form.size(), 224u);
    EXPECT_LT(form.size(), 224u + 5000u);
    EXPECT_TRUE(std::equal(form.begin(), form.begin() + 224, old.begin()));
    const pclxl::Stream page = pclxl::DecodeFragment(std::vector<uint8_t>(form.begin() + 224, form.end()));
    ASSERT_TRUE(page.ok()) << page.errors.front();
    EXPECT_FALSE(page.operations.empty());
    for (const pclxl::Operation& op : page.operations) EXPECT_NE(op.Name(), "BeginPage");

    // A later job defines the form once, before its first page, and executes it on each page.
    Register(kFormPath);
    ClosePrinter(printer_);
    printer_ = nullptr;
    Install(Options());
    const pclxl::Stream stream = PrintWithForm(2);
    ASSERT_TRUE(stream.ok()) << stream.errors.front();
    EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
    EXPECT_EQ(Count(stream, "BeginStream", "O0"), 1u);
    EXPECT_EQ(Count(stream, "ExecStream", "O0"), 2u);

    // Spooled N-up: five pages on two 4-up sheets, the form once under each sheet.
    ClosePrinter(printer_);
    printer_ = nullptr;
    Install(Options());
    const pclxl::Stream sheets = PrintWithForm(5, 4);
    ASSERT_TRUE(sheets.ok()) << sheets.errors.front();
    EXPECT_EQ(pclxl::CheckStream(sheets), std::vector<std::string>{});
    size_t begins = 0;
    for (const pclxl::Operation& op : sheets.operations) begins += op.Name() == "BeginPage" ? 1 : 0;
    EXPECT_EQ(begins, 2u);
    EXPECT_EQ(Count(sheets, "ExecStream", "O0"), 2u);
}

// The form prints on the pages its setting chooses (every page, the first, the even or the odd
// ones), under the page or, with the clip set back to the page, over it as the page's last drawing.
TEST_F(FormTest, FormPrintsOnThePagesItsSettingChoosesUnderOrOverThePage)
{
    Install(Options());
    std::vector<BYTE> form = Header(2, 224);
    form.insert(form.end(), {0xC0, 0x01, 0xF8, 0x03, 0x6A});  // SetColorSpace grey
    WriteHostFile(kFormPath, form);
    Register(kFormPath);
    struct Case {
        const char* overlay;
        const char* laying;
        std::vector<int> pages;  // the pages that execute the form
    } cases[] = {
        {"2", "0", {1, 2, 3, 4}}, {"3", "0", {1}}, {"4", "0", {2, 4}},
        {"5", "0", {1, 3}},       {"6", "0", {}},  {"4", "1", {2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "nOverlay " << c.overlay << ", nFormLaying " << c.laying);
        const pclxl::Stream stream = PrintWithForm(4, 1, {{"nOverlay", c.overlay}, {"nFormLaying", c.laying}});
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
        std::vector<int> pages;
        int page = 0;
        bool clipped = false, executed = false, placedAfter = false;
        for (const pclxl::Operation& op : stream.operations) {
            const std::string name = op.Name();
            if (name == "BeginPage") ++page, clipped = executed = placedAfter = false;
            if (name == "PushGS") clipped = false;
            if (name == "SetClipToPage") clipped = true;
            if (name == "ExecStream" && op.Find("StreamName") != nullptr &&
                op.Find("StreamName")->value.Text() == "O0") {
                pages.push_back(page);
                EXPECT_EQ(clipped, c.laying[0] == '1') << "page " << page;
                executed = true;
            }
            if (executed && name == "SetPageOrigin") placedAfter = true;
            // Under the page, the page's own placement follows the form; over it, nothing does.
            if (executed && name == "EndPage") {
                EXPECT_EQ(placedAfter, c.laying[0] == '0') << "page " << page;
            }
        }
        EXPECT_EQ(pages, c.pages);
        ClosePrinter(printer_);
        printer_ = nullptr;
        Install(Options());
    }
}

TEST_F(FormTest, RegisteredPathsThatNameNoValidFormAreNotDefined)
{
    Install(Options());
    std::vector<BYTE> v1 = Header(1, 96);
    v1.insert(v1.end(), {0xC0, 0x00, 0xF8, 0x2C, 0x7C});  // ubyte 0, attribute, SetColorSpace... a tiny page
    WriteHostFile(u"C:\\Users\\forms\\v1.zlf", v1);
    std::vector<BYTE> wrongSize = Header(2, 96);
    WriteHostFile(u"C:\\Users\\forms\\wrong.zlf", wrongSize);
    // A version-2 form with one whole operator (SetColorSpace grey); the same cut short inside the
    // attributes of a second one, whose stream stops the printer's interpreter and loses the rest
    // of the job; and one whose capture stopped after the header.
    std::vector<BYTE> sound = Header(2, 224);
    sound.insert(sound.end(), {0xC0, 0x01, 0xF8, 0x03, 0x6A});
    WriteHostFile(u"C:\\Users\\forms\\sound.zlf", sound);
    std::vector<BYTE> cut = sound;
    cut.insert(cut.end(), {0xC0, 0x01, 0xF8});
    WriteHostFile(u"C:\\Users\\forms\\cut.zlf", cut);
    WriteHostFile(u"C:\\Users\\forms\\empty.zlf", Header(2, 224));
    std::filesystem::create_directories(Host(u"C:\\Users\\forms\\folder.zlf"));
    struct Case {
        const char16_t* path;
        size_t defined;
    };
    const Case cases[] = {
        {u"C:\\Users\\forms\\v1.zlf", 1},      {u"C:\\Users\\.\\forms\\..\\forms\\v1.zlf", 1},
        {u"C:\\..\\Users\\forms\\v1.zlf", 0},                                      // above the drive's root
        {u"C:\\Users\\forms\\wrong.zlf", 0},                                       // version 2 with a 96-byte header
        {u"C:\\Users\\forms\\sound.zlf", 1},   {u"C:\\Users\\forms\\cut.zlf", 0},  // page data cut short
        {u"C:\\Users\\forms\\empty.zlf", 0},                                       // no page after the header
        {u"C:\\Users\\forms\\folder.zlf", 0},                                      // a folder
        {u"C:\\Users\\forms\\missing.zlf", 0}, {u"forms\\v1.zlf", 0},              // not an absolute path
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << wstr::ToUtf8(c.path));
        Register(c.path);
        const pclxl::Stream stream = PrintWithForm(1);
        EXPECT_EQ(Count(stream, "BeginStream", "O0"), c.defined);
        EXPECT_EQ(Count(stream, "ExecStream", "O0"), c.defined);
        ClosePrinter(printer_);
        printer_ = nullptr;
        Install(Options());
    }
}

}  // namespace
