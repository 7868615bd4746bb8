/*
 * Implements the play screen's time, brick, shuffle and bonus gauges on top of an IBarHost that
 * supplies the clock, resources, score, lives and configured animotions. During a frame a bar's
 * charge FTotal moves through Add or Step, and UpdateAndDraw then applies the state changes,
 * clamps the charge and draws, so state moves only when UpdateAndDraw is called. Every picture
 * goes through FirstFrame, which yields null for a missing sequence or resource manager, so the
 * draw is skipped while the logic goes on. GaugeCut turns a charge into the rows cut from the top
 * of a fill sprite.
 */
#include "UBars.h"

#include "UGFont.h"
#include "UGResManager.h"
#include "UGSprite.h"
#include "UGStrings.h"
#include "UGTimer.h"
#include "UGameEnvironment.h"
#include "USpecials.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr uint32_t White = 0xFFFFFFFF;

// Frame 0 of a sequence; null when it is not loaded, so a picture the art lacks is left out
// instead of stopping play.
const TGSprite* FirstFrame(IBarHost& host, const std::string& name) {
    TGSequence* seq = host.FindSequence(name);
    // An empty sequence counts as missing, so GetSprite(0) is only reached when a frame exists.
    return seq && seq->Count() > 0 ? &seq->GetSprite(0) : nullptr;
}

void DrawWhole(IBarHost& host, const std::string& name, double x, double y) {
    if (const TGSprite* sprite = FirstFrame(host, name)) {
        sprite->DrawAt(White, bmDefault, x, y);
    }
}

// The rows from `row` down to the bottom; (x, y) is where that row goes.
void DrawFromRow(const TGSprite& sprite, int row, double x, double y) {
    // The caller moves y down by the same `row`, so the rows that remain stay where they sit in
    // the whole sprite.
    sprite.DrawPart({0.0, static_cast<double>(row), sprite.Width(), sprite.Height()}, White, x, y, bmDefault);
}

// An animotion taken from the configuration, started again from its beginning.
void Restart(IGAnimotion& animotion) {
    // Rewinds and shows the animotion so it plays from its start each time a bar takes it from the
    // host.
    animotion.SetTime(0.0);
    animotion.SetVisible(true);
}

// Animotions advance while they are drawn; without art they only advance.
void RenderOrAdvance(IBarHost& host, IGAnimotion& animotion) {
    // Without art, advancing by the clock step still lets IsFinished become true, so the owning
    // bar can drop the animotion.
    if (host.ResManager()) {
        animotion.Render(true);
    } else {
        animotion.Update(host.GameClock().Step);
    }
}

} // namespace

// ---- IBarHost ----

TGSequence* IBarHost::FindSequence(const std::string& name) {
    TGResManager* resources = ResManager();
    // An empty name returns null without asking the resource manager.
    if (!resources || name.empty() || !resources->HasSeq(name)) {
        return nullptr;
    }
    return &resources->GetSeq(name);
}

TGFont* IBarHost::FindFont(const std::string& name) {
    TGResManager* resources = ResManager();
    return resources && resources->HasFont(name) ? &resources->GetFont(name) : nullptr;
}

std::string DefaultBonusMainSeq(int kind) {
    return SpecialFolder(kind) + "/Special";
}

std::string DefaultBonusGraySeq(int kind) {
    return SpecialFolder(kind) + "/SpecialGray";
}

std::string DefaultBonusFillSeq(int kind) {
    return SpecialFolder(kind) + "/SpecialFill";
}

// Example: height 100 and total 0.25 give 75 cut rows, total 1 gives 0, total 0 gives 100; height
// 101 and total 0.5 give 50.5, rounded to 50.
int GaugeCut(int height, double total) {
    return static_cast<int>(std::nearbyint(height * (1.0 - total)));
}

// ---- TTimeBar ----

TTimeBar::TTimeBar(IBarHost& host) : FHost(host) {}

TTimeBar::~TTimeBar() = default;

