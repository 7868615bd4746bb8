/*
 * Plays a list of sublevels on one board through a state queue, with TSublevelPlayHost passing the
 * board's events (score, boxes, bricks, bar charges) into the scene's counters. The constructor
 * loads the level node, the sublevel list and the box quota, then StartSublevel builds a fresh
 * field, lays out the sublevel, restarts the time bar and queues a waiting state and a drop of new
 * elements. Each frame Draw renders the board, runs Update (queue, bars, bonus, message) and then
 * draws the texts and message on top. Clicks go first to an open message, then to the shuffle
 * button, and otherwise to the queue. The destructor prints the counters and the board as text.
 */
#include "USublevelScene.h"

#include "USecretMapStates.h"

#include "UFrozenRowState.h"
#include "UGFont.h"
#include "UGGraphicsDevice.h"
#include "UGKeys.h"
#include "UGRandom.h"
#include "UGResManager.h"
#include "UGSprite.h"
#include "UGStrings.h"
#include "UGWidget.h"
#include "UGameData.h"
#include "UIce.h"
#include "ULevels.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace qm {

namespace {

// Fills the whole 800x600 screen at the start of RenderBoard, before anything else is drawn.
constexpr uint32_t Background = 0xFF1B2638;
// The time bar stands left of the board, its medallion level with the board's top.
constexpr int TimeBarX = 230;
constexpr int TimeBarY = 60;
// Without the work zone's workers every brick thrown counts as delivered.
constexpr double BonusBarIncForBrick = 0.12;
// Fills a band from six pixels above Env().BrickGroundY down to the bottom of the screen, drawn
// over the background and under the board.
constexpr uint32_t Ground = 0xFF3A3222;
constexpr uint32_t TextLight = 0xFFF7EEDB;
constexpr uint32_t TextGold = 0xFFF2C14E;
// On the parchment of the message's panel.
constexpr uint32_t TextInk = 0xFF2B1E14;

// The first entry of a list of integers separated by white space, some of them in quotes.
int FirstListEntry(const std::string& list, int fallback) {
    // Only the first word is read, so a list such as "4 6 8" gives 4.
    std::istringstream words(list);
    std::string word;
    // An empty list, or one holding only white space, gives the fallback.
    if (!(words >> word)) {
        return fallback;
    }
    // Quotes are stripped wherever they stand in the word, so a quoted 4 also reads as 4.
    word.erase(std::remove(word.begin(), word.end(), '"'), word.end());
    try {
        // Values below 1 are raised to 1, so "0" or "-2" gives 1; stoi stops at the first
        // non-digit, so "5x" gives 5.
        return std::max(1, std::stoi(word));
    } catch (const std::exception&) {
        // stoi throws invalid_argument for a word with no leading number and out_of_range for one
        // too large for an int; both derive from std::exception and give the fallback.
        return fallback;
    }
}

} // namespace

// ---- TSublevelPlayHost ----

TSublevelPlayHost::TSublevelPlayHost(TGameData& data, TSublevelScene& scene)
    : TGameDataPlayHost(data, *data.Environment, data.GameConfig.get()), FScene(scene) {}

// Forwards to the scene, whose AddScore adds the points to FScore.
void TSublevelPlayHost::AddScore(int points) {
    FScene.AddScore(points);
}

// Position and kind are ignored: every box counts once. ApplySublevel resets the count to zero.
void TSublevelPlayHost::BoxCollected(int /*x*/, int /*y*/, bool /*secondKind*/) {
    ++FScene.FBoxes;
}

// True once the count equals or passes FQuota, the first entry of BoxCountedPass1, or 3 when that
// entry is missing or unreadable.
bool TSublevelPlayHost::BoxCountReached() const {
    return FScene.FBoxes >= FScene.FQuota;
}

int TSublevelPlayHost::BoxesCounted() const {
    return FScene.FBoxes;
}

int TSublevelPlayHost::BoxQuota() const {
    return FScene.FQuota;
}

