/*
 * Keeps one player's game progress and derives per-level values from the game configuration that
 * the owning TGamePlayers holds. Each player carries three progress records (main campaign,
 * replay, hidden level), and ActiveData picks one by the mode flags, so nearly every method reads
 * or changes only the record in force. Changes that the screens must see go through the owner's
 * IPlayerHost, and each call is skipped when no host is attached. Level numbers, configuration
 * element indices and LevelTimes rows are 1-based, while passes count from 0.
 */
#include "UPlayer.h"

#include "UGError.h"
#include "UGRandom.h"
#include "UGStrings.h"
#include "UGamePlayers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

namespace qm {

namespace {

// Indexed by kind minus one, so IdOfKind reads entry k-1 for kind k.
constexpr std::array<int, 15> KindIds = {1, 2, 3, 13, 7, 4, 8, 15, 14, 9, 12, 11, 5, 10, 6};

// Indexed by small bonus minus one in SmallBonusToStr.
constexpr std::array<const char*, LastSmallBonus> SmallBonusNames = {
    "BombDoubleTime", "FrozenTimer",           "AddNewBrick", "AddScores5000",
    "AddScores10000", "AddScores50000",        "FullShuffle", "BonusesBlastTwoLayer",
    "WorkerSpeedUp",  "AnyMathBlastColorCell", "AddLife",     "DoubleBricksFromCell",
};

// Every extra bonus kind in ascending order: the full "possible" list of a fresh record or pass.
std::vector<int32_t> AllExtraBonusKinds() {
    std::vector<int32_t> kinds;
    for (int32_t kind = FirstExtraBonusKind; kind <= LastExtraBonusKind; ++kind) {
        kinds.push_back(kind);
    }
    return kinds;
}

// Only the first equal element goes, so duplicates in bonus lists are taken off one at a time.
template <typename T> void RemoveFirst(std::vector<T>& list, const T& value) {
    auto found = std::find(list.begin(), list.end(), value);
    if (found != list.end()) {
        list.erase(found);
    }
}

// The sum is formed in 64 bits and then clamped, so a score never wraps: INT32_MAX - 10 plus 100
// gives INT32_MAX.
int32_t SaturatedAdd(int32_t a, int64_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

// Whether LevelTimes has a slot for this pair: the level is 1-based and the pass is 0-based.
bool IsTimedLevel(int level, int pass) {
    return level >= 1 && level <= TimedLevelCount && pass >= 0 && pass < PassCount;
}

// The white-space separated integers of a list attribute; a token may stand in double quotes.
std::vector<int> IntegerList(const std::string& text) {
    // Tokens are split on white space only, so `1 "2" 3` gives {1, 2, 3}; a token that is not a
    // number still adds the atoi result 0.
    std::vector<int> values;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        const size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        std::string token = text.substr(start, i - start);
        // Quotes are taken off only when the token both starts and ends with one.
        if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
            token = token.substr(1, token.size() - 2);
        }
        if (!token.empty()) {
            values.push_back(std::atoi(token.c_str()));
        }
    }
    return values;
}

struct TBuildCount {
    // Cells whose kind is ckBuilt.
    int Built = 0;
    // Cells of the monument: to build, built, bonus and small-bonus cells.
    int Total = 0;
};

TBuildCount CountBuildCells(const TConstrucionCells& cells) {
    TBuildCount count;
    for (int i = 0; i < cells.RowCount(); ++i) {
        for (int j = 0; j < cells.ColumnCount(); ++j) {
            const uint8_t kind = cells.At(i, j).Kind;
            count.Built += kind == ckBuilt ? 1 : 0;
            // Relies on the cell kinds from ckEmpty to ckSmallBonus being consecutive values.
            count.Total += kind >= ckEmpty && kind <= ckSmallBonus ? 1 : 0;
        }
    }
    return count;
}

} // namespace

// Raises for any kind outside 1..15, the size of KindIds.
int IdOfKind(int32_t kind) {
    if (kind < 1 || kind > static_cast<int32_t>(KindIds.size())) {
        throw EGError("GetIdOfKind", Format("no bonus kind %d", kind));
    }
    return KindIds[static_cast<size_t>(kind - 1)];
}

std::string GetIdOfKind(int32_t kind) {
    return std::to_string(IdOfKind(kind));
}

std::string SmallBonusToStr(int32_t bonus) {
    if (!IsSmallBonus(bonus)) {
        throw EGError("SmallBonusToStr(ASmallBonus: TSmallBonus)", Format("no small bonus %d", bonus));
    }
    return SmallBonusNames[static_cast<size_t>(bonus - 1)];
}