// Setting a limit restarts the fill: the bar rises at FillRate and turns Running in UpdateAndDraw
// once it passes 1.
void TTimeBar::SetTimeLimit(double seconds) {
    FTimeLimit = seconds;
    FState = Filling;
}

// A pause holds both the charge and the freeze countdown.
void TTimeBar::Step(double rate) {
    if (FPaused) {
        return;
    }
    const double dt = FHost.GameClock().Step;
    // The change is applied before the freeze countdown, so on the frame a freeze ends the bar
    // still does not run.
    FTotal += Change(rate, dt);
    if (FFrozen) {
        RunFreeze(dt);
    }
}

double TTimeBar::Change(double rate, double dt) {
    switch (FState) {
    case Filling:
        // At a 1/60 s step this adds 0.025 a frame, so the bar passes 1 after about 40 frames.
        return FillRate * dt;
    case Running:
        if (FFrozen) {
            return 0.0;
        }
        // A sublevel without time is over at once rather than dividing by zero.
        return FTimeLimit > 0.0 ? -dt / FTimeLimit : -FTotal;
    case Draining: {
        // The drain is at least MinDrainRate and never more than what is left, so the total lands
        // on exactly 0; rate 0.5 at 1/60 s drains 0.7/60, about 0.0117.
        const double change = std::max(-FTotal, -std::max(rate, MinDrainRate) * dt);
        if (FAward) {
            // Each frame's fraction of a point is dropped.
            FHost.AddScore(static_cast<int>(std::fabs(change) * FHost.Env().TimeBarFullScore));
        }
        return change;
    }
    default:
        return 0.0;
    }
}

void TTimeBar::RunFreeze(double dt) {
    FFreezeLeft -= dt;
    if (FFreezeLeft <= 0.0) {
        EndFreeze(true);
    }
}

// Returning early makes a second call harmless.
void TTimeBar::EndFreeze(bool animated) {
    if (!FFrozen) {
        return;
    }
    FFrozen = false;
    FFreezeLeft = 0.0;
    FIce.reset();
    if (animated) {
        StartThaw();
    }
}

// The frost bursts off the bar: the snowflake pulses and fades over 1.5 s.
void TTimeBar::StartThaw() {
    auto thaw = std::make_shared<TGAnimotion>(FHost.ResManager(), &FHost.GameClock());
    TGActiveChannel& flake = thaw->GetChannel(0);
    // Without the sequence the channel draws nothing but still times out, so FThaw is still
    // released.
    flake.SeqId = FHost.FindSequence("stuff/SpecialAct04") ? "stuff/SpecialAct04" : "";
    flake.Pivot = pvCenter;
    // Placed relative to the position of the last UpdateAndDraw.
    flake.X = FX + 32;
    flake.Y = FY + 96;
    TGMotionSeg& seg = flake.AddMotionSeg();
    seg.Length = 1.5;
    // Alpha dips to half, comes back and fades to 0, while the scale swells to 1.4, shrinks to 0.6
    // and returns to 1.
    const double times[] = {0.0, 0.3, 0.6, 1.0};
    const double alphas[] = {1.0, 0.5, 1.0, 0.0};
    const double scales[] = {1.0, 1.4, 0.6, 1.0};
    for (int i = 0; i < 4; ++i) {
        seg.Alpha.AddKey(times[i], alphas[i]);
        seg.ScaleX.AddKey(times[i], scales[i]);
        seg.ScaleY.AddKey(times[i], scales[i]);
    }
    // A thaw still playing is replaced by the new one.
    FThaw = std::move(thaw);
}

void TTimeBar::Drain(bool award) {
    if (FState == Stopped) {
        return;
    }
    // The frost goes at once with no thaw animation.
    EndFreeze(false);
    FState = Draining;
    FAward = award;
}

