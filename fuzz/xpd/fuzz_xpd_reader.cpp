// Fuzz target of the description data reader and the template file reader: the input is a
// whole data file. Every entry the model reads is looked up and walked with each record reader,
// string reader and range reader; the template sections and version texts are read too. The
// readers must stay within the file and their outputs, and every walk must end. The input is
// read in memory, as the reader holds a file it could load whole.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "fuzz_input_file.h"
#include "xpd.h"

namespace {

const char* const kEntries[] = {"FeatureSetting", "DevInfo",           "PaperSizeFigure", "MachineInfo",  "Country",
                                "Version",        "PaperSize",         "OutPaperSize",    "MediaType",    "InTray",
                                "Resolution",     "TabPaperPaperSize", "Staple",          "DeviceOption", "Zoom",
                                "Copies"};

void ReadStrings(XpdFile* file, const XpdTextItem& head)
{
    char ascii[kXpdStringCapacity];
    WCHAR wide[48];
    Xpd_ReadString(file, head.key, ascii, sizeof(ascii));
    Xpd_ReadString(file, head.value, ascii, 16);
    Xpd_ReadWString(file, head.text, wide, 48);
}

void ReadEntry(XpdFile* file, const char* name)
{
    XpdEntry entry{};
    LONG range[3];
    char key[32];
    Xpd_ReadRange(file, Xpd_FindEntry(file, name) + kXpdRangeOffset, range);
    Xpd_GetDefaultItemKey(file, name, key, sizeof(key));
    if (!Xpd_OpenEntry(file, name, &entry)) return;
    for (DWORD i = 0; i < entry.items.count && i < 64; ++i) {
        DWORD at = 0;
        if (!Xpd_ItemOffset(file, &entry, i, &at)) break;
        XpdPaperSizeItem paper{};  // the largest record: every typed reader reads a prefix of it
        if (Xpd_ReadPaperSizeItem(file, at, &paper)) {
            XpdTextItem head{};
            std::memcpy(&head, &paper, sizeof(head));
            ReadStrings(file, head);
            WCHAR alt[48];
            Xpd_ReadWString(file, paper.altText, alt, 48);
        }
        XpdMachineInfoItem machine{};
        if (Xpd_ReadRecord(file, at, &machine, sizeof(machine))) {
            XpdMachineInfoValue value{};
            Xpd_ReadRecord(file, machine.values, &value, sizeof(value));
        }
    }
    XpdTextWalk walk;
    XpdTextItem item;
    Xpd_BeginTextWalk(&entry, &walk);
    while (Xpd_NextTextItem(file, &walk, &item)) ReadStrings(file, item);
    XpdListDescriptor pairs{};
    if (Xpd_OpenPairList(file, &entry, &pairs)) {
        XpdPair pair;
        for (DWORD i = 0; i < pairs.count && i < 64; ++i) Xpd_ReadPair(file, &pairs, i, &pair);
    }
}

void ReadTemplates(XpdFile* file)
{
    for (const char* section : {"BeginPage", "PJL_StartCommand"}) {
        DWORD textSize = std::strcmp(section, "BeginPage") == 0 ? kPageLineTextSize : kJobLineTextSize;
        Rnd_FreeTemplateSection(Rnd_ReadTemplateSection(file, section, textSize));
    }
    XpdPair pairs[4];
    Rnd_ReadSectionPairs(file, "PJL_Encryption", pairs, 4);
    Mdl_LoadUiVersions(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XpdFile* file = fuzz_xpd::OpenInMemory(data, size);
    if (!file) return 0;
    for (const char* name : kEntries) ReadEntry(file, name);
    ReadTemplates(file);
    Xpd_Close(file);
    return 0;
}
