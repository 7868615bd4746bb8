/*
 * Starts TGameData over a copied fixture with a fake progress window and a null renderer that
 * reports a chosen amount of texture memory. The tests check how start-up rebuilds the graphics
 * cache: when the progress window is shown, which bundle files are written or removed, and where
 * the cache goes when the per-user folder may not be written. They also check how video memory
 * picks 16-bit mode, the low and high flags and the first pointer. Options set through the game
 * data must reach their targets at once and come back at the next start.
 */
#include "UGameData.h"

#include "TestHelpers.h"
#include "UFirstTimeInitializationForm.h"
#include "UGGameForm.h"
#include "UGNullWindow.h"
#include "UGPngWriter.h"
#include "UGProgressWindow.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::EditFile;
using test::TempDir;

// Records what start-up asked of the progress window.
class TFakeProgressWindow : public IGProgressWindow {
public:
    // Counts the call, keeps the size asked for, and marks the window visible so that Present can
    // check the order of calls.
    void Show(int width, int height) override {
        ++Shows;
        Width = width;
        Height = height;
        Visible = true;
    }
    // A frame presented before Show or after Hide fails the test; the last frame is kept so its
    // pixels can be checked.
    void Present(const std::vector<uint32_t>& argb) override {
        EXPECT_TRUE(Visible);
        ++Presents;
        Last = argb;
    }
    void Hide() override {
        ++Hides;
        Visible = false;
    }
    void ProcessMessages() override { ++Processed; }

    // Counters that a test reads after a start; Start zeroes them by assigning a fresh object.
    int Shows = 0, Presents = 0, Hides = 0, Processed = 0, Width = 0, Height = 0;
    bool Visible = false;
    std::vector<uint32_t> Last;
};

// The null renderer with a driver that reports its texture memory.
class TMemoryBackend : public TGNullRenderBackend {
public:
    // Only the texture kind is expected. The size is reported in bytes, so 512 Mb becomes
    // 536,870,912, and returning true reports the query as answered.
    bool QueryVideoMemory(TGMemoryKind kind, int64_t& bytes) override {
        EXPECT_EQ(kind, mkTexture) << "the texture memory is asked for";
        bytes = Megabytes * 1024 * 1024;
        return true;
    }
    int64_t Megabytes = 512;
};

// Creates the picture's folder, then writes a size by size PNG filled with one colour; the count
// is widened to size_t before multiplying.
void WritePicture(const fs::path& path, int size, uint32_t colour) {
    fs::create_directories(path.parent_path());
    WritePng(path, size, size, std::vector<uint32_t>(static_cast<size_t>(size) * size, colour));
}

class GameDataStartTest : public ::testing::Test {
protected:
    // Copies the start-up fixture and the built 1stTimeInit art, then writes one picture into each
    // of two folders; the tests expect two bundles, _PoolA and _PoolB, and two steps from them.
    void SetUp() override {
        data = test::CopyFixture("startup", dir);
        fs::create_directories(data / "gfx" / "1stTimeInit");
        fs::copy(fs::path(QM_BINARY_DIR) / "data" / "gfx" / "1stTimeInit", data / "gfx" / "1stTimeInit");
        WritePicture(data / "gfx" / "a" / "one.png", 8, 0xFFFF0000);
        WritePicture(data / "gfx" / "b" / "two.png", 8, 0xFF00FF00);
        info.ProgramFolder = data;
        info.UserFolder = dir.Path() / "user";
        // The start info points at objects the fixture owns, so they stay alive for as long as any
        // game data built from it.
        info.Ticks = &ticks;
        info.Window = &window;
        info.Backend = &renderer;
        info.ProgressWindow = &progress;
    }
    // One start of the game data, watched by a fresh progress window.
    std::unique_ptr<TGameData> Start(bool fullScreen = false, bool forced = true) {
        // Assigning into the member keeps info.ProgressWindow pointing at it, while each start's
        // counts begin at zero.
        progress = TFakeProgressWindow();
        return std::make_unique<TGameData>(info, "GameConfig.xml", fullScreen, forced);
    }
    void Configure(const std::string& from, const std::string& to) {
        EditFile(data / "CoreConfig.xml", from, to);
    }
    // The graphics cache under the user folder: cache32 by default, cache16 when 16-bit mode is in
    // force.
    fs::path Cache(const std::string& name = "cache32") const { return info.UserFolder / name; }

