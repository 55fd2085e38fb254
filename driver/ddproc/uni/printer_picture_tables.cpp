// The tables of the printer picture: the finisher combination of each installed set, the layers
// of each combination, and the highlight layers of the input trays, output trays and
// post-inserter trays. Bitmap ids are those of QELMAR_D's RT_BITMAP resources.
#include <array>
#include <cstring>
#include <set>

#include "printer_picture.h"

namespace {

// One installed set of finishers and its combination number on each machine kind.
struct CombinationRow {
    // Dev_FinisherCombination compares this with punchKit > 0, while the saddle, stapler, binder
    // and stream punch fields are compared with a test for non-zero.
    bool punch;
    bool saddle;
    int stacker;  // 0, 1 or 3: "OpStacker2" and "OpStacker4" match no row
    bool stapler;
    bool binder;
    bool streamPunch;
    // Chosen when summary.machine is 1. In rows 2 to 27 the three numbers keep a fixed distance,
    // n, n + 32 and n + 64, but later rows do not, so the numbers have to be stored and cannot be
    // computed.
    int machine2;      // "OpMachine2" without post-inserter unit
    // Equal to machine2 in the rows with a stream punch (60 to 64 and 174), so there the machine
    // makes no difference.
    int otherMachine;  // another machine without post-inserter unit
    int postInserter;  // with the post-inserter unit, whatever the machine
};

// Short names that keep the columns of kCombinations aligned. The flags stand in the order punch,
// saddle, stacker, stapler, binder, stream punch, so a swapped column still compiles but selects
// another picture.
constexpr bool Y = true;
constexpr bool N = false;

// No two rows hold the same set, so the order of the rows has no effect on the lookup. The set
// with nothing installed has no row and therefore yields 0. Example: punch, saddle and stapler
// without a stacker give 10 on machine 1, 42 on another machine and 74 with the post-inserter
// unit.
constexpr CombinationRow kCombinations[] = {
    {Y, N, 0, N, N, N, 2, 34, 66},     {N, N, 1, N, N, N, 3, 35, 67},     {N, Y, 0, N, N, N, 4, 36, 68},
    {N, N, 0, Y, N, N, 5, 37, 69},     {Y, Y, 0, N, N, N, 6, 38, 70},     {Y, N, 0, Y, N, N, 7, 39, 71},
    {N, N, 3, N, N, N, 8, 40, 72},     {N, N, 1, Y, N, N, 9, 41, 73},     {Y, Y, 0, Y, N, N, 10, 42, 74},
    {N, N, 3, Y, N, N, 11, 43, 75},    {N, Y, 1, N, N, N, 12, 44, 76},    {Y, N, 1, N, N, N, 13, 45, 77},
    {Y, N, 1, Y, N, N, 14, 46, 78},    {N, Y, 0, Y, N, N, 15, 47, 79},    {N, N, 0, N, Y, N, 16, 48, 80},
    {N, Y, 0, N, Y, N, 17, 49, 81},    {N, N, 1, N, Y, N, 18, 50, 82},    {Y, N, 0, N, Y, N, 19, 51, 83},
    {Y, Y, 0, N, Y, N, 20, 52, 84},    {Y, N, 3, N, N, N, 21, 53, 85},    {Y, Y, 1, N, N, N, 22, 54, 86},
    {Y, N, 1, N, Y, N, 23, 55, 87},    {N, Y, 3, N, N, N, 24, 56, 88},    {N, N, 3, N, Y, N, 25, 57, 89},
    {N, Y, 1, N, Y, N, 26, 58, 90},    {N, Y, 1, Y, N, N, 27, 59, 91},    {Y, N, 0, Y, N, Y, 60, 60, 92},
    {N, N, 1, N, Y, Y, 61, 61, 93},    {N, N, 1, Y, N, Y, 62, 62, 94},    {N, Y, 0, Y, N, Y, 63, 63, 95},
    {N, N, 0, Y, N, Y, 64, 64, 96},    {N, N, 0, Y, Y, N, 133, 170, 107}, {Y, N, 0, Y, Y, N, 134, 171, 108},
    {N, N, 1, Y, Y, N, 135, 172, 109}, {N, Y, 0, Y, Y, N, 136, 173, 110}, {N, N, 0, Y, Y, Y, 174, 174, 111},
    {Y, Y, 0, Y, Y, N, 175, 176, 177},
};

// The finisher layers of a combination, drawn after the body and feeder in this order.
struct CombinationLayerRow {
    int combination;
    // Unset entries are zero-filled, which supplies the end mark. Combination 177 uses all six
    // places and has no 0 behind it, so readers must also stop at the array's size.
    std::array<short, 6> ids;  // ended by 0
};

// Each number that kCombinations can yield has one row here; a combination added there needs a row
// here too, or its finishers are not drawn. Rows of one family begin alike: 34 to 59 with 337, 66
// to 91 with 304 and 388, 60 to 64 with 532 and 534, 92 to 96 with 304, 533 and 535.
constexpr CombinationLayerRow kCombinationLayers[] = {
    {2, {305, 679}},
    {3, {311}},
    {4, {306}},
    {5, {318}},
    {6, {305, 307}},
    {7, {305, 319}},
    {8, {338}},
    {9, {311, 320}},
    {10, {305, 307, 321}},
    {11, {338, 322}},
    {12, {311, 308}},
    {13, {305, 313}},
    {14, {305, 313, 323}},
    {15, {306, 324}},
    {16, {326}},
    {17, {306, 327}},
    {18, {311, 328}},
    {19, {305, 329}},
    {20, {305, 307, 330}},
    {21, {305, 339}},
    {22, {305, 313, 309}},
    {23, {305, 313, 331}},
    {24, {338, 310}},
    {25, {338, 332}},
    {26, {311, 308, 333}},
    {27, {311, 308, 325}},
    {34, {337, 336, 680}},
    {35, {337, 315}},
    {36, {337, 343}},
    {37, {337, 342}},
    {38, {337, 336, 341}},
    {39, {337, 336, 344}},
    {40, {337, 345}},
    {41, {337, 315, 346}},
    {42, {337, 336, 341, 347}},
    {43, {337, 345, 348}},
    {44, {337, 315, 352}},
    {45, {337, 336, 350}},
    {46, {337, 336, 350, 349}},
    {47, {337, 343, 351}},
    {48, {337, 353}},
    {49, {337, 343, 354}},
    {50, {337, 315, 355}},
    {51, {337, 336, 356}},
    {52, {337, 336, 341, 357}},
    {53, {337, 336, 361}},
    {54, {337, 336, 350, 362}},
    {55, {337, 336, 350, 358}},
    {56, {337, 345, 363}},
    {57, {337, 345, 359}},
    {58, {337, 315, 352, 360}},
    {59, {337, 315, 352, 364}},
    {60, {532, 534, 366, 367}},
    {61, {532, 534, 368, 369}},
    {62, {532, 534, 368, 370}},
    {63, {532, 534, 373, 371}},
    {64, {532, 534, 372}},
    {66, {304, 388, 374, 682}},
    {67, {304, 388, 375}},
    {68, {304, 388, 376}},
    {69, {304, 388, 378}},
    {70, {304, 388, 374, 385}},
    {71, {304, 388, 374, 379}},
    {72, {304, 388, 386}},
    {73, {304, 388, 375, 380}},
    {74, {304, 388, 374, 385, 381}},
    {75, {304, 388, 386, 382}},
    {76, {304, 388, 375, 387}},
    {77, {304, 388, 374, 389}},
    {78, {304, 388, 374, 389, 383}},
    {79, {304, 388, 376, 384}},
    {80, {304, 388, 390}},
    {81, {304, 388, 376, 391}},
    {82, {304, 388, 375, 392}},
    {83, {304, 388, 374, 393}},
    {84, {304, 388, 374, 385, 394}},
    {85, {304, 388, 374, 399}},
    {86, {304, 388, 374, 389, 400}},
    {87, {304, 388, 374, 389, 395}},
    {88, {304, 388, 386, 401}},
    {89, {304, 388, 386, 396}},
    {90, {304, 388, 375, 387, 397}},
    {91, {304, 388, 375, 387, 402}},
    {92, {304, 533, 535, 403, 405}},
    {93, {304, 533, 535, 404, 410}},
    {94, {304, 533, 535, 404, 406}},
    {95, {304, 533, 535, 409, 407}},
    {96, {304, 533, 535, 408}},
    {107, {304, 388, 421, 435}},
    {108, {304, 388, 374, 422, 436}},
    {109, {304, 388, 375, 423, 437}},
    {110, {304, 388, 376, 424, 438}},
    {111, {304, 533, 535, 425, 439}},
    {133, {524, 426}},
    {134, {305, 525, 427}},
    {135, {311, 526, 428}},
    {136, {306, 527, 429}},
    {170, {337, 528, 430}},
    {171, {337, 336, 529, 431}},
    {172, {337, 315, 530, 432}},
    {173, {337, 343, 531, 433}},
    {174, {532, 534, 420, 434}},
    {175, {305, 307, 536, 539}},
    {176, {337, 336, 341, 537, 540}},
    {177, {304, 388, 374, 385, 538, 541}},
};

// Combinations sharing a highlight, ended by 0.
using Combinations = std::array<short, 32>;

// Output highlights: the i-th combination of `combinations` (ended by 0) takes the darkening
// layer darken + i * darkenStep and, unless `colour` is 0, the colour layer colour + i * colourStep.
struct OutputHighlightRule {
    // The output mark, matched by Dev_OutputHighlight. Dev_PostInserterHighlight numbers its marks
    // separately, so mark 1 or 2 there has nothing to do with mark 1 or 2 here.
    int mark;
    // The position in this list is the i of the layer formula, so with a step other than 0,
    // inserting or sorting entries moves every later combination to another bitmap.
    Combinations combinations;
    int darken;
    int colour;
    // With 0 the whole list shares one bitmap. With 1 the bitmaps are consecutive, and with 2 the
    // darkening and colour layers can alternate: mark 11 has 203 and 204 for its first
    // combination, 205 and 206 for the second.
    int darkenStep;
    int colourStep;
};

// The 32 combinations with a stapler unit and no perfect binder, in the order their layers run.
constexpr Combinations kStaplerCombinations{5,  7,  9,  10, 11, 14, 15, 27, 37, 39, 41, 42, 43, 46, 47, 59,
                                            60, 62, 63, 64, 69, 71, 73, 74, 75, 78, 79, 91, 92, 94, 95, 96};

// Marks 4 and 5 share these groups (the first stacker), marks 6 and 7 those of the second stacker.
constexpr Combinations kStackerGroup1{3, 8, 9, 11, 12, 18, 24, 25, 26, 27, 135};
// The groups divide the combinations with a stacker by what else changes the picture. Groups 1 and
// 2 are those of machine 1 without and with a punch kit, 3 and 4 the same for another machine, 5
// the stream punch, 6 and 7 the post-inserter unit without and with a punch kit, and 8 the
// post-inserter unit with a stream punch. No combination is in two of them.
constexpr Combinations kStackerGroup2{13, 14, 21, 22, 23};
constexpr Combinations kStackerGroup3{35, 40, 41, 43, 44, 50, 56, 57, 58, 59, 172};
constexpr Combinations kStackerGroup4{45, 46, 53, 54, 55};
constexpr Combinations kStackerGroup5{61, 62};
constexpr Combinations kStackerGroup6{67, 72, 73, 75, 76, 82, 88, 89, 90, 91, 109};
constexpr Combinations kStackerGroup7{77, 78, 85, 86, 87};
constexpr Combinations kStackerGroup8{93, 94};
// The second stacker groups hold just the combinations whose row has stacker 3, split in the same
// way. They are also members of the first stacker groups, as that picture shows both stackers. No
// stream punch row has stacker 3, hence six groups here and not eight.
constexpr Combinations kSecondStackerGroup1{8, 11, 24, 25};
constexpr Combinations kSecondStackerGroup2{21};
constexpr Combinations kSecondStackerGroup3{40, 43, 56, 57};
constexpr Combinations kSecondStackerGroup4{53};
constexpr Combinations kSecondStackerGroup5{72, 75, 88, 89};
constexpr Combinations kSecondStackerGroup6{85};

// Within one mark a combination stands in a single rule, so the first hit is the only one. A
// combination outside the regular runs gets its own rule: for mark 13, combination 175 reuses 609,
// the layer that combination 20 gets as 601 + 4 * 2, and likewise 176 shares 625 with 52 and 177
// shares 643 with 84.
const OutputHighlightRule kOutputHighlights[] = {
    {1, {2}, 659, 654, 0, 0},
    {1, {34}, 660, 655, 0, 0},
    {1, {66}, 662, 657, 0, 0},

    {2, {2}, 669, 664, 0, 0},
    {2,
     {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 134, 175},
     674,
     0,
     0,
     0},
    {2, {34}, 670, 665, 0, 0},
    {2,
     {35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 171, 176},
     675,
     0,
     0,
     0},
    {2, {60}, 676, 0, 0, 0},
    {2, {66}, 672, 667, 0, 0},
    {2,
     {67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 108, 177},
     677,
     0,
     0,
     0},
    {2, {92}, 678, 0, 0, 0},

    {4, kStackerGroup1, 755, 747, 0, 0},
    {4, kStackerGroup2, 756, 748, 0, 0},
    {4, kStackerGroup3, 757, 749, 0, 0},
    {4, kStackerGroup4, 758, 750, 0, 0},
    {4, kStackerGroup5, 759, 751, 0, 0},
    {4, kStackerGroup6, 760, 752, 0, 0},
    {4, kStackerGroup7, 761, 753, 0, 0},
    {4, kStackerGroup8, 762, 754, 0, 0},

    {5, kStackerGroup1, 801, 733, 0, 0},
    {5, kStackerGroup2, 802, 734, 0, 0},
    {5, kStackerGroup3, 803, 735, 0, 0},
    {5, kStackerGroup4, 804, 736, 0, 0},
    {5, kStackerGroup5, 805, 737, 0, 0},
    {5, kStackerGroup6, 806, 738, 0, 0},
    {5, kStackerGroup7, 807, 739, 0, 0},
    {5, kStackerGroup8, 808, 740, 0, 0},

    {6, kSecondStackerGroup1, 769, 763, 0, 0},
    {6, kSecondStackerGroup2, 770, 764, 0, 0},
    {6, kSecondStackerGroup3, 771, 765, 0, 0},
    {6, kSecondStackerGroup4, 772, 766, 0, 0},
    {6, kSecondStackerGroup5, 773, 767, 0, 0},
    {6, kSecondStackerGroup6, 774, 768, 0, 0},

    {7, kSecondStackerGroup1, 809, 741, 0, 0},
    {7, kSecondStackerGroup2, 810, 742, 0, 0},
    {7, kSecondStackerGroup3, 811, 743, 0, 0},
    {7, kSecondStackerGroup4, 812, 744, 0, 0},
    {7, kSecondStackerGroup5, 813, 745, 0, 0},
    {7, kSecondStackerGroup6, 814, 746, 0, 0},

    {8, {4, 15, 17, 136}, 815, 716, 0, 0},
    {8, {6, 10, 20, 175}, 816, 717, 0, 0},
    {8, {12, 26, 27}, 817, 718, 0, 0},
    {8, {22}, 818, 719, 0, 0},
    {8, {24}, 819, 720, 0, 0},
    {8, {36, 47, 49, 173}, 820, 721, 0, 0},
    {8, {38, 42, 52, 176}, 821, 722, 0, 0},
    {8, {44, 58, 59}, 822, 723, 0, 0},
    {8, {54}, 823, 724, 0, 0},
    {8, {56}, 824, 725, 0, 0},
    {8, {63}, 825, 726, 0, 0},
    {8, {68, 79, 81, 110}, 826, 727, 0, 0},
    {8, {70, 74, 84, 177}, 827, 728, 0, 0},
    {8, {76, 90, 91}, 828, 729, 0, 0},
    {8, {86}, 829, 730, 0, 0},
    {8, {88}, 830, 731, 0, 0},
    {8, {95}, 831, 732, 0, 0},

    {11, kStaplerCombinations, 203, 204, 2, 2},
    {11, {107, 108, 109, 110, 111}, 449, 463, 1, 1},
    {11, {133, 134, 135, 136}, 440, 454, 1, 1},
    {11, {170, 171, 172, 173, 174}, 444, 458, 1, 1},
    {11, {175, 176, 177}, 542, 545, 1, 1},

    {12, kStaplerCombinations, 832, 684, 1, 1},
    {12, {107, 108, 109, 110, 111}, 491, 477, 1, 1},
    {12, {133, 134, 135, 136}, 482, 468, 1, 1},
    {12, {170, 171, 172, 173, 174}, 486, 472, 1, 1},
    {12, {175, 176, 177}, 551, 548, 1, 1},

    {13,
     {16, 17, 18, 19, 20, 23, 25, 26, 48, 49, 50, 51, 52, 55, 57, 58, 61, 80, 81, 82, 83, 84, 87, 89},
     601,
     0,
     2,
     0},
    {13, {90}, 651, 0, 0, 0},
    {13, {93}, 653, 0, 0, 0},
    {13, {175}, 609, 0, 0, 0},
    {13, {176}, 625, 0, 0, 0},
    {13, {177}, 643, 0, 0, 0},
    {13, {107, 108, 109, 110, 111}, 519, 0, 1, 0},
    {13, {133, 134, 135, 136}, 496, 0, 1, 0},
    {13, {170, 171, 172, 173, 174}, 514, 0, 1, 0},
};

struct TrayHighlightRow {
    // Compared with strcmp, so case and spelling must match exactly.
    const char* key;
    // The darkening layer comes first and the colour layer second, the same order in which
    // Dev_OutputHighlight fills its result.
    HighlightLayers layers;
};
constexpr TrayHighlightRow kInTrayHighlights[] = {
    {"InTray1", {112, 111}}, {"InTray2", {114, 113}}, {"InTray3", {116, 115}}, {"InTray4", {118, 117}},
    {"InTray5", {416, 412}}, {"InTray6", {417, 413}}, {"InTray7", {418, 414}}, {"InTray8", {419, 415}},
};

// Indexed by the input tray unit itself, so row 0 only fills the place of "no unit". A 0 in a row
// means no layer. The order within a row is kept in the result: unit 3 gives 335 and then 302.
constexpr int kFeederLayers[5][2] = {{0, 0}, {301, 0}, {302, 0}, {335, 302}, {302, 303}};

// Post-inserter marks 1 and 2: the group of the combination (-1 for none) picks the layer pair.
int PostInserterGroup(int combination)
{
    // Both bounds are inclusive.
    auto within = [combination](int first, int last) { return combination >= first && combination <= last; };
    // 134, and 171 and 108 below, come from one row of kCombinations (punch, stapler and binder)
    // whose numbers lie outside the regular ranges, so they are named one by one.
    if (within(2, 27) || combination == 134) return 0;
    if (within(34, 59) || combination == 171) return 1;
    if (within(60, 64)) return 2;
    if (within(66, 91) || combination == 108) return 3;
    if (within(92, 96)) return 4;
    return -1;
}

}  // namespace

