/*
 * Gives IPlayHost its non-virtual helpers and the sound and sequence names the board asks for.
 * Each is built only from the host's virtual hooks, so every host shares the same behaviour.
 */
#include "UPlayHost.h"

#include "UGError.h"
#include "UGResManager.h"
#include "UGStrings.h"
#include "UParticleSystem.h"
#include "USpecials.h"

#include <algorithm>

namespace qm {

TGSequence* IPlayHost::FindSeq(const std::string& name) {
    TGResManager* resources = ResManager();
    // A missing resource manager, an empty name or a sequence that is not loaded all give null, so
    // a host without resources simply draws nothing.
    if (!resources || name.empty() || !resources->HasSeq(name)) {
        return nullptr;
    }
    return &resources->GetSeq(name);
}

std::string ComboSoundName(int comboCount) {
    // The cascade count is capped at 10: a count of 14 gives "Combo10", and 0 or below gives
    // "Match".
    return comboCount <= 0 ? std::string("Match") : Format("Combo%d", std::min(comboCount, 10));
}

std::string SpecialAppearSoundName(int kind) {
    return kind >= 1 && kind <= 3 ? Format("Special%dAppear", kind) : std::string("SpecialExtraAppear");
}

TParticleEnv GameClockParticleEnv(IPlayHost& host) {
    return {host.ResManager(), &host.GameClock(), &host.GameClock()};
}

std::unique_ptr<TSpecial> IPlayHost::CreateSpecial(int kind, int x, int y) {
    return MakeSpecialOfKind(*this, kind, x, y);
}

// The default game configuration names these sequences in every kind's folder.
std::string DefaultSpecialMainSeq(int kind) {
    return SpecialFolder(kind) + "/Special";
}

std::string DefaultSpecialSelectSeq(int kind) {
    return SpecialFolder(kind) + "/SpecialSel";
}

// Only the game screen counts specials towards the super bonus; the puzzle screen has none.
void IPlayHost::ConsumeSuperBonusSpecial() {
    int& budget = SuperBonusSpecialBudget();
    // The budget only counts down from 1 and never goes below zero; the puzzle screen leaves it
    // untouched.
    if (!OnPuzzleScreen() && budget >= 1) {
        --budget;
    }
}

void IPlayHost::AddBonusScores(int n) {
    if (!OnPuzzleScreen()) {
        // Each marble is worth 5 points, so 12 marbles give 60; the puzzle screen adds nothing.
        AddScore(n * 5);
    }
}

} // namespace qm
