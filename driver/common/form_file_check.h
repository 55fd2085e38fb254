// The check of an overlay form file as a whole, before a job prints over it: the header that
// identifies the file, then the page data, the PCL XL operators of one captured page, read token
// by token so that a file cut short or holding a damaged record is told from a sound one. It reads
// bytes only; opening the file and finding the registered form are the caller's.
#pragma once

#include <cstddef>
#include <string>

#include "win/types.h"

// Version 1 files have a 96-byte header, version 2 files a 224-byte one; the page data follows.
constexpr size_t kFormHeaderV1Bytes = 96;
constexpr size_t kFormHeaderV2Bytes = 224;
// The page data of a form is one page's operators; anything beyond this is not a form.
constexpr size_t kFormDataBytesMax = size_t{64} << 20;
// The bytes of a form file worth reading for its check: the larger header, the most page data and
// one byte more, so that a larger file shows as one.
constexpr size_t kFormFileBytesMax = kFormHeaderV2Bytes + kFormDataBytesMax + 1;

enum class FormFileCheck {
    Sound,
    NotAForm,  // no form file's identification: the magic, then version 1 or 2 with its header size
    Damaged,   // identified, but cut short, empty, too large or holding a record a page cannot hold
};

// The header size the first eight of `size` bytes name: kFormHeaderV1Bytes or kFormHeaderV2Bytes
// after the magic and the version that has it; 0 when they are no form file's identification.
size_t Frm_FormHeaderBytes(const BYTE* bytes, size_t size);

// What the `size` bytes of a form file are. For a damaged one, `reason` says what is wrong and at
// which byte of the file (a header cut short, no page data, a tag the protocol does not have, a
// value, attribute or data block cut off or out of place, an image, pattern, font, character or
// stream left open, an operator that cannot run inside a page, a graphics state popped that the
// page did not push or left pushed, a font downloaded and not removed by the end: a recorded page
// removes its fonts last, so that a page cut short after its first font download shows).
FormFileCheck Frm_CheckFormFile(const BYTE* bytes, size_t size, std::string& reason);
