// Test fixture for QELMAR_F: the library from the driver directory, or a copy of it in a folder of
// its own (mounted at C:\FontLib) beside a crafted QELMAR_D.XPD, and its four exports.
#pragma once

#include "sandbox_fixture.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/winddi.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using InitXLFontDataProc = BOOL (*)(int);
using GetXLFontCountProc = short (*)();
using GetXLFontDataProc = BOOL (*)(UINT, short*, void*, UINT, short*);
using TermXLFontDataProc = void (*)();

struct FontSwitchItem {
    std::string faceName;
    int32_t enabled;
};

class FontLibTest : public testing_support::SandboxTest {
protected:
    struct Exports {
        InitXLFontDataProc init = nullptr;
        GetXLFontCountProc count = nullptr;
        GetXLFontDataProc data = nullptr;
        TermXLFontDataProc term = nullptr;
    };

    // QELMAR_F as the driver is installed.
    Exports LoadInstalled()
    {
        return Bind(LoadLibraryW((std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_F.DLL").c_str()));
    }

    // A copy of QELMAR_F beside a data file holding "XLUserDeviceFont" with these items, or no
    // data file at all.
    Exports LoadWithSwitches(const std::vector<FontSwitchItem>* items)
    {
        const std::filesystem::path folder = std::filesystem::path(sandbox_) / "fontlib";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::filesystem::path(testing_support::DriverDirectory()) / "QELMAR_F.DLL",
                                   folder / "QELMAR_F.DLL");
        if (items) {
            const std::vector<uint8_t> image = SwitchFile(*items);
            std::ofstream(folder / "QELMAR_D.XPD", std::ios::binary)
                .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        }
        EXPECT_TRUE(platform::MountDirectory(u"C:\\FontLib", folder.string()));
        return Bind(LoadLibraryW(u"C:\\FontLib\\QELMAR_F.DLL"));
    }

    // A description file with one entry: head {file size, directory limit}, the 52-byte entry
    // header with its item list {count, default, array}, the offset array and 36-byte items.
    static std::vector<uint8_t> SwitchFile(const std::vector<FontSwitchItem>& items)
    {
        const uint32_t entry = 8, array = entry + 64, first = array + 4 * uint32_t(items.size());
        std::vector<uint8_t> image(first + 36 * items.size(), 0);
        auto put = [&](size_t at, uint32_t value) {
            for (int i = 0; i < 4; ++i) image[at + i] = uint8_t(value >> (8 * i));
        };
        put(0, uint32_t(image.size()));
        put(4, entry + 64);  // directory limit: after the one header
        std::string("XLUserDeviceFont").copy(reinterpret_cast<char*>(&image[entry]), 16);
        put(entry + 48, entry + 64);
        put(entry + 52, uint32_t(items.size()));
        put(entry + 60, array);
        for (size_t i = 0; i < items.size(); ++i) {
            const uint32_t item = first + 36 * uint32_t(i);
            put(array + 4 * i, item);
            items[i].faceName.copy(reinterpret_cast<char*>(&image[item]), 31);
            put(item + 32, uint32_t(items[i].enabled));
        }
        return image;
    }

    static Exports Bind(HMODULE module)
    {
        EXPECT_NE(module, nullptr) << "error " << GetLastError();
        Exports exports;
        if (!module) return exports;
        exports.init = GetProcAddressAs<InitXLFontDataProc>(module, "InitXLFontData");
        exports.count = GetProcAddressAs<GetXLFontCountProc>(module, "GetXLFontCount");
        exports.data = GetProcAddressAs<GetXLFontDataProc>(module, "GetXLFontData");
        exports.term = GetProcAddressAs<TermXLFontDataProc>(module, "TermXLFontData");
        EXPECT_TRUE(exports.init && exports.count && exports.data && exports.term);
        return exports;
    }

    struct Listed {
        short number;
        std::u16string wideName;
        std::string ansiName;
        short charset;
    };

    // The whole list as a caller reads it, with 64-byte name buffers.
    static std::vector<Listed> ReadList(const Exports& f, bool narrow)
    {
        std::vector<Listed> list;
        for (short i = 0; i < f.count(); ++i) {
            Listed entry{};
            char name[64] = {};
            EXPECT_TRUE(f.data(UINT(i), &entry.number, name, sizeof name, &entry.charset));
            if (narrow) {
                entry.ansiName.assign(name, strnlen(name, sizeof name));
            } else {
                for (size_t u = 0; u < 32; ++u) {
                    const char16_t unit = char16_t(uint8_t(name[2 * u]) | (uint8_t(name[2 * u + 1]) << 8));
                    if (unit == 0) break;
                    entry.wideName += unit;
                }
            }
            list.push_back(entry);
        }
        return list;
    }
};

// QELMAR_F mapped as the renderer maps it, as a resource module of the engine.
class FontLibModuleTest : public FontLibTest {
protected:
    void SetUp() override
    {
        FontLibTest::SetUp();
        std::u16string path = std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_F.DLL";
        module_ = EngLoadModule(path.data());
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override
    {
        EngFreeModule(module_);
        FontLibTest::TearDown();
    }

    HANDLE module_ = nullptr;
};
