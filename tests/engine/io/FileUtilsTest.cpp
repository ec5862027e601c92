/*
 * Checks reading files through the shared FileUtils instance: how paths resolve against the asset
 * root, and what whole, binary, missing and empty files give back. The fixture points the root at
 * a fresh temporary folder before a test and puts the former root back afterwards, since the
 * instance outlives the test. Tests create their files with writeFile on real paths and then ask
 * FileUtils for them by relative name, or by absolute path where the root must not matter.
 */
#include "engine/io/FileUtils.h"

#include "IoTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using engine::FileUtils;

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class FileUtilsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_OldRoot = FileUtils::getInstance().getAssetRoot();
        FileUtils::getInstance().setAssetRoot(m_Root.str());
    }
    void TearDown() override { FileUtils::getInstance().setAssetRoot(m_OldRoot); }

    IoTest::TempFolder m_Root;
    std::string m_OldRoot;
};

TEST_F(FileUtilsTest, ResolvesRelativePathsAgainstTheRoot)
{
    writeFile(m_Root.path() / "res/data/en/list.csv", "1,2\n3,4\n");
    FileUtils& files = FileUtils::getInstance();

    EXPECT_EQ(files.fullPathFor("res/data/en/list.csv"), m_Root.str() + "/res/data/en/list.csv");
    EXPECT_TRUE(files.isFileExist("res/data/en/list.csv"));
    EXPECT_EQ(files.getStringFromFile("res/data/en/list.csv"), "1,2\n3,4\n");

    // A root that already ends in a slash must not give a doubled one in the joined path.
    files.setAssetRoot(m_Root.str() + "/");
    EXPECT_EQ(files.fullPathFor("res/x.png"), m_Root.str() + "/res/x.png");
}

TEST_F(FileUtilsTest, ReadsBinaryContentWhole)
{
    std::string bytes;
    // 300 rounds of the 256 byte values make 76,800 bytes, and the tail below brings that to
    // 76,809.
    for (int round = 0; round < 300; ++round) {
        for (int b = 0; b < 256; ++b) {
            bytes += static_cast<char>(b);
        }
    }
    // The length 9 is needed: without it the string would end before the first NUL, after three
    // bytes.
    bytes += std::string("\r\n\x1a\0tail\0", 9); // CR LF, the DOS end-of-file byte, NULs
    writeFile(m_Root.path() / "res/blob.bin", bytes);

    EXPECT_EQ(FileUtils::getInstance().getStringFromFile("res/blob.bin"), bytes);
}

TEST_F(FileUtilsTest, ReadsAbsolutePathsAsTheyAre)
{
    IoTest::TempFolder elsewhere;
    const std::string absolute = (elsewhere.path() / "outside.txt").string();
    writeFile(absolute, "outside");

    EXPECT_EQ(FileUtils::getInstance().fullPathFor(absolute), absolute);
    EXPECT_TRUE(FileUtils::getInstance().isFileExist(absolute));
    EXPECT_EQ(FileUtils::getInstance().getStringFromFile(absolute), "outside");
}

TEST_F(FileUtilsTest, MissingFileOrFolderGivesEmptyStringAndOneLogLine)
{
    std::filesystem::create_directories(m_Root.path() / "res/sound");
    for (const char* path : {"res/data/zh/missing.csv", "res/sound"}) {
        SCOPED_TRACE(path);
        // A new capture for each path, so the count of one covers both calls below for that path
        // alone.
        IoTest::LogCapture log;
        EXPECT_FALSE(FileUtils::getInstance().isFileExist(path));
        EXPECT_EQ(FileUtils::getInstance().getStringFromFile(path), "");
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(m_Root.str() + "/" + path), std::string::npos) << lines[0];
    }
}

TEST_F(FileUtilsTest, EmptyFileIsNotAnError)
{
    // The content is "" just as for a missing file; the existence check and the silent log tell
    // the two apart.
    writeFile(m_Root.path() / "res/empty.csv", "");
    IoTest::LogCapture log;
    EXPECT_TRUE(FileUtils::getInstance().isFileExist("res/empty.csv"));
    EXPECT_EQ(FileUtils::getInstance().getStringFromFile("res/empty.csv"), "");
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