// The level may set both charges; without them a match adds 0.02 to the brick bar and 0.04 to the
// shuffle bar.
void TSublevelPlayHost::MarvaneMarbleMatched() {
    FScene.FBrickBar->Add(FScene.LevelValue("BrickIncForMarvaneMarble", 0.02));
    FScene.FShuffleBar->Add(FScene.LevelValue("ShuffleIncForMarvaneMarble", 0.04));
}

// Marbles other than the Marvane marble charge only the brick bar, by 0.01 unless the level sets
// its own value.
void TSublevelPlayHost::MarbleKilled() {
    FScene.FBrickBar->Add(FScene.LevelValue("BrickIncForOtherMarble", 0.01));
}

// To is raised to at least From, so the range passed to Random, to - from + 1, is never below 1;
// with the defaults 1 and 2 it is 2.
void TSublevelPlayHost::SpawnBricksFromCell(TCell& cell) {
    const int from = static_cast<int>(FScene.LevelValue("BrickCountFrom", 1));
    const int to = std::max(from, static_cast<int>(FScene.LevelValue("BrickCountTo", 2)));
    const int count = from + static_cast<int>(Random(static_cast<uint32_t>(to - from + 1)));
    // CellToScreen gives the cell's corner; adding half a cell's width and height releases the
    // bricks from its centre.
    const TGIntPoint corner = cell.Field().CellToScreen(cell.Row, cell.Col, false);
    FScene.ReleaseBricks(count, corner.X + Env().CellWidth / 2, corner.Y + Env().CellHeight / 2);
}

// The pack state goes onto the scene's own queue, the same one the board's other states run in.
void TSublevelPlayHost::PushPackState() {
    FScene.FQueue->Push<TPackState>();
}

// HasExact checks for that exact state type in the queue.
bool TSublevelPlayHost::SubLevelCompleteQueued() const {
    return FScene.FQueue->HasExact<TSubLevelCompleteState>();
}

// If the waiting state's selection starts at the falling element, the selection is dropped so it
// does not stay on a moving element; the element itself is deselected in every case.
void TSublevelPlayHost::ElementStartsFalling(TSimpleElement& element) {
    auto* wait = FScene.FQueue->FindExact<TWaitState>();
    if (wait && wait->FirstCell() && wait->FirstCell()->Element.get() == &element) {
        wait->DropSelection(true);
    }
    element.Deselect();
}

// StartScoreMultiplier adds seconds to FScoreMultiplierLeft and StepBonus counts them down to
// zero, so this stays true while any time is left.
bool TSublevelPlayHost::ScoreMultiplierOn() const {
    return FScene.FScoreMultiplierLeft > 0.0;
}

// The level value is turned into one digit character: the default 1 gives '1', and 12 gives '2'.
char TSublevelPlayHost::MarbleOfMarvane() const {
    return static_cast<char>('0' + static_cast<int>(FScene.LevelValue("MarbleOfMarvane", 1)) % 10);
}

// ---- TSublevelScene ----

TSublevelScene::TSublevelScene(TGameData& data) : TSublevelScene(data, {}) {}

// Members are built in their declared order, so FHost and FStateQueue exist before the body hands
// them out.
TSublevelScene::TSublevelScene(TGameData& data, std::vector<TTestSublevel> sublevels)
    : TBoardManager(data), FHost(data, *this), FStateQueue(this) {
    // Every method here reaches the queue through FQueue, so it is set before StartSublevel clears
    // the queue and pushes states onto it.
    FQueue = &FStateQueue;
    // Effects that take their time (the frozen row) run as states of this queue.
    FHost.Queue = &FStateQueue;
    // The message view stands in for the game screen; dialogs and stage scores shown by states end
    // up in FMessage.
    SetGameScreenView(&FMessage);
    FData.ResManager->SetResourceSet(TBoardTestScene::ResourceSetName);
    // LoadLevel runs even when test sublevels are given, so FLevel and FQuota still come from the
    // configuration.
    LoadLevel();
    // A non-empty list replaces the loaded sublevels; an empty one keeps level 1's.
    if (!sublevels.empty()) {
        FSublevels = std::move(sublevels);
    }
    StartSublevel(0);
}