    TempDir dir;
    fs::path data;
    TGManualTickSource ticks{0};
    TGNullWindow window;
    TMemoryBackend renderer;
    TFakeProgressWindow progress;
    TGAppStartInfo info;
};

// The step count is cut to 2 so that the last frame shows a full bar, and a stale bundle is
// planted to prove it gets removed.
TEST_F(GameDataStartTest, FirstStartRebuildsEverySetBehindTheProgressWindowAndStoresBothHashes) {
    Configure("FirstTimeInitStepCount=\"50\"", "FirstTimeInitStepCount=\"2\"");
    fs::create_directories(Cache());
    std::ofstream(Cache() / "_Stale.bun") << "old";
    auto game = Start();
    EXPECT_EQ(progress.Shows, 1);
    EXPECT_EQ(progress.Hides, 1);
    EXPECT_EQ(progress.Width, TFirstTimeInitializationForm::Width);
    EXPECT_EQ(progress.Height, TFirstTimeInitializationForm::Height);
    EXPECT_FALSE(progress.Visible);
    // Three presents means one when the window is shown plus one after each of the two image
    // folders.
    EXPECT_EQ(progress.Presents, 3) << "shown, then one redraw per image folder";
    EXPECT_GE(progress.Processed, 3);
    EXPECT_EQ(game->FirstTimeStepCount(), 2);
    EXPECT_TRUE(fs::exists(Cache() / "_PoolA.bun"));
    EXPECT_TRUE(fs::exists(Cache() / "_PoolB.bun"));
    EXPECT_FALSE(fs::exists(Cache() / "_Stale.bun"));
    EXPECT_FALSE(game->FolderChanged(data / "gfx"));
    EXPECT_FALSE(game->FolderChanged(Cache()));
    EXPECT_FALSE(game->Device->Is16BitMode());

    // Two steps of two: the last picture shows the full bar.
    const TGImage24 fill =
        CreateByExtension((data / "gfx/1stTimeInit/ProgressFill1033.gif").string(), nullptr, false)
            ->GetFrame(0);
    // The fill image is stored in BGR order, so its bytes are reversed into ARGB with an opaque
    // alpha.
    const uint8_t* bgr = fill.At(175, 11);
    uint32_t expected =
        0xFF000000u | static_cast<uint32_t>(bgr[2]) << 16 | static_cast<uint32_t>(bgr[1]) << 8 | bgr[0];
    // The window frame is 492 by 66 and the fill sits at column 158, row 15, so fill pixel (175,
    // 11) is at index 26 x 492 + 333 = 13125.
    ASSERT_EQ(progress.Last.size(), static_cast<size_t>(492 * 66));
    EXPECT_EQ(progress.Last[(15 + 11) * 492 + 158 + 175], expected);
}

// A start that finds both hashes unchanged shows no window; a picture changed in size and colour
// changes the hash and triggers the rebuild again.
TEST_F(GameDataStartTest, ASecondStartRebuildsNothingAndAChangedPictureRebuildsAgain) {
    Start();
    auto second = Start();
    EXPECT_EQ(progress.Shows, 0);
    EXPECT_EQ(second->FirstTimeStepCount(), 0);
    second.reset();

    WritePicture(data / "gfx" / "b" / "two.png", 12, 0xFF0000FF);
    auto third = Start();
    EXPECT_EQ(progress.Shows, 1);
    EXPECT_EQ(progress.Hides, 1);
    EXPECT_EQ(third->FirstTimeStepCount(), 2) << "every set is rebuilt, not only the changed one";
    EXPECT_TRUE(fs::exists(Cache() / "_PoolA.bun"));
    EXPECT_TRUE(fs::exists(Cache() / "_PoolB.bun"));
    third.reset();

    auto fourth = Start();
    EXPECT_EQ(progress.Shows, 0);
}

