/*
 * Builds a bonus state from its kind and answers the game manager's questions about bonus states
 * in a queue. BonusNodeOfKind finds a kind's configuration; TSpecialLooks resolves each kind's
 * sequence names once from it; MakeBonusState maps kinds 4..15 to their state classes, and
 * TBonusStarter adopts the result into the queue, allowing only one bonus state at a time. The
 * remaining functions scan the queue by state type to tell whether an aimed bonus is armed or
 * queued, whether an effect is running, and to disarm bonuses or toggle their Running flag.
 */
#include "UBonusStates.h"

#include "USpecials.h"

#include <iostream>

namespace qm {

// ---- the factory and the manager's questions ----

PGXMLNode BonusNodeOfKind(const IGXMLNode& gameConfig, int kind) {
    const PGXMLCollection specials = gameConfig.GetCollection("Special");
    // The first node with a matching "Kind" wins; a node without the attribute reads as 0.
    for (size_t i = 0; specials && i < specials->Count(); ++i) {
        PGXMLNode node = specials->GetItem(i);
        if (node->GetIntDef("Kind", 0) == kind) {
            return node;
        }
    }
    return nullptr;
}

TSpecialLooks::TSpecialLooks(const IGXMLNode* gameConfig) {
    constexpr int KindCount = 15;
    // Entries are pushed in kind order, so kind k sits at index k-1.
    for (int kind = 1; kind <= KindCount; ++kind) {
        const PGXMLNode node = gameConfig ? BonusNodeOfKind(*gameConfig, kind) : nullptr;
        const std::string folder = SpecialFolder(kind) + "/";
        auto look = [&](const char* attribute, const char* usual) {
            // An absent attribute keeps the usual name; a present but empty one yields an empty
            // string, meaning no sequence, rather than falling back.
            if (!node || !node->HasAttribute(attribute)) {
                return folder + usual;
            }
            const std::string name = node->GetString(attribute);
            return name.empty() ? std::string() : folder + name;
        };
        TLook found{look("MainSeq", "Special"), look("SelectSeq", "SpecialSel"),
                    look("GraySeq", "SpecialGray"), look("FillSeq", "SpecialFill"),
                    node ? node->GetStringDef("BonusLight", "") : std::string()};
        FLooks.push_back(std::move(found));
    }
}

const TSpecialLooks::TLook& TSpecialLooks::Of(int kind) const {
    // Checks the kind as every name of it does.
    (void)SpecialIdOfKind(kind);
    return FLooks[static_cast<size_t>(kind - 1)];
}

std::vector<std::string> BonusSequenceNames() {
    const std::string phantom = SpecialFolder(bkPhantomBonuses);
    return {phantom + "/SpecialDef1",
            phantom + "/SpecialDef2",
            phantom + "/SpecialDef3",
            phantom + "/SpecialAdd",
            SpecialFolder(bkColorChange) + "/SpecialAdd",
            "stuff/HighlightedCell"};
}

std::unique_ptr<TGameState> MakeBonusState(int kind, TGameStateQueue& queue, PGXMLNode node) {
    switch (kind) {
    case bkDiagonal:
        return std::make_unique<TDiagonalBonusState>(queue, node);
    case bkAddScores:
        return std::make_unique<TAddScoresBonusState>(queue, node);
    case bkTimeLineFreeze:
        return std::make_unique<TTimeLineFreezeBonusState>(queue, node);
    case bkSingleCellBomb:
        return std::make_unique<TSingleCellBombBonusState>(queue, node);
    case bkCornerStoneTeleport:
        return std::make_unique<TCornerStoneTeleportBonusState>(queue, node);
    case bkWildChameleon:
        return std::make_unique<TWildChameleonBonusState>(queue, node);
    case bkBomb:
        return std::make_unique<TBombBonusState>(queue, node);
    case bkCornerStoneDown:
        return std::make_unique<TCornerStoneDownBonusState>(queue, node);
    case bkColorChange:
        return std::make_unique<TColorChangeBonusState>(queue, node);
    case bkX2BuildingMaterials:
        return std::make_unique<TX2BuildingMaterialsBonusState>(queue, node);
    case bkColorBomb:
        return std::make_unique<TColorBombBonusState>(queue, node);
    case bkPhantomBonuses:
        return std::make_unique<TPhantomBonusState>(queue, node);
    default:
        // Kinds 0 to 3 and any unknown number have no state.
        return nullptr;
    }
}

bool TBonusStarter::Start(TGameStateQueue& queue, int kind, PGXMLNode node) {
    // Only one bonus state may be queued at once; a second start is refused until the first
    // leaves.
    if (kind == bkNone || queue.HasKindOf<TBonusState>()) {
        return false;
    }
    if (std::unique_ptr<TGameState> state = MakeBonusState(kind, queue, std::move(node))) {
        queue.Adopt(std::move(state));
        return true;
    }
    // A damaged save may name a kind without a state; the game goes on without the bonus.
    if (FReportedKind != kind) {
        FReportedKind = kind;
        std::cerr << "TGameScreen.CreateBonusState: the selected extra bonus " << kind
                  << " has no bonus state; the bonus bar stays full\n";
    }
    return false;
}

bool MouseBonusArmedIn(const TGameStateQueue& queue) {
    // The teleport's second stage counts as armed on its own, without the armed check the aimed
    // bonuses go through.
    if (queue.HasKindOf<TCornerStoneTeleportBonusState2>()) {
        return true;
    }
    const auto* state = queue.FindKindOf<TMouseBonuseState>();
    return state && state->IsArmed();
}

bool MouseBonusQueuedIn(const TGameStateQueue& queue) {
    return queue.HasKindOf<TMouseBonuseState>() || queue.HasKindOf<TCornerStoneTeleportBonusState2>();
}

bool BonusEffectBusyIn(const TGameStateQueue& queue) {
    const auto* change = queue.FindKindOf<TColorChangeBonusState>();
    const auto* teleport = queue.FindKindOf<TCornerStoneTeleportBonusState2>();
    return (change && change->EffectRunning()) || (teleport && teleport->EffectRunning());
}

bool BonusActivePhaseIn(const TGameStateQueue& queue) {
    const auto* phantom = queue.FindKindOf<TPhantomBonusState>();
    return BonusEffectBusyIn(queue) || (phantom && phantom->EffectRunning());
}

void CancelMouseBonusesIn(TGameStateQueue& queue) {
    for (size_t i = 0; i < queue.Count(); ++i) {
        if (auto* state = dynamic_cast<TMouseBonuseState*>(&queue.At(i)); state && state->IsArmed()) {
            state->Disarm();
        }
    }
    // Removal comes after the loop so the indices walked above stay valid.
    queue.RemoveAllOf<TCornerStoneTeleportBonusState2>();
}

void SetBonusStatesRunningIn(TGameStateQueue& queue, bool running) {
    for (size_t i = 0; i < queue.Count(); ++i) {
        if (auto* state = dynamic_cast<TBonusState*>(&queue.At(i))) {
            state->Running = running;
        }
    }
}
} // namespace qm