// Finds the record of that sublevel or appends an empty one; the returned reference points into
// Records, so a later append can move it.
TStatisticsRecord& TStatistics::For(int level, int subLevel) {
    for (TStatisticsRecord& record : Records) {
        if (record.Level == level && record.SubLevel == subLevel) {
            return record;
        }
    }
    Records.push_back({level, subLevel});
    return Records.back();
}

std::string TStatistics::Text() const {
    const char* const lineEnd = "\n\r";
    std::string text;
    for (const TStatisticsRecord& record : Records) {
        // One block per record in insertion order, each line ending in lineEnd.
        text += Format("SUBLEVEL %d.%d", record.Level, record.SubLevel) + lineEnd;
        text += Format("  time      %lld", static_cast<long long>(record.Time)) + lineEnd;
        text += Format("  lives     %d", record.Lives) + lineEnd;
        text += Format("  col cells %d", record.ColorCells) + lineEnd;
        text += Format("  bricks    %d", record.Bricks) + lineEnd;
    }
    // Afterwards one score line per level 1..9, taken from the record with the highest sublevel of
    // that level; levels without records print nothing.
    for (int level = 1; level <= 9; ++level) {
        const TStatisticsRecord* last = nullptr;
        for (const TStatisticsRecord& record : Records) {
            if (record.Level == level && (last == nullptr || record.SubLevel > last->SubLevel)) {
                last = &record;
            }
        }
        if (last != nullptr) {
            text += Format("LEVEL %d SCORES %d", level, last->Score) + lineEnd;
        }
    }
    return text;
}

// ResetProgress also clears the name and every mode flag, so all three records start at the
// configuration's initial level and sublevel, and only the main record gets tips.
TPlayer::TPlayer(TGamePlayers& owner) : FOwner(&owner) {
    ResetProgress(Main);
    ResetProgress(Replay);
    ResetProgress(EasterEgg);
    Main.TipsEnabled = true;
}

// The hidden level wins over replay, and replay over the main campaign.
TPlayerData& TPlayer::ActiveData() {
    if (EasterEggMode) {
        return EasterEgg;
    }
    return ReplayMode ? Replay : Main;
}

const TPlayerData& TPlayer::ActiveData() const {
    // Shares the selection of the non-const overload; nothing is changed through the cast.
    return const_cast<TPlayer*>(this)->ActiveData();
}

// Builds a fresh record rather than clearing fields one by one, so every field not set here takes
// its default.
void TPlayer::ResetProgress(TPlayerData& record) {
    TPlayerData fresh;
    fresh.Level = FOwner->InitialLevel();
    fresh.SubLevel = FOwner->InitialSubLevel();
    fresh.ExtraBonusesPossible = AllExtraBonusKinds();
    record = fresh;
    // Besides the record, clears the name, both modes, the hidden-level flags, the all-passes flag
    // and the statistics.
    Name.clear();
    ReplayMode = false;
    EasterEggMode = false;
    EasterEggPlayed = false;
    EasterEggBonusShown = false;
    AllPassesFinished = false;
    Statistics = {};
}

void TPlayer::FillConstructionCells() {
    FillConstructionCellsFromXML(ActiveData(), FOwner->GameConfig());
}

// After a won secret level, a field is chosen from the global SecretLevelField list; otherwise it
// is the first SecretLevelField of level SecretMapsCompleted + 1, or null when that level or field
// is missing.
PGXMLNode TPlayer::SecretLevelFieldNode() {
    const TPlayerData& data = ActiveData();
    if (data.SecretLevelWon != 0) {
        return ChooseSecretLevelField();
    }
    PGXMLNode level = FOwner->LevelNode(data.SecretMapsCompleted + 1);
    if (!level) {
        return nullptr;
    }
    PGXMLCollection fields = level->GetCollection("SecretLevelField");
    return fields->Count() > 0 ? fields->GetItem(0) : nullptr;
}

void TPlayer::ResetLevelProgress(bool keepLevelState) {
    TPlayerData& data = ActiveData();
    // With keepLevelState the monument, pieces, moves, per-level bonuses and stock survive; only
    // the per-visit counters below are reset.
    if (!keepLevelState) {
        FillConstructionCells();
        data.PiecesFound = 0;
        data.ConstructionMoves.clear();
        data.PuzzleClosed = false;
        data.ExtraBonusesPerLevel.clear();
        data.SecretLevelWon = 0;
        data.BricksInStock = 0;
    }
    data.BricksInSublevel = 0;
    data.BricksInLevel = 0;
    data.PendingAddedInLevel = 0;
    data.PiecesFoundThisVisit = 0;
    data.PiecesFoundInSublevel = 0;
    data.CatchUpMode = false;
    PGXMLNode field = SecretLevelFieldNode();
    // Puzzle moves are refilled from the secret field's PuzzleMoves attribute, 0 without a field.
    data.PuzzleMovesLeft = field ? field->GetIntDef("PuzzleMoves", 0) : 0;
}