// Headless runs read how far the game came from these lines: the numbers, then the board.
TSublevelScene::~TSublevelScene() {
    // The sublevel is printed 1-based, so the first sublevel prints as 1.
    std::printf("sublevel: sublevel %d score %d boxes %d wins %d losses %d\n", FSublevel + 1, FScore, FBoxes,
                FWins, FLosses);
    for (const std::string& row : BoardText()) {
        std::printf("sublevel: row %s\n", row.c_str());
    }
    // Flushing makes sure the lines are written even if the process ends right after the scene is
    // destroyed.
    std::fflush(stdout);
    // The states point into the field; they go first.
    FQueue->Clear();
}

// One character a cell: a marble's colour, "B" a box, "a".."o" a special, "." an empty cell,
// "#" a hole.
std::vector<std::string> TSublevelScene::BoardText() const {
    // Holes are checked first, so a hole always prints '#'. Specials are tested before marbles.
    std::vector<std::string> rows;
    for (int r = 0; r < FField->RowCount; ++r) {
        std::string row;
        for (int c = 0; c < FField->ColCount; ++c) {
            const TCell& cell = FField->Cell(r, c);
            const TSimpleElement* element = cell.Element.get();
            if (cell.IsHole()) {
                row += '#';
            } else if (!element) {
                row += '.';
            } else if (const auto* special = dynamic_cast<const TSpecial*>(element)) {
                // Kind 1 prints 'a', and kind 15 prints 'o'.
                row += static_cast<char>('a' + special->Kind() - 1);
            } else if (const auto* marble = dynamic_cast<const TMarble*>(element)) {
                row += marble->Color;
            } else {
                // Any element that is neither a special nor a marble prints 'B'.
                row += 'B';
            }
        }
        rows.push_back(row);
    }
    return rows;
}

void TSublevelScene::LoadLevel() {
    // Only the first Level item is used. With none, FLevel stays empty and LevelValue returns
    // every fallback.
    PGXMLCollection levels = FData.GameConfig->GetCollection("Level");
    if (levels->Count() > 0) {
        FLevel = levels->GetItem(0);
    }
    FSublevels = LoadLevelOneSublevels(*FData.GameConfig);
    // GetStringDef's empty default makes FirstListEntry return its fallback, so a missing entry
    // keeps the quota at FQuota's starting value of 3.
    FQuota = FirstListEntry(FData.GameConfig->GetStringDef("BoxCountedPass1", ""), FQuota);
}

// A level attribute with a value of our own for a level that does not set it.
double TSublevelScene::LevelValue(const char* name, double fallback) const {
    // A value the level does not set, or no level at all, gives the caller's fallback.
    return FLevel ? FLevel->GetFloatDef(name, fallback) : fallback;
}

// The queue is cleared before the field is replaced, because its states point into the old field.
void TSublevelScene::StartSublevel(int index) {
    const TGameEnvironment& env = *FData.Environment;
    FQueue->Clear();
    // The field's size comes from the environment and its position from FieldX and FieldY in the
    // configuration.
    FField = std::make_unique<TField>(FHost, env.FieldRowCount, env.FieldColumnCount,
                                      FData.GameConfig->GetInt("FieldX"), FData.GameConfig->GetInt("FieldY"));
    // The host hands this field to the board's callbacks, so it must follow every new field.
    FHost.Field = FField.get();
    ApplySublevel(index);
    RestartTimeBar();
    // The waiting state is pushed first, then the drop that fills the new board with elements.
    FQueue->Push<TWaitState>();
    FQueue->Push<TDropNewElementsState>(true);
}

TCellsStructsArr TSublevelScene::SublevelLayout(int index) const {
    const TGameEnvironment& env = *FData.Environment;
    TSublevelParseContext context;
    context.Level = 1;
    // The parse context is 1-based: index 0 is read as sublevel 1 of level 1.
    context.SubLevel = index + 1;
    context.ScreenName = SceneName;
    return LoadSublevelText(FSublevels[static_cast<size_t>(index)].Text, env.FieldRowCount,
                            env.FieldColumnCount, context);
}

