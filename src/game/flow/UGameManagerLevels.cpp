/*
 * Builds the boards of a level and of its sublevels from the player's current level and sublevel
 * nodes. PrepareLevel rebuilds the main field, the secret field and its time bar, the bars and the
 * monument, keeps a waiting and a dropping state queued, and sums the level's colour cells.
 * PrepareSublevel then fills the field from the sublevel's Field element, adds colour cells for
 * missing map pieces and marks the sublevel in progress. SetLevelAndSubLevel moves to a new
 * sublevel after the board change. PrepareSecretLevel builds the puzzle board, and CurrentField
 * picks between the two fields by screen.
 */
#include "UGameManager.h"

#include "UBonusStates.h"
#include "UCampaignSecretMaps.h"
#include "UCoreStates.h"
#include "UElements.h"
#include "UFrozenRowState.h"
#include "UGError.h"
#include "UGEventTrace.h"
#include "UGGraphicsDevice.h"
#include "UGRandom.h"
#include "UGResManager.h"
#include "UGStrings.h"
#include "UGWidgetManager.h"
#include "UGameData.h"
#include "UParticleSystem.h"
#include "USecretMapStates.h"
#include "USpecials.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace qm {

using namespace manager;

// ---- colour cells ----

int PlaceColorCellsIn(TCellsStructsArr& records, int count, const std::string& marbles) {
    // Pointers into records are kept, so records must not be resized until the placing loop below
    // is done.
    std::vector<TCellStruct*> cells;
    for (int r = 0; r < records.RowCount(); ++r) {
        for (int c = 0; c < records.ColumnCount(); ++c) {
            if (records.At(r, c).LayerCount >= lcOneLayer) {
                cells.push_back(&records.At(r, c));
            }
        }
    }
    std::vector<int32_t> colours;
    // Colours are the digits 1..8 found in marbles: "1358" gives {1,3,5,8}, and other characters
    // are ignored.
    for (int32_t colour = 1; colour <= 8; ++colour) {
        if (marbles.find(static_cast<char>('0' + colour)) != std::string::npos) {
            colours.push_back(colour);
        }
    }
    // A zero or negative count also places nothing.
    if (cells.empty() || colours.empty() || count <= 0) {
        return 0;
    }
    // The result is count even when draws repeat: count 3 over a single brick cell changes that
    // one cell and returns 3.
    for (int i = 0; i < count; ++i) {
        TCellStruct& cell = *cells[Random(static_cast<uint32_t>(cells.size()))];
        cell.LayerCount = lcColorCell;
        cell.BoxDropPoint = false;
        cell.Color = colours[Random(static_cast<uint32_t>(colours.size()))];
        cell.Marble = '0';
    }
    return count;
}

// ---- levels ----

PGXMLNode TGameManager::SubLevelNode() const {
    return FData.Players->CurrentSubLevelNode();
}

PGXMLNode TGameManager::CurrentLevelConfig() const {
    return FData.Players->CurrentLevelNode();
}

void TGameManager::RecreateField() {
    // The states point into the old field's cells: whoever recreates it has emptied the queue
    // or keeps only states that do not hold cells (waiting, dropping).
    FField = std::make_unique<TField>(PlayHost(), Env().FieldRowCount, Env().FieldColumnCount,
                                      FData.GameConfig->GetInt("FieldX"), FData.GameConfig->GetInt("FieldY"));
}

void TGameManager::RecreateBars() {
    RestartTimeBar();
    RecreateMaterialBars();
}

void TGameManager::RecreateConstruction() {
    FConstruction = std::make_unique<TConstruction>(FConstructionHost, Progress().Level);
}

int TGameManager::RemainingConstructionCells() const {
    const TConstrucionCells& cells = Progress().ConstructionCells;
    int remaining = 0;
    for (int i = 0; i < cells.RowCount(); ++i) {
        for (int j = 0; j < cells.ColumnCount(); ++j) {
            const uint8_t kind = cells.At(i, j).Kind;
            remaining += kind == ckEmpty || kind == ckBonus || kind == ckSmallBonus ? 1 : 0;
        }
    }
    return remaining;
}

