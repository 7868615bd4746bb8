#pragma once

// What the work zone needs from the game: the services the bricks already use, the
// configuration, the sublevel being played, the player's bonuses, the bonus bar and the screen's
// input switch. The game's flow implements it; tests give plain values.

#include "UGXMLNode.h"

#include <string>

namespace qm {

class IBarHost;

// The size of one frame of a sequence, 0 x 0 when the sequence or frame is unknown.
struct TFrameSize {
    double Width = 0.0;
    double Height = 0.0;
};

class IWorkZoneHost {
public:
    virtual ~IWorkZoneHost() = default;

    // The play constants, the game clock (it stops while play is paused), the resources and the
    // sounds, as the bricks have them.
    virtual IBarHost& BrickHost() = 0;
    // The root of the game configuration (the WorkZone and Character elements).
    virtual PGXMLNode GameConfig() const = 0;
    // The sublevel being played (its Worker children, MasterX and MasterY); null when none.
    virtual PGXMLNode CurrentSublevel() const = 0;
    // The player holds the small bonus that makes workers walk twice as fast.
    virtual bool WorkersSpedUp() const = 0;
    // A worker brought a brick to the warehouse.
    virtual void BrickDelivered() = 0;
    // Clicks and keys reach the screen only while enabled.
    virtual void SetInputEnabled(bool enabled) = 0;
    virtual TFrameSize FrameSize(const std::string& seq, int frame) = 0;
};

} // namespace qm
