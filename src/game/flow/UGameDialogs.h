#pragma once

// The dialogs that open over the game's screens: a common base that answers the keyboard (Enter
// presses the default button, Escape the way back) and scales in and out with the window sounds,
// the options dialog with its volumes and switches, and the two-page help.

#include "UContinueScreen.h"
#include "UGSoftWidDialog.h"
#include "UGameOptions.h"

#include <functional>
#include <string>
#include <vector>

namespace qm {

// What a key does to a dialog: Enter without Alt and Space press its default button, Escape its
// way back; other keys (and Alt+Enter, the window's full-screen switch) nothing.
enum class TDialogKeyAction { None, Default, Back };
TDialogKeyAction DialogKeyAction(int key, bool alt);

// A dialog of the game. The XML names its default button ("DefaultButton") and the button of its
// way back ("BackButton"); only the dialog on top of every other answers a key, once per key.
// It scales in from three times its size unless the card has little video memory.
class TGameDialog : public TSoftWidDialog {
public:
    static constexpr double MaxScale = 3.0;

    using TSoftWidDialog::TSoftWidDialog;
    std::string GetClassName() const override { return "GameDialog"; }
    void LoadFromXML(const TGXMLWidgetParams& params) override;
    void AfterLoad() override;
    void KeyDown(int key, const TGInputState& state) override;
    // Each opening and closing goes to the event trace ("dialog-open NAME", "dialog-close NAME").
    void Show() override;
    void Hide() override;
    void PrepareShowEffect() override;
    void PrepareHideEffect() override;

    // Runs the button's click handler as a click would; false when there is no such button.
    bool PressButton(const std::string& name);
    // The button Enter presses and the one Escape presses; a dialog with pages changes them.
    virtual std::string DefaultButton() const { return FDefaultButton; }
    virtual std::string BackButton() const { return FBackButton; }
    // Shows the dialog in front of its siblings.
    void ShowInFront();
    // Shows and hides at once, without scaling (a card with little video memory); taken from the
    // game data when the dialog is built, a screen may say otherwise.
    bool PlainShow = false;

private:
    bool IsTopDialog() const;
    void Trace(const char* event) const;
    std::string FDefaultButton = "OkBtn";
    std::string FBackButton = "OkBtn";
    // Shown and not yet asked to hide, as the event trace tells it.
    bool FOpen = false;
};

// The options: "MusicVolume" and "SoundVolume" (scroll bars, 0..100), "FullScreen",
// "HardwareCursor", "ShowTips" and "MuteSounds" (check boxes), "OkBtn" and "CancelBtn". Every change applies
// at once; OK writes the save file, Cancel brings back what was set when the dialog opened.
class TOptionsDialog : public TGameDialog {
public:
    static constexpr const char* ClassName = "OptionsDialog";

    using TGameDialog::TGameDialog;
    std::string GetClassName() const override { return ClassName; }
    void AfterLoad() override;

    // The options the dialog edits; without one set, the game data's.
    void SetOptions(IGameOptions* options) { FOptions = options; }
    IGameOptions& Options() const;
    void Ok();
    void Cancel();

private:
    struct TSaved {
        int MusicVolume = 0;
        int SoundVolume = 0;
        bool FullScreen = false;
        bool HardwareCursor = false;
        bool TipsEnabled = false;
        bool MuteSounds = false;
    };
    void Opened();
    void ShowValues();

    IGameOptions* FOptions = nullptr;
    TSaved FSaved;
};

// The options dialog of a screen: the screen's own, or else one built from the configuration's
// "OptionsDialog" and added to it in place of a plain dialog of that name.
TOptionsDialog& AttachOptionsDialog(TGWidget& screen);

// Two pages of help: "Page1" and "Page2" hold each page's examples; the texts are the game
// configuration's "HelpText" elements, each on its "Page" (0 or 1) and placed inside the dialog.
// "NextBtn" turns to the second page, "BackBtn" back to the first, and from the first it closes
// the dialog and runs OnClose. Enter turns forward, Escape back. A page's child "Example" + name
// plays the frames of "dialogs/Help" + name over and over.
class THelpDialog : public TGameDialog {
public:
    static constexpr const char* ClassName = "HelpDialog";
    static constexpr const char* ExamplePrefix = "dialogs/Help";

    using TGameDialog::TGameDialog;
    std::string GetClassName() const override { return ClassName; }
    void AfterLoad() override;
    std::string DefaultButton() const override { return FPage == 0 ? "NextBtn" : "BackBtn"; }
    std::string BackButton() const override { return "BackBtn"; }

    int Page() const { return FPage; }
    void SetPage(int page);
    void Next();
    void Back();
    // The seconds the examples have played since the page turned.
    double ExampleTime() const { return FExampleTime; }
    // Takes the configuration's HelpText elements in place of the texts read when the dialog was
    // built (from the game data's configuration, when there is one).
    void LoadTexts(const IGXMLNode& config);
    // The texts of a page, in the order of the configuration.
    std::vector<const TScreenTextBlock*> TextsOf(int page) const;

    std::function<void()> OnClose;

private:
    struct TPageText {
        int Page = 0;
        TScreenTextBlock Text;
    };
    void DrawTexts();
    void WireExamples();
    void DrawExample(const TGWidget& example) const;

    int FPage = 0;
    double FExampleTime = 0.0;
    std::vector<TPageText> FTexts;
};

void RegisterGameDialogClasses();

} // namespace qm
