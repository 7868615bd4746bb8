#pragma once

// The play objects the game manager owns whose full behaviour comes with later screens: the
// secret level's field, time bar and state queue. Each offers exactly what the manager and the
// game screen call today, in the names the full objects will keep.

#include "UField.h"
#include "UGXMLNode.h"
#include "UGameStateQueue.h"

#include <memory>
#include <string>
#include <vector>

namespace qm {

class IPlayHost;

// The field of the secret challenge level. Until the puzzle screen exists it stays empty.
class TSecretLevelField : public TField {
public:
    using TField::TField;
    // Fills the field for the current visit; nothing yet.
    void FillItself() {}
};

// The time limit of the secret level.
class TSCLTimeBar {
public:
    explicit TSCLTimeBar(double timeLimit) : FTimeLimit(timeLimit) {}
    double TimeLimit() const { return FTimeLimit; }

private:
    double FTimeLimit;
};

// The play states of the secret level, run beside the game's own queue.
class TSecretLevelStateQueue : public TGameStateQueue {
public:
    using TGameStateQueue::TGameStateQueue;
};

} // namespace qm
