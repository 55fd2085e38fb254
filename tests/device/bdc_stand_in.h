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
struct BdcStandInScript {
    char model1[256];
    char model2[64];
    int versionResult;
    int commResult;
    int nameResult;
    int32_t commValue;         // written at offset 72 of the communication answer
    int32_t claimedOptions;    // the count the option query claims (0: the number of options below)
    int optionCount;
    BdcStandInOption options[16];
    int trayCount;
    BdcStandInTray trays[8];
    int finisherCount;
    int32_t finisherCapabilities[4];
};