void TPlayer::ResetSublevelCounters() {
    TPlayerData& data = ActiveData();
    data.BricksInSublevel = 0;
    data.BoxCountReached = false;
    data.BoxesCounted = 0;
    data.PiecesFoundInSublevel = 0;
}

void TPlayer::AbandonSublevel() {
    TPlayerData& data = ActiveData();
    data.SublevelInProgress = false;
    // The host empties its state queues before the counters are rolled back.
    if (IPlayerHost* host = FOwner->Host()) {
        host->EmptyStateQueues();
    }
    if (data.WinBanked) {
        // The bricks and pieces of a won sublevel are the player's.
        CompleteBankedSublevel();
        return;
    }
    // Pieces from this sublevel are taken back unless the player returns to the puzzle; the bricks
    // collected here always leave the stock.
    if (!data.ReturnToPuzzle) {
        data.PiecesFound = std::max(0, data.PiecesFound - data.PiecesFoundInSublevel);
    }
    data.BricksInStock = std::max(0, data.BricksInStock - data.BricksInSublevel);
    data.PiecesFoundInSublevel = 0;
    data.BricksInSublevel = 0;
}

// Only stores where to continue; Level and SubLevel change when CompleteBankedSublevel runs,
// directly or from AbandonSublevel.
void TPlayer::BankSublevelWin(int nextLevel, int nextSubLevel) {
    TPlayerData& data = ActiveData();
    data.WinBanked = true;
    data.BankedLevel = nextLevel;
    data.BankedSubLevel = nextSubLevel;
}

void TPlayer::CompleteBankedSublevel() {
    TPlayerData& data = ActiveData();
    // Without a banked win this does nothing, so it may be called more than once.
    if (!data.WinBanked) {
        return;
    }
    data.WinBanked = false;
    data.Level = data.BankedLevel;
    data.SubLevel = data.BankedSubLevel;
    data.BricksInSublevel = 0;
    data.PiecesFoundInSublevel = 0;
}

bool TPlayer::KeepsStatistics() const {
    // Only the first pass of a record that is not a replay is counted.
    return ActiveData().Pass == 0 && !ReplayMode;
}

TStatisticsRecord& TPlayer::CurrentStatistics() {
    const TPlayerData& data = ActiveData();
    // Each call returns the same zeroed scratch record, so increments made through it are lost at
    // the next call.
    if (!KeepsStatistics()) {
        // Counted nowhere: a scratch record keeps the callers simple.
        static thread_local TStatisticsRecord scratch;
        scratch = {};
        return scratch;
    }
    return Statistics.For(data.Level, data.SubLevel);
}

void TPlayer::BrickCollected() {
    TPlayerData& data = ActiveData();
    // One brick counts toward the stock, the sublevel, the level and the sublevel statistics.
    ++data.BricksInStock;
    ++data.BricksInSublevel;
    ++data.BricksInLevel;
    ++CurrentStatistics().Bricks;
}

void TPlayer::PieceFound() {
    TPlayerData& data = ActiveData();
    ++data.PiecesFound;
    ++data.PiecesFoundThisVisit;
    ++data.PiecesFoundInSublevel;
    ++CurrentStatistics().ColorCells;
}

void TPlayer::BrickPlaced() {
    TPlayerData& data = ActiveData();
    // Stock never drops below zero.
    if (data.BricksInStock > 0) {
        --data.BricksInStock;
    }
}

int TPlayer::BoxQuota() const {
    const TPlayerData& data = ActiveData();
    // The attribute name carries the pass as 1-based, clamped to the valid passes: pass 0 reads
    // "BoxCountedPass1". Level 3 then takes the third integer of that list.
    const std::string name = "BoxCountedPass" + std::to_string(std::clamp(data.Pass, 0, PassCount - 1) + 1);
    const std::vector<int> quotas = IntegerList(FOwner->GameConfig().GetStringDef(name, ""));
    // A level beyond the list, or a missing attribute, gives quota 0.
    if (data.Level < 1 || static_cast<size_t>(data.Level) > quotas.size()) {
        return 0;
    }
    return quotas[static_cast<size_t>(data.Level - 1)];
}

