/*
 * Runs a list of game states frame by frame and hands them input and pause notices. Each state
 * gets a serial number as it is added. Every walk takes a snapshot of (pointer, serial) pairs and
 * looks each pair up again before use. A state freed during the walk is therefore passed over, and
 * a new state at a reused address is not taken for the old one. Update first frees the states that
 * finished or were killed, then initializes new states and steps the rest. Held states, and bonus
 * states while the screen blocks bonus interaction, get neither steps nor input.
 */
#include "UGameStateQueue.h"

#include "UGError.h"

#include <algorithm>

namespace qm {

// ---- TGameState ----

void TGameState::UpdateHelper() {
    Trace("UpdateHelper: " + GetName());
}

// The base Initialize only traces and lets the state start running.
bool TGameState::Initialize() {
    Trace("Initialize: " + GetName());
    return true;
}

void TGameState::Finalize(bool /*removed*/) {
    Trace("Finilize: " + GetName());
}

IPlayManager* TGameState::GameManager() const {
    return FQueue.GameManager();
}

TField* TGameState::Field() const {
    return FQueue.Field();
}

IPlayScreen& TGameState::GameScreen() const {
    // Without an attached screen this throws rather than hand back a null reference.
    if (!FQueue.GameScreen()) {
        throw EGError("TGameState.GetGameScreen");
    }
    return *FQueue.GameScreen();
}

void TGameState::Trace(const std::string& line) const {
    if (FQueue.Trace) {
        FQueue.Trace(line);
    }
}

// ---- TGameStateQueue ----

TGameStateQueue::TGameStateQueue(IPlayManager* manager) : FManager(manager) {}

TGameStateQueue::~TGameStateQueue() {
    Clear();
}

void TGameStateQueue::Append(std::unique_ptr<TGameState> state) {
    // Serials only grow, so a state added at a freed state's address still differs from it in a
    // snapshot.
    state->FSerial = FNextSerial++;
    TGameState& added = *state;
    FStates.push_back(std::move(state));
    Write("Create: " + added.GetName());
}

TGameState& TGameStateQueue::Adopt(std::unique_ptr<TGameState> state) {
    // A null state, or one built for another queue, throws before anything is added.
    if (!state || &state->Queue() != this) {
        throw EGError("TGameStateQueue.Adopt", "the state was made for another queue");
    }
    TGameState& added = *state;
    Append(std::move(state));
    return added;
}

void TGameStateQueue::Write(const std::string& line) const {
    if (Trace) {
        Trace(line);
    }
}

bool TGameStateQueue::Free(const TGameState* state) {
    auto found =
        std::find_if(FStates.begin(), FStates.end(), [&](const auto& s) { return s.get() == state; });
    // Freeing a state that is already gone returns false and changes nothing, so a second
    // RemoveState for the same pointer does nothing.
    if (found == FStates.end()) {
        return false;
    }
    // Out of the list before it goes, so that nothing its destructor causes finds it there.
    std::unique_ptr<TGameState> freed = std::move(*found);
    FStates.erase(found);
    Write("Destroy: " + freed->GetName());
    freed.reset();
    return true;
}

TField* TGameStateQueue::Field() const {
    // Without a manager there is no field, and the states get null.
    return FManager ? FManager->CurrentField() : nullptr;
}

std::vector<std::pair<TGameState*, uint64_t>> TGameStateQueue::Snapshot() const {
    std::vector<std::pair<TGameState*, uint64_t>> entries;
    entries.reserve(FStates.size());
    for (const auto& state : FStates) {
        entries.emplace_back(state.get(), state->FSerial);
    }
    return entries;
}

TGameState* TGameStateQueue::Present(const std::pair<TGameState*, uint64_t>& entry) const {
    for (const auto& state : FStates) {
        if (state.get() == entry.first && state->FSerial == entry.second) {
            return state.get();
        }
    }
    return nullptr;
}

bool TGameStateQueue::IsSkipped(const TGameState& state) const {
    if (state.Held()) {
        return true;
    }
    // A held state is skipped always; a bonus state is skipped only while a screen is attached and
    // blocks bonus interaction.
    return state.IsBonusState() && FScreen && FScreen->IsBonusInteractionBlocked();
}

void TGameStateQueue::Update() {
    // States that ended last frame go first. Finalize may push successors; they are new and stay.
    for (size_t i = 0; i < FStates.size();) {
        TGameState* state = FStates[i].get();
        if (state->Status() != ssFinished && state->Status() != ssKilled) {
            ++i;
            continue;
        }
        // Only a finished state is finalized; a killed one is freed without Finalize.
        if (state->Status() == ssFinished) {
            state->Finalize(false);
        }
        // i is not advanced, because erasing shifts the next state into slot i. A successor
        // appended by Finalize is new and is left alone by this loop.
        Free(state);
    }
    // Only the states present now are stepped: one pushed during this walk waits for the next
    // frame, and one freed during it is passed over.
    for (const auto& entry : Snapshot()) {
        if (TGameState* state = Present(entry); state && !IsSkipped(*state)) {
            Step(*state);
        }
    }
}

void TGameStateQueue::Step(TGameState& state) {
    // A state killed earlier in this walk is not stepped. A new state whose Initialize returns
    // false stays new and tries again next frame.
    if (state.Status() == ssKilled) {
        return;
    }
    if (state.Status() == ssNew) {
        if (!state.Initialize()) {
            return;
        }
        state.FStatus = ssRunning;
    }
    // Finished states are stepped until the next frame frees them, as are states that finish
    // in their UpdateHelper: their last Draw shows the frame they ended in.
    state.UpdateHelper();
    state.Draw();
}

void TGameStateQueue::Dispatch(const std::function<void(TGameState&)>& call) {
    // While paused, or with no states, input goes nowhere.
    if (FPaused || FStates.empty()) {
        return;
    }
    for (const auto& entry : Snapshot()) {
        if (TGameState* state = Present(entry); state && !IsSkipped(*state)) {
            call(*state);
        }
    }
}

void TGameStateQueue::MouseDown(int button, const TGInputState& input) {
    Dispatch([&](TGameState& state) { state.MouseDown(button, input); });
}

void TGameStateQueue::MouseUp(int button, const TGInputState& input) {
    Dispatch([&](TGameState& state) { state.MouseUp(button, input); });
}

void TGameStateQueue::MouseMove(const TGInputState& input) {
    Dispatch([&](TGameState& state) { state.MouseMove(input); });
}

void TGameStateQueue::KeyDown(int key, const TGInputState& input) {
    Dispatch([&](TGameState& state) { state.KeyDown(key, input); });
}

void TGameStateQueue::SetPaused(bool paused) {
    // Setting the same value again notifies no one.
    if (paused == FPaused) {
        return;
    }
    FPaused = paused;
    // Held and blocked states are told of pauses too; IsSkipped is not checked here.
    for (const auto& entry : Snapshot()) {
        if (TGameState* state = Present(entry)) {
            state->PausedChanged();
        }
    }
    if (FManager) {
        if (paused) {
            FManager->PausePlay();
        } else {
            FManager->ResumePlay();
        }
    }
}

void TGameStateQueue::ScreenAttached() {
    for (const auto& entry : Snapshot()) {
        if (TGameState* state = Present(entry)) {
            state->ScreenAttached();
        }
    }
}

void TGameStateQueue::RemoveAllMatching(const std::function<bool(const TGameState&)>& matches) {
    for (const auto& entry : Snapshot()) {
        TGameState* state = Present(entry);
        if (!state || !matches(*state)) {
            continue;
        }
        // Only a running state is finalized, with removed set. New, finished and killed states are
        // freed as they are.
        if (state->Status() == ssRunning) {
            state->Finalize(true);
        }
        Free(state);
    }
}

void TGameStateQueue::RemoveState(TGameState& state) {
    Free(&state);
}

void TGameStateQueue::Clear() {
    // Each Free takes its state out of the list before destroying it, so any state a destructor
    // adds is freed by the same loop.
    while (!FStates.empty()) {
        Free(FStates.front().get());
    }
}

} // namespace qm
