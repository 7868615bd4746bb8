#pragma once

namespace qm {

class IAutoPlayTarget;

// A test or gallery scene opened by name with --scene: drawn once a frame by the game's main
// window, which hands it the mouse and the keys.
class IScene {
public:
    virtual ~IScene() = default;

    // Once a frame, after the automatic player's step.
    virtual void Draw() = 0;
    virtual void MouseMove(int x, int y, bool leftHeld) = 0;
    virtual void MouseDown(int x, int y, int button) = 0;
    virtual void MouseUp(int x, int y, int button) = 0;
    virtual void KeyDown(int key) = 0;
    virtual void KeyUp(int key) = 0;
    // What the automatic player plays when the run asks for one; null for scenes without a board.
    virtual IAutoPlayTarget* AutoPlayTarget() = 0;
};

} // namespace qm
