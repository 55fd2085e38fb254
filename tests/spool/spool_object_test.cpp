// Spool objects in memory and in temporary files, and the segment arrays built over them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "render_spool.h"
#include "sandbox_fixture.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace {

class SpoolObjectTest : public testing_support::SandboxTest {
protected:
    static std::string Host(const WCHAR* windowsPath)
    {
        std::string host;
        EXPECT_TRUE(platform::MapWindowsPath(wstr::View(windowsPath), host));
        return host;
    }

    // Entries of the sandbox's temporary folder.
    static std::vector<std::string> TempEntries()
    {
        WCHAR temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Host(temp)))
            names.push_back(entry.path().filename().string());
        return names;
    }

    static std::vector<BYTE> Pattern(size_t count, BYTE seed)
    {
        std::vector<BYTE> bytes(count);
        for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<BYTE>(seed + i * 7);
        return bytes;
    }

    static std::vector<BYTE> Read(SpoolObject* obj, ULONGLONG offset, size_t count)
    {
        std::vector<BYTE> bytes(count);
        size_t got = 0;
        EXPECT_TRUE(SpoolObj_ReadAt(obj, offset, bytes.data(), count, &got));
        bytes.resize(got);
        return bytes;
    }
};

TEST_F(SpoolObjectTest, MemoryWriteAcrossABlockBoundaryGrowsAndSplits)
{
    SpoolObject* obj = SpoolObj_Create(1, SpoolKind::Memory);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->blockCount, 1u);
    const std::vector<BYTE> bytes = Pattern(10, 1);
    ASSERT_TRUE(SpoolObj_WriteAt(obj, 65530, bytes.data(), bytes.size()));
    EXPECT_EQ(obj->blockCount, 2u);
    EXPECT_EQ(obj->capacity, 131072u);
    EXPECT_EQ(obj->size, 65540u);
    EXPECT_EQ(std::vector<BYTE>(obj->blocks[0] + 65530, obj->blocks[0] + 65536),
              std::vector<BYTE>(bytes.begin(), bytes.begin() + 6));
    EXPECT_EQ(std::vector<BYTE>(obj->blocks[1], obj->blocks[1] + 4), std::vector<BYTE>(bytes.begin() + 6, bytes.end()));

    // Reads stop at the size; a read at the size fails.
    EXPECT_EQ(Read(obj, 65535, 100), std::vector<BYTE>(bytes.begin() + 5, bytes.end()));
    BYTE byte = 0;
    size_t got = 99;
    EXPECT_FALSE(SpoolObj_ReadAt(obj, 65540, &byte, 1, &got));
    EXPECT_EQ(got, 0u);

    // Emptying keeps the blocks; releasing frees them.
    BYTE* firstBlock = obj->blocks[0];
    SpoolObj_Reset(obj, 1);
    EXPECT_EQ(obj->size, 0u);
    EXPECT_EQ(obj->blockCount, 2u);
    EXPECT_EQ(obj->blocks[0], firstBlock);
    SpoolObj_Destroy(obj);
}

TEST_F(SpoolObjectTest, RefusedWritesLeaveTheSizeAlone)
{
    SpoolObject* obj = SpoolObj_Create(1, SpoolKind::Memory);
    ASSERT_NE(obj, nullptr);
    const BYTE byte = 5;
    ASSERT_TRUE(SpoolObj_WriteAt(obj, 0, &byte, 1));
    EXPECT_FALSE(SpoolObj_WriteAt(obj, 1, &byte, 0));
    EXPECT_FALSE(SpoolObj_WriteAt(obj, 1, nullptr, 1));
    // A range that would pass the end of the 64-bit offsets is refused before any growth.
    EXPECT_FALSE(SpoolObj_WriteAt(obj, ~0ull - 1, &byte, 4));
    EXPECT_EQ(obj->size, 1u);
    EXPECT_EQ(obj->blockCount, 1u);
    EXPECT_FALSE(SpoolObj_Grow(nullptr, 10));
    SpoolObj_Destroy(obj);
}