void TSublevelScene::ApplySublevel(int index) {
    // The index wraps around the list: with 4 sublevels, index 5 plays sublevel index 1.
    FSublevel = index % static_cast<int>(FSublevels.size());
    FField->ApplyCellRecords(SublevelLayout(FSublevel));
    // The marble set comes from the sublevel entry, not from its layout text.
    FField->MarbleSet = FSublevels[static_cast<size_t>(FSublevel)].Marbles;
    RecreateMaterialBars();
    FBoxes = 0;
    FBricksCollected = 0;
}

// The sublevels form a ring. A win at index 3 of 4 moves to index 0. A loss with fromFirst goes
// back to 0, and any other loss stays on the same sublevel. This always returns true.
bool TSublevelScene::PlanBoardChange(bool won, bool fromFirst, TBoardChange& change) {
    const int count = static_cast<int>(FSublevels.size());
    int next = FSublevel;
    if (won) {
        next = (FSublevel + 1) % count;
    } else if (fromFirst) {
        next = 0;
    }
    change.Level = 1;
    change.SubLevel = next + 1;
    // Both layouts are built, the current one and the one to change to, each parsed again from its
    // text.
    change.Current = SublevelLayout(FSublevel);
    change.Next = SublevelLayout(next);
    return true;
}

// The level number is ignored, and the 1-based subLevel is turned back into a list index.
void TSublevelScene::SetLevelAndSubLevel(int /*level*/, int subLevel) {
    ApplySublevel(subLevel - 1);
}

void TSublevelScene::RestartTimeBar() {
    IBarHost& bars = *this;
    // A new bar replaces the old one each time, taking the current sublevel's time limit.
    FTimeBar = std::make_unique<TTimeBar>(bars);
    FTimeBar->SetTimeLimit(FSublevels[static_cast<size_t>(FSublevel)].TimeLimit);
}

// The states draw their celebrations over the board and under the texts.
void TSublevelScene::Draw() {
    // The states update between the board and the overlay, so their effects end up over the board
    // and under the texts.
    RenderBoard();
    Update();
    RenderOverlay();
}

void TSublevelScene::Update() {
    FQueue->Update();
    StepBars();
    StepBonus();
    StepMessage();
}

// The construction flight counts the time into points itself.
void TSublevelScene::StepBars() {
    // While the construction flight is queued, no bar is stepped at all.
    if (FQueue->HasExact<TGameToConstructionScreenState>()) {
        return;
    }
    // Each bar is stepped with zero every frame, so nothing is added here.
    FTimeBar->Step(0.0);
    FBrickBar->Add(0.0);
    FShuffleBar->Add(0.0);
    FBonusBar->Add(0.0);
}

// The full bar starts the next kind; button bonuses left alone fire by themselves, so that a scene
// played by the automatic player shows them all, while aimed ones wait for a person.
void TSublevelScene::StepBonus() {
    const double step = GameClock().Step;
    // The multiplier's time runs down with the game clock and stops at zero, never going below it.
    FScoreMultiplierLeft = std::max(0.0, FScoreMultiplierLeft - step);
    // While any bonus state runs, no new bonus is started; only the idle time grows, and after
    // IdleBonusSeconds (3 s) the button is pressed automatically.
    if (FQueue->HasKindOf<TBonusState>()) {
        FBonusIdle += step;
        if (FBonusIdle >= IdleBonusSeconds) {
            FireIdleButtonBonus();
        }
        return;
    }
    // With no bonus running, the idle time starts again from zero.
    FBonusIdle = 0.0;
    // A bonus starts only once the bar reaches ReadyAt and the sublevel is not ending.
    if (FBonusBar->Total() < TBonusBar::ReadyAt || SublevelEnding(*FQueue)) {
        return;
    }
    // The kind the button shows, which a scene of its own may choose.
    const int kind = SelectedBonusKind();
    if (FBonusStarter.Start(*FQueue, kind, BonusNodeOfKind(*FData.GameConfig, kind))) {
        // The kind moves on only when Start succeeded, cycling from LastExtraBonusKind back to
        // FirstExtraBonusKind.
        FBonusKind = FBonusKind >= LastExtraBonusKind ? FirstExtraBonusKind : FBonusKind + 1;
    }
}

