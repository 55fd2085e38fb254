// Structure check of a decoded stream: where each operator may stand, its attributes against its
// table row, and the lengths of its embedded data (points, font and character blocks, raster rows,
// stored streams, whose contents are decoded and checked as page fragments).
#include "pclxl_reader.h"
#include "pclxl_tables.h"

#include <map>
#include <set>

namespace pclxl {
namespace {

// Walks the operations of a decoded stream once, in order, and collects faults as lines of text
// instead of stopping at the first. Each operation is checked for its attributes, its place and
// its data against the state left by the operations before it; Follow then opens or closes blocks,
// advances the raster and records stored streams. The session and page flags are the exception, as
// they change during the place check. When a stored stream ends, its bytes are decoded and given
// to a second checker in fragment mode. A checker serves one run, because nothing resets its
// state.
enum class Block { None, StreamDefinition, Image, RastPattern, FontHeader, Char };

// Geometry and progress of the raster being read: BeginRaster fills it and ReadRaster moves it on.
// rowBytes excludes the padding, and nextLine is the StartLine that the next block must state.
struct Raster {
    size_t rowBytes = 0;
    size_t height = 0;
    size_t nextLine = 0;
    Bytes seed;  // last row, for DeltaRow
};

class Checker {
public:
    // Fragment mode drops the demand for a closed session and, in CheckPlace, refuses frame and
    // session operators instead of tracking them.
    explicit Checker(bool fragment) : fragment_(fragment) {}

    std::vector<std::string> Run(const Stream& stream)
    {
        // A decoding fault ends the operation list early but keeps what was read before it. Those
        // operations are still checked, so one cut stream can also report an open block or an
        // unclosed session.
        for (const std::string& e : stream.errors) errors_.push_back("decoding " + e);
        for (size_t i = 0; i < stream.operations.size(); ++i) {
            index_ = i;
            Check(stream.operations[i]);
        }
        if (block_ != Block::None) Fault(nullptr, "stream ends inside an open block");
        // sawSession_ is needed beside inSession_ because a stream with no operations leaves
        // inSession_ false, just as a properly closed session does.
        if (!fragment_ && (inSession_ || !sawSession_)) Fault(nullptr, "stream ends without a closed session");
        return errors_;
    }

private:
    void Fault(const Operation* op, const std::string& message)
    {
        // A null operation means the end of the stream. Otherwise the message relies on index_,
        // which Run sets before it checks the operation.
        std::string where = op == nullptr ? "end" : "operation " + std::to_string(index_) + " " + op->Name();
        errors_.push_back(where + ": " + message);
    }

    void Check(const Operation& op)
    {
        // The pointer is dereferenced untested because DecodeOperators refuses an opcode without a
        // table row. A Stream assembled in another way must keep to that rule.
        const OperatorRow& row = *FindOperator(op.opcode);
        CheckAttributes(op, row);
        CheckPlace(op, row);
        CheckData(op, row);
        // Must come last: EndImage has to be checked while the Image block is still open, and
        // BeginImage before its own block opens.
        Follow(op);
    }

    void CheckAttributes(const Operation& op, const OperatorRow& row)
    {
        if (row.anyAttributes) return;
        std::set<std::string> seen;
        for (const Attribute& a : op.attributes) {
            const std::string name = AttributeName(a.id);
            // A repeated attribute matters beyond this message, since Operation::Find returns the
            // first match and the other checks would not see the later value.
            if (!seen.insert(name).second) Fault(&op, "attribute " + name + " given twice");
            auto listed = [&](const std::vector<std::string_view>& list) {
                for (std::string_view n : list)
                    if (n == name) return true;
                return false;
            };
            if (!listed(row.required) && !listed(row.optional) && !listed(row.oneOf))
                Fault(&op, "attribute " + name + " does not belong to this operator");
        }
        for (std::string_view name : row.required)
            if (op.Find(std::string(name)) == nullptr)
                Fault(&op, "required attribute " + std::string(name) + " missing");
        // The alternatives exclude each other, so none and two are both faults; the message gives
        // the number found.
        if (!row.oneOf.empty()) {
            int present = 0;
            for (std::string_view name : row.oneOf) present += op.Find(std::string(name)) != nullptr;
            if (present != 1)
                Fault(&op, "needs exactly one of its alternative attributes, has " + std::to_string(present));
        }
    }

