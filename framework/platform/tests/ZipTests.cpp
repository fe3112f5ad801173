#include "framework/platform/Zip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "framework/platform/Crc32.h"
#include "testing/TempDir.h"

namespace {

using vy::platform::ZipEntry;
using vy::platform::ZipEntryInfo;
using Bytes = std::vector<uint8_t>;

Bytes ToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

uint32_t Get32(const Bytes& data, size_t at) {
    return data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) |
           (static_cast<uint32_t>(data[at + 3]) << 24);
}
uint16_t Get16(const Bytes& data, size_t at) {
    return static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
}

TEST(Crc32, MatchesTheStandardCheckValueAndContinues) {
    const Bytes check = ToBytes("123456789");
    EXPECT_EQ(vy::platform::Crc32(check.data(), check.size()), 0xCBF43926u);
    EXPECT_EQ(vy::platform::Crc32(nullptr, 0), 0u);
    const uint32_t first = vy::platform::Crc32(check.data(), 4);
    EXPECT_EQ(vy::platform::Crc32Update(first, check.data() + 4, 5), 0xCBF43926u);
    const Bytes fox = ToBytes("The quick brown fox jumps over the lazy dog");
    EXPECT_EQ(vy::platform::Crc32(fox.data(), fox.size()), 0x414FA339u);
}

TEST(Zip, AnEmptyListIsTheEndRecordAlone) {
    const std::optional<Bytes> archive = vy::platform::EncodeZip({}, {});
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->size(), 22u);
    EXPECT_EQ(Get32(*archive, 0), 0x06054B50u);
    for (size_t at = 4; at < 22; ++at) EXPECT_EQ((*archive)[at], 0) << at;
    EXPECT_TRUE(vy::platform::ListZipEntries(*archive).empty());
}

TEST(Zip, OneEntryIsLaidOutAsTheFormatSays) {
    const std::time_t before = std::time(nullptr);
    const std::optional<Bytes> archive = vy::platform::EncodeZip({{"a.txt", ToBytes("abc")}}, {});
    ASSERT_TRUE(archive);
    const Bytes& z = *archive;
    ASSERT_EQ(z.size(), 111u);
    EXPECT_EQ(Get32(z, 0), 0x04034B50u);
    EXPECT_EQ(Get16(z, 4), 20);
    EXPECT_EQ(Get16(z, 6), 0x0800);
    EXPECT_EQ(Get16(z, 8), 0);
    const Bytes abc = ToBytes("abc");
    EXPECT_EQ(Get32(z, 14), vy::platform::Crc32(abc.data(), 3));
    EXPECT_EQ(Get32(z, 18), 3u);
    EXPECT_EQ(Get32(z, 22), 3u);
    EXPECT_EQ(Get16(z, 26), 5);
    EXPECT_EQ(Get16(z, 28), 0);
    EXPECT_EQ(std::string(z.begin() + 30, z.begin() + 35), "a.txt");
    EXPECT_EQ(std::string(z.begin() + 35, z.begin() + 38), "abc");
    EXPECT_EQ(Get32(z, 38), 0x02014B50u);
    EXPECT_EQ(Get16(z, 38 + 4), 20);
    EXPECT_EQ(Get16(z, 38 + 12), Get16(z, 10));  // same time
    EXPECT_EQ(Get16(z, 38 + 14), Get16(z, 12));  // same date
    EXPECT_EQ(Get32(z, 38 + 42), 0u);
    EXPECT_EQ(Get32(z, 89), 0x06054B50u);
    EXPECT_EQ(Get16(z, 89 + 8), 1);
    EXPECT_EQ(Get16(z, 89 + 10), 1);
    EXPECT_EQ(Get32(z, 89 + 12), 51u);
    EXPECT_EQ(Get32(z, 89 + 16), 38u);

    std::tm local{};
    localtime_r(&before, &local);
    EXPECT_EQ(Get16(z, 12) >> 9, local.tm_year + 1900 - 1980);
    EXPECT_EQ((Get16(z, 12) >> 5) & 15, local.tm_mon + 1);
}

TEST(Zip, EntriesReadBackInOrderIncludingEmptyOnes) {
    const std::vector<ZipEntry> entries = {
        {"report/crash.log", ToBytes("line one\nline two\n")},
        {"empty.txt", {}},
        {"big.bin", Bytes(200000, 0x5A)},
    };
    const std::optional<Bytes> archive = vy::platform::EncodeZip(entries, {});
    ASSERT_TRUE(archive);
    const std::vector<ZipEntryInfo> listed = vy::platform::ListZipEntries(*archive);
    ASSERT_EQ(listed.size(), 3u);
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].name);
        EXPECT_EQ(listed[i].name, entries[i].name);
        EXPECT_EQ(listed[i].size, entries[i].data.size());
        EXPECT_EQ(listed[i].method, 0);
        EXPECT_EQ(vy::platform::ReadZipEntry(*archive, entries[i].name), entries[i].data);
    }
    EXPECT_EQ(listed[1].crc32, 0u);
    EXPECT_FALSE(vy::platform::ReadZipEntry(*archive, "missing"));
}

TEST(Zip, RefusesWhatWouldNeedZip64) {
    std::vector<ZipEntry> many(65536);
    EXPECT_FALSE(vy::platform::EncodeZip(many, {}));
    many.pop_back();
    EXPECT_TRUE(vy::platform::EncodeZip(many, {}));
    EXPECT_FALSE(vy::platform::EncodeZip({{std::string(65536, 'n'), {}}}, {}));
    EXPECT_TRUE(vy::platform::EncodeZip({{std::string(65535, 'n'), {}}}, {}));
}

