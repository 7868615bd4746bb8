/*
 * Builds the game's dialogs on top of the soft dialog. Every game dialog answers Enter, Space and
 * Escape through DialogKeyAction, but only when it is visible, not mid-effect and the top modal. A
 * shared record of the last answered key event keeps a key from reaching two dialogs. The options
 * dialog snapshots the options each time it opens, writes every widget change straight into
 * IGameOptions, and restores the snapshot on Cancel. The help dialog switches between two child
 * pages, draws configured text blocks over them, and loops frame sequences in children whose names
 * start with "Example".
 */
#include "UGameDialogs.h"

#include "UGDialogEffects.h"
#include "UGError.h"
#include "UGEventTrace.h"
#include "UGKeys.h"
#include "UGResManager.h"
#include "UGSprite.h"
#include "UGTimer.h"
#include "UGWidCheckBox.h"
#include "UGWidScrollBar.h"
#include "UGWidgetManager.h"
#include "UGameData.h"

#include <cmath>
#include <utility>

namespace qm {

namespace {

// Top of both volume sliders; the bottom is 0.
constexpr int MaxVolume = 100;

// A child of a help page whose name starts with this plays an example. The rest of its name picks
// the sequence.
const std::string HelpExampleWidgetPrefix = "Example";
// Example frames advance four times per second of interface clock.
constexpr double HelpExampleFramesPerSecond = 4.0;

// The key event a dialog has answered: every visible widget hears each key, and a dialog that
// closes on it must not let the one below answer the same key.
std::pair<const TGWidgetManager*, uint32_t> GAnsweredKey{nullptr, 0};

// False when the app data is not a TBaseGameData, so dialogs outside the game always scale.
bool LowVideoMemory(TGAppData& appData) {
    auto* game = dynamic_cast<TBaseGameData*>(&appData);
    return game && game->LowVideoMemory();
}

TGWidCheckBox& CheckBox(const TGWidget& dialog, const char* name) {
    return dialog.GetChildAs<TGWidCheckBox>(name);
}

TGWidScrollBar& Slider(const TGWidget& dialog, const char* name) {
    return dialog.GetChildAs<TGWidScrollBar>(name);
}

} // namespace

// Alt is checked only for Enter, so Alt+Space still presses the default button.
TDialogKeyAction DialogKeyAction(int key, bool alt) {
    if (key == VK_ESCAPE) {
        return TDialogKeyAction::Back;
    }
    if (key == VK_SPACE || (key == VK_RETURN && !alt)) {
        return TDialogKeyAction::Default;
    }
    return TDialogKeyAction::None;
}

// ---- TGameDialog ----

void TGameDialog::LoadFromXML(const TGXMLWidgetParams& params) {
    // The base reads its own XML first; these two attributes only override the "OkBtn" defaults
    // when present.
    TSoftWidDialog::LoadFromXML(params);
    FDefaultButton = params.GetNode().GetStringDef("DefaultButton", FDefaultButton);
    FBackButton = params.GetNode().GetStringDef("BackButton", FBackButton);
}

void TGameDialog::AfterLoad() {
    TSoftWidDialog::AfterLoad();
    // Runs after the base has loaded, so the low-memory choice overrides whatever loading set; a
    // screen may still change it later.
    PlainShow = LowVideoMemory(AppData());
}

bool TGameDialog::IsTopDialog() const {
    return GetWidgetManager(AppData()).GetTopModal() == this;
}

void TGameDialog::KeyDown(int key, const TGInputState& state) {
    // The base always hears the key; the dialog's own answer is filtered afterwards.
    TSoftWidDialog::KeyDown(key, state);
    const TDialogKeyAction action = DialogKeyAction(key, state.IsKeyDown(VK_MENU));
    if (action == TDialogKeyAction::None || !IsVisible() || IsInEffect() || !IsTopDialog()) {
        return;
    }
    const TGWidgetManager& manager = GetWidgetManager(AppData());
    // A key event is identified by its widget manager and the manager's counter. Every dialog that
    // hears the same key sees the same pair.
    const std::pair<const TGWidgetManager*, uint32_t> event{&manager, manager.Counter()};
    if (GAnsweredKey == event) {
        return;
    }
    // Recorded before the press, so a dialog that the click reveals or leaves on top sees the
    // event as answered.
    GAnsweredKey = event;
    PressButton(action == TDialogKeyAction::Default ? DefaultButton() : BackButton());
}

bool TGameDialog::PressButton(const std::string& name) {
    TGWidget* button = FindChild(name);
    if (!button || !button->IsVisible()) {
        return false;
    }
    // Plays the click sound before the handler, as a mouse click would; a button without a handler
    // still sounds and returns true.
    button->PlaySound(button->ClickSound);
    if (button->OnClick) {
        button->OnClick(*button);
    }
    return true;
}

// A dialog still scaling out is visible: it is told closed once, when first asked to hide.
void TGameDialog::Show() {
    TSoftWidDialog::Show();
    if (!FOpen) {
        FOpen = true;
        // Show may be called again on a dialog already open; FOpen keeps the trace to one open
        // event.
        Trace("dialog-open");
    }
}

void TGameDialog::Hide() {
    TSoftWidDialog::Hide();
    if (FOpen) {
        FOpen = false;
        Trace("dialog-close");
    }
}

void TGameDialog::Trace(const char* event) const {
    if (TGEventTrace* trace = AppData().EventTrace()) {
        // Without an event trace in the app data nothing is written; the line is the event, a
        // space and the dialog's name.
        trace->Write(std::string(event) + " " + Name);
    }
}

void TGameDialog::ShowInFront() {
    // Brought to the front before Show, so the show effect starts with the dialog already on top.
    BringToFront();
    Show();
}

void TGameDialog::PrepareShowEffect() {
    // A null effect makes the dialog appear at once; otherwise it scales from MaxScale over
    // AppearTime.
    ShowEffect = PlainShow ? nullptr
                           : std::make_shared<TMaxScaleEffect2>(AppData(), *this, true, AppearTime, MaxScale);
}

void TGameDialog::PrepareHideEffect() {
    HideEffect = PlainShow
                     ? nullptr
                     : std::make_shared<TMaxScaleEffect2>(AppData(), *this, false, AppearTime, MaxScale);
}

// ---- TOptionsDialog ----

void TOptionsDialog::AfterLoad() {
    TGameDialog::AfterLoad();
    // Each opening takes a fresh snapshot, so Cancel returns to the values at the latest opening.
    OnShow = [this](TGWidget&) { Opened(); };
    // A switch made elsewhere (Alt+Enter) shows at once.
    OnDraw = [this](TGWidget&) { CheckBox(*this, "FullScreen").Checked = Options().FullScreen(); };
    for (const char* name : {"MusicVolume", "SoundVolume"}) {
        TGWidScrollBar& slider = Slider(*this, name);
        // Sliders take 0..100 here, not from the XML.
        slider.SetRange(0, MaxVolume);
    }
    Slider(*this, "MusicVolume").OnChange = [this](TGWidget& bar) {
        // The slider value is rounded to the nearest integer (49.6 becomes 50) and applied at
        // once.
        Options().SetMusicVolume(static_cast<int>(std::lround(dynamic_cast<TGWidScrollBar&>(bar).Value())));
    };
    Slider(*this, "SoundVolume").OnChange = [this](TGWidget& bar) {
        Options().SetSoundVolume(static_cast<int>(std::lround(dynamic_cast<TGWidScrollBar&>(bar).Value())));
    };
    CheckBox(*this, "FullScreen").OnClick = [this](TGWidget& box) {
        Options().SetFullScreen(dynamic_cast<TGWidCheckBox&>(box).Checked);
    };
    CheckBox(*this, "HardwareCursor").OnClick = [this](TGWidget& box) {
        Options().SetHardwareCursor(dynamic_cast<TGWidCheckBox&>(box).Checked);
    };
    CheckBox(*this, "ShowTips").OnClick = [this](TGWidget& box) {
        Options().SetTipsEnabled(dynamic_cast<TGWidCheckBox&>(box).Checked);
    };
    CheckBox(*this, "MuteSounds").OnClick = [this](TGWidget& box) {
        Options().SetMuteSounds(dynamic_cast<TGWidCheckBox&>(box).Checked);
    };
    GetChild("OkBtn").OnClick = [this](TGWidget&) { Ok(); };
    GetChild("CancelBtn").OnClick = [this](TGWidget&) { Cancel(); };
}

// Options set with SetOptions win. Otherwise the app data must be a TGameData, or this throws;
// every handler and Opened depend on this.
IGameOptions& TOptionsDialog::Options() const {
    if (FOptions) {
        return *FOptions;
    }
    if (auto* game = dynamic_cast<TGameData*>(&AppData())) {
        return *game;
    }
    throw EGError("TOptionsDialog.Options", "No options to edit");
}

void TOptionsDialog::Opened() {
    const IGameOptions& options = Options();
    // Field order follows TSaved: music, sound, full screen, cursor, tips, mute.
    FSaved = {options.MusicVolume(),    options.SoundVolume(), options.FullScreen(),
              options.HardwareCursor(), options.TipsEnabled(), options.MuteSounds()};
    ShowValues();
}

void TOptionsDialog::ShowValues() {
    const IGameOptions& options = Options();
    Slider(*this, "MusicVolume").SetValue(options.MusicVolume());
    Slider(*this, "SoundVolume").SetValue(options.SoundVolume());
    CheckBox(*this, "FullScreen").Checked = options.FullScreen();
    CheckBox(*this, "HardwareCursor").Checked = options.HardwareCursor();
    CheckBox(*this, "ShowTips").Checked = options.TipsEnabled();
    CheckBox(*this, "MuteSounds").Checked = options.MuteSounds();
}

void TOptionsDialog::Ok() {
    // Changes were applied as they were made; OK only writes them to the save file and closes.
    Options().SaveOptions();
    Hide();
}

void TOptionsDialog::Cancel() {
    // Hides first, then restores each saved value and refreshes the widgets. Nothing is saved, so
    // the save file keeps its earlier state.
    Hide();
    IGameOptions& options = Options();
    options.SetMusicVolume(FSaved.MusicVolume);
    options.SetSoundVolume(FSaved.SoundVolume);
    // Full screen is set only when it differs from the snapshot, so an unchanged mode is not set
    // again.
    if (options.FullScreen() != FSaved.FullScreen) {
        options.SetFullScreen(FSaved.FullScreen);
    }
    options.SetHardwareCursor(FSaved.HardwareCursor);
    options.SetTipsEnabled(FSaved.TipsEnabled);
    options.SetMuteSounds(FSaved.MuteSounds);
    ShowValues();
}

TOptionsDialog& AttachOptionsDialog(TGWidget& screen) {
    // The first options dialog among the screen's direct children is reused, so repeated calls
    // attach only one.
    for (const std::unique_ptr<TGWidget>& child : screen.Children()) {
        if (auto* options = dynamic_cast<TOptionsDialog*>(child.get())) {
            return *options;
        }
    }
    TGAppData& appData = screen.AppData();
    if (!appData.Config) {
        throw EGError("AttachOptionsDialog", "No configuration");
    }
    std::unique_ptr<TGWidget> built =
        CreateAbstract(appData, TGXMLWidgetParams::ForScreen(*appData.Config, TOptionsDialog::ClassName));
    auto* options = dynamic_cast<TOptionsDialog*>(built.get());
    // The configuration may name another widget class under that name; that is reported with the
    // class actually built.
    if (!options) {
        throw EGError("AttachOptionsDialog",
                      std::string("\"") + TOptionsDialog::ClassName + "\" is a " + built->GetClassName());
    }
    // Added hidden; the screen shows it when asked.
    options->SetVisible(false);
    // A plain dialog of that name stands in for the options until they come: they take its name
    // and its place, so that whatever looks the name up finds them.
    if (TGWidget* standIn = screen.FindChild(TOptionsDialog::ClassName)) {
        screen.RemoveWidget(*standIn);
    }
    screen.AddWidget(std::move(built));
    return *options;
}

// ---- THelpDialog ----

void THelpDialog::AfterLoad() {
    // The interface clock's step is added before every draw, so examples play even while the game
    // clock is paused.
    TGameDialog::AfterLoad();
    OnShow = [this](TGWidget&) { SetPage(0); };
    OnBeforeDraw = [this](TGWidget&) { FExampleTime += AppData().InterfaceClock->Step; };
    OnAfterDraw = [this](TGWidget&) { DrawTexts(); };
    GetChild("NextBtn").OnClick = [this](TGWidget&) { Next(); };
    GetChild("BackBtn").OnClick = [this](TGWidget&) { Back(); };
    WireExamples();
    const auto* game = dynamic_cast<const TGameData*>(&AppData());
    // Help texts load only when the app data is a TGameData with a game configuration; otherwise
    // the dialog starts without texts until LoadTexts.
    if (game && game->GameConfig) {
        LoadTexts(*game->GameConfig);
    }
}

void THelpDialog::WireExamples() {
    // Only these two pages are searched, and only their direct children. A missing page is
    // skipped.
    for (const char* page : {"Page1", "Page2"}) {
        TGWidget* holder = FindChild(page);
        if (!holder) {
            continue;
        }
        for (const std::unique_ptr<TGWidget>& child : holder->Children()) {
            if (child->Name.starts_with(HelpExampleWidgetPrefix)) {
                child->OnDraw = [this](TGWidget& example) { DrawExample(example); };
            }
        }
    }
}

// An example plays on the interface clock from the moment its page turned.
void THelpDialog::DrawExample(const TGWidget& example) const {
    const TGResManager& resources = *AppData().ResManager;
    // "ExampleArrow" plays "dialogs/HelpArrow".
    const std::string name = ExamplePrefix + example.Name.substr(HelpExampleWidgetPrefix.size());
    // Missing or empty sequences draw nothing, which also keeps the modulo below from dividing by
    // zero.
    if (!resources.HasSeq(name) || resources.GetSeq(name).Count() == 0) {
        return;
    }
    const TGSequence& frames = resources.GetSeq(name);
    // At 1.3 s the frame index is 5; with 3 frames it shows frame 2. The loop restarts when
    // SetPage zeroes the time.
    const int frame = static_cast<int>(FExampleTime * HelpExampleFramesPerSecond) % frames.Count();
    frames.GetSprite(frame).DrawAt(0xFFFFFFFF, bmDefault, example.AbsX(), example.AbsY());
}

void THelpDialog::LoadTexts(const IGXMLNode& config) {
    // Replaces the texts entirely; pointers from TextsOf taken earlier no longer point into the
    // list.
    FTexts.clear();
    PGXMLCollection items = config.GetCollection("HelpText");
    for (size_t i = 0; i < items->Count(); ++i) {
        TPageText text;
        text.Page = items->GetItem(i)->GetInt("Page");
        text.Text.LoadElement(*items->GetItem(i));
        FTexts.push_back(std::move(text));
    }
}

// The pointers point into FTexts and stay valid only until LoadTexts runs again.
std::vector<const TScreenTextBlock*> THelpDialog::TextsOf(int page) const {
    std::vector<const TScreenTextBlock*> texts;
    for (const TPageText& text : FTexts) {
        if (text.Page == page) {
            texts.push_back(&text.Text);
        }
    }
    return texts;
}

void THelpDialog::DrawTexts() {
    double x = 0.0;
    double y = 0.0;
    // Text blocks are placed relative to the dialog's absolute corner, so they move with it.
    AbsolutePosition(x, y);
    for (const TScreenTextBlock* text : TextsOf(FPage)) {
        text->Draw(AppData(), x, y);
    }
}

void THelpDialog::SetPage(int page) {
    FPage = page;
    // The examples restart from frame 0 on every page turn, including the reset to page 0 on each
    // show.
    FExampleTime = 0.0;
    GetChild("Page1").SetVisible(page == 0);
    // Any page other than 0 shows the second page; Next hides the button that leads to it.
    GetChild("Page2").SetVisible(page != 0);
    GetChild("NextBtn").SetVisible(page == 0);
}

void THelpDialog::Next() {
    SetPage(1);
}

void THelpDialog::Back() {
    if (FPage != 0) {
        SetPage(0);
        return;
    }
    Hide();
    if (OnClose) {
        OnClose();
    }
}

void RegisterGameDialogClasses() {
    // Registers the class names that the XML uses to build these dialogs through CreateAbstract.
    RegisterWidgetClass<TGameDialog>("GameDialog");
    RegisterWidgetClass<TOptionsDialog>(TOptionsDialog::ClassName);
    RegisterWidgetClass<THelpDialog>(THelpDialog::ClassName);
}

} // namespace qm