    void CheckPlace(const Operation& op, const OperatorRow& row)
    {
        const std::string name = op.Name();
        const Block expected = ExpectedBlock(name);
        // An open block admits just its own Read and End operators. Inside an image ReadImage
        // expects Image and passes, while SetColorSpace or another BeginImage expects None and is
        // reported.
        if (block_ != Block::None && expected != block_) {
            Fault(&op, "stands inside an open block");
            return;
        }
        // Here block_ is either None or the expected block, so this catches a Read or End operator
        // that comes with no block open.
        if (expected != Block::None && block_ != expected) {
            Fault(&op, "stands outside its block");
            return;
        }
        // A fragment carries no session or page of its own, so the flags below would be false
        // throughout and page operators would all be reported.
        if (fragment_) {
            if (row.context == Context::Frame || row.context == Context::Session)
                Fault(&op, "does not belong in a page fragment");
            return;
        }
        switch (row.context) {
        case Context::Frame: CheckFrame(op, name); break;
        case Context::Session:
            if (!dataSourceOpen_ || inPage_) Fault(&op, "must stand in the session, outside pages");
            break;
        case Context::Page:
            if (!inPage_) Fault(&op, "must stand inside a page");
            break;
        case Context::Anywhere:
            if (!dataSourceOpen_) Fault(&op, "must stand inside the session");
            break;
        }
    }

    // Updates the session and page flags as well as checking them. A flag takes its new value even
    // after a fault, so the operators that follow are judged as if this one had stood correctly.
    void CheckFrame(const Operation& op, const std::string& name)
    {
        if (name == "BeginSession") {
            // sawSession_ stays true after EndSession, which is how a second session is noticed
            // once the first has closed.
            if (inSession_ || sawSession_) Fault(&op, "second session");
            inSession_ = sawSession_ = true;
        } else if (name == "OpenDataSource") {
            if (!inSession_ || dataSourceOpen_) Fault(&op, "data source opened outside the session or twice");
            dataSourceOpen_ = true;
        } else if (name == "BeginPage") {
            if (!dataSourceOpen_ || inPage_) Fault(&op, "page begins outside the data source or inside a page");
            inPage_ = true;
        } else if (name == "EndPage") {
            if (!inPage_) Fault(&op, "page ends without a page");
            inPage_ = false;
        } else if (name == "CloseDataSource") {
            if (!dataSourceOpen_ || inPage_) Fault(&op, "data source closed while not open or inside a page");
            dataSourceOpen_ = false;
        } else if (name == "EndSession") {
            if (!inSession_ || dataSourceOpen_) Fault(&op, "session ends while not open or with its data source open");
            inSession_ = false;
        }
    }

    // Gives the block that must already be open for an operator. The Begin operators fall through
    // to None, because they have to stand outside every block.
    static Block ExpectedBlock(const std::string& name)
    {
        if (name == "ReadStream" || name == "EndStream") return Block::StreamDefinition;
        if (name == "ReadImage" || name == "EndImage") return Block::Image;
        if (name == "ReadRastPattern" || name == "EndRastPattern") return Block::RastPattern;
        if (name == "ReadFontHeader" || name == "EndFontHeader") return Block::FontHeader;
        if (name == "ReadChar" || name == "EndChar") return Block::Char;
        return Block::None;
    }

    void CheckData(const Operation& op, const OperatorRow& row)
    {
        const std::string name = op.Name();
        // Whether these path operators carry data depends on their attributes, so the fixed data
        // rule of the table row is not applied to them.
        if (name == "LinePath" || name == "LineRelPath" || name == "BezierPath" || name == "BezierRelPath") {
            CheckPoints(op);
            return;
        }
        if (row.data == DataRule::Required && !op.hasData) Fault(&op, "embedded data missing");
        if (row.data == DataRule::None && op.hasData) Fault(&op, "embedded data where none belongs");
        // An absent length attribute reads as 0, so it is reported as a mismatch when the data is
        // not empty. Missing data is left to the rule above, which avoids a second message.
        auto sameLength = [&](const char* attribute) {
            if (op.hasData && op.Number(attribute) != static_cast<double>(op.data.size()))
                Fault(&op, std::string(attribute) + " " + std::to_string(static_cast<long long>(op.Number(attribute))) +
                               " differs from the data length " + std::to_string(op.data.size()));
        };
        if (name == "ReadFontHeader") sameLength("FontHeaderLength");
        if (name == "ReadChar") sameLength("CharDataSize");
        if (name == "ReadStream") sameLength("StreamDataLength");
        if (name == "Text") {
            // Without TextData the count is 0, so a spacing array that has elements is then
            // reported.
            const double count =
                op.Find("TextData") ? static_cast<double>(op.Find("TextData")->value.elements.size()) : 0;
            for (const char* spacing : {"XSpacingData", "YSpacingData"})
                if (const Attribute* a = op.Find(spacing); a && static_cast<double>(a->value.elements.size()) != count)
                    Fault(&op, std::string(spacing) + " count differs from the text's");
        }
        if (name == "SetColorSpace" && (op.Find("PaletteData") != nullptr) != (op.Find("PaletteDepth") != nullptr))
            Fault(&op, "PaletteData and PaletteDepth must come together");
    }