TEST(Zip, CancellationStopsTheEncoder) {
    EXPECT_FALSE(vy::platform::EncodeZip({{"a", ToBytes("x")}}, [] { return true; }));
    // Checked between blocks too, so a large entry stops part way.
    int calls = 0;
    EXPECT_FALSE(vy::platform::EncodeZip({{"a", Bytes(300000, 1)}}, [&] { return ++calls > 3; }));
    EXPECT_EQ(calls, 4);
}

TEST(Zip, TheEndRecordIsFoundBehindTheLongestCommentOnly) {
    const std::optional<Bytes> archive = vy::platform::EncodeZip({{"a.txt", ToBytes("abc")}}, {});
    ASSERT_TRUE(archive);
    Bytes commented = *archive;
    commented[commented.size() - 2] = 0xFF;
    commented[commented.size() - 1] = 0xFF;
    commented.insert(commented.end(), 65535, 'c');
    EXPECT_EQ(vy::platform::ListZipEntries(commented).size(), 1u);
    commented.push_back('c');
    EXPECT_TRUE(vy::platform::ListZipEntries(commented).empty());
}

TEST(Zip, DamageIsListedButNotRead) {
    const std::optional<Bytes> archive =
        vy::platform::EncodeZip({{"a.txt", ToBytes("abc")}, {"b.txt", ToBytes("def")}}, {});
    ASSERT_TRUE(archive);
    {
        Bytes altered = *archive;
        altered[35] = 'X';
        ASSERT_EQ(vy::platform::ListZipEntries(altered).size(), 2u);
        EXPECT_FALSE(vy::platform::ReadZipEntry(altered, "a.txt"));
        EXPECT_TRUE(vy::platform::ReadZipEntry(altered, "b.txt"));
    }
    {
        // The central record of a.txt starts after both entries (2 x 38 bytes) and says deflate.
        Bytes deflated = *archive;
        deflated[76 + 10] = 8;
        const std::vector<ZipEntryInfo> listed = vy::platform::ListZipEntries(deflated);
        ASSERT_EQ(listed.size(), 2u);
        EXPECT_EQ(listed[0].method, 8);
        EXPECT_FALSE(vy::platform::ReadZipEntry(deflated, listed[0]));
    }
    {
        Bytes broken = *archive;
        broken[76 + 51] = 0;  // signature of the second central record
        EXPECT_EQ(vy::platform::ListZipEntries(broken).size(), 1u);
    }
    EXPECT_TRUE(vy::platform::ListZipEntries(Bytes(archive->begin(), archive->begin() + 30)).empty());
    ZipEntryInfo outside{"a.txt", 3, 0, 0, 1000};
    EXPECT_FALSE(vy::platform::ReadZipEntry(*archive, outside));
}

TEST(Zip, ArchivesOpenInUnzip) {
    kvr::testing::TempDir dir;
    const std::optional<Bytes> archive =
        vy::platform::EncodeZip({{"kvr-crash-1/report.log", ToBytes("crashed\n")}, {"empty", {}}}, {});
    ASSERT_TRUE(archive);
    kvr::testing::WriteFileBytes(dir / "a.zip", std::string(archive->begin(), archive->end()));
    const std::string command = "unzip -tqq '" + (dir / "a.zip").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::string print = "unzip -p '" + (dir / "a.zip").string() + "' kvr-crash-1/report.log > '" +
                              (dir / "out").string() + "'";
    ASSERT_EQ(std::system(print.c_str()), 0);
    EXPECT_EQ(kvr::testing::ReadFileBytes(dir / "out"), "crashed\n");
    EXPECT_EQ(vy::platform::ReadZipEntry(dir / "a.zip", "kvr-crash-1/report.log"), ToBytes("crashed\n"));
    EXPECT_EQ(vy::platform::ListZipEntries(dir / "a.zip").size(), 2u);
    EXPECT_TRUE(vy::platform::ListZipEntries(dir / "missing.zip").empty());
}

TEST(Zip, WriteZipReplacesTheFileOnlyWhenEverythingWasWritten) {
    kvr::testing::TempDir dir;
    const auto path = dir / "package.zip";
    ASSERT_TRUE(vy::platform::WriteZip(path, {{"a.txt", ToBytes("first")}}, {}));
    EXPECT_EQ(vy::platform::ReadZipEntry(path, "a.txt"), ToBytes("first"));

    EXPECT_FALSE(vy::platform::WriteZip(path, {{"a.txt", ToBytes("second")}}, [] { return true; }));
    int calls = 0;
    // Four checks pass the encoder (entry, checksum block, copy block, directory); the writer stops.
    EXPECT_FALSE(vy::platform::WriteZip(path, {{"a.txt", ToBytes("third")}}, [&] { return ++calls > 4; }));
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(vy::platform::ReadZipEntry(path, "a.txt"), ToBytes("first"));
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
        1);

    EXPECT_FALSE(vy::platform::WriteZip(dir / "missing" / "a.zip", {}, {}));
    EXPECT_FALSE(vy::platform::WriteZip(dir / "fresh.zip", {}, [] { return true; }));
    EXPECT_FALSE(std::filesystem::exists(dir / "fresh.zip"));
}

}  // namespace