void TTimeBar::Freeze() {
    const double seconds = FHost.FreezeTime();
    if (FFrozen) {
        // Example: 3 s left and a FreezeTime of 10 make 13, and the frost is told the new total.
        FFreezeLeft += seconds;
        if (FIce) {
            FIce->SetDuration(FFreezeLeft);
        }
        return;
    }
    FFrozen = true;
    FFreezeLeft = seconds;
    // The host may return null: the freeze still counts down, only no frost is drawn.
    FIce = FHost.CreateTimeBarIce(seconds);
}

void TTimeBar::FreezeForever() {
    // Longer than any game lasts.
    constexpr double Forever = 5e10;
    // Overwrites any freeze in progress instead of adding to it.
    FFrozen = true;
    FFreezeLeft = Forever;
    FIce = FHost.CreateTimeBarIce(Forever);
}

bool TTimeBar::IsHurryUp() const {
    // HurryUpSeconds / FTimeLimit is the share of the bar worth 60 s: with a 300 s limit the hurry
    // starts below 0.2.
    return FState == Running && HurryUpSeconds / FTimeLimit > FTotal && !FHost.EndStateQueued();
}

void TTimeBar::LockLives() {
    FLivesLocked = true;
    // The counter keeps showing this snapshot until UnlockLives.
    FLockedLives = FHost.Lives();
}

int TTimeBar::DisplayedLives() const {
    return FLivesLocked ? FLockedLives : FHost.Lives();
}

void TTimeBar::UpdateAndDraw(int x, int y) {
    // These checks run before the clamp: clamping first would cap the charge at 1, and Filling,
    // which needs more than 1, would never turn Running.
    if (FState == Filling && FTotal > 1.0) {
        FState = Running;
    } else if ((FState == Running || FState == Draining) && FTotal <= 0.0) {
        FState = Stopped;
    }
    FTotal = std::clamp(FTotal, 0.0, 1.0);
    FX = x;
    FY = y;
    Draw();
}

void TTimeBar::Draw() {
    DrawWhole(FHost, "stuff/TimeLineEmpty", FX - 3, FY);
    // The fill rises from the bottom.
    if (const TGSprite* fill = FirstFrame(FHost, "stuff/TimeLineFill")) {
        // Drawing at FY + 71 + cut keeps the fill's bottom fixed while its top moves.
        const int cut = GaugeCut(static_cast<int>(std::lround(fill->Height())), FTotal);
        DrawFromRow(*fill, cut, FX + 22, FY + 71 + cut);
    }
    if (FIce) {
        FIce->Draw(FX, FY);
    }
    if (FFrozen) {
        DrawWhole(FHost, "stuff/SpecialAct04", FX + 7, FY + 71);
    }
    if (FThaw) {
        RenderOrAdvance(FHost, *FThaw);
        if (FThaw->IsFinished()) {
            FThaw.reset();
        }
    }
    // The lives counter is left out while the extra-life animation covers it.
    if (!FHost.ExtraLifeAnimationShown()) {
        if (TGFont* font = FHost.FindFont("FontTitles")) {
            font->DrawStringEx(Format("%d", DisplayedLives()), {}, FX + 15, FY + 26, 33, 1, 1.0, 0.0);
        }
    }
}

// ---- TBrickBar ----

TBrickBar::TBrickBar(IBarHost& host) : FHost(host) {}

bool TBrickBar::IsCapped() const {
    // Only obligatory levels are capped; while capped, Add ignores the charge and the double
    // period stops counting down.
    return FHost.LevelNumber() < FHost.Env().ObligatoryLevels &&
           FHost.BricksInSublevel() >= FHost.MaxBricksPerObligatorySubLevel();
}

// Every call counts one frame off the doubled period, so several charges in one frame shorten it.
void TBrickBar::Add(double x) {
    if (IsCapped()) {
        return;
    }
    if (FDoubleOn) {
        FDoubleTime -= FHost.GameClock().Step;
        x *= 2.0;
        // The call that ends the period still doubles its charge.
        if (FDoubleTime <= 0.0) {
            FDoubleOn = false;
            FDoubleEnd = FHost.DoubleEndAnimotion();
            if (FDoubleEnd) {
                Restart(*FDoubleEnd);
            }
        }
    }
    // A full bar drops the charge, although the double countdown above has still run.
    if (FState != Filling) {
        x = 0.0;
    }
    FTotal += x;
}