    // A path operator takes one of two forms: EndPoint with no embedded data, or a point type and
    // a number of points with the coordinates embedded.
    void CheckPoints(const Operation& op)
    {
        if (op.Find("EndPoint") != nullptr) {
            if (op.hasData) Fault(&op, "embedded data beside EndPoint");
            return;
        }
        if (op.Find("PointType") == nullptr) Fault(&op, "required attribute PointType missing");
        if (!op.hasData) {
            Fault(&op, "point data missing");
            return;
        }
        const int type = static_cast<int>(op.Number("PointType"));
        // Bytes for one coordinate: one for types 0 and 1, two for types 2 and 3. An unknown type
        // gives 0, so any data it brings is reported for its length too.
        const size_t perValue = type == 0 || type == 1 ? 1 : type == 2 || type == 3 ? 2 : 0;
        if (perValue == 0) Fault(&op, "PointType " + std::to_string(type) + " is not a point type");
        // Each point has two coordinates, so 5 points of type 2 need 5 * 2 * 2 = 20 bytes.
        const size_t expected = static_cast<size_t>(op.Number("NumberOfPoints")) * 2 * perValue;
        if (op.data.size() != expected)
            Fault(&op,
                  "point data of " + std::to_string(op.data.size()) + " bytes, expected " + std::to_string(expected));
    }

    // Follows blocks, raster geometry and stored streams.
    void Follow(const Operation& op)
    {
        const std::string name = op.Name();
        // Kept for BeginRaster, which gives a directly mapped pixel three components when this is
        // set.
        if (name == "SetColorSpace") rgb_ = op.Number("ColorSpace") == 2;
        if (name == "BeginStream") {
            block_ = Block::StreamDefinition;
            streamName_ = op.Find("StreamName") ? op.Find("StreamName")->value.Text() : "";
            // The bytes of an earlier definition must go, or they would stand in front of this
            // one.
            streamData_.clear();
        } else if (name == "ReadStream") {
            // A definition may be spread over several ReadStream operators, so it can be decoded
            // only when EndStream arrives.
            streamData_.insert(streamData_.end(), op.data.begin(), op.data.end());
        } else if (name == "EndStream") {
            block_ = Block::None;
            CheckStoredStream(op);
        } else if (name == "ExecStream" || name == "RemoveStream") {
            const std::string streamName = op.Find("StreamName") ? op.Find("StreamName")->value.Text() : "";
            // A name becomes known at its EndStream and is forgotten at RemoveStream, so using or
            // removing it after that is a fault.
            if (streams_.count(streamName) == 0) Fault(&op, "stream '" + streamName + "' is not defined");
            if (name == "RemoveStream") streams_.erase(streamName);
        } else if (name == "BeginImage" || name == "BeginRastPattern") {
            block_ = name == "BeginImage" ? Block::Image : Block::RastPattern;
            BeginRaster(op);
        } else if (name == "ReadImage" || name == "ReadRastPattern") {
            ReadRaster(op);
        } else if (name == "EndImage" || name == "EndRastPattern") {
            block_ = Block::None;
        } else if (name == "BeginFontHeader") {
            block_ = Block::FontHeader;
        } else if (name == "BeginChar") {
            block_ = Block::Char;
        } else if (name == "EndFontHeader" || name == "EndChar") {
            block_ = Block::None;
        }
    }

    // Treats the collected bytes as a complete stream with a header line of its own. A stream
    // defined inside it comes back here through the inner checker, one level deeper.
    void CheckStoredStream(const Operation& op)
    {
        const Stream inner = Decode(streamData_);
        // The comparison has no line feed because Decode leaves it out of the header.
        if (inner.header != ") HP-PCL XL;2;1") Fault(&op, "stored stream '" + streamName_ + "' lacks its header line");
        // The inner decoding errors come back through this call as well, since Run copies them
        // first; reporting them separately would double them.
        for (const std::string& e : CheckPageFragment(inner)) Fault(&op, "stored stream '" + streamName_ + "': " + e);
        // Stored even when faults were found, so a later ExecStream is not reported as undefined
        // on top of them. A repeated name replaces the earlier bytes.
        streams_[streamName_] = streamData_;
    }