void TPlayer::BoxCounted() {
    TPlayerData& data = ActiveData();
    ++data.BoxesCounted;
    // With quota 0 the first counted box already reaches it.
    if (data.BoxesCounted >= BoxQuota()) {
        data.BoxCountReached = true;
    }
}

void TPlayer::AddScore(int points) {
    TPlayerData& data = ActiveData();
    // Double score needs both the multiplier and the game screen on show.
    const int multiplier = data.ScoreMultiplierOn && OnGameScreen() ? 2 : 1;
    const int32_t old = data.Score;
    data.Score = SaturatedAdd(old, static_cast<int64_t>(points) * multiplier);
    const int perLife = FOwner->PointsForLife();
    // A life is gained whenever the score crosses into another multiple of PointsForLife: with
    // 10000 per life, going from 9500 to 10200 gives one; a value of 0 or less turns this off.
    if (perLife > 0 && data.Score / perLife != old / perLife) {
        if (IPlayerHost* host = FOwner->Host()) {
            host->ExtraLifeGained();
        }
        // The host effect plays even when the lives are already at MaxLives.
        data.Lives = std::min(data.Lives + 1, MaxLives);
        ++CurrentStatistics().Lives;
    }
}

void TPlayer::SetLives(int lives) {
    ActiveData().Lives = std::min(lives, MaxLives);
}

// Losing a life empties the whole stock and takes back this sublevel's pieces; lives stop at zero.
void TPlayer::LoseLife() {
    TPlayerData& data = ActiveData();
    data.Lives = std::max(0, data.Lives - 1);
    --CurrentStatistics().Lives;
    data.BricksInStock = 0;
    data.PiecesFound = std::max(0, data.PiecesFound - data.PiecesFoundInSublevel);
}

void TPlayer::RestartLevelAfterGameOver() {
    if (IPlayerHost* host = FOwner->Host()) {
        host->RemoveBonusStates();
    }
    // The high score is recorded before the score is zeroed, so the finished game enters the
    // table.
    AddHighScore();
    TPlayerData& data = ActiveData();
    data.Score = 0;
    data.Lives = StartLives;
    data.PiecesFound = 0;
    data.BricksInStock = 0;
    FillConstructionCells();
    // The hidden level keeps its times, bonuses and secret progress.
    if (EasterEggMode) {
        return;
    }
    if (IsTimedLevel(data.Level, data.Pass)) {
        data.LevelTimes[static_cast<size_t>(data.Level - 1)][static_cast<size_t>(data.Pass)] = 0;
    }
    data.LevelTime = 0;
    // Bonuses won in this level return to the possible list and the secret level won here is taken
    // off the completed count.
    GiveBackLevelBonuses();
    data.SecretMapsCompleted = std::max(0, data.SecretMapsCompleted - data.SecretLevelWon);
    data.SecretLevelWon = 0;
    data.PuzzleClosed = false;
}

void TPlayer::StartNextPass() {
    // Recorded before Pass is raised, so the entry carries the pass just finished.
    AddHighScore();
    TPlayerData& data = ActiveData();
    data.MaxLevelReached = std::max(data.MaxLevelReached, data.Level);
    data.LastFinishedLevel = data.Level;
    data.Lives = std::max(data.Lives, StartLives);
    data.Level = 1;
    data.SubLevel = 1;
    data.Reserved = 3;
    data.ConstructionCells = {};
    data.BoxCountReached = false;
    data.BoxesCounted = 0;
    data.PuzzleClosed = false;
    data.BricksInStock = 0;
    data.ExtraBonuses.clear();
    data.ExtraBonusesPending.clear();
    data.ExtraBonusesPerLevel.clear();
    data.ExtraBonusesPossible = AllExtraBonusKinds();
    data.SelectedExtraBonus = bkNone;
    data.PendingAddedInLevel = 0;
    data.LevelEntered = false;
    data.LevelTime = 0;
    data.MonumentComplete = false;
    data.LevelChangeRunning = false;
    // Pass stays at its last value after the final pass; AllPassesFinished marks that it was
    // finished.
    if (data.Pass == PassCount - 1) {
        AllPassesFinished = true;
    }
    data.Pass = std::min(PassCount - 1, data.Pass + 1);
    data.StartFresh = false;
    data.SublevelInProgress = false;
    data.SecretMapsCompleted = 0;
    data.SecretLevelWon = 0;
}

