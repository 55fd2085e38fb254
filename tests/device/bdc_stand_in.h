// What the test scripts into the QELMAR_B stand-in: the answers of the device it plays.
#pragma once

#include <cstdint>

struct BdcStandInOption {
    int32_t number;
    int32_t optionClass;
    char unit[64];
};
struct BdcStandInTray {
    int32_t number;
    uint16_t size;
    int32_t mediaType;
    uint16_t value;
    int32_t orientation, weight, colour, punch;
    char16_t name[128];
    char entryPaper[128];
};
struct BdcStandInEntryPaper {
    int32_t id;
    char16_t name[128];
    int32_t mediaType, weight, colour, punch;
};
struct BdcStandInScript {
    char model1[256];
    char model2[64];
    int versionResult;
    int commResult;
    int nameResult;
    int32_t commValue;       // written at offset 72 of the communication answer
    int32_t claimedOptions;  // the count the option query claims (0: the number of options below)
    int optionCount;
    BdcStandInOption options[16];
    int trayCount;
    BdcStandInTray trays[8];
    int finisherCount;
    int32_t finisherCapabilities[4];
    int entryPaperCount;
    BdcStandInEntryPaper entryPapers[8];
    int customPaperCount;  // records "Custom 1" ... with order i and values 10 i, 10 i + 1
};