    void BeginRaster(const Operation& op)
    {
        // Bits of one component, indexed by ColorDepth 0, 1 and 2.
        static constexpr size_t kDepthBits[] = {1, 4, 8};
        const size_t depth = static_cast<size_t>(op.Number("ColorDepth"));
        if (depth > 2) {
            Fault(&op, "ColorDepth " + std::to_string(depth) + " unknown");
            // Clears the previous raster, so the blocks that follow are not measured against its
            // geometry.
            raster_ = {};
            return;
        }
        const bool direct = op.Number("ColorMapping") == 0;
        const size_t bits = kDepthBits[depth] * (direct && rgb_ ? 3 : 1);
        raster_ = {};
        // Rounds up to whole bytes. Ten direct RGB pixels at depth 2 take 10 * 24 = 240 bits, or
        // 30 bytes; ten one-bit pixels take (10 + 7) / 8 = 2 bytes.
        raster_.rowBytes = (static_cast<size_t>(op.Number("SourceWidth")) * bits + 7) / 8;
        raster_.height = static_cast<size_t>(op.Number("SourceHeight"));
    }

    void ReadRaster(const Operation& op)
    {
        const size_t start = static_cast<size_t>(op.Number("StartLine"));
        const size_t rows = static_cast<size_t>(op.Number("BlockHeight"));
        // Blocks must follow each other without gap or overlap: after a first block of 16 rows the
        // next StartLine is 16.
        if (start != raster_.nextLine)
            Fault(&op, "StartLine " + std::to_string(start) + " does not continue the raster");
        if (start + rows > raster_.height) Fault(&op, "block reaches past the raster's height");
        // Continues from the line the block states, even after a fault, so one gap is not reported
        // again for each later block.
        raster_.nextLine = start + rows;
        // A row of 30 bytes takes 32 and a row of 32 stays at 32.
        const size_t padded = (raster_.rowBytes + 3) / 4 * 4;  // raster rows are padded to 32 bits
        const int mode = static_cast<int>(op.Number("CompressMode"));
        std::string error;
        // Every row becomes the seed of a DeltaRow row that follows, whatever its compression.
        auto lastRowOf = [&](const Bytes& unpacked) {
            // Takes the last row without its padding: with 30 bytes padded to 32, the range runs
            // from 32 bytes before the end to 2 before it. With no rows there is no last row, and
            // the range would start before the data.
            if (rows != 0) raster_.seed.assign(unpacked.end() - padded, unpacked.end() - (padded - raster_.rowBytes));
        };
        if (mode == 0) {
            // The length must match before the last row is taken, because lastRowOf counts back
            // from the end and would pick the wrong bytes.
            if (op.data.size() != rows * padded)
                Fault(&op, "uncompressed block of " + std::to_string(op.data.size()) + " bytes, expected " +
                               std::to_string(rows * padded));
            else lastRowOf(op.data);
        }
        if (mode == 1) {
            const auto unpacked = UnpackBits(op.data.data(), op.data.size(), rows * padded);
            if (!unpacked) Fault(&op, "RLE block does not unpack to " + std::to_string(rows) + " rows");
            else lastRowOf(*unpacked);
        }
        if (mode == 3) {
            // DeltaRow is decoded with the unpadded row length, unlike the two modes above. The
            // seed left by the previous block goes in, so the row sequence carries on across
            // blocks.
            const auto decoded = DecodeDeltaRowBlock(op.data, raster_.rowBytes, rows, raster_.seed, error);
            if (!decoded) Fault(&op, "DeltaRow block: " + error);
            else if (!decoded->empty()) raster_.seed = decoded->back();
        }
        if (mode < 0 || mode > 3) Fault(&op, "CompressMode " + std::to_string(mode) + " unknown");
    }

    bool fragment_;
    std::vector<std::string> errors_;
    size_t index_ = 0;
    bool inSession_ = false, sawSession_ = false, dataSourceOpen_ = false, inPage_ = false;
    bool rgb_ = false;
    Block block_ = Block::None;
    Raster raster_;
    std::string streamName_;
    Bytes streamData_;
    // Stored streams by name, as defined and not yet removed at the current operation.
    std::map<std::string, Bytes> streams_;
};

}  // namespace

// Each call builds its own Checker, so no flags or stored streams carry over from one stream to
// the next.
std::vector<std::string> CheckStream(const Stream& stream) { return Checker(false).Run(stream); }

std::vector<std::string> CheckPageFragment(const Stream& fragment) { return Checker(true).Run(fragment); }

}  // namespace pclxl