// Appending bytes to a bundle is enough to make the next start rebuild every set.
TEST_F(GameDataStartTest, ADamagedCacheRebuildsAsWell) {
    Start();
    std::ofstream(Cache() / "_PoolA.bun", std::ios::app) << "damage";
    auto game = Start();
    EXPECT_EQ(progress.Shows, 1);
    EXPECT_EQ(game->FirstTimeStepCount(), 2);
}

// With the check switched off no cache folder is made and no file at all is written under the user
// folder.
TEST_F(GameDataStartTest, WithoutTheCheckNothingIsHashedAndNoWindowShown) {
    Configure("IsCheckGFXCacheChange=\"1\"", "IsCheckGFXCacheChange=\"0\"");
    auto game = Start();
    EXPECT_EQ(progress.Shows, 0);
    EXPECT_EQ(game->FirstTimeStepCount(), 0);
    EXPECT_FALSE(fs::exists(Cache()));
    for (const auto& entry : fs::recursive_directory_iterator(info.UserFolder)) {
        EXPECT_FALSE(entry.is_regular_file()) << entry.path() << " was written";
    }
}

// A file that does not parse as a picture makes the start throw, yet the window is still hidden
// once.
TEST_F(GameDataStartTest, AFailedRebuildHidesTheWindowAndLeavesTheHashesUnstored) {
    std::ofstream(data / "gfx" / "b" / "broken.png") << "not a picture";
    EXPECT_ANY_THROW(Start());
    EXPECT_EQ(progress.Shows, 1);
    EXPECT_EQ(progress.Hides, 1);

    // With the hashes left unstored, the next start repeats the rebuild and shows the window
    // again.
    fs::remove(data / "gfx" / "b" / "broken.png");
    auto game = Start();
    EXPECT_EQ(progress.Shows, 1) << "the interrupted rebuild is repeated";
}

// A per-user folder the game may not write, holding a cache gone stale: the stale cache is left
// alone, the graphics cache is built again in the cache folder, and one warning says so; no error
// stops the start. A second start finds the new cache there.
TEST_F(GameDataStartTest, AReadOnlyUserFolderLeavesItsStaleCacheAndBuildsInTheCacheFolder) {
    // The first start builds in the per-user cache; its bytes and time are kept, then one picture
    // is changed so that this cache goes stale.
    Start();
    const std::string staleBundle = test::ReadFile(Cache() / "_PoolA.bun");
    const auto staleTime = fs::last_write_time(Cache() / "_PoolA.bun");
    WritePicture(data / "gfx" / "a" / "one.png", 12, 0xFF0000FF);

    const fs::path user = info.UserFolder;
    const fs::path caches = dir.Path() / "caches";
    info.CacheFolder = caches;
    // A folder counts as writable only when its path relative to the user folder is empty or
    // climbs out with "..". The user folder itself gives "." and its cache32 gives "cache32", so
    // both are refused.
    info.Writable = [user](const fs::path& folder) {
        const std::string relative = fs::relative(folder, user).string();
        return relative.empty() || relative.rfind("..", 0) == 0;
    };
    ::testing::internal::CaptureStderr();
    std::unique_ptr<TGameData> game;
    EXPECT_NO_THROW(game = Start());
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(game);
    EXPECT_EQ(game->FirstTimeStepCount(), 2);
    EXPECT_EQ(game->GraphicsCacheRoot(), fs::absolute(caches).lexically_normal());
    EXPECT_TRUE(fs::exists(caches / "cache32" / "_PoolA.bun"));
    EXPECT_TRUE(fs::exists(caches / "cache32" / "_PoolB.bun"));
    EXPECT_EQ(test::ReadFile(Cache() / "_PoolA.bun"), staleBundle);
    EXPECT_EQ(fs::last_write_time(Cache() / "_PoolA.bun"), staleTime);
    // One warning about the cache (the start also says that sound is off), and no error.
    const std::string warning = "TGBaseAppData: the per-user folder \"" + user.string() +
                                "\" may not be written: the graphics cache is kept in \"" +
                                fs::absolute(caches).lexically_normal().string() + "\"\n";
    // The warning must appear exactly once, and "rror" matches both "Error" and "error".
    const size_t at = warnings.find(warning);
    EXPECT_NE(at, std::string::npos) << warnings;
    EXPECT_EQ(warnings.find(warning, at + 1), std::string::npos) << warnings;
    EXPECT_EQ(warnings.find("rror"), std::string::npos) << warnings;
    game.reset();

    // A later start that leaves the write time unchanged shows that the cache built in the cache
    // folder is found and reused.
    const auto built = fs::last_write_time(caches / "cache32" / "_PoolA.bun");
    game = Start();
    EXPECT_EQ(fs::last_write_time(caches / "cache32" / "_PoolA.bun"), built);
}

