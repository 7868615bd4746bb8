#pragma once

#include "UBars.h"
#include "UBonusStates.h"
#include "UBrick.h"
#include "UField.h"
#include "UGameDataBarHost.h"
#include "UGameDataPlayHost.h"
#include "UGameStateQueue.h"
#include "UPlayHost.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TGameData;
class IGXMLNode;

// A sublevel of the campaign as the test scenes play it.
struct TTestSublevel {
    std::string Text;
    std::string Marbles;
    double TimeLimit = 240.0;
    int Level = 1;
    // Within its level, from 1, of `Count`.
    int Number = 1;
    int Count = 1;
    // The level's first-pass box quota.
    int Quota = 3;
};
// Every sublevel of the campaign that has a field, level after level; one of our own when there
// is none.
std::vector<TTestSublevel> LoadCampaignSublevels(const IGXMLNode& gameConfig);
// Those of the first level.
std::vector<TTestSublevel> LoadLevelOneSublevels(const IGXMLNode& gameConfig);

// The bars' services over the game data, with the player's lives, level and bonus as plain
// values: the scene plays without a player.
class TBoardBarHost : public TGameDataBarHost {
public:
    static constexpr int NoBrickCap = 1000000;
    TBoardBarHost(TGameData& data, TGameDataPlayHost& play);

    void AddScore(int points) override { FPlay.Score += points; }
    int Lives() const override { return 3; }
    char MarbleOfMarvane() const override { return FPlay.Marvane; }
    int SelectedBonusKind() const override { return 1; }
    void PlaySound(const std::string& name) override;
    // The scene plays one level's sublevels without a player's progress or end states.
    int LevelNumber() const override { return 1; }
    int BricksInSublevel() const override { return 0; }
    int MaxBricksPerObligatorySubLevel() const override { return NoBrickCap; }
    bool BonusStateQueued() const override { return false; }
    bool EndStateQueued() const override { return false; }
    bool ExtraLifeAnimationShown() const override { return false; }

private:
    TGameData& FData;
    TGameDataPlayHost& FPlay;
};

// A board to look at and play on: the campaign's sublevels one after another, where the player
// selects and swaps marbles and the board matches, lets columns fall, refills and collects
// boxes. The scene drives the field itself, without the play states. Opened with
// --scene board.
class TBoardTestScene {
public:
    static constexpr const char* SceneName = "board";
    static constexpr const char* ResourceSetName = "Board";

    explicit TBoardTestScene(TGameData& data);
    ~TBoardTestScene();

    void Draw();
    void MouseDown(int x, int y);
    void KeyDown(int key);

    TField& Field() const { return *FField; }
    int SublevelIndex() const { return FSublevel; }

private:
    enum class TPhase { Waiting, Swapping, SwappingBack, Settling };

    void StartSublevel(int index);
    void Step();
    void Settle();
    void StartSwap(TCell& a, TCell& b);
    void DrawStatus();
    // S: a special of every kind and the three marbles with an effect on the board; F: the next
    // of them fires.
    void PlaceSpecials();
    void FireNextSpecial();
    bool FireSwappedSpecials();
    void DrawBars();

    TGameData& FData;
    TGameDataPlayHost FHost;
    TBoardBarHost FBarHost;
    TTimeBar FTimeBar;
    TBrickBar FBrickBar;
    TShuffleBar FShuffleBar;
    TBonusBar FBonusBar;
    std::vector<std::unique_ptr<TBrick>> FBricks;
    std::unique_ptr<TField> FField;
    std::vector<TTestSublevel> FSublevels;
    int FSublevel = 0;
    TPhase FPhase = TPhase::Waiting;
    TCell* FSelected = nullptr;
    TCell* FSwapA = nullptr;
    TCell* FSwapB = nullptr;
    TGameStateQueue FStates{nullptr};
    // What PlaceSpecials put down, in firing order (see IsPlacedKind).
    std::vector<int> FPlaced;
};

} // namespace qm