// Unlike ResetProgress, leaves the name, the flags and the other two records alone.
void TPlayer::ResetReplayRecord() {
    TPlayerData fresh;
    fresh.Level = FOwner->InitialLevel();
    fresh.SubLevel = FOwner->InitialSubLevel();
    fresh.ExtraBonusesPossible = AllExtraBonusKinds();
    Replay = fresh;
}

void TPlayer::MakePuzzleMove() {
    TPlayerData& data = ActiveData();
    // Callers should check HasPuzzleMoves first; zero moves raises.
    if (data.PuzzleMovesLeft <= 0) {
        throw EGError("TPlayer.MakePuzzleMove", "no moves left");
    }
    --data.PuzzleMovesLeft;
}

void TPlayer::AddPuzzleMove() {
    ++ActiveData().PuzzleMovesLeft;
}

bool TPlayer::HasPuzzleMoves() const {
    return ActiveData().PuzzleMovesLeft > 0;
}

void TPlayer::AddExtraBonus(int32_t kind, bool pending) {
    TPlayerData& data = ActiveData();
    // A pending bonus waits in its own list; a granted one joins the owned list, is selected when
    // none is, and leaves the pending list once.
    if (pending) {
        ++data.PendingAddedInLevel;
        data.ExtraBonusesPending.push_back(kind);
    } else {
        data.ExtraBonuses.push_back(kind);
        if (data.SelectedExtraBonus == bkNone) {
            SelectExtraBonus(kind);
        }
        RemoveFirst(data.ExtraBonusesPending, kind);
        data.ExtraBonusesPerLevel.push_back(kind);
    }
    // Either way the kind is no longer offered.
    RemoveFirst(data.ExtraBonusesPossible, kind);
}

void TPlayer::PromotePendingBonuses() {
    TPlayerData& data = ActiveData();
    // Iterates a copy because each AddExtraBonus call removes the kind from ExtraBonusesPending.
    const std::vector<int32_t> pending = data.ExtraBonusesPending;
    for (int32_t kind : pending) {
        AddExtraBonus(kind, false);
    }
    data.ExtraBonusesPending.clear();
}

// The front of the possible list becomes pending; nothing happens when every kind is taken.
void TPlayer::GrantFirstPossibleBonus() {
    const TPlayerData& data = ActiveData();
    if (!data.ExtraBonusesPossible.empty()) {
        AddExtraBonus(data.ExtraBonusesPossible.front(), true);
    }
}

// The host restarts its bonus bar for the new kind, or for none.
void TPlayer::SelectExtraBonus(int32_t kind) {
    ActiveData().SelectedExtraBonus = kind;
    if (IPlayerHost* host = FOwner->Host()) {
        host->ExtraBonusSelected(kind);
    }
}

void TPlayer::GiveBackLevelBonuses() {
    TPlayerData& data = ActiveData();
    // Walking backwards and inserting at the front restores the level's bonuses in their original
    // order: per-level {5, 7} puts 5, 7 before the other possible kinds.
    for (auto kind = data.ExtraBonusesPerLevel.rbegin(); kind != data.ExtraBonusesPerLevel.rend(); ++kind) {
        RemoveFirst(data.ExtraBonuses, *kind);
        data.ExtraBonusesPossible.insert(data.ExtraBonusesPossible.begin(), *kind);
        if (data.SelectedExtraBonus == *kind) {
            data.SelectedExtraBonus = bkNone;
        }
    }
    // A deselected bonus is replaced by the first still owned, without notifying the host.
    if (data.SelectedExtraBonus == bkNone && !data.ExtraBonuses.empty()) {
        data.SelectedExtraBonus = data.ExtraBonuses.front();
    }
    data.ExtraBonusesPerLevel.clear();
    data.ExtraBonusesPending.clear();
}

bool TPlayer::HasPendingBonuses() const {
    return !ActiveData().ExtraBonusesPending.empty();
}

int32_t TPlayer::LastPendingBonus() const {
    const TPlayerData& data = ActiveData();
    return data.ExtraBonusesPending.empty() ? bkNone : data.ExtraBonusesPending.back();
}

bool TPlayer::HasSeveralExtraBonuses() const {
    return ActiveData().ExtraBonuses.size() > 1;
}

bool TPlayer::ExtraBonusesWaiting() const {
    return HasPendingBonuses() || HasSeveralExtraBonuses();
}