TEST_F(SpoolObjectTest, TemporaryFileLivesInAPrivateFolderAndLeavesNothingBehind)
{
    const std::vector<std::string> before = TempEntries();
    SpoolObject* first = SpoolObj_Create(42, SpoolKind::File);
    SpoolObject* second = SpoolObj_Create(42, SpoolKind::File);  // same job number: no clash
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const std::string folder = Host(first->folderName);
    EXPECT_NE(folder, Host(second->folderName));
    EXPECT_EQ(std::filesystem::path(Host(first->fileName)).filename(), "kp00002a.tmp");
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(Host(first->fileName)).parent_path(), folder));
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Offsets beyond 32 bits reach their place.
    const ULONGLONG far = 5ull << 30;
    const std::vector<BYTE> bytes = Pattern(300, 9);
    ASSERT_TRUE(SpoolObj_WriteAt(first, far, bytes.data(), bytes.size()));
    EXPECT_EQ(first->size, far + 300);
    EXPECT_EQ(Read(first, far + 100, 1000), std::vector<BYTE>(bytes.begin() + 100, bytes.end()));

    SpoolObj_Reset(first, 1);  // emptied, file kept
    EXPECT_EQ(first->size, 0u);
    EXPECT_EQ(std::filesystem::file_size(Host(first->fileName)), 0u);
    SpoolObj_Destroy(first);
    SpoolObj_Destroy(second);
    EXPECT_EQ(TempEntries(), before);
}

TEST_F(SpoolObjectTest, CopyRangeMovesMoreThanOneBufferBetweenKinds)
{
    SpoolObject* memory = SpoolObj_Create(3, SpoolKind::Memory);
    SpoolObject* file = SpoolObj_Create(3, SpoolKind::File);
    ASSERT_NE(memory, nullptr);
    ASSERT_NE(file, nullptr);
    const std::vector<BYTE> bytes = Pattern(200000, 3);
    ASSERT_TRUE(SpoolObj_WriteAt(memory, 0, bytes.data(), bytes.size()));
    ASSERT_TRUE(SpoolObj_CopyRange(memory, 10, file, 4, bytes.size() - 10));
    EXPECT_EQ(Read(file, 4, bytes.size()), std::vector<BYTE>(bytes.begin() + 10, bytes.end()));
    // Asking for more than the source holds fails.
    EXPECT_FALSE(SpoolObj_CopyRange(memory, 199990, file, 0, 20));
    EXPECT_FALSE(SpoolObj_CopyRange(memory, 200000, file, 0, 1));
    SpoolObj_Destroy(memory);
    SpoolObj_Destroy(file);
}

TEST_F(SpoolObjectTest, AppendedSegmentsCopyTheirBytesToTheEndOfTheTarget)
{
    SpoolObject* page = SpoolObj_Create(7, SpoolKind::Memory);
    SpoolObject* job = SpoolObj_Create(7, SpoolKind::File);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(job, nullptr);
    SpoolSegment* array = nullptr;
    LONG count = 0;
    for (BYTE seed : {BYTE{1}, BYTE{2}, BYTE{3}}) {
        const std::vector<BYTE> bytes = Pattern(100u * seed, seed);
        ASSERT_TRUE(SpoolObj_WriteAt(page, 0, bytes.data(), bytes.size()));
        PageSettings settings{};
        settings.nScale = seed;
        SpoolSegment segment;
        SpoolSeg_Init(&segment, count + 1, page, &settings);
        SpoolSegment* grown = SpoolSeg_Append(array, count, &segment, job);
        ASSERT_NE(grown, nullptr);
        array = grown;
        ++count;
        SpoolObj_Reset(page, 1);
    }
    const ULONGLONG starts[] = {0, 100, 300};
    for (LONG i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(array[i].kind, i + 1);
        EXPECT_EQ(array[i].store, job);
        EXPECT_EQ(array[i].start, starts[i]);
        EXPECT_EQ(array[i].length, 100u * (i + 1));
        EXPECT_EQ(array[i].settings.nScale, i + 1);
        EXPECT_EQ(Read(job, array[i].start, array[i].length), Pattern(100u * (i + 1), static_cast<BYTE>(i + 1)));
    }
    // An array and a count that disagree are refused, the array left as it was.
    SpoolSegment segment;
    SpoolSeg_Init(&segment, 9, nullptr, nullptr);
    EXPECT_EQ(SpoolSeg_Append(array, 0, &segment, nullptr), nullptr);
    EXPECT_EQ(SpoolSeg_Append(nullptr, 2, &segment, nullptr), nullptr);
    SpoolSeg_FreeArray(array);
    SpoolObj_Destroy(page);
    SpoolObj_Destroy(job);
}

}  // namespace
