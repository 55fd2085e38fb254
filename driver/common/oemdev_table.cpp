// Everything generated from oemdev_fields.def: the compile-time pins of the OEMDEV layout, the
// compiled-in default record and the settings-key table.
#include "oemdev_table.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <utility>

#include "oemdev_checksum.h"

namespace {

using namespace OemKeyFlag;

// The declared type of a member path such as sizPaper.cx or SubTTFontName[3].
#define OEMDEV_TYPE_OF(member) std::remove_reference_t<decltype(std::declval<OEMDEV&>().member)>

// ---- Layout: each line's offset and type, then the lines together covering every byte once.

#define OEMDEV_PIN(offset, member, type)                                                                               \
    static_assert(offsetof(OEMDEV, member) == (offset), "OEMDEV." #member ": offset");                                 \
    static_assert(std::is_same_v<OEMDEV_TYPE_OF(member), type>, "OEMDEV." #member ": type");
#define OEMDEV_FIELD(offset, member, type, builtin, flags) OEMDEV_PIN(offset, member, type)
#define OEMDEV_FIELD_KEYED(offset, member, type, builtin, flags, key) OEMDEV_PIN(offset, member, type)
#define OEMDEV_RESERVED(offset, member, type) OEMDEV_PIN(offset, member, type)
#include "oemdev_fields.def"
#undef OEMDEV_FIELD
#undef OEMDEV_FIELD_KEYED
#undef OEMDEV_RESERVED

struct ByteRun {
    size_t offset;
    size_t size;
};

constexpr ByteRun kLayout[] = {
#define OEMDEV_FIELD(offset, member, type, builtin, flags) {offset, sizeof(type)},
#define OEMDEV_FIELD_KEYED(offset, member, type, builtin, flags, key) {offset, sizeof(type)},
#define OEMDEV_RESERVED(offset, member, type) {offset, sizeof(type)},
#include "oemdev_fields.def"
#undef OEMDEV_FIELD
#undef OEMDEV_FIELD_KEYED
#undef OEMDEV_RESERVED
};

// The offset at which the lines stop following each other without gap or overlap; the record
// size when they cover it exactly. A failing assertion shows the offset to look at.
constexpr size_t FirstLayoutBreak()
{
    size_t expected = 0;
    for (const ByteRun& run : kLayout) {
        if (run.offset != expected) return expected;
        expected += run.size;
    }
    return expected;
}
static_assert(FirstLayoutBreak() == sizeof(OEMDEV), "oemdev_fields.def leaves a gap or overlap here");

// ---- The built-in record, assembled as a little-endian byte image at compile time.

using RecordImage = std::array<BYTE, sizeof(OEMDEV)>;

// Called only when a built-in value does not fit its field; being non-constexpr, it turns the
// mistake into a compile error.
void BuiltInValueDoesNotFitItsField() {}

template <typename Field, typename Value>
constexpr void PutBuiltIn(RecordImage& image, size_t offset, const Value& value)
{
    if constexpr (std::is_integral_v<Field> && std::is_integral_v<Value>) {
        if (!std::in_range<Field>(value)) BuiltInValueDoesNotFitItsField();
        auto bits = static_cast<std::make_unsigned_t<Field>>(value);
        for (size_t i = 0; i < sizeof(Field); ++i) image[offset + i] = static_cast<BYTE>(bits >> (8 * i));
    } else if constexpr (std::is_array_v<Field> && std::is_integral_v<Value>) {
        if (value != 0) BuiltInValueDoesNotFitItsField();  // arrays take 0 (zero-filled) or text
    } else {
        // Text: a char field takes a "..." literal, a WCHAR field a u"..." literal, NUL included.
        using Unit = std::remove_extent_t<Field>;
        static_assert(std::is_same_v<std::remove_cv_t<std::remove_extent_t<Value>>, Unit>,
                      "text of the wrong width for its field");
        if (std::extent_v < Value >> std::extent_v<Field>) BuiltInValueDoesNotFitItsField();
        for (size_t i = 0; i < std::extent_v<Value>; ++i) {
            for (size_t b = 0; b < sizeof(Unit); ++b)
                image[offset + i * sizeof(Unit) + b] = static_cast<BYTE>(static_cast<DWORD>(value[i]) >> (8 * b));
        }
    }
}

constexpr RecordImage BuiltInImage()
{
    RecordImage image{};
#define OEMDEV_FIELD(offset, member, type, builtin, flags) PutBuiltIn<type>(image, offset, builtin);
#define OEMDEV_FIELD_KEYED(offset, member, type, builtin, flags, key) PutBuiltIn<type>(image, offset, builtin);
#define OEMDEV_RESERVED(offset, member, type)
#include "oemdev_fields.def"
#undef OEMDEV_FIELD
#undef OEMDEV_FIELD_KEYED
#undef OEMDEV_RESERVED
    PutBuiltIn<DWORD>(image, kOemChecksumOffset, Oem_ChecksumOfBytes(image.data()));
    return image;
}

constinit const OEMDEV kBuiltInRecord = std::bit_cast<OEMDEV>(BuiltInImage());

// ---- The settings-key table.

template <typename Field>
constexpr OemValueKind KindOf()
{
    using Unit = std::remove_all_extents_t<Field>;
    if constexpr (std::is_same_v<Unit, CHAR>) return OemValueKind::AnsiText;
    else if constexpr (std::is_same_v<Unit, WCHAR>) return OemValueKind::WideText;
    else if constexpr (std::is_array_v<Field>) return OemValueKind::Bytes;
    else if constexpr (std::is_signed_v<Field>) return OemValueKind::Signed;
    else return OemValueKind::Unsigned;
}

#define OEMDEV_KEY(name, offset, type, flags) {name, offset, sizeof(type), KindOf<type>(), static_cast<BYTE>(flags)},
constexpr OemSettingKey kSettingKeys[] = {
#define OEMDEV_FIELD(offset, member, type, builtin, flags) OEMDEV_KEY(#member, offset, type, flags)
#define OEMDEV_FIELD_KEYED(offset, member, type, builtin, flags, key) OEMDEV_KEY(key, offset, type, flags)
#define OEMDEV_RESERVED(offset, member, type)
#include "oemdev_fields.def"
#undef OEMDEV_FIELD
#undef OEMDEV_FIELD_KEYED
#undef OEMDEV_RESERVED
};

}  // namespace

std::span<const OemSettingKey> Oem_SettingKeys() { return kSettingKeys; }

const OEMDEV& Oem_BuiltInOEMDev() { return kBuiltInRecord; }

long long Oem_ReadNumber(const OemSettingKey& key, const BYTE* at)
{
    uint32_t raw = 0;
    std::memcpy(&raw, at, key.size);
    if (key.kind != OemValueKind::Signed) return raw;
    if (key.size == 1) return static_cast<int8_t>(raw);
    if (key.size == 2) return static_cast<int16_t>(raw);
    return static_cast<int32_t>(raw);
}