void TPlayer::GiveAllBonuses() {
    if (!EasterEggMode) {
        // Raises outside the hidden level.
        throw EGError("TPlayer.GiveAllBonuses", "only the hidden level gives every bonus");
    }
    TPlayerData& data = ActiveData();
    data.ExtraBonuses = AllExtraBonusKinds();
    // The first kind is selected directly, without notifying the host.
    data.SelectedExtraBonus = data.ExtraBonuses.front();
    data.ExtraBonusesPossible.clear();
}

void TPlayer::AddSmallBonus(int32_t bonus) {
    ActiveData().SmallBonuses.push_back(bonus);
}

bool TPlayer::HasSmallBonus(int32_t bonus) const {
    const std::vector<int32_t>& list = ActiveData().SmallBonuses;
    return std::find(list.begin(), list.end(), bonus) != list.end();
}

void TPlayer::RemoveSmallBonus(int32_t bonus) {
    RemoveFirst(ActiveData().SmallBonuses, bonus);
}

void TPlayer::AddSeenName(const std::string& name) {
    if (!HasSeenName(name)) {
        ActiveData().SeenNames.push_back(name);
    }
}

bool TPlayer::HasSeenName(const std::string& name) const {
    const std::vector<std::string>& names = ActiveData().SeenNames;
    return std::find(names.begin(), names.end(), name) != names.end();
}

void TPlayer::KeeyOnlyCountBonusesOnConstruction(int mode) {
    // Mode 0 empties every bonus cell. Mode 1 keeps bonus cells but lowers their count to one,
    // while a cell already at one becomes empty: counts 3 and 1 end as 1 and empty.
    if (mode != 0 && mode != 1) {
        throw EGError("KeeyOnlyCountBonusesOnConstruction", Format("no mode %d", mode));
    }
    TConstrucionCells& cells = ActiveData().ConstructionCells;
    for (int i = 0; i < cells.RowCount(); ++i) {
        for (int j = 0; j < cells.ColumnCount(); ++j) {
            TConstructionCell& cell = cells.At(i, j);
            if (cell.Kind != ckBonus) {
                continue;
            }
            if (mode == 0 || cell.Count == 1) {
                cell.Kind = ckEmpty;
            } else {
                cell.Count = 1;
            }
        }
    }
}

void TPlayer::RecordConstructionMove() {
    TPlayerData& data = ActiveData();
    // Pushes a copy of the current cells, so later changes do not alter the recorded move.
    data.ConstructionMoves.push_back(data.ConstructionCells);
}

void TPlayer::ClearConstructionMoves() {
    ActiveData().ConstructionMoves.clear();
}

double TPlayer::ConstructionBuiltRatio() const {
    const TBuildCount count = CountBuildCells(ActiveData().ConstructionCells);
    // A monument without countable cells reports 0 rather than dividing by zero.
    return count.Total == 0 ? 0.0 : static_cast<double>(count.Built) / count.Total;
}

double TPlayer::ConstructionProgress() const {
    const TBuildCount count = CountBuildCells(ActiveData().ConstructionCells);
    // A level without a monument has nothing left to build.
    return count.Total == 0 ? 0.0
                            : static_cast<double>(count.Built + ActiveData().BricksInStock) / count.Total;
}

int TPlayer::ConstructionCellsSize() const {
    PGXMLNode level = FOwner->CurrentLevelNode();
    PGXMLCollection fields = level ? level->GetCollection("ConstructionField") : nullptr;
    // CellsSize of the current level's first ConstructionField; 0 when the level or field is
    // missing.
    return fields && fields->Count() > 0 ? fields->GetItem(0)->GetInt("CellsSize") : 0;
}

bool TPlayer::SecretMapComplete() const {
    const TPlayerData& data = ActiveData();
    PGXMLCollection maps = FOwner->GameConfig().GetCollection("SecretMap");
    // SecretMap elements are matched to levels by position; a level without one is never complete.
    if (data.Level < 1 || static_cast<size_t>(data.Level) > maps->Count()) {
        return false;
    }
    const size_t pieces = maps->GetItem(static_cast<size_t>(data.Level - 1))->GetCollection("Piece")->Count();
    return pieces == static_cast<size_t>(std::max(0, data.PiecesFound));
}

bool TPlayer::AllSecretMapsComplete() const {
    if (ActiveData().SecretMapsCompleted == SecretMapCount) {
        return true;
    }
    // A replay also counts as complete when the main record has finished a pass after reaching
    // FinishedCampaignLevel.
    return ReplayMode && Main.Pass > 0 && Main.MaxLevelReached == FinishedCampaignLevel;
}