// The number returned is the key for Dev_CombinationLayers, Dev_OutputHighlight and
// Dev_PostInserterHighlight. 0 means that no row matches, and the first two answer it with an
// empty result.
int Dev_FinisherCombination(const InstalledOptionSummary& summary)
{
    for (const CombinationRow& row : kCombinations) {
        // Counts and unit numbers are reduced to yes or no before the comparison, but the stacker
        // is compared by value because 1 and 3 are different pictures.
        if (row.punch != (summary.punchKit > 0) || row.saddle != (summary.saddleKit != 0) ||
            row.stacker != summary.stacker || row.stapler != (summary.staplerUnit != 0) ||
            row.binder != (summary.perfectBinder != 0) || row.streamPunch != (summary.streamPunch != 0))
            continue;
        // Tested before the machine, since the post-inserter number applies to every machine.
        if (summary.postInserterUnit) return row.postInserter;
        return summary.machine == 1 ? row.machine2 : row.otherMachine;
    }
    return 0;
}

// Returns an empty list for 0 and for a number without a row, so the caller then has no finisher
// to draw.
std::vector<int> Dev_CombinationLayers(int combination)
{
    for (const CombinationLayerRow& row : kCombinationLayers) {
        if (row.combination != combination) continue;
        std::vector<int> ids;
        // Zeros are skipped and the loop runs to the end of the array, which also handles the full
        // row of 177.
        for (short id : row.ids)
            if (id) ids.push_back(id);
        return ids;
    }
    return {};
}

