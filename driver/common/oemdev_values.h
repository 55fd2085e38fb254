// Named values of the private settings' fields that more than one place tests, beside the field
// table (oemdev_fields.def): the renderer, the job header and the settings pages share one meaning
// for each value. Values not named here are tested where they are read, with their meaning said.
#pragma once

#include "oemdev.h"

// `nOrientation`.
enum class PageOrientation : BYTE { Portrait = 1, Landscape = 2 };
// `nDuplex`, the print type: 3 and 4 are booklets, made by the driver or by the printer as the
// model's "BookletPrint" switch says.
enum class PrintType : BYTE { Simplex = 1, Duplex = 2, Booklet = 3, BookletNoReduction = 4 };
// `nFontDownLoad`, the form in which fonts are downloaded.
enum class FontDownload : BYTE { Automatic = 0, Outline = 1, Bitmap = 2, NativeTrueType = 3 };

// `nNup` (read while `bNup` is set) below 7 is an N-up layout (1 to 5: 2, 4, 6, 9 and 16 pages a
// sheet); 7, 8 and 9 enlarge each page over 2 x 2, 3 x 3 and 4 x 4 sheets.
enum class NupSetting : BYTE {
    TwoUp = 1,
    FourUp = 2,
    SixUp = 3,
    NineUp = 4,
    SixteenUp = 5,
    Poster2x2 = 7,
    Poster3x3 = 8,
    Poster4x4 = 9
};
constexpr BYTE kPosterNupFirst = static_cast<BYTE>(NupSetting::Poster2x2);
constexpr BYTE kPosterNupLast = static_cast<BYTE>(NupSetting::Poster4x4);

// A field (of any width) holds the value.
constexpr bool Is(long long field, PageOrientation value) { return field == static_cast<BYTE>(value); }
constexpr bool Is(long long field, PrintType value) { return field == static_cast<BYTE>(value); }
constexpr bool Is(long long field, FontDownload value) { return field == static_cast<BYTE>(value); }
constexpr bool Is(long long field, NupSetting value) { return field == static_cast<BYTE>(value); }
constexpr BYTE ValueOf(NupSetting value) { return static_cast<BYTE>(value); }

constexpr bool IsPosterNupValue(long long nNup) { return nNup >= kPosterNupFirst && nNup <= kPosterNupLast; }
// 2-up and 6-up put the pages across the sheet: the sheet is turned against the document.
constexpr bool IsTurningNupValue(long long nNup) { return Is(nNup, NupSetting::TwoUp) || Is(nNup, NupSetting::SixUp); }
// One of the five N-up layouts (2 to 16 pages a sheet).
constexpr bool IsPagesPerSheetNupValue(long long nNup)
{
    return nNup >= static_cast<BYTE>(NupSetting::TwoUp) && nNup <= static_cast<BYTE>(NupSetting::SixteenUp);
}
// A poster's sheets along each side: 2, 3 or 4 for the poster values.
constexpr int PosterSheetsPerSide(long long nNup) { return static_cast<int>(nNup - kPosterNupFirst) + 2; }
// N-up on with a poster value.
inline bool IsPosterLayout(const OEMDEV& oem) { return oem.bNup != 0 && IsPosterNupValue(oem.nNup); }
// Print type 3 or 4.
constexpr bool IsBookletPrintType(long long nDuplex)
{
    return Is(nDuplex, PrintType::Booklet) || Is(nDuplex, PrintType::BookletNoReduction);
}

// `nStapleMode`, the staple position id of the model's "Staple" table: one staple at the left or at
// the right, two staples (5 to 7, along either edge) or the centre staple of a booklet.
enum class StapleMode : BYTE { LeftOnePoint = 3, RightOnePoint = 4, TwoPointFirst = 5, TwoPointLast = 7, Center = 8 };
constexpr bool Is(long long field, StapleMode value) { return field == static_cast<BYTE>(value); }
constexpr bool IsTwoPointStaple(long long mode)
{
    return mode >= static_cast<BYTE>(StapleMode::TwoPointFirst) && mode <= static_cast<BYTE>(StapleMode::TwoPointLast);
}
// A staple mode in the job's PJL: "LEFT1POINT", "RIGHT1POINT", "ANY2POINT", any other "OFF".
constexpr const char* StapleText(long long mode)
{
    return Is(mode, StapleMode::LeftOnePoint)    ? "LEFT1POINT"
           : Is(mode, StapleMode::RightOnePoint) ? "RIGHT1POINT"
           : IsTwoPointStaple(mode)              ? "ANY2POINT"
                                                 : "OFF";
}

