// What a named setting of the private record accepts where its type would hold more: the record's
// own bookkeeping (no setting at all), an on/off switch, a range (fixed, or the model's range of
// the description data), or one of the choices of a model's option table, with the names the
// sheets show for them. Settings given from outside the sheets (the print command's "-o") are
// checked against it, and the command lists and names values by it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/model_record.h"
#include "win/types.h"

struct SettingRange {
    LONG low, high;
};
// The ranges of the watermark's edit fields: the size in points, the angle in degrees and each
// coordinate of the position.
inline constexpr SettingRange kWatermarkSizeRange{7, 600};
inline constexpr SettingRange kWatermarkAngleRange{-180, 180};
inline constexpr SettingRange kWatermarkPositionRange{-100, 100};

struct SettingChoice {
    LONG id;
    std::u16string name;  // as the description data names it; empty when it gives none
};

struct SettingDomain {
    enum class Kind {
        Type,     // the field's type is all there is to know
        Record,   // the record's header, size, checksum or printer handle: no setting
        Range,    // low to high (an on/off switch is 0 to 1)
        Choices,  // one of `choices`
    };
    Kind kind = Kind::Type;
    LONG low = 0, high = 0;
    std::vector<SettingChoice> choices;  // in the option table's order

    // Whether `value` is one the setting accepts (any value for Type).
    bool Accepts(long long value) const;
    // The name of choice `value`; empty when it is no choice or has no name.
    std::u16string NameOf(long long value) const;
};

// The custom paper size's inch fields count hundredths of an inch, or thousandths on models whose
// paper figures are of the MFP type: the units per inch of `model`.
LONG Mdl_InchFieldUnits(const ModelRecord* model);
// A length in 0.1 mm in the inch unit, rounded up (the least value a range starting there takes)
// or down (the greatest value a range ending there takes).
LONG Mdl_InchMinimum(LONG tenths, LONG unitsPerInch);
LONG Mdl_InchMaximum(LONG tenths, LONG unitsPerInch);
// The nearest inch unit of a size in tenths of a millimetre, and the nearest tenth of a
// millimetre of a size in inch units: the two sizes the Custom Size dialog stores of one entry.
LONG Mdl_InchFromMetric(LONG tenths, LONG unitsPerInch);
LONG Mdl_MetricFromInch(LONG inch, LONG unitsPerInch);

// The domain of the setting named `key` (its key in the settings-key table, exact spelling) for
// `model`. Without a model, or when the model lacks the table or range, a model's domain is the
// field's type.
SettingDomain Mdl_SettingDomain(std::string_view key, const ModelRecord* model);