void TBrickBar::Collect() {
    FCollect = FHost.BrickCollectAnimotion();
    if (FCollect) {
        FCollect->SetX(23);
        FCollect->SetY(-18);
        Restart(*FCollect);
    }
    FTotal = 0.0;
    FState = Filling;
}

void TBrickBar::StartDouble(double seconds) {
    FDoubleOn = true;
    // Adds to what is left: 5 s left plus 10 make 15.
    FDoubleTime += seconds;
}

void TBrickBar::EndDouble() {
    FDoubleOn = false;
    FDoubleTime = 0.0;
}

void TBrickBar::UpdateAndDraw() {
    if (FState == Filling && FTotal >= FullAt) {
        FState = Full;
    }
    // Anything at or above FullAt shows as a complete bar: 0.985 becomes 1.0.
    if (FTotal >= FullAt) {
        FTotal = 1.0;
    } else if (FTotal < 0.0) {
        FTotal = 0.0;
    }
    Draw();
}

void TBrickBar::Draw() {
    DrawWhole(FHost, "stuff/BrickLineEmpty", 50, 78);
    const TGSprite* fill = FirstFrame(FHost, "stuff/BrickLineFilll");
    // A charge below 0.0001 draws neither fill nor edge.
    if (fill && FTotal >= 0.0001) {
        const int cut = GaugeCut(static_cast<int>(std::lround(fill->Height())), FTotal);
        // The lit edge shows one row above the fill.
        if (const TGSprite* edge = FirstFrame(FHost, "stuff/BrickLineFilllLine")) {
            // At cut 0 the edge starts from row 0 instead of a negative row.
            DrawFromRow(*edge, std::max(cut - 1, 0), 50, 77 + cut);
        }
        DrawFromRow(*fill, cut, 50, 78 + cut);
    }
    if (FDoubleOn) {
        const TGIntPoint icon = FHost.DoubleIconPosition();
        DrawWhole(FHost, "stuff/SpecialAct05", icon.X, icon.Y);
    }
    DrawMarbles();
    // Pointers to the members let reset clear the bar's own animotion.
    for (PGAnimotion* animotion : {&FCollect, &FDoubleEnd}) {
        if (*animotion) {
            RenderOrAdvance(FHost, **animotion);
            if ((*animotion)->IsFinished()) {
                animotion->reset();
            }
        }
    }
}

// The monument's colour stands out; on level 9 every colour counts.
void TBrickBar::DrawMarbles() {
    const char marvane = FHost.MarbleOfMarvane();
    const bool all = FHost.LevelNumber() == 9;
    for (int i = 1; i <= 8; ++i) {
        // i runs over the colour digits '1'..'8'; when MarbleOfMarvane gives '0', outside level 9
        // every marble is shaded.
        const bool normal = all || marvane == static_cast<char>('0' + i);
        const char* folder = normal ? "marbles_normal" : "marbles_shaded";
        DrawWhole(FHost, Format("ui/gamescreen/%s/marble%d", folder, i), 18, 57 + 20 * (i - 1));
    }
}

// ---- TShuffleBar ----

TShuffleBar::TShuffleBar(IBarHost& host) : FHost(host) {}

void TShuffleBar::Add(double x) {
    if (FState == Filling) {
        FTotal += x;
    } else if (FState == Emptying) {
        // Emptying ignores x but needs Add called each frame: at 3 bars per second a full bar
        // empties in about a third of a second.
        FTotal -= EmptyRate * FHost.GameClock().Step;
    }
}

