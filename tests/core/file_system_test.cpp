/*
 * Checks that the fs helpers split a path into parent folder, base name and extension, and that
 * fileExists holds only for an existing file.
 */
#include "file_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace ulvex {
namespace {

struct PathCase {
    std::string path;
    std::string parent;
    std::string base;
    std::string extension;
};

TEST(FileSystemHelpers, SplitPathsAsTheConversionsNeed) {
    // Only the last dot splits, and a dot in a folder name is ignored. A leading-dot name gives an
    // empty base, and a bare name gives an empty parent. The root keeps "/", and the extension
    // keeps its case.
    const PathCase cases[] = {
        {"/music/song.mp3", "/music", "song", "mp3"},
        {"/song.mp3", "/", "song", "mp3"},
        {"/d/a.b.mp2", "/d", "a.b", "mp2"},
        {"/d/track.MPG", "/d", "track", "MPG"},
        {"/d.x/noext", "/d.x", "noext", ""},
        {"/d/.hidden", "/d", "", "hidden"},
        {"name.wav", "", "name", "wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fs::parentFolderName(c.path), c.parent);
        EXPECT_EQ(fs::baseName(c.path), c.base);
        EXPECT_EQ(fs::extensionName(c.path), c.extension);
    }
}

// A folder, the empty string and a file after removal all give false.
TEST(FileSystemHelpers, ExistenceMeansAFile) {
    const auto folder = std::filesystem::temp_directory_path();
    const auto file = folder / "ulvex-exists-test.txt";
    std::FILE* out = std::fopen(file.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fclose(out);
    EXPECT_TRUE(fs::fileExists(file.string()));
    EXPECT_FALSE(fs::fileExists(folder.string()));
    EXPECT_FALSE(fs::fileExists(""));
    std::filesystem::remove(file);
    EXPECT_FALSE(fs::fileExists(file.string()));
}

}  // namespace
}  // namespace ulvex
