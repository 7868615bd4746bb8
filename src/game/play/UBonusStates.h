#pragma once

// The player's extra bonuses as game states. When the bonus bar is full, the selected kind's state
// joins the queue: it shows a ready animation on the bonus button and waits. Button bonuses fire
// when the button is clicked; aimed bonuses turn into a cursor on the first click and strike the
// cell clicked next; the phantom bonus runs a short show of its own. Each state ends when its
// effect (or its last allowed use) is over.

// The bonuses are cut into units: the base (UBonusState.h), the button bonuses
// (UButtonBonusStates.h), the aimed bonuses (UAimedBonusStates.h) and the corner-stone group
// (UCornerStoneBonusStates.h); this header brings them all, with the factory and the game
// manager's questions over a queue.

#include "UAimedBonusStates.h"
#include "UBonusKinds.h"
#include "UBonusState.h"
#include "UButtonBonusStates.h"
#include "UCornerStoneBonusStates.h"
#include "UGXMLNode.h"
#include "UGameStateQueue.h"

#include <memory>
#include <string>
#include <vector>

namespace qm {

// The configuration of a kind: the "Special" child of the game configuration whose "Kind" is
// `kind`; null when there is none.
PGXMLNode BonusNodeOfKind(const IGXMLNode& gameConfig, int kind);

// The sequences every kind is drawn with, as its configuration names them in the kind's folder:
// "MainSeq" on the board and the bonus button, "SelectSeq" selected, "GraySeq" the uncharged
// button, "FillSeq" the edge of the charge (none when empty), and "BonusLight", a glow that loops
// over the special (a full name; none when absent or empty). Read once, as the configuration
// does not change while the game runs; a kind without a node, or a node without one of the
// first four, keeps the folder's usual names ("Special", "SpecialSel", "SpecialGray",
// "SpecialFill").
class TSpecialLooks {
public:
    // Null: every kind keeps the usual names.
    explicit TSpecialLooks(const IGXMLNode* gameConfig);

    // Each raises "GetIdOfKind" for a kind outside 1..15.
    const std::string& Main(int kind) const { return Of(kind).Main; }
    const std::string& Select(int kind) const { return Of(kind).Select; }
    const std::string& Gray(int kind) const { return Of(kind).Gray; }
    const std::string& Fill(int kind) const { return Of(kind).Fill; }
    const std::string& BonusLight(int kind) const { return Of(kind).BonusLight; }

private:
    struct TLook {
        std::string Main, Select, Gray, Fill, BonusLight;
    };
    const TLook& Of(int kind) const;

    std::vector<TLook> FLooks;
};

// Every sequence the bonus states draw besides their configured animations and the specials' own:
// the phantom's definitions and sparkle, the colour change's swatches, the planted column's
// highlight.
std::vector<std::string> BonusSequenceNames();

// The state of a bonus kind, not yet in any queue (TGameStateQueue::Adopt puts it there); null for
// a kind outside 4..15. `node` is the kind's configuration; without one the state has no
// animations and the configured values take their defaults.
std::unique_ptr<TGameState> MakeBonusState(int kind, TGameStateQueue& queue, PGXMLNode node);

// Starts the selected bonus once the bar is full. A kind without a state (a damaged save) starts
// nothing and leaves the bar full, so play goes on; it is reported once on standard error.
class TBonusStarter {
public:
    // True when a state was pushed.
    bool Start(TGameStateQueue& queue, int kind, PGXMLNode node);

private:
    int FReportedKind = -1;
};

// The answers behind the game manager's bonus questions, over a queue.
bool MouseBonusArmedIn(const TGameStateQueue& queue);
bool MouseBonusQueuedIn(const TGameStateQueue& queue);
bool BonusEffectBusyIn(const TGameStateQueue& queue);
// Besides a busy colour change or teleport, the phantom bonus from its click until its marbles
// are changed: the board must not be shuffled under the flights.
bool BonusActivePhaseIn(const TGameStateQueue& queue);
// Armed aimed bonuses are disarmed; the teleport's second stage is taken out, which puts the
// carried element back.
void CancelMouseBonusesIn(TGameStateQueue& queue);
void SetBonusStatesRunningIn(TGameStateQueue& queue, bool running);

} // namespace qm