bool TGameManager::CanCompleteConstruction() const {
    // Completion takes one stocked brick per remaining cell: 40 bricks with 40 cells left gives
    // true, 39 gives false.
    return !FConstruction->Complete() && Progress().BricksInStock >= RemainingConstructionCells();
}

double TGameManager::ConstructionBuiltRatio() const {
    return Player().ConstructionBuiltRatio();
}

void TGameManager::PrepareLevel(bool keepLevelState) {
    // Only a fresh level adds the Marvane tip and empties the queue; a kept level keeps its queued
    // states.
    if (!keepLevelState) {
        FTipManager->AddMarvaneTip(MarbleOfMarvane());
    }
    if (FQueue && !keepLevelState) {
        FQueue->Clear();
    }
    // States that stay hold no cells of the old field (only the waiting and dropping states
    // survive a kept level, and they look the field up every frame).
    RecreateField();
    TPlayer& player = Player();
    PGXMLNode secretField = player.SecretLevelFieldNode();
    FSCLTimeBar = std::make_unique<TSCLTimeBar>(*this);
    // The moves come from the secret level's definition, or 0 when the level has none. The secret
    // field gets default rules until PrepareSecretLevel.
    Progress().PuzzleMovesLeft = secretField ? secretField->GetInt("PuzzleMoves") : 0;
    FSecretField = MakeSecretField(TSecretFieldRules{});
    RecreateBars();
    RecreateConstruction();
    // HasExact keeps a kept level from getting a second waiting or dropping state, so the queue
    // ends with one of each.
    if (FQueue) {
        if (!FQueue->HasExact<TWaitState>()) {
            FQueue->Push<TWaitState>();
        }
        if (!FQueue->HasExact<TDropNewElementsState>()) {
            FQueue->Push<TDropNewElementsState>(true);
        }
    }
    player.ResetLevelProgress(keepLevelState);
    FColorCellsTotal = 0;
    // The sum covers every sublevel of the level: counts 2, 0 and 3 give 5. Without a level node
    // it stays 0.
    if (PGXMLNode level = CurrentLevelConfig()) {
        PGXMLCollection sublevels = level->GetCollection("SubLevel");
        for (size_t i = 0; i < sublevels->Count(); ++i) {
            FColorCellsTotal += sublevels->GetItem(i)->GetInt("ColorCellsCount");
        }
    }
    player.StopScoreMultiplier();
}

bool TGameManager::HasTwoLayerCells() const {
    return Progress().Pass == 2 || Progress().Level == 8;
}

void TGameManager::PrepareSublevel() {
    PGXMLNode sublevel = SubLevelNode();
    if (!sublevel) {
        throw EGError("TGameManager.PrepareSublevel",
                      Format("level %d has no sublevel %d", Progress().Level, Progress().SubLevel));
    }
    // On the puzzle screen this is the secret field, otherwise the main field.
    TField& field = *CurrentField();
    field.MarbleSet = sublevel->GetString("Marbles");
    TSublevelParseContext context;
    context.TwoLayerCells = HasTwoLayerCells();
    context.PlayerName = Player().Name;
    context.Level = Progress().Level;
    context.SubLevel = Progress().SubLevel;
    context.ScreenName = FData.CurrentScreenName;
    PGXMLNode fieldNode = FirstChild(*sublevel, "Field");
    if (!fieldNode) {
        throw EGError("TGameManager.PrepareSublevel", sublevel->GetLocation() + " has no Field");
    }
    // The records are sized to the field, and colour cells go into them before they are applied,
    // so the field receives layout and colour cells in one step.
    TCellsStructsArr records = LoadSublevelData(*fieldNode, field.RowCount, field.ColCount, context);
    PlaceColorCells(records);
    field.ApplyCellRecords(records);
    FData.Players->SuperBonusSpecialBudget = Env().SpecialsForSuperBonus;
    TPlayerData& progress = Progress();
    // RandomFlip is a fresh coin toss for each sublevel.
    progress.RandomFlip = Random(2) == 1;
    Player().ResetSublevelCounters();
    progress.SublevelInProgress = true;
    FSublevelStartToTrace = true;
}

