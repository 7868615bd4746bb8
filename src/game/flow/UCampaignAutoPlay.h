#pragma once

// The automatic player in the campaign: on the game screen it plays the board as a person does
// (clicks through the widget manager) and closes the screen's dialogs once they have been up a
// moment; when the menu asks for a new player's name it types one of its own, key by key, through
// the window's input path; elsewhere the screens press their own buttons.

#include "UAutoPlayer.h"
#include "UGWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qm {

class TGameManager;
class TGameScreen;
class TMenuScreen;

class TCampaignAutoPlay : public IAutoPlayTarget {
public:
    // A dialog over the board is closed after this long.
    static constexpr double DialogSeconds = 1.0;
    // The name the automatic player types for itself, one letter each TypingSeconds once the
    // question has been up DialogSeconds, and then Enter.
    static constexpr const char* PlayerName = "Wren Tallow";
    static constexpr double TypingSeconds = 0.1;

    // `sendInput` hands an event to the window's input path, as the window does with a person's.
    TCampaignAutoPlay(TGameManager& manager, uint32_t seed,
                      std::function<void(const TGWindowEvent&)> sendInput);
    ~TCampaignAutoPlay() override;

    // Once a frame, with the game clock's step.
    void Step(double seconds);

    // ---- IAutoPlayTarget ----
    TField& Field() const override;
    bool AcceptsMove() const override;
    bool MessageShown() const override;
    bool ShuffleReady() const override;
    void PressShuffle() override;
    void ClickAt(int x, int y) override;

    const TAutoPlayer& Player() const { return *FPlayer; }

private:
    // The game screen while it is the screen on show; null elsewhere.
    TGameScreen* Screen() const;
    void CloseDialogs(TGameScreen& screen, double seconds);
    // The menu while it asks for a name; null elsewhere.
    TMenuScreen* NameQuestion() const;
    void TypeName(double seconds);
    void SendKey(int key);

    TGameManager& FManager;
    std::unique_ptr<TAutoPlayer> FPlayer;
    double FDialogShownFor = 0.0;
    std::function<void(const TGWindowEvent&)> FSendInput;
    // How much of the name has been typed into the question on show.
    size_t FTyped = 0;
    double FQuestionShownFor = 0.0;
};

} // namespace qm
