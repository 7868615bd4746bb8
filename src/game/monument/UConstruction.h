#pragma once

namespace qm {

// The monument of a level as the game screen shows it.
class TConstruction {
public:
    explicit TConstruction(int level) : FLevel(level) {}
    int Level() const { return FLevel; }
    // Every cell of the monument is built.
    bool Complete() const { return FComplete; }
    void SetComplete(bool complete) { FComplete = complete; }

private:
    int FLevel;
    bool FComplete = false;
};

} // namespace qm