int TPlayer::LastPlayableLevel() const {
    const int campaignLevels = std::min(FOwner->LevelCount(), TimedLevelCount);
    // The last campaign level opens only with every secret map: with 10 campaign levels the limit
    // is 10, else 9, never below 1.
    const int last = AllSecretMapsComplete() ? campaignLevels : campaignLevels - 1;
    return std::max(1, last);
}

PGXMLNode TPlayer::ChooseSecretLevelField() {
    TPlayerData& data = ActiveData();
    PGXMLCollection fields = FOwner->GameConfig().GetCollection("SecretLevelField");
    const size_t count = fields->Count();
    if (count == 0) {
        return nullptr;
    }
    // The used flags follow the configured field count, so a changed configuration keeps the
    // vector in range.
    if (data.SecretLevelsUsed.size() != count) {
        data.SecretLevelsUsed.resize(count, false);
    }
    // A previous choice that is still unused is kept, so repeated calls return the same field
    // until MarkSecretLevelUsed.
    const bool chosenStillFree = data.SecretLevelIndex >= 0 &&
                                 static_cast<size_t>(data.SecretLevelIndex) < count &&
                                 !data.SecretLevelsUsed[static_cast<size_t>(data.SecretLevelIndex)];
    if (!chosenStillFree) {
        // Once every field is used, all are free again, which guarantees an unused entry for the
        // choice below.
        if (std::find(data.SecretLevelsUsed.begin(), data.SecretLevelsUsed.end(), false) ==
            data.SecretLevelsUsed.end()) {
            std::fill(data.SecretLevelsUsed.begin(), data.SecretLevelsUsed.end(), false);
        }
        if (FOwner->SequentialSecretLevels) {
            const auto first = std::find(data.SecretLevelsUsed.begin(), data.SecretLevelsUsed.end(), false);
            data.SecretLevelIndex = static_cast<int32_t>(first - data.SecretLevelsUsed.begin());
        } else {
            // Drawn with Random(count) until an unused entry comes up; the reset above ensures one
            // exists.
            do {
                data.SecretLevelIndex = static_cast<int32_t>(Random(static_cast<uint32_t>(count)));
            } while (data.SecretLevelsUsed[static_cast<size_t>(data.SecretLevelIndex)]);
        }
    }
    return fields->GetItem(static_cast<size_t>(data.SecretLevelIndex));
}

void TPlayer::MarkSecretLevelUsed() {
    TPlayerData& data = ActiveData();
    // An index out of range marks nothing.
    if (data.SecretLevelIndex >= 0 &&
        static_cast<size_t>(data.SecretLevelIndex) < data.SecretLevelsUsed.size()) {
        data.SecretLevelsUsed[static_cast<size_t>(data.SecretLevelIndex)] = true;
    }
}

void TPlayer::StartScoreMultiplier(double seconds) {
    TPlayerData& data = ActiveData();
    // A running multiplier is extended by the new seconds instead of restarting.
    if (data.ScoreMultiplierOn) {
        data.ScoreMultiplierTime += seconds;
    } else {
        data.ScoreMultiplierOn = true;
        data.ScoreMultiplierTime = seconds;
    }
}

bool TPlayer::OnGameScreen() const {
    const IPlayerHost* host = FOwner->Host();
    // Without a host the game screen counts as not shown.
    return host && host->OnGameScreen();
}

void TPlayer::StopScoreMultiplier() {
    TPlayerData& data = ActiveData();
    data.ScoreMultiplierOn = false;
    data.ScoreMultiplierTime = 0;
}

void TPlayer::UpdatePlayTime(double seconds) {
    TPlayerData& data = ActiveData();
    TStatisticsRecord& statistics = CurrentStatistics();
    // The statistics score is refreshed on every call, even when time stands still.
    statistics.Score = data.Score;
    if (FOwner->Host() && FOwner->Host()->TimeBarStopped()) {
        return;
    }
    statistics.Time += seconds;
    data.LevelTime += seconds;
    // The double-score time runs down only on the game screen.
    if (!OnGameScreen()) {
        return;
    }
    data.ScoreMultiplierTime -= seconds;
    // Ending the multiplier also tells the host to end its display.
    if (data.ScoreMultiplierOn && data.ScoreMultiplierTime <= 0) {
        StopScoreMultiplier();
        if (IPlayerHost* host = FOwner->Host()) {
            host->ScoreMultiplierEnded();
        }
    }
}

void TPlayer::AddLevelTime(int level, int pass, double seconds) {
    // The hidden level never adds to the campaign times.
    if (!EasterEggMode && IsTimedLevel(level, pass)) {
        ActiveData().LevelTimes[static_cast<size_t>(level - 1)][static_cast<size_t>(pass)] += seconds;
    }
}