TEST_F(GameDataStartTest, Force16BitUsesTheSixteenBitCache) {
    // Forcing 16 bits builds only cache16, whatever the card reports.
    Configure("Force16Bit=\"0\"", "Force16Bit=\"1\"");
    auto game = Start();
    EXPECT_TRUE(game->Device->Is16BitMode());
    EXPECT_TRUE(fs::exists(Cache("cache16") / "_PoolA.bun"));
    EXPECT_FALSE(fs::exists(Cache("cache32")));
}

TEST_F(GameDataStartTest, MemoryBetweenTheMinimumsGivesSixteenBitAndBelowStopsWithTheMessage) {
    // 48 Mb lies between the two minimums, so the start falls back to 16-bit mode without any
    // message.
    renderer.Megabytes = 48;
    {
        auto game = Start();
        EXPECT_TRUE(game->Device->Is16BitMode());
        EXPECT_TRUE(fs::exists(Cache("cache16") / "_PoolB.bun"));
        EXPECT_TRUE(window.Messages.empty());
    }
    // With 31 Mb the start ends through EGFatalExit with a nonzero status after one fatal message,
    // and no progress window is shown first.
    renderer.Megabytes = 31;
    try {
        Start();
        ADD_FAILURE() << "started with 31 Mb of video memory";
    } catch (const EGFatalExit& fatal) {
        EXPECT_NE(fatal.Status, 0);
    }
    ASSERT_EQ(window.Messages.size(), 1u);
    EXPECT_EQ(window.Messages[0].first, TGGameForm::FatalTitle);
    EXPECT_EQ(window.Messages[0].second, TGGameForm::NotEnoughMemoryText);
    EXPECT_EQ(progress.Shows, 0);
}

// 63 Mb gives 16 bits and 64 Mb gives 32, while 32 Mb still starts, so each minimum is met by
// exactly its own amount.
TEST_F(GameDataStartTest, EachMinimumIsMetByExactlyThatMuchMemory) {
    renderer.Megabytes = 63;
    EXPECT_TRUE(Start()->Device->Is16BitMode());
    renderer.Megabytes = 64;
    EXPECT_FALSE(Start()->Device->Is16BitMode());
    renderer.Megabytes = 32;
    EXPECT_TRUE(Start()->Device->Is16BitMode());
    EXPECT_TRUE(window.Messages.empty());
}

