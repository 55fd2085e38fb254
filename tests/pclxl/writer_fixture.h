// A writer connected to an in-memory sink and a host whose answers a test sets field by field,
// with helpers to read back what was written as bytes or as operations.
#pragma once

#include "memory_sink.h"
#include "pclxl_reader.h"
#include "pclxl_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace pclxl_test {

using pclxl::Bytes;

// Bytes from text such as "C0 01 F8 26".
inline Bytes Hex(const std::string& text)
{
    Bytes bytes;
    // The loop has no step of its own: a space moves it by one and a byte by two, so "C001" and
    // "C0 01" give the same bytes. Text that is not hexadecimal makes std::stoul throw, which
    // fails the test.
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

inline std::string ToHex(const Bytes& bytes)
{
    std::string text;
    // Two digits and the terminating zero need three characters.
    char buffer[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, "%02X", bytes[i]);
        // The space goes in front of every byte but the first, so no bytes give an empty string,
        // which tests compare with "" to show that nothing was written. Digits are upper case, and
        // expected texts must match that.
        text += (i ? " " : "") + std::string(buffer);
    }
    return text;
}

// Answers are read from the public fields at the time of each call, so a test can change them
// while the writer is already connected.
class FakeHost : public XlRenderHost {
public:
    const XlDocumentSettings& DocumentSettings() override { return settings; }
    int NupMode() override { return nupMode; }
    bool IsDriverBooklet() override { return booklet; }
    bool GetPageSettings(XlPageSettings& out) override
    {
        // The settings are copied out even when the answer is false, so a caller has to go by the
        // return value.
        out = pageSettings;
        return havePageSettings;
    }
    bool GetPagePaperName(const XlPageSettings& page, char (&key)[32], int& id) override
    {
        // An empty paperKey means that the page has no paper name; key and id are then left
        // untouched.
        if (paperKey.empty()) return false;
        // key is a reference to the array, so sizeof gives 32 and at most 31 characters are
        // copied.
        std::strncpy(key, paperKey.c_str(), sizeof key - 1);
        id = paperId;
        return true;
    }
    bool IsPageLongEdgeBinding(BYTE orientation) override { return longEdgeBinding; }
    int DefaultPaperId() override { return defaultPaperId; }
    const char* ModelItemKey(XlModelList list, int id) override
    {
        // The returned text belongs to the map entry and is valid only while that entry stays
        // unchanged; an unlisted id gives null.
        const auto it = items.find({list, id});
        return it == items.end() ? nullptr : it->second.c_str();
    }
    // This host knows no model sizes, so width and length are never set.
    bool ModelPaperSize(int id, SHORT& width, SHORT& length) override { return false; }
    bool ModelFeature(XlModelFeature feature) override
    {
        // Features other than these three are reported as absent, whatever the fields say.
        return (feature == XlModelFeature::FullBleed && fullBleed) ||
               (feature == XlModelFeature::MediaTypeDetail && mediaTypeDetail) ||
               (feature == XlModelFeature::BookletCentering && bookletCentering);
    }
    int TabPaperSetting() override { return tabPaperSetting; }
    const XlInterSheetView* InterSheetList() override { return interSheet; }
    bool IsOutputSizeAsPaper() override { return outputSizeAsPaper; }
    bool PaperSizeMatchesPageGeometry() override { return paperSizeMatches; }
    XlPageGeometry JobPageGeometry() override { return jobGeometry; }
    XlPageGeometry DevmodePageGeometry() override { return devmodeGeometry; }
    int OutPaperZoom() override { return outPaperZoom; }
    int ModelFlag() override { return modelFlag; }

    XlDocumentSettings settings{};
    int nupMode = 0;
    bool booklet = false;
    XlPageSettings pageSettings{};
    bool havePageSettings = false;
    std::string paperKey;
    int paperId = 0;
    bool longEdgeBinding = true;
    int defaultPaperId = -1;
    std::map<std::pair<XlModelList, int>, std::string> items;
    bool fullBleed = false, mediaTypeDetail = false, bookletCentering = false;
    int tabPaperSetting = 0;
    const XlInterSheetView* interSheet = nullptr;
    bool outputSizeAsPaper = true, paperSizeMatches = true;
    XlPageGeometry jobGeometry{}, devmodeGeometry{};
    int outPaperZoom = 100;
    int modelFlag = 0;
};

class WriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.settings.bScaleAuto = 1;
        // The resolution is fixed here for all tests of the fixture, and expected bytes such as 58
        // 02 (600) depend on it.
        Xl_InitWriter(xl, &sink, &host, 600, 600);
    }
    void TearDown() override { Xl_FreeWriter(xl); }

    // What was written since the last call.
    Bytes Take()
    {
        Bytes bytes;
        // Swapping with an empty vector hands over the bytes and clears the sink in one step, so
        // the next call sees only newer output.
        bytes.swap(sink.data);
        return bytes;
    }
    std::string TakeHex() { return ToHex(Take()); }
    // The operations written since the last call, decoded as a page fragment.
    std::vector<pclxl::Operation> TakeOperations()
    {
        // The bytes lack a stream header and session, so they are decoded as a fragment. A
        // decoding error marks the test as failed, but the operations found are still returned.
        const pclxl::Stream stream = pclxl::DecodeFragment(Take());
        EXPECT_TRUE(stream.ok()) << (stream.errors.empty() ? "" : stream.errors.front());
        return stream.operations;
    }

    // The writer keeps working with the sink and host passed to it, so both are declared before it
    // and are destroyed after it.
    pclxl::MemorySink sink;
    FakeHost host;
    XlWriter xl{};
};

}  // namespace pclxl_test