void TPlayer::StoreLevelTime() {
    TPlayerData& data = ActiveData();
    // Overwrites rather than adds: the slot receives the level's running time.
    if (IsTimedLevel(data.Level, data.Pass)) {
        data.LevelTimes[static_cast<size_t>(data.Level - 1)][static_cast<size_t>(data.Pass)] = data.LevelTime;
    }
}

double TPlayer::PassTime(int pass) const {
    double total = 0;
    // An invalid pass totals 0.
    if (pass < 0 || pass >= PassCount) {
        return total;
    }
    // Sums column `pass` over every timed level.
    for (const auto& level : ActiveData().LevelTimes) {
        total += level[static_cast<size_t>(pass)];
    }
    return total;
}

int TPlayer::Years(int pass) const {
    if (pass < 0) {
        return 0;
    }
    const double years = PassTime(pass) * FOwner->GameConfig().GetFloat("YearsPerSecond");
    // Rounded and kept between 0 and INT32_MAX before conversion.
    return static_cast<int>(std::clamp(std::round(years), 0.0, static_cast<double>(INT32_MAX)));
}

int TPlayer::FinishedPass() const {
    const int pass = ActiveData().Pass;
    // Until the last pass is finished, Pass is the one being played, so the finished one is a step
    // back; -1 means none yet.
    return AllPassesFinished ? pass : pass - 1;
}

std::string TPlayer::RankName() const {
    const std::vector<THighScoresItem>& scores = FOwner->HighScores();
    if (scores.empty()) {
        // Nobody on the table yet: the lowest rank.
        return FOwner->RankNameOf(1);
    }
    // A player not found on the table takes the last position.
    int position = static_cast<int>(scores.size()) - 1;
    for (size_t i = 0; i < scores.size(); ++i) {
        // Names are matched without regard to case.
        if (EqualsNoCase(scores[i].Name, Name)) {
            position = static_cast<int>(i);
            break;
        }
    }
    return FOwner->RankNameOf(FOwner->RankOfPosition(position));
}

void TPlayer::AddHighScore() {
    const TPlayerData& data = ActiveData();
    // Play time of the record's current pass, clamped and truncated to whole seconds.
    const double seconds = std::clamp(PassTime(data.Pass), 0.0, static_cast<double>(INT32_MAX));
    FOwner->InsertHighScore({Name, data.Score, data.Pass, static_cast<int32_t>(seconds), data.Level});
}

double TPlayer::BrickIncrement(const std::string& baseName) const {
    const TPlayerData& data = ActiveData();
    PGXMLNode level = FOwner->CurrentLevelNode();
    if (!level) {
        // A current level missing from the configuration raises, naming the level.
        throw EGError("TPlayer." + baseName, Format("Level %d is not in the game configuration", data.Level));
    }
    // Catch-up mode reads the "SC_" variants. In catch-up with two bricks in the sublevel,
    // ColorCell reads "SC_BrickIncForColorCell3", falling back to "SC_BrickIncForColorCell1".
    const std::string base = (data.CatchUpMode ? "SC_" : "") + baseName;
    const std::string numbered = base + std::to_string(data.BricksInSublevel + 1);
    return level->HasAttribute(numbered) ? level->GetFloat(numbered) : level->GetFloat(base + "1");
}

double TPlayer::BrickIncForOtherMarble() const {
    return BrickIncrement("BrickIncForOtherMarble");
}

double TPlayer::BrickIncForMarvaneMarble() const {
    return BrickIncrement("BrickIncForMarvaneMarble");
}

double TPlayer::BrickIncForColorCell() const {
    return BrickIncrement("BrickIncForColorCell");
}

double TPlayer::BonusBarIncForBrick() const {
    PGXMLNode level = FOwner->CurrentLevelNode();
    if (!level) {
        return 0;
    }
    const int32_t selected = ActiveData().SelectedExtraBonus;
    // A selected kind within the ids table may have its own attribute; anything else uses the
    // general one.
    if (selected != bkNone && selected >= 1 && selected <= bkPhantomBonuses) {
        const std::string name = "BonusBarIncForBrick" + GetIdOfKind(selected);
        if (level->HasAttribute(name)) {
            return level->GetFloat(name);
        }
    }
    // Without that attribute the increment is 0, as it is without a current level.
    return level->GetFloatDef("BonusBarIncForBrick", 0.0);
}

} // namespace qm