// The card's memory decides whether screens show their effects, whether the camera flies, and
// for a new installation which pointer is shown; a pointer the player chose stands on any card.
TEST_F(GameDataStartTest, VideoMemoryGivesTheLowAndHighFlagsAndTheFirstChoiceOfPointer) {
    struct TCase {
        int64_t Megabytes;
        bool Low, High, SystemArrow;
    };
    // Below 64 Mb the low flag is set and from 100 Mb the high flag, and below 100 Mb a new
    // installation shows the system arrow.
    const std::vector<TCase> cases = {
        {32, true, false, true},  {63, true, false, true},   {64, false, false, true},
        {99, false, false, true}, {100, false, true, false}, {512, false, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Megabytes);
        renderer.Megabytes = c.Megabytes;
        auto game = Start();
        EXPECT_EQ(game->LowVideoMemory(), c.Low);
        EXPECT_EQ(game->HighVideoMemory(), c.High);
        EXPECT_EQ(game->Players->CurrentOptions().HardwareCursor, c.SystemArrow);
        EXPECT_EQ(game->ShowSystemCursor, c.SystemArrow);
    }
    for (const bool chosen : {true, false}) {
        SCOPED_TRACE(chosen);
        renderer.Megabytes = 512;
        {
            auto game = Start();
            game->SetHardwareCursor(chosen);
            EXPECT_EQ(game->ShowSystemCursor, chosen);
            game->Save();
        }
        // When the choice was false, the restart uses 32 Mb, a card that would pick the arrow
        // itself, so only the saved choice can explain the result.
        renderer.Megabytes = chosen ? 512 : 32;
        auto game = Start();
        EXPECT_EQ(game->Players->CurrentOptions().HardwareCursor, chosen);
        EXPECT_EQ(game->ShowSystemCursor, chosen) << "the saved choice, not the card's";
    }
}

// Each option reaches what it drives at once (the sound engine, the window, the pointer, the
// player's record), is written by Save, and comes back at the next start: the display from the
// save unless the command line chose one.
TEST_F(GameDataStartTest, OptionsApplyAtOnceAndComeBackAtTheNextStart) {
    // Not forced, the display follows the save, and a fresh installation without one takes the
    // windowed display it was given.
    auto game = Start(false, false);
    EXPECT_FALSE(game->FullScreen()) << "a fresh installation takes the given display";
    game->Players->SetCurrentPlayer(game->Players->CreatePlayer("Ann"));
    ASSERT_TRUE(game->TipsEnabled()) << "a new player sees tips";
    game->SetMusicVolume(17);
    // 130 lies above the sound range and is clamped to 100.
    game->SetSoundVolume(130);
    game->SetFullScreen(true);
    game->SetHardwareCursor(false);
    game->SetTipsEnabled(false);
    EXPECT_EQ(game->SoundEngine->GetMusicVolume(), 17);
    EXPECT_EQ(game->SoundEngine->GetSoundVolume(), 100) << "clamped";
    EXPECT_TRUE(window.FullScreen);
    EXPECT_FALSE(game->ShowSystemCursor);
    EXPECT_FALSE(game->TipsEnabled());
    game->Save();
    game.reset();
    // The window's flag is cleared so that each later start has to set it again by itself.
    window.FullScreen = false;

    struct TCase {
        bool CommandLine;
        bool Forced;
        bool Expected;
    };
    // Not forced, the saved full screen wins. Forced from the command line, false keeps the window
    // and true gives full screen.
    for (const TCase& c : {TCase{false, false, true}, TCase{false, true, false}, TCase{true, true, true}}) {
        auto next = Start(c.CommandLine, c.Forced);
        // ApplyVideoMode is what hands the chosen display to the window.
        next->ApplyVideoMode();
        EXPECT_EQ(window.FullScreen, c.Expected) << c.CommandLine << " forced " << c.Forced;
        EXPECT_EQ(next->SoundEngine->GetMusicVolume(), 17);
        EXPECT_EQ(next->SoundEngine->GetSoundVolume(), 100);
        EXPECT_FALSE(next->ShowSystemCursor);
        EXPECT_FALSE(next->TipsEnabled());
        window.FullScreen = false;
    }
}

} // namespace
} // namespace qm