int TGameManager::PlaceColorCells(TCellsStructsArr& records) {
    TPlayer& player = Player();
    const TPlayerData& progress = Progress();
    // Once every secret map is complete no colour cells are placed.
    if (progress.SecretMapsCompleted >= SecretMapCount) {
        return 0;
    }
    int pieces = 0;
    PGXMLCollection maps = FData.GameConfig->GetCollection("SecretMap");
    // The pieces come from the map in progress: with SecretMapsCompleted 1 this is the second
    // SecretMap's Piece count. An index out of range gives 0 pieces.
    if (progress.SecretMapsCompleted >= 0 &&
        static_cast<size_t>(progress.SecretMapsCompleted) < maps->Count()) {
        pieces = static_cast<int>(maps->GetItem(static_cast<size_t>(progress.SecretMapsCompleted))
                                      ->GetCollection("Piece")
                                      ->Count());
    }
    // Only missing pieces get colour cells, capped by the sublevel's ColorCellsCount: 6 pieces
    // with 4 found and a count of 5 places at most 2.
    const int missing = std::max(0, pieces - progress.PiecesFound);
    PGXMLNode sublevel = SubLevelNode();
    const int count = std::min(missing, sublevel ? sublevel->GetInt("ColorCellsCount") : 0);
    (void)player;
    const int placed =
        PlaceColorCellsIn(records, count, sublevel ? sublevel->GetString("Marbles") : std::string());
    TraceEvent(Format("colour-cells %d", placed));
    return placed;
}

void TGameManager::SetLevelAndSubLevel(int level, int subLevel) {
    TPlayerData& progress = Progress();
    // The banked sublevel is completed before the new numbers are stored. PreloadLevel runs only
    // when the level number changes.
    Player().CompleteBankedSublevel();
    progress.SubLevel = subLevel;
    if (level != progress.Level) {
        progress.Level = level;
        PreloadLevel();
    }
    // The field is prepared and the workers repopulated before SaveGame, so the save holds the new
    // sublevel.
    PrepareSublevel();
    FWorkZone->Repopulate();
    SaveGame();
}

std::unique_ptr<TSecretLevelField> TGameManager::MakeSecretField(TSecretFieldRules rules) {
    // The secret field's position falls back to FieldX and FieldY when SecretFieldX or
    // SecretFieldY is absent.
    return std::make_unique<TSecretLevelField>(
        PlayHost(), Env().SecretFieldRowCount, Env().SecretFieldColumnCount,
        FData.GameConfig->GetIntDef("SecretFieldX", FData.GameConfig->GetInt("FieldX")),
        FData.GameConfig->GetIntDef("SecretFieldY", FData.GameConfig->GetInt("FieldY")), std::move(rules));
}

void TGameManager::PrepareSecretLevel() {
    PGXMLNode node = Player().SecretLevelFieldNode();
    if (!node) {
        throw EGError("TGameManager.PrepareSecretLevel",
                      Format("level %d has no secret level to play", Progress().Level));
    }
    FPlayedSecretField = node;
    // A fresh time bar starts at SCLTimeLimit. The field's rules depend on whether the secret
    // level was already won (SecretLevelWon nonzero).
    FSCLTimeBar = std::make_unique<TSCLTimeBar>(*this);
    FSCLTimeBar->Start(node->GetFloat("SCLTimeLimit"));
    Progress().PuzzleMovesLeft = node->GetInt("PuzzleMoves");
    FSecretField = MakeSecretField(ReadSecretFieldRules(*node, Progress().SecretLevelWon != 0));
    // The field asks the queue each time whether a MapPartAppear state is queued. The lambda holds
    // this, which the manager's ownership of the field keeps valid.
    FSecretField->MapPartAppearing = [this] { return IsQueued(TOtherState::MapPartAppear); };
    FSecretField->FillFromDefinition(*node);
}

TField* TGameManager::CurrentField() {
    if (ScreenState == TScreenState::Puzzle) {
        return FSecretField.get();
    }
    return FField.get();
}

} // namespace qm
