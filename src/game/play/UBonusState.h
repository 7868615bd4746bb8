#pragma once

// The base of the bonus states (UBonusStates.h): the bonus button, its ready animation and the
// flight of a button bonus, with the helpers every bonus unit draws and strikes with.

#include "UBonusKinds.h"
#include "UField.h"
#include "UGAnimotion.h"
#include "UGXMLNode.h"
#include "UGameStateQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class IPlayHost;
class TCell;
class TMarble;
class TParticleEffect;
class TSimpleElement;
class TSpecial;

// An element a bonus holds on to while it works, with the cell it stood in: the bonus touches it
// again only while the cell still holds it, as a strike from elsewhere may have taken it.
struct TBonusTarget {
    TCell* Cell = nullptr;
    TSimpleElement* Element = nullptr;
    // The element when its cell still holds it, else null.
    TSimpleElement* Live() const;
};

class TBonusState : public TGameState {
public:
    TBonusState(TGameStateQueue& queue, PGXMLNode node);
    ~TBonusState() override;

    // Empties the bonus bar and takes the button's place.
    bool Initialize() override;
    void Draw() override;
    bool IsBonusState() const override { return true; }
    std::string GetName() const override { return "TBonusState"; }

    virtual int BonusKind() const = 0;

    bool IsOverButton(int x, int y) const;
    // The ready animation stands on the button: the bonus waits for the player's click there.
    bool ShowsReady() const { return Running && FShowsReady; }
    // Where the kind's flight, started at (x, y), passes over its first stretch: the points at
    // equal steps of time, the first where it starts; empty without a flight.
    std::vector<TGIntPoint> FlightPath(int x, int y) const;
    // The first segment of the flight's first channel; null when it has none.
    static TGSegment* FirstFlightStretch(const PGAnimotion& flight);
    static constexpr int FlightPathPoints = 11;
    static constexpr double FlightSparkles = 60.0;
    // Something reshapes or ends the sublevel: input is ignored.
    bool IsBlocked() const;
    // Anything but an idle, unlocked, living marble or special on a cell of the board (the
    // corner-stone bonuses also take boxes).
    virtual bool IsBadTarget(const TCell& cell) const;
    // The waiting state forgets its selection; `visual` also deselects the element.
    void DropSelection(bool visual);

    // Drawn only while set; the game manager clears it around the end of a sublevel.
    bool Running = true;
    int ButtonX = 0;
    int ButtonY = 0;
    int ButtonHalfWidth = 0;
    int ButtonHalfHeight = 0;

protected:
    IPlayHost& Host() const;
    TField& Board() const;
    // Writes "bonus-" + `what` and the kind to the run's event trace, when the run writes one.
    void TraceBonus(const char* what) const;
    double NodeFloat(const char* name, double fallback) const;
    int NodeInt(const char* name, int fallback) const;
    // The first animotion of the node's collection `name`, on the game clock; null without one.
    PGAnimotion LoadAnimotion(const std::string& name) const;
    // The animotion drawn at the button (or wherever it is placed) while running.
    void Show(PGAnimotion animotion, int x, int y);
    void ShowReadyAnimation();
    // A press and a release over the button; true on the release that completes the click.
    void ButtonDown(const TGInputState& input);
    bool ButtonClicked(const TGInputState& input);
    // A button bonus: the click on the button sounds the blast and sends the kind's flight off from
    // the button's centre moved by (dx, dy); true on the click that fired.
    bool LaunchFromButton(const TGInputState& input, bool& fired, int dx, int dy);
    void StartFlightSparkles(int x, int y);
    void PressUnlessFired(const TGInputState& input, bool fired);
    // A fired button bonus, each frame: `act` once, when the flight's first channel is over; the
    // state ends with the flight.
    void StepFlight(bool& applied, const std::function<void()>& act);
    // The seconds of game time since the effect's clock was started.
    void StartEffectClock() { FEffectTime = 0.0; }
    double EffectTime() const { return FEffectTime; }
    void AdvanceEffectClock();
    void PushPack();
    void PushMatch();

    PGXMLNode FNode;
    PGAnimotion FShown;
    // The ready animation is on show (FShown, or a look of the state's own).
    bool FShowsReady = false;
    bool Pressed = false;

private:
    double FEffectTime = 0.0;
};

// What the bonus units share, in a namespace of their own so that other units keep their own
// helpers of the same names.
namespace bonus {

// Where a thing drawn at a cell's corner sits, as the effects of the specials place theirs.
constexpr int CornerInset = 25;

void AddParticles(TField& field, std::unique_ptr<TParticleEffect> effect);
TGIntPoint CellCorner(const TField& field, const TCell& cell);
// A plain marble of a colour: the chameleon takes its colour from its neighbours and has none of
// its own to aim at.
const TMarble* ColouredMarble(const TSimpleElement* element);
// A sprite looping over its frames at a place; nothing to see when the sequence is missing.
PGAnimotion LoopingSprite(IPlayHost& host, const std::string& sequence, double seconds, int x, int y);
// One frame of a sequence at a place.
PGAnimotion StillSprite(IPlayHost& host, const std::string& sequence, int frame, int x, int y, uint8_t pivot);
bool FirstChannelDone(const PGAnimotion& flight);
bool FlightDone(const PGAnimotion& flight);

// Every cell of the field, row by row.
template <typename TVisit> void ForEachCell(TField& field, TVisit visit) {
    for (int row = field.FirstRow; row <= field.LastRow; ++row) {
        for (int col = field.FirstCol; col <= field.LastCol; ++col) {
            visit(field.Cell(row, col));
        }
    }
}

} // namespace bonus

} // namespace qm
