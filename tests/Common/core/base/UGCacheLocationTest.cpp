/*
 * Tests where TGCacheLocation reads and writes cache files. A cache goes beside its source in the
 * data folder when that folder passes the writability check, and otherwise into a mirror under the
 * cache folder that keeps the data-relative path. The fixture supplies the check through a set of
 * folders it counts as read-only. Reads take a current cache beside the source first, then the
 * mirror. Refresh writes nothing when a cache already holds the bytes. Failures come back in the
 * result rather than being thrown.
 */
#include "UGCacheLocation.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace qm {
namespace {

using test::TempDir;

// A data folder and a per-user cache folder side by side, with a writability check the test sets,
// since the tests run as root and root may write any folder.
struct TCacheFixture {
    TempDir Dir;
    fs::path Data = Dir.Path() / "data";
    fs::path Cache = Dir.Path() / "cache" / "Quillmark2";
    std::set<fs::path> ReadOnly;
    // Location is declared after Data, Cache and ReadOnly, so it is built after them. Its check
    // reads ReadOnly on every call, so a test can change the set later.
    TGCacheLocation Location{Data, Cache, [this](const fs::path& folder) { return !ReadOnly.count(folder); }};

    // Only data/lang is made, so writes beside a source have a folder, while the cache folder does
    // not exist until something is written there.
    TCacheFixture() { fs::create_directories(Data / "lang"); }
};

TEST(CacheLocation, DefaultFolderFollowsTheCacheHomeThenTheHome) {
    struct TCase {
        const char* CacheHome;
        const char* Home;
        const char* Expected;
    };
    // An absolute XDG_CACHE_HOME is used. An empty or relative one falls back to HOME/.cache, and
    // with neither variable set the result is an empty path.
    const TCase cases[] = {
        {"/x/cache", "/home/p", "/x/cache/Quillmark2"},
        {"", "/home/p", "/home/p/.cache/Quillmark2"},
        {"relative/cache", "/home/p", "/home/p/.cache/Quillmark2"},
        {nullptr, "/home/p", "/home/p/.cache/Quillmark2"},
        {nullptr, nullptr, ""},
    };
    const char* savedCache = std::getenv("XDG_CACHE_HOME");
    const char* savedHome = std::getenv("HOME");
    // The values are copied because a later setenv may change the string that getenv pointed to.
    std::string cacheCopy = savedCache ? savedCache : "";
    std::string homeCopy = savedHome ? savedHome : "";
    for (const TCase& c : cases) {
        c.CacheHome ? setenv("XDG_CACHE_HOME", c.CacheHome, 1) : unsetenv("XDG_CACHE_HOME");
        c.Home ? setenv("HOME", c.Home, 1) : unsetenv("HOME");
        EXPECT_EQ(DefaultCacheFolder(), fs::path(c.Expected)) << (c.CacheHome ? c.CacheHome : "(unset)");
    }
    savedCache ? setenv("XDG_CACHE_HOME", cacheCopy.c_str(), 1) : unsetenv("XDG_CACHE_HOME");
    savedHome ? setenv("HOME", homeCopy.c_str(), 1) : unsetenv("HOME");
}

TEST(CacheLocation, MirrorKeepsTheDataRelativePath) {
    TCacheFixture f;
    EXPECT_EQ(f.Location.MirrorOf(f.Data / "lang" / "Fonts.cr"), f.Cache / "lang" / "Fonts.cr");
    // The "gfx/.." is collapsed, so the mirror sits at the top of the cache folder.
    EXPECT_EQ(f.Location.MirrorOf(f.Data / "gfx" / ".." / "CoreConfig.xml.cr"),
              f.Cache / "CoreConfig.xml.cr");
    // A path outside the data folder, or a location with no cache folder, gives an empty path.
    EXPECT_EQ(f.Location.MirrorOf(f.Dir.Path() / "elsewhere.cr"), fs::path()) << "outside the data folder";
    EXPECT_EQ(TGCacheLocation().MirrorOf(f.Data / "lang" / "Fonts.cr"), fs::path()) << "no cache folder";
}

TEST(CacheLocation, NewCachesGoBesideTheSourceOnlyWhenItsFolderIsWritable) {
    TCacheFixture f;
    const fs::path beside = f.Data / "lang" / "Fonts.cr";
    EXPECT_EQ(f.Location.WritePath(beside), beside);
    auto written = f.Location.Write(beside, "packed");
    ASSERT_TRUE(written) << written.Error;
    EXPECT_EQ(written.Written, beside);
    EXPECT_FALSE(fs::exists(f.Cache / "lang" / "Fonts.cr"));

    // Once the folder counts as read-only, the same write goes to the mirror and the file beside
    // keeps its earlier bytes.
    f.ReadOnly.insert(f.Data / "lang");
    written = f.Location.Write(beside, "again");
    ASSERT_TRUE(written) << written.Error;
    EXPECT_EQ(written.Written, f.Cache / "lang" / "Fonts.cr");
    EXPECT_EQ(test::ReadFile(f.Cache / "lang" / "Fonts.cr"), "again");
    EXPECT_EQ(test::ReadFile(beside), "packed") << "the read-only folder was left alone";
    // The mirror file must be readable by others.
    EXPECT_EQ(fs::status(written.Written).permissions() & fs::perms::others_read, fs::perms::others_read);
}

TEST(CacheLocation, ACacheThatCannotBeWrittenAnywhereIsReportedNotRaised) {
    TCacheFixture f;
    f.ReadOnly.insert(f.Data / "lang");
    // The cache folder's place is taken by a file, so the mirror cannot be made either.
    test::TempDir blocked;
    // A file stands where the cache folder should be, so the mirror folder cannot be created and
    // the error names it.
    fs::path blocker = blocked.Write("cache", "not a folder");
    TGCacheLocation location(f.Data, blocker / "Quillmark2",
                             [&](const fs::path& folder) { return !f.ReadOnly.count(folder); });
    TGCacheLocation::TWriteResult result;
    EXPECT_NO_THROW(result = location.Write(f.Data / "lang" / "Fonts.cr", "packed"));
    EXPECT_FALSE(result);
    EXPECT_NE(result.Error.find("Quillmark2"), std::string::npos) << result.Error;

    // With no mirror and every folder refused, the error names the file instead.
    TGCacheLocation noMirror(f.Data, fs::path(), [](const fs::path&) { return false; });
    EXPECT_NO_THROW(result = noMirror.Write(f.Data / "lang" / "Fonts.cr", "packed"));
    EXPECT_FALSE(result);
    EXPECT_NE(result.Error.find("Fonts.cr"), std::string::npos) << result.Error;
}

// The check may say "writable" for a folder on a read-only mount; the failed write falls back to
// the mirror.
TEST(CacheLocation, AFailedWriteBesideTheSourceFallsBackToTheMirror) {
    TCacheFixture f;
    // The check passes for data/gfx because ReadOnly is empty, but it is a file, so the write
    // fails and falls back to the mirror.
    fs::path notAFolder = f.Dir.Write("data/gfx", "a file where a folder should be");
    auto written = f.Location.Write(notAFolder / "menu.gfx", "archive");
    ASSERT_TRUE(written) << written.Error;
    EXPECT_EQ(written.Written, f.Cache / "gfx" / "menu.gfx");
}

TEST(CacheLocation, ReadsPreferACurrentCacheBesideTheSourceThenTheMirror) {
    TCacheFixture f;
    const fs::path source = f.Dir.Write("data/lang/Dic1033.xml", "<Dic/>");
    const fs::path beside = f.Data / "lang" / "Dic1033.cr";
    const fs::path mirror = f.Cache / "lang" / "Dic1033.cr";
    const auto now = fs::file_time_type::clock::now();
    // The source is one hour old, so any cache written now is newer than it.
    fs::last_write_time(source, now - std::chrono::hours(1));
    EXPECT_EQ(f.Location.FindCurrent(beside, source), std::nullopt) << "no cache yet";

    f.Dir.Write("cache/Quillmark2/lang/Dic1033.cr", "mirror");
    EXPECT_EQ(f.Location.FindCurrent(beside, source), mirror);

    f.Dir.Write("data/lang/Dic1033.cr", "beside");
    EXPECT_EQ(f.Location.FindCurrent(beside, source), beside);

    // At two hours old the file beside counts as stale, and the mirror is used.
    fs::last_write_time(beside, now - std::chrono::hours(2));
    EXPECT_EQ(f.Location.FindCurrent(beside, source), mirror) << "the cache beside is older than its source";

    fs::last_write_time(mirror, now - std::chrono::hours(2));
    // When both caches are older than the source, neither counts as current.
    EXPECT_EQ(f.Location.FindCurrent(beside, source), std::nullopt);

    // A caller's own test of currency (for example a hash stored in the cache) decides alone.
    EXPECT_EQ(f.Location.FindCurrent(beside, [&](const fs::path& cache) { return cache == mirror; }), mirror);
}

// A read-only data folder whose caches are current must not even be tried: nothing is written.
TEST(CacheLocation, RefreshLeavesACacheThatHoldsTheBytesAlone) {
    TCacheFixture f;
    const fs::path beside = f.Dir.Write("data/lang/Fonts.cr", "packed");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(beside, old);
    TGCacheLocation refuseAll(f.Data, f.Cache, [](const fs::path&) { return false; });
    // The bytes match, so nothing is written even though every folder is refused. The timestamp is
    // unchanged and no cache folder is made.
    auto result = refuseAll.Refresh(beside, "packed");
    EXPECT_EQ(result.Written, beside);
    EXPECT_EQ(fs::last_write_time(beside), old);
    EXPECT_FALSE(fs::exists(f.Cache));

    // Changed bytes go to the mirror. A second call with the same bytes finds the mirror already
    // holding them, and the file beside is never touched.
    result = refuseAll.Refresh(beside, "changed");
    EXPECT_EQ(result.Written, f.Cache / "lang" / "Fonts.cr");
    EXPECT_EQ(refuseAll.Refresh(beside, "changed").Written, f.Cache / "lang" / "Fonts.cr");
    EXPECT_EQ(test::ReadFile(beside), "packed");

    // Under the fixture's check the folder is writable, so the new bytes go beside the source.
    result = f.Location.Refresh(beside, "writable again");
    EXPECT_EQ(result.Written, beside);
    EXPECT_EQ(test::ReadFile(beside), "writable again");
}

TEST(CacheLocation, TheOperatingSystemAnswersWhetherAFolderIsWritable) {
    TempDir dir;
    // The real check succeeds on a folder that exists and fails on one that is missing.
    EXPECT_TRUE(IsFolderWritable(dir.Path()));
    EXPECT_FALSE(IsFolderWritable(dir.Path() / "missing"));
}

} // namespace
} // namespace qm
