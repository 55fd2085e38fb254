// PackBits and DeltaRow row encoders. Both write into the caller's buffer and stop with
// kXlRowDoesNotFit before passing its capacity, so the caller can send the row another way.
#include "xl_rows.h"

namespace {

// Longest run either format describes with one count or command.
constexpr size_t kMaxPackBitsRun = 128;
constexpr size_t kMaxDeltaRun = 8;
// Offsets up to 30 fit the command byte; 31 announces extension bytes.
constexpr size_t kOffsetInCommand = 31;

class Output {
public:
    Output(BYTE* out, size_t capacity) : out_(out), capacity_(capacity) {}
    void Put(BYTE b)
    {
        if (used_ < capacity_) out_[used_] = b;
        ++used_;
    }
    void Put(const BYTE* bytes, size_t count)
    {
        for (size_t i = 0; i < count; ++i) Put(bytes[i]);
    }
    size_t Result() const { return used_ <= capacity_ ? used_ : kXlRowDoesNotFit; }
    bool Full() const { return used_ > capacity_; }

private:
    BYTE* out_;
    size_t capacity_;
    size_t used_ = 0;
};

void PutDeltaCommand(Output& out, size_t count, size_t offset)
{
    const size_t inCommand = offset < kOffsetInCommand ? offset : kOffsetInCommand;
    out.Put(static_cast<BYTE>(((count - 1) << 5) | inCommand));
    if (offset < kOffsetInCommand) return;
    // The rest of the offset as bytes added up; 255 means another byte follows.
    size_t rest = offset - kOffsetInCommand;
    if (rest >= 255) {
        const size_t full = (rest - 255) / 255 + 1;
        for (size_t i = 0; i < full; ++i) out.Put(0xFF);
        rest -= 255 * full;
    }
    out.Put(static_cast<BYTE>(rest));
}

}  // namespace

// A literal stops before a repeated pair and a repeat may be only two bytes long, so the worst
// row alternates pairs: three bytes out for two in, and two for a last single byte.
size_t Xl_PackBitsBound(size_t length) { return length + (length + 1) / 2 + 1; }

size_t Xl_PackBitsEncode(BYTE* out, size_t capacity, const BYTE* row, size_t length)
{
    if (out == nullptr || row == nullptr || length == 0) return 0;
    Output output(out, capacity);
    size_t i = 0;
    while (i + 1 < length && !output.Full()) {
        size_t run = 1;
        if (row[i + 1] == row[i]) {
            while (i + run < length && run < kMaxPackBitsRun && row[i + run] == row[i]) ++run;
            output.Put(static_cast<BYTE>(1 - static_cast<int>(run)));
            output.Put(row[i]);
        } else {
            // A literal ends before a byte equal to its predecessor, which then starts a repeat.
            while (i + run < length && run < kMaxPackBitsRun && row[i + run] != row[i + run - 1]) ++run;
            output.Put(static_cast<BYTE>(run - 1));
            output.Put(row + i, run);
        }
        i += run;
    }
    if (i + 1 == length) {
        output.Put(0);
        output.Put(row[i]);
    }
    return output.Result();
}

size_t Xl_DeltaRowBound(size_t length) { return length + (length + kMaxDeltaRun - 1) / kMaxDeltaRun + 2; }

size_t Xl_DeltaRowEncodeFirst(const BYTE* row, BYTE* out, size_t capacity, size_t length)
{
    if (out == nullptr || row == nullptr) return 0;
    Output output(out, capacity);
    for (size_t start = 0; start < length && !output.Full(); start += kMaxDeltaRun) {
        const size_t count = length - start < kMaxDeltaRun ? length - start : kMaxDeltaRun;
        PutDeltaCommand(output, count, 0);
        output.Put(row + start, count);
    }
    return output.Result();
}

size_t Xl_DeltaRowEncode(const BYTE* row, const BYTE* seed, BYTE* out, size_t capacity, size_t length)
{
    if (out == nullptr || row == nullptr || seed == nullptr) return 0;
    Output output(out, capacity);
    size_t previousEnd = 0;
    size_t i = 0;
    while (i < length && !output.Full()) {
        if (row[i] == seed[i]) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < length && i - start < kMaxDeltaRun && row[i] != seed[i]) ++i;
        PutDeltaCommand(output, i - start, start - previousEnd);
        output.Put(row + start, i - start);
        previousEnd = i;
    }
    return output.Result();
}