std::vector<int> Dev_FeederLayers(int inTrayUnit)
{
    // Keeps the index inside kFeederLayers; any other unit number simply has no feeder layers.
    if (inTrayUnit < 1 || inTrayUnit > 4) return {};
    std::vector<int> ids;
    for (int id : kFeederLayers[inTrayUnit])
        if (id) ids.push_back(id);
    return ids;
}

HighlightLayers Dev_InTrayHighlight(const char* trayKey)
{
    if (!trayKey) return {};
    for (const TrayHighlightRow& row : kInTrayHighlights)
        if (std::strcmp(row.key, trayKey) == 0) return row.layers;
    return {};
}

HighlightLayers Dev_OutputHighlight(int mark, int combination)
{
    // 0 also ends the lists, so the search below could not find it either; this leaves at once.
    if (combination == 0) return {};
    for (const OutputHighlightRule& rule : kOutputHighlights) {
        if (rule.mark != mark) continue;
        // The size is tested before the element is read: kStaplerCombinations fills all 32 places
        // and has no closing 0.
        for (int i = 0; i < static_cast<int>(rule.combinations.size()) && rule.combinations[i]; ++i) {
            if (rule.combinations[i] != combination) continue;
            // Example: for mark 12, combination 37 is at i = 8 of kStaplerCombinations, giving 832
            // + 8 = 840 and 684 + 8 = 692. A colour of 0 must stay 0, so the step is not added to
            // it.
            return {rule.darken + i * rule.darkenStep, rule.colour ? rule.colour + i * rule.colourStep : 0};
        }
    }
    return {};
}

