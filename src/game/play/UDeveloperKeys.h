#pragma once

// The developer's keys of the waiting state (TWaitState::KeyDown and the element editor in
// UDeveloperKeys.cpp) and the developer's check of the graphics device they can start.

#include "UGameStateQueue.h"

#include <string>

namespace qm {

// A developer's check of the graphics device; the key "F" ends it.
class TTestGameState : public TGameState {
public:
    explicit TTestGameState(TGameStateQueue& queue) : TGameState(queue) {}

    bool Initialize() override;
    void KeyDown(int key, const TGInputState& input) override;
    std::string GetName() const override { return "TTestGameState"; }
};

} // namespace qm
