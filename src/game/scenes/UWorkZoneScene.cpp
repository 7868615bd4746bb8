/*
 * Builds a work zone over the game data and keeps it busy from inside Draw, with no player or
 * level flow around it. TBars answers the bars' questions with fixed values and passes sounds to
 * the sound engine. THost gives the zone those bars, the game config and level 1's first sublevel.
 * Each Draw advances two clocks by the game clock's step, throws bricks and stones when they run
 * over, then updates and draws the zone.
 */
#include "UWorkZoneScene.h"

#include "UGRandom.h"
#include "UGResManager.h"
#include "UGSprite.h"
#include "UGTimer.h"
#include "UGameData.h"
#include "UGameDataBarHost.h"
#include "UGamePlayers.h"
#include "UVisitors.h"
#include "UWorkZone.h"
#include "UWorkZoneHost.h"

namespace qm {

namespace {

constexpr const char* BackgroundSeq = "gamescreen/Background";
// A brick flies out of the board's lower rows this often, a stone drops this often.
constexpr double BrickEvery = 0.8;
constexpr double StoneEvery = 12.0;
// Each throw lands at BoardLeft plus Random(BoardWidth) across, at height ThrowY.
constexpr int BoardLeft = 300;
constexpr int BoardWidth = 440;
constexpr int ThrowY = 500;

} // namespace

// The bricks' services over the game data; the scene has no player to score for.
class TWorkZoneScene::TBars : public TGameDataBarHost {
public:
    explicit TBars(TGameData& data)
        : TGameDataBarHost(data, *data.Environment, data.GameConfig), FData(data) {}
    void AddScore(int) override {}
    int Lives() const override { return 3; }
    int LevelNumber() const override { return 1; }
    int BricksInSublevel() const override { return 0; }
    int MaxBricksPerObligatorySubLevel() const override { return 0; }
    char MarbleOfMarvane() const override { return '0'; }
    int SelectedBonusKind() const override { return 0; }
    bool BonusStateQueued() const override { return false; }
    bool EndStateQueued() const override { return false; }
    bool ExtraLifeAnimationShown() const override { return false; }
    void PlaySound(const std::string& name) override { FData.SoundEngine->PlaySound(name); }

private:
    TGameData& FData;
};

class TWorkZoneScene::THost : public IWorkZoneHost {
public:
    THost(TGameData& data, TBars& bars) : FData(data), FBars(bars) {}
    IBarHost& BrickHost() override { return FBars; }
    PGXMLNode GameConfig() const override { return FData.GameConfig; }
    PGXMLNode CurrentSublevel() const override {
        // The workers always come from level 1's first sublevel, whatever level the players are
        // on.
        return FData.Players->LevelNode(1)->GetCollection("SubLevel")->GetItem(0);
    }
    bool WorkersSpedUp() const override { return false; }
    void BrickDelivered() override {}
    void SetInputEnabled(bool) override {}
    TFrameSize FrameSize(const std::string& seq, int frame) override {
        TGSequence* sequence = FBars.FindSequence(seq);
        // An unknown sequence or a frame outside 0..Count()-1 gives an empty size, and no sprite
        // is touched.
        if (!sequence || frame < 0 || frame >= sequence->Count()) {
            return {};
        }
        return {sequence->GetSprite(frame).Width(), sequence->GetSprite(frame).Height()};
    }

private:
    TGameData& FData;
    TBars& FBars;
};

// The order is needed because THost holds a reference to the bars and the zone holds one to the
// host. The header declares the members in the same order, so the zone is destroyed before the
// objects it refers to.
TWorkZoneScene::TWorkZoneScene(TGameData& data) : FData(data) {
    FData.ResManager->SetResourceSet(ResourceSetName);
    FBars = std::make_unique<TBars>(data);
    FHost = std::make_unique<THost>(data, *FBars);
    FZone = std::make_unique<TWorkZone>(*FHost);
    FZone->Repopulate();
    // The visitors come in at once.
    FZone->Feeder()->ComeInTimer = 0.0;
    FZone->Baby()->ComeInTimer = 0.0;
}

TWorkZoneScene::~TWorkZoneScene() = default;

void TWorkZoneScene::Draw() {
    // The background goes first so that the zone draws over it. It is skipped when the sequence is
    // not loaded.
    if (TGSequence* background = FBars->FindSequence(BackgroundSeq)) {
        background->GetSprite(0).DrawAt(0xFFFFFFFFu, bmDefault, 0, 0);
    }
    const double step = FData.GameClock->Step;
    FBrickClock += step;
    FStoneClock += step;
    // The clock goes back to zero, not down by BrickEvery, so any overshoot is lost. With 0.5 s
    // steps the clock reads 0.5, then 1.0, and a brick flies, so bricks come every 1.0 s rather
    // than 0.8 s.
    if (FBrickClock >= BrickEvery) {
        FBrickClock = 0.0;
        FZone->LaunchBrick(BoardLeft + static_cast<int>(Random(BoardWidth)), ThrowY);
    }
    if (FStoneClock >= StoneEvery) {
        FStoneClock = 0.0;
        // The count goes up before the test, so the first stone gets false, the second true, and
        // so on, alternating.
        FZone->DropStone(++FStones % 2 == 0, BoardLeft + static_cast<int>(Random(BoardWidth)), ThrowY);
    }
    // New throws are passed in before the update, so they show in this same frame. The foreground
    // is drawn after everything else.
    FZone->UpdateAndDraw();
    FZone->DrawForeground();
}

void TWorkZoneScene::MouseDown(int x, int y) {
    FZone->ClickAt(x, y);
}

} // namespace qm