HighlightLayers Dev_PostInserterHighlight(int mark, int combination, const InstalledOptionSummary& summary)
{
    if (mark == 1 || mark == 2) {
        // Mark 1 is the cover tray that the post-inserter unit takes over unless a punch kit is there.
        if (mark == 1 && summary.postInserterUnit && summary.punchKit == 0) return {};
        // The combination alone decides the group here; summary matters only for the cover tray
        // test above and for marks 3 to 5.
        const int group = PostInserterGroup(combination);
        if (group < 0) return {};
        // Each of the four bases starts a run of five ids, one for each group. Combination 60 is
        // in group 2, so mark 1 gives 788 and 783 and mark 2 gives 798 and 793.
        return mark == 1 ? HighlightLayers{786 + group, 781 + group} : HighlightLayers{796 + group, 791 + group};
    }
    // These marks look the same with every combination, so they need only the unit itself: mark 3
    // gives 778 and 775, mark 5 gives 780 and 777.
    if (mark >= 3 && mark <= 5 && summary.postInserterUnit) return {778 + (mark - 3), 775 + (mark - 3)};
    return {};
}

// Collects every id the functions above can return, so it must be extended when a table or a
// computed range grows.
std::vector<int> Dev_PictureBitmapIds()
{
    // 101 stands in none of the tables, so it is put in by hand. The set removes the many repeats,
    // such as 304 or 337.
    std::set<int> ids{101};
    for (int unit = 1; unit <= 4; ++unit)
        for (int id : Dev_FeederLayers(unit)) ids.insert(id);
    for (const CombinationLayerRow& row : kCombinationLayers)
        for (short id : row.ids)
            if (id) ids.insert(id);
    // A 0 means "no layer" and must not end up in the list as a bitmap id.
    auto addPair = [&ids](HighlightLayers layers) {
        if (layers.darken) ids.insert(layers.darken);
        if (layers.colour) ids.insert(layers.colour);
    };
    for (const TrayHighlightRow& row : kInTrayHighlights) addPair(row.layers);
    // Goes through Dev_OutputHighlight so that the step arithmetic exists in one place only.
    for (const OutputHighlightRule& rule : kOutputHighlights)
        for (int i = 0; i < static_cast<int>(rule.combinations.size()) && rule.combinations[i]; ++i)
            addPair(Dev_OutputHighlight(rule.mark, rule.combinations[i]));
    // The ids Dev_PostInserterHighlight computes: 775 to 780 for marks 3 to 5, 781 to 790 for mark
    // 1 and 791 to 800 for mark 2. They are in no table, so this range has to follow any change
    // there.
    for (int id = 775; id <= 800; ++id) ids.insert(id);
    // The set hands them out in ascending order, each once.
    return {ids.begin(), ids.end()};
}