// The idle counter restarts even when no press follows.
void TSublevelScene::FireIdleButtonBonus() {
    FBonusIdle = 0.0;
    // Aimed mouse bonuses are left for a person to use.
    if (MouseBonusQueuedIn(*FQueue)) {
        return;
    }
    // A full press and release at the bonus button goes through the queue, so the bonus state
    // handles it like a click.
    TGInputState input;
    input.X = TBonusBar::ButtonX;
    input.Y = TBonusBar::ButtonY;
    input.SetButton(0, true);
    FQueue->MouseDown(0, input);
    input.SetButton(0, false);
    FQueue->MouseUp(0, input);
}

void TSublevelScene::RenderBoard() {
    TGGraphicsDevice& device = *FData.Device;
    device.FillRect({0, 0}, {800, 600}, Background);
    device.FillRect({0, Env().BrickGroundY - 6}, {800, 600}, Ground);
    FField->Draw();
    FField->UpdateFireBalls();
    // The bonus bar is drawn only while it is visible; the bricks go last, over the bars.
    FTimeBar->UpdateAndDraw(TimeBarX, TimeBarY);
    FBrickBar->UpdateAndDraw();
    FShuffleBar->UpdateAndDraw();
    if (FBonusBar->Visible()) {
        FBonusBar->UpdateAndDraw();
    }
    DrawBricks();
    DrawShuffleButton();
}

void TSublevelScene::RenderOverlay() {
    DrawTexts();
}

void TSublevelScene::DrawBricks() {
    // A stable sort keeps bricks of equal depth in the order they were thrown. Lower depths are
    // drawn first.
    std::stable_sort(FBricks.begin(), FBricks.end(),
                     [](const auto& a, const auto& b) { return a->Depth() < b->Depth(); });
    for (const auto& brick : FBricks) {
        brick->UpdateAndDraw();
    }
    // Finished bricks are removed only after drawing, so a brick that finishes this frame is still
    // drawn once.
    FBricks.erase(std::remove_if(FBricks.begin(), FBricks.end(),
                                 [](const auto& brick) { return brick->State() == TBrick::Finished; }),
                  FBricks.end());
}

// Only bricks in the Flying state count; landed ones that have not finished are left out.
size_t TSublevelScene::BricksInFlight() const {
    return static_cast<size_t>(std::count_if(
        FBricks.begin(), FBricks.end(), [](const auto& brick) { return brick->State() == TBrick::Flying; }));
}

void TSublevelScene::DrawShuffleButton() {
    // The button's colour shows whether ShuffleReady holds.
    const uint32_t colour = ShuffleReady() ? 0xFF3E8E5A : 0xFF3B4252;
    FData.Device->FillRect({ShuffleButtonX, ShuffleButtonY},
                           {ShuffleButtonX + ShuffleButtonWidth, ShuffleButtonY + ShuffleButtonHeight},
                           colour);
    // Without SysFont the button is drawn but has no label.
    if (FData.ResManager->HasFont("SysFont")) {
        FData.GetFont("SysFont").DrawString("Shuffle", TextLight, ShuffleButtonX + 14, ShuffleButtonY + 4);
    }
}

void TSublevelScene::DrawTexts() {
    // Without SysFont neither the texts nor the message are drawn, though StepMessage still counts
    // the message down.
    if (!FData.ResManager->HasFont("SysFont")) {
        return;
    }
    TGFont& font = FData.GetFont("SysFont");
    // Above the board, clear of the bars.
    font.DrawString(Format("Sublevel %d of %d    Score %d    Lives %d", FSublevel + 1, SublevelCount(),
                           FScore, FTimeBar->DisplayedLives()),
                    TextGold, 300, 6);
    // Total() times TimeLimit() is rounded to whole seconds: 0.25 of 90 s is 22.5, shown as 23.
    font.DrawString(Format("Boxes %d of %d    Time %d s", FBoxes, FQuota,
                           static_cast<int>(FTimeBar->Total() * FTimeBar->TimeLimit() + 0.5)),
                    TextLight, 300, 30);
    if (FMessage.Shown()) {
        DrawMessage(font);
    }
}