void TShuffleBar::UpdateAndDraw() {
    // The bar charges again only after its total has dropped below 0; the clamp below puts it back
    // to 0.
    if (FState == Emptying && FTotal < 0.0) {
        FState = Filling;
    }
    // The sound and animotion start once, because the state leaves Filling here.
    if (FState == Filling && FTotal >= 1.0) {
        FHost.PlaySound("ShuffleComplete");
        FFull = FHost.ShuffleFullAnimotion();
        if (FFull) {
            FFull->SetX(3);
            FFull->SetY(-8);
            Restart(*FFull);
        }
        FState = Full;
    }
    FTotal = std::clamp(FTotal, 0.0, 1.0);
    Draw();
}

// The gauge grows from left to right.
void TShuffleBar::Draw() {
    DrawWhole(FHost, "ui/gamescreen/ShuffleBtnEmpty", 19, 233);
    if (const TGSprite* full = FirstFrame(FHost, "ui/gamescreen/ShuffleBtnFull")) {
        // Example: a 200 px sprite at 0.333 shows 67 px.
        const double width = std::nearbyint(full->Width() * FTotal);
        full->DrawPart({0.0, 0.0, width, full->Height()}, White, 27, 242, bmDefault);
    }
}

// ---- TBonusBar ----

TBonusBar::TBonusBar(IBarHost& host) : FHost(host) {}

void TBonusBar::Add(double x) {
    // Charge is thrown away while the bar is hidden or a bonus state is queued.
    if (!FVisible || FHost.BonusStateQueued()) {
        return;
    }
    if (FState != Filling) {
        x = 0.0;
    }
    FTotal += x;
}

void TBonusBar::ResetBar() {
    FTotal = 0.0;
    FState = Filling;
}

void TBonusBar::UpdateAndDraw() {
    if (!FVisible) {
        return;
    }
    if (const TGSprite* base = FirstFrame(FHost, "ui/gamescreen/BonusBase")) {
        // The base is centred on the button, one pixel to the right.
        base->DrawAt(White, bmDefault, ButtonX - std::trunc(base->Width() / 2) + 1,
                     ButtonY - std::trunc(base->Height() / 2));
    }
    // Full needs a charge above 1; a charge between ReadyAt and 1 is snapped to 1.0 below and
    // drawn full while the state is still Filling.
    if (FState == Filling && FTotal > 1.0) {
        FState = Full;
    }
    if (FTotal > ReadyAt) {
        FTotal = 1.0;
    } else if (FTotal < 0.0) {
        FTotal = 0.0;
    }
    Draw();
}

// The selected bonus greyed, and over it the bonus in colour as far as the bar is charged: the
// charge rises from the bottom of the button.
void TBonusBar::Draw() {
    const int kind = FHost.SelectedBonusKind();
    // With no bonus selected only the base drawn in UpdateAndDraw shows.
    if (kind == 0) {
        return;
    }
    // The line-freeze bonus shows the first frame of its own animation.
    const std::string mainName =
        kind == 4 ? std::string("specials/13/Special1stFrame") : FHost.BonusMainSeq(kind);
    const TGSprite* main = FirstFrame(FHost, mainName);
    auto left = [](const TGSprite& sprite) { return ButtonX - std::trunc(sprite.Width() / 2); };
    auto top = [](const TGSprite& sprite) { return ButtonY - std::trunc(sprite.Height() / 2); };
    if (const TGSprite* gray = FirstFrame(FHost, FHost.BonusGraySeq(kind))) {
        // The grey picture is drawn whole; the coloured one covers only its charged lower rows.
        gray->DrawAt(White, bmDefault, left(*gray), top(*gray));
    }
    if (!main) {
        return;
    }
    const int cut = GaugeCut(static_cast<int>(std::lround(main->Height())), FTotal);
    const std::string fillName = FHost.BonusFillSeq(kind);
    if (FTotal >= 0.0001 && !fillName.empty()) {
        if (const TGSprite* edge = FirstFrame(FHost, fillName)) {
            // The edge sits one row above the coloured fill, and its row is kept at 0 or more.
            DrawFromRow(*edge, std::max(cut - 1, 0), left(*edge), top(*edge) + cut - 1);
        }
    }
    DrawFromRow(*main, cut, left(*main), top(*main) + cut);
}

} // namespace qm