// `nPunchNum`, the punch id of the model's "HolePunch" table: 4 to 6 punch two holes, 7 to 9
// three, 10 to 12 four and 13 to 15 a row of holes; the job header also reads the short ids 1, 2
// and 3 as two, three and four holes.
enum class PunchHoles { None, Two, Three, Four, Row };
constexpr PunchHoles PunchHolesOf(long long id)
{
    return id >= 4 && id <= 6     ? PunchHoles::Two
           : id >= 7 && id <= 9   ? PunchHoles::Three
           : id >= 10 && id <= 12 ? PunchHoles::Four
           : id >= 13 && id <= 15 ? PunchHoles::Row
                                  : PunchHoles::None;
}
constexpr PunchHoles PunchHolesOfHeaderId(long long id)
{
    return id == 1 ? PunchHoles::Two : id == 2 ? PunchHoles::Three : id == 3 ? PunchHoles::Four : PunchHolesOf(id);
}
// A punch id in the job's PJL: the number of holes ("10" for a row), any other "OFF".
constexpr const char* PunchText(long long id)
{
    switch (PunchHolesOf(id)) {
    case PunchHoles::Two: return "2";
    case PunchHoles::Three: return "3";
    case PunchHoles::Four: return "4";
    case PunchHoles::Row: return "10";
    default: return "OFF";
    }
}

// `nOutputMethod`, the output method id of the model's "OutputMethod" table. Ids 1 to 6 are the
// job-retention methods of older models; 7 to 13 are today's (7 and 8 keep the job in a user box).
enum class OutputMethodId : BYTE {
    NormalPrint = 0,
    StoreJob = 1,
    PrintHold = 2,
    SecurePrint = 3,
    ProofPrint = 4,
    RetentionSaveBox = 5,
    RetentionSaveBoxAndPrint = 6,
    SaveBox = 7,
    SaveBoxAndPrint = 8,
    WaitMode = 9,
    ProofAndPrint = 10,
    TouchAndPrint = 11,
    ProofAndPrintFirstSheet = 12,
    HoldPrint = 13
};
constexpr bool Is(long long field, OutputMethodId value) { return field == static_cast<BYTE>(value); }
constexpr BYTE ValueOf(OutputMethodId value) { return static_cast<BYTE>(value); }
// The method keeps the job in a user box (the job names the box and the file).
constexpr bool IsBoxOutputMethod(long long method)
{
    return Is(method, OutputMethodId::SaveBox) || Is(method, OutputMethodId::SaveBoxAndPrint);
}

// The output methods' line names in the job header: `retention` in the template "JobRetention"
// of older models, `output` in the template "OutputMethod"; null where the template has no line
// for the method.
struct OutputMethodName {
    OutputMethodId id;
    const char* retention;
    const char* output;
};
inline constexpr OutputMethodName kOutputMethodNames[] = {
    {OutputMethodId::NormalPrint, "NormalPrint", "NormalPrint"},
    {OutputMethodId::StoreJob, "StoreJob", nullptr},
    {OutputMethodId::PrintHold, "PrintHold", nullptr},
    {OutputMethodId::SecurePrint, "SecurePrint", "SecurePrint"},
    {OutputMethodId::ProofPrint, "ProofPrint", nullptr},
    {OutputMethodId::RetentionSaveBox, "SaveBox", nullptr},
    {OutputMethodId::RetentionSaveBoxAndPrint, "SaveBoxAndPrint", nullptr},
    {OutputMethodId::SaveBox, nullptr, "SaveBox"},
    {OutputMethodId::SaveBoxAndPrint, nullptr, "SaveBoxAndPrint"},
    {OutputMethodId::WaitMode, nullptr, "WaitMode"},
    {OutputMethodId::ProofAndPrint, nullptr, "ProofAndPrint"},
    {OutputMethodId::TouchAndPrint, nullptr, "TouchAndPrint"},
    {OutputMethodId::ProofAndPrintFirstSheet, nullptr, "ProofAndPrint_1stSheet"},
    {OutputMethodId::HoldPrint, nullptr, "HoldPrint"},
};
constexpr const OutputMethodName* FindOutputMethodName(long long method)
{
    for (const OutputMethodName& row : kOutputMethodNames)
        if (Is(method, row.id)) return &row;
    return nullptr;
}
constexpr const char* RetentionLineOf(long long method)
{
    const OutputMethodName* row = FindOutputMethodName(method);
    return row ? row->retention : nullptr;
}
constexpr const char* OutputMethodLineOf(long long method)
{
    const OutputMethodName* row = FindOutputMethodName(method);
    return row ? row->output : nullptr;
}

// `nColorMode`: full colour, grey, two colours or full colour forced on.
enum class ColorSelection : BYTE { FullColor = 0, Grayscale = 1, TwoColor = 2, ForcedFullColor = 3 };
constexpr bool Is(long long field, ColorSelection value) { return field == static_cast<BYTE>(value); }
constexpr BYTE ValueOf(ColorSelection value) { return static_cast<BYTE>(value); }
constexpr bool IsGrayscale(long long nColorMode) { return Is(nColorMode, ColorSelection::Grayscale); }