// The message stands on the dialog frame over the middle of the board, the board shaded behind
// it, its title in the title font when there is one.
void TSublevelScene::DrawMessage(TGFont& font) {
    // Centred on 536,300: left is 536 - 200 = 336 and top is 300 - 85 = 215.
    const double left = MessageCentreX - MessageWidth / 2.0;
    const double top = MessageCentreY - MessageHeight / 2.0;
    TGGraphicsDevice& device = *FData.Device;
    const TGIntPoint boardTopLeft = FField->CellToScreen(0, 0, false);
    // The corner of the cell past the last row and column is the board's far corner, so the shade
    // covers the whole board.
    const TGIntPoint boardEnd = FField->CellToScreen(FField->RowCount, FField->ColCount, false);
    device.FillRect({static_cast<double>(boardTopLeft.X), static_cast<double>(boardTopLeft.Y)},
                    {static_cast<double>(boardEnd.X), static_cast<double>(boardEnd.Y)}, 0x80000000);
    // The frame's first sprite is scaled to 400x170. Without the frame sequence, a plain rectangle
    // of that size is drawn instead.
    if (FData.ResManager->HasSeq(MessageFrame)) {
        const TGSprite& frame = FData.ResManager->GetSeq(MessageFrame).GetSprite(0);
        frame.DrawTransformed({0.0, 0.0}, {MessageWidth / frame.Width(), MessageHeight / frame.Height()},
                              left, top, 0.0, 0xFFFFFFFF, bmDefault);
    } else {
        device.FillRect({left, top}, {left + MessageWidth, top + MessageHeight}, 0xE0101820);
    }
    // Without FontTitles the title uses the same font as the detail line.
    TGFont& title = FData.ResManager->HasFont("FontTitles") ? FData.GetFont("FontTitles") : font;
    title.DrawStringEx(FMessage.Text, {TextInk}, left, top + 42, MessageWidth, 1, 1.0, 0.0);
    font.DrawStringEx(FMessage.Detail, {TextInk}, left, top + 92, MessageWidth, 1, 1.0, 0.0);
}

// ---- input ----

void TSublevelScene::MouseDown(int x, int y, int button) {
    // While a message is shown, any click closes it (running its Ok callback) and goes no further.
    if (FMessage.Shown()) {
        FMessage.Close();
        return;
    }
    // Only the left button inside the button's rectangle, x 115 to 204 and y 300 to 327, presses
    // shuffle; that click never reaches the queue, even when shuffle is not ready.
    if (button == 0 && x >= ShuffleButtonX && x < ShuffleButtonX + ShuffleButtonWidth &&
        y >= ShuffleButtonY && y < ShuffleButtonY + ShuffleButtonHeight) {
        PressShuffle();
        return;
    }
    TGInputState input;
    input.X = x;
    input.Y = y;
    input.SetButton(button, true);
    FQueue->MouseDown(button, input);
}

// The input carries no button state on release; only the button number is passed.
void TSublevelScene::MouseUp(int x, int y, int button) {
    TGInputState input;
    input.X = x;
    input.Y = y;
    FQueue->MouseUp(button, input);
}

void TSublevelScene::MouseMove(int x, int y, bool leftHeld) {
    TGInputState input;
    input.X = x;
    input.Y = y;
    // Holding the left button is reported as button 0, which lets a state follow a drag.
    input.SetButton(0, leftHeld);
    FQueue->MouseMove(input);
}

void TSublevelScene::KeyDown(int key) {
    // The secret challenge's announcement is started by the secret maps of the campaign; F9 shows
    // it here so that it can be watched on a plain board.
    if (key == VK_F9) {
        // At most one secret-level state is queued; pressing F9 again while it runs does nothing.
        if (!FQueue->HasExact<TSecretLevelState>()) {
            FQueue->Push<TSecretLevelState>();
        }
        return;
    }
    TGInputState input;
    FQueue->KeyDown(key, input);
}

bool TSublevelScene::AcceptsMove() const {
    // With no bonus state the queue must hold only the waiting state; with one bonus state it may
    // hold exactly two.
    auto* wait = FQueue->FindExact<TWaitState>();
    // A bonus waiting on its button, unarmed, leaves the board to the player.
    const size_t bonus = FQueue->HasKindOf<TBonusState>() ? 1 : 0;
    return wait && FQueue->Count() == 1 + bonus && !MouseBonusArmedIn(*FQueue) && !FMessage.Shown() &&
           !wait->IsInputBlocked() && FField->IsStable() && FTimeBar->State() == TTimeBar::Running;
}

bool TSublevelScene::ShuffleReady() const {
    // Shuffling needs a full bar, a resting board, no busy state and a sublevel that is not
    // ending.
    return FShuffleBar->IsFull() && FField->IsStable() && !BoardBusy(*FQueue) && !SublevelEnding(*FQueue);
}

void TSublevelScene::PressShuffle() {
    if (ShuffleReady()) {
        // The bar empties only when the shuffle is actually queued.
        FQueue->Push<TShuffleState>();
        FShuffleBar->StartEmpty();
    }
}

// ---- what the scene answers itself ----

void TSublevelScene::RestartLevelAfterGameOver() {
    // Lives go back to StartLives (3) and the score to zero; the counters of wins, losses and
    // boxes stay.
    FLives = StartLives;
    FScore = 0;
}

// ---- the message ----

void TSublevelScene::TMessageView::ShowDialog(const std::string& name, std::function<void()> onOk) {
    // Each dialog restarts the 2.5 s countdown and clears any earlier detail.
    Name = name;
    Ok = std::move(onOk);
    SecondsLeft = MessageSeconds;
    Detail.clear();
    // Any dialog name other than these two is shown as the time-up message.
    if (name == TGameToConstructionScreenState::StageCompleteDialog) {
        Text = "Sublevel complete!";
    } else if (name == TSubLevelFailState::GameOverDialog) {
        Text = "Game over: the level starts again";
    } else {
        Text = "Time is up: a life is lost";
    }
}

// Only the dialog that is shown can be hidden by name; other names leave it in place.
void TSublevelScene::TMessageView::HideDialog(const std::string& name) {
    if (Name == name) {
        Text.clear();
        Name.clear();
    }
}

void TSublevelScene::TMessageView::ShowStageScore(int points) {
    Detail = Format("Time left: +%d points", points);
}

void TSublevelScene::TMessageView::Close() {
    // Ok is moved out and emptied before it runs, so a later Close cannot call it a second time.
    std::function<void()> ok = std::move(Ok);
    Ok = nullptr;
    if (ok) {
        ok();
    }
    // Clearing Text makes Shown() false.
    Text.clear();
    Name.clear();
}

// The message closes itself once it has been read, and not before the time left has been counted.
void TSublevelScene::StepMessage() {
    if (!FMessage.Shown()) {
        return;
    }
    // The stage-complete message does not count down while the time bar is still turning time into
    // points; only after the bar stops do its 2.5 s begin.
    const bool counting =
        FMessage.Name == TGameToConstructionScreenState::StageCompleteDialog && !FTimeBar->IsStopped();
    if (!counting) {
        FMessage.SecondsLeft -= FData.GameClock->Step;
    }
    if (FMessage.SecondsLeft <= 0.0) {
        FMessage.Close();
    }
}

// Virtual, so a derived scene can charge a different amount than 0.12 per brick.
double TSublevelScene::BonusChargePerBrick() const {
    return BonusBarIncForBrick;
}

// Each brick adds its charge separately: three bricks add 3 × 0.12 = 0.36 to the bonus bar.
void TSublevelScene::ReleaseBricks(int count, int x, int y) {
    IBarHost& bars = *this;
    for (int i = 0; i < count; ++i) {
        FBricks.push_back(std::make_unique<TBrick>(bars, true, x, y));
        FBonusBar->Add(BonusChargePerBrick());
    }
}

} // namespace qm
