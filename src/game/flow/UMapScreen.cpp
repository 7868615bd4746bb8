#include "UMapScreen.h"

#include "UCampaignSecretMaps.h"
#include "UDictionary.h"
#include "UGAppData.h"
#include "UGError.h"
#include "UGFont.h"
#include "UGGraphicsDevice.h"
#include "UGKeys.h"
#include "UGResManager.h"
#include "UGSprite.h"
#include "UGStrings.h"
#include "UGTimer.h"
#include "UGWidLabel.h"
#include "UGWidScrollBar.h"
#include "UGameData.h"
#include "UGameManager.h"
#include "UMapRules.h"
#include "UStandInScreens.h"
#include "UYearBar.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qm {

namespace {

using TPoint = map::TMapPoint;

// Where each monument stands on the screen, and its medal's centre in the row (levels 1..8).
constexpr std::array<TPoint, map::MapLevelCount> MonumentPlaces = {
    {{193, 209}, {409, 489}, {415, 221}, {95, 241}, {424, 420}, {275, 347}, {180, 320}, {417, 238}}};
constexpr TPoint MedalStart = {400, 300};
constexpr double MedalRowScale = 0.255;
// The medal's disc hangs this far below the middle of its picture (its ribbon is above it).
constexpr double MedalDiscBelowCentre = 10.0;
constexpr double RouteFadeSeconds = 0.8;
// What the developer's Ctrl and a level's digit add to that level's time.
constexpr double DeveloperLevelSeconds = 60.0;
constexpr double DefaultPixelsPerYear = 0.05;
// A press within this long after the map opened is the end of the click that opened it.
constexpr double PressGuardSeconds = 0.6;
constexpr int HistoryX = 530;
constexpr int HistoryY = 186;
// Narrower than the panel by the scroll bar.
constexpr int HistoryWidth = 222;
constexpr int HistoryHeight = 340;
constexpr int HistoryLineHeight = 20;
constexpr const char* HistoryFont = "FntTxtWhite";
constexpr uint32_t HistoryColor = 0xFF3A2A1A;
constexpr uint32_t Opaque = 0xFFFFFFFFu;
constexpr const char* TipFont = "FntTxtWhite";
constexpr const char* ProfessorSequence = "ui/mapscreen/maps/Professor";
// Where the regions of the completed secret maps are placed from, over the map of the west.
constexpr int TerraIncognitaX = 14;
constexpr int TerraIncognitaY = 135;
constexpr double ProfessorX = 600;
constexpr double HistoryPanelTop = 131;
// How far his coat reaches down behind the panel's border.
constexpr double ProfessorSinks = 6;
constexpr double TipPadding = 8;
constexpr double TipHeight = 24;
constexpr double TipAbovePlace = 52;
constexpr uint32_t TipColor = 0xF0F7EEDBu;
constexpr uint32_t TipBorderColor = 0xFF2B1E14u;

std::string MedalSequence(int level) {
    return "ui/mapscreen/medals/" + std::to_string(level) + "/Medal" + std::to_string(level);
}

std::string RegionSequence(int region) {
    return "ui/mapscreen/maps/Map" + map::MapToStr(region);
}

uint32_t WithAlpha(double alpha) {
    return (static_cast<uint32_t>(std::clamp(alpha, 0.0, 1.0) * 255.0) << 24) | 0x00FFFFFFu;
}

// Breaks a text into lines no wider than `width` in the font at spaces; a word wider than a line
// stands on a line of its own.
std::vector<std::string> WrapText(const std::string& text, double width, const TGFont& font) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        const size_t space = text.find(' ', at);
        const std::string word = text.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? text.size() : space + 1;
        if (word.empty()) {
            continue;
        }
        const std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && font.MeasureString(longer).Width > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace

// ---- TMarvaneArea ----

TMarvaneArea::TMarvaneArea(TGAppData& data, int level) : TGWidget(data), FLevel(level) {
    Name = "MarvaneArea" + std::to_string(level);
    const TPoint place = MonumentPlaces[static_cast<size_t>(level - 1)];
    X = place.X - Size / 2.0;
    Y = place.Y - Size / 2.0;
    SetSize(Size, Size);
}

void TMarvaneArea::MouseEnter() {
    FHovered = true;
}

void TMarvaneArea::MouseLeave() {
    FHovered = false;
}

// ---- TMapScreen ----

TMapScreen::TMapScreen(TGAppData& data) : TGWidScreen(data) {}

TMapScreen::~TMapScreen() = default;

TGameManager& TMapScreen::Manager() const {
    return TheGameManager();
}

TGWidget& TMapScreen::Named(const std::string& name) const {
    for (TGWidgetIterator it(const_cast<TMapScreen*>(this)); it.Current(); it.Next()) {
        if (it.Current() != this && it.Current()->Name == name) {
            return *it.Current();
        }
    }
    throw EGError("TMapScreen.Named",
                  Format("Widget \"%s\" not found in \"%s\"", name.c_str(), Name.c_str()));
}

TGWidScrollBar& TMapScreen::HistoryBar() const {
    auto* bar = dynamic_cast<TGWidScrollBar*>(&Named("MapScrollBar"));
    if (!bar) {
        throw EGError("TMapScreen.HistoryBar",
                      Format("\"MapScrollBar\" of \"%s\" is no scroll bar", Name.c_str()));
    }
    return *bar;
}

void TMapScreen::AfterLoad() {
    TGWidScreen::AfterLoad();
    if (!GameManagerExists()) {
        return;
    }
    PGXMLNode config = Manager().GameConfig();
    FYearBar = std::make_unique<TYearBar>(AppData(), config->GetFloatDef("YearsPerSecond", 1.0),
                                          config->GetFloatDef("PixelsPerYear", DefaultPixelsPerYear));
    TGResManager& resources = *AppData().ResManager;
    for (int level = 1; level <= map::MapLevelCount; ++level) {
        const std::string pool = "Medal" + std::to_string(level);
        if (resources.HasResourceDef(pool)) {
            resources.LoadResource(pool);
        }
        auto area = std::make_unique<TMarvaneArea>(AppData(), level);
        area->OnClick = [this, level](TGWidget&) { ReplayPick(level); };
        area->OnDblClick = [this, level](TGWidget&) { PlaceDoubleClicked(level); };
        FAreas.push_back(area.get());
        Named("MapWidget").AddWidget(std::move(area));
    }
    for (TMarvaneArea* area : FAreas) {
        area->X -= Named("MapWidget").X;
        area->Y -= Named("MapWidget").Y;
    }
    OnShow = [this](TGWidget&) { ScreenOpened(); };
    OnDraw = [this](TGWidget&) { DrawScenery(); };
    Named("MapWidget").OnDraw = [this](TGWidget&) { DrawMap(); };
    Named("MapWidget2").OnDraw = [this](TGWidget&) { DrawOverlays(); };
    Named("MainPanel").OnDraw = [this](TGWidget&) { DrawHistory(); };
    Named("TerraIncognitaWidget").OnDraw = [this](TGWidget&) {
        Manager().DrawTerraIncognita(TerraIncognitaX, TerraIncognitaY, true);
    };
    Named("PlayBtn").OnClick = [this](TGWidget&) { PlayClick(); };
    Named("MenuBtn").OnClick = [this](TGWidget&) { MenuClick(); };
    for (int region = 0; region < map::RegionCount; ++region) {
        Named("Region" + map::MapToStr(region) + "Btn").OnClick = [this, region](TGWidget&) {
            if (!RegionTransitionRunning()) {
                SelectRegion(region);
            }
        };
    }
    HistoryBar().OnChange = [this](TGWidget&) {
        FHistoryScroll = static_cast<int>(std::lround(HistoryBar().Value()));
    };
    ScreenOpened();
}

void TMapScreen::ScreenOpened() {
    // The screen opens once when built and again when shown: a medal already in flight goes on.
    if (!GameManagerExists() || MedalFlying()) {
        return;
    }
    FShownFor = 0.0;
    FRegionFade = 1.0;
    FProfessorTime = 0.0;
    FTransferTime = TransferSeconds;
    FLeft = false;
    FMedalLevel = 0;
    TGameManager& manager = Manager();
    const TPlayerData& progress = manager.Progress();
    FTargetLevel = std::clamp(progress.Level, 1, map::MapLevelCount);
    FProfessorGestures = map::ChooseProfessorGestures(static_cast<uint32_t>(FTargetLevel));
    manager.CampaignSecretMaps().LoadResource("MapScreenTerraIncognita");
    SelectRegion(map::RegionOfLevel(FTargetLevel));
    LoadHistory();
    if (progress.LevelChangeRunning) {
        // The program was closed while the medal flew: the change ends as the medal's arrival
        // would have ended it.
        MedalArrived();
    } else if (MedalDue(manager)) {
        FMedalLevel = std::clamp(progress.MonumentComplete ? progress.Level : progress.Level - 1, 1,
                                 map::MapLevelCount);
        FMedalTime = 0.0;
        // While the medal flies the map still stands at the finished monument.
        FTargetLevel = FMedalLevel;
        SelectRegion(map::RegionOfLevel(FTargetLevel));
        LoadHistory();
        StartMedalFlight(manager);
        if (manager.Player().ReplayMode) {
            MedalArrived();
        }
    }
}

void TMapScreen::MedalArrived() {
    FMedalLevel = 0;
    if (FinishLevelChange(Manager()) != map::TMapLeadsTo::StayOnMap) {
        FLeft = true;
        return;
    }
    const int left = FTargetLevel;
    FTargetLevel = std::clamp(Manager().Progress().Level, 1, map::MapLevelCount);
    SelectRegion(map::RegionOfLevel(FTargetLevel));
    LoadHistory();
    // The route to the next monument is drawn mark by mark.
    FTransferTime = FTargetLevel == left + 1 ? 0.0 : TransferSeconds;
}

void TMapScreen::SelectRegion(int region) {
    if (region == FRegion && FRouteFade > 0.0) {
        return;
    }
    // The region the screen opens on shows at once; a change of region fades one picture into
    // the other.
    if (region != FRegion && FShownFor > 0.0) {
        FRegionFrom = FRegion;
        FRegionFade = 0.0;
    }
    FRegion = region;
    FRouteFade = 0.0;
    // The west holds the unexplored land where the completed secret maps show their regions.
    Named("TerraIncognitaWidget").SetVisible(region == map::rgWest);
    for (TMarvaneArea* area : FAreas) {
        area->SetVisible(map::RegionOfLevel(area->Level()) == region);
    }
}

void TMapScreen::LoadHistory() {
    const std::string key = Format("@MapHistory%d", FTargetLevel);
    FHistoryText = GDictionary ? GDictionary->GetText(key) : std::string();
    FHistoryLines.clear();
    FHistoryScroll = 0;
    if (TGWidget* label = Named("Interface").FindChild("MarvaneNameLabel")) {
        if (auto* caption = dynamic_cast<TGWidLabel*>(label)) {
            caption->SetCaption(GDictionary ? GDictionary->GetText(Format("@ULevels%d", FTargetLevel)) : "");
        }
    }
    HistoryLoaded();
}

// The scroll bar spans the lines the panel cannot show at once, and is hidden when all fit.
void TMapScreen::HistoryLoaded() {
    TGWidScrollBar& bar = HistoryBar();
    const int range =
        map::HistoryScrollRange(static_cast<int>(FHistoryLines.size()), HistoryHeight, HistoryLineHeight);
    bar.SetRange(0, std::max(range, 1));
    bar.SetValue(FHistoryScroll, false);
    bar.SetVisible(range > 0);
}

void TMapScreen::ScrollHistory(int lines) {
    const int range =
        map::HistoryScrollRange(static_cast<int>(FHistoryLines.size()), HistoryHeight, HistoryLineHeight);
    FHistoryScroll = std::clamp(FHistoryScroll + lines, 0, range);
    HistoryBar().SetValue(FHistoryScroll, false);
}

// The last monument shows on the map only once every secret map is complete.
bool TMapScreen::LevelOnMap(int level) const {
    return level < map::MapLevelCount || Manager().Player().AllSecretMapsComplete();
}

// In a replay a completed monument is picked for playing again; elsewhere a press does nothing.
void TMapScreen::ReplayPick(int level) {
    TGameManager& manager = Manager();
    TPlayer& player = manager.Player();
    if (FShownFor < PressGuardSeconds || !player.ReplayMode || !LevelOnMap(level)) {
        return;
    }
    if (level < player.Main.Level || player.Main.Pass > 0) {
        player.Replay.Level = level;
        player.Replay.SubLevel = 1;
        player.Replay.StartFresh = true;
        FTargetLevel = level;
        LoadHistory();
        manager.SaveGame();
    }
}

// A double click on the monument the map shows as the player's plays it; in a replay any
// completed monument is picked and played at once.
void TMapScreen::PlaceDoubleClicked(int level) {
    if (FShownFor < PressGuardSeconds || !LevelOnMap(level)) {
        return;
    }
    TPlayer& player = Manager().Player();
    if (player.ReplayMode) {
        if (level >= player.Main.Level && player.Main.Pass == 0) {
            return;
        }
        ReplayPick(level);
    }
    if (level == FTargetLevel) {
        PlayClick();
    }
}

bool TMapScreen::TransferRunning() const {
    return FTransferTime < TransferSeconds;
}

void TMapScreen::PlayClick() {
    if (FLeft || MedalFlying() || TransferRunning() || Manager().Progress().LevelChangeRunning) {
        return;
    }
    FLeft = true;
    PlayFromMap(Manager());
}

void TMapScreen::MenuClick() {
    if (FLeft || MedalFlying()) {
        return;
    }
    FLeft = true;
    Manager().ShowMenuScreen(false, false);
}

void TMapScreen::KeyDown(int key, const TGInputState& state) {
    TGWidScreen::KeyDown(key, state);
    if ((key == VK_RETURN && !state.IsKeyDown(VK_MENU)) || key == VK_SPACE) {
        PlayClick();
    } else if (key == VK_ESCAPE) {
        MenuClick();
    } else if (key == VK_DOWN || key == VK_UP) {
        ScrollHistory(key == VK_DOWN ? 1 : -1);
    } else if (GameManagerExists() && Manager().IsDeveloperUser()) {
        DeveloperKey(key, state);
    }
}

// The developer's keys: Ctrl with 1..8 adds a minute to that level in this pass, P starts the
// next pass, M grows a medal of the row, E opens every secret map.
void TMapScreen::DeveloperKey(int key, const TGInputState& state) {
    TPlayer& player = Manager().Player();
    TPlayerData& progress = Manager().Progress();
    if (state.IsKeyDown(VK_CONTROL) && key >= '1' && key < '1' + map::MapLevelCount) {
        player.AddLevelTime(key - '1' + 1, progress.Pass, DeveloperLevelSeconds);
    } else if (key == 'P') {
        progress.Pass = std::min(progress.Pass + 1, PassCount - 1);
    } else if (key == 'M') {
        FMedalGrowth.Pop(1 + static_cast<int>(FShownFor * 1000.0) % map::MapLevelCount);
    } else if (key == 'E') {
        progress.SecretMapsCompleted = SecretMapCount;
    }
}

void TMapScreen::Tick(uint32_t counter, const TGInputState& state) {
    TGWidScreen::Tick(counter, state);
    if (!IsVisible() || FLeft || !GameManagerExists()) {
        return;
    }
    Manager().UpdateMusic();
    const double step = AppData().InterfaceClock->Step;
    FShownFor += step;
    FProfessorTime += step;
    FRegionFade = std::min(1.0, FRegionFade + step / RegionFadeSeconds);
    if (!RegionTransitionRunning()) {
        FRouteFade = std::min(1.0, FRouteFade + step / RouteFadeSeconds);
    }
    const bool medalsShown = !Manager().Player().ReplayMode;
    FMedalHeld = medalsShown ? map::MedalAt(state.X, state.Y, FTargetLevel - 1) : 0;
    FMedalGrowth.Step(step, FMedalHeld);
    FTransferTime = std::min(TransferSeconds, FTransferTime + step);
    if (MedalFlying()) {
        FMedalTime += step;
        if (FMedalTime >= MedalFlightSeconds) {
            MedalArrived();
        }
    } else if (TStandInScreen::AutoPress && FShownFor >= AutoPressSeconds) {
        PlayClick();
    }
}

// ---- drawing ----

void TMapScreen::DrawSequence(const std::string& sequence, double x, double y, double scale,
                              uint32_t color) const {
    TGResManager& resources = *AppData().ResManager;
    if (!resources.HasSeq(sequence)) {
        return;
    }
    const TGSprite& sprite = resources.GetSeq(sequence).GetSprite(0);
    // The corner of the scaled picture, so that its centre stays on (x, y).
    sprite.DrawTransformed({x, y}, {scale, scale}, x - sprite.Width() * scale / 2.0,
                           y - sprite.Height() * scale / 2.0, 0.0, color, bmDefault);
}

void TMapScreen::DrawScenery() {
    TBackground& background = Manager().Background();
    background.UpdateTint();
    background.DrawSky();
    background.DrawSunAndMoon();
    background.DrawClouds();
    background.DrawBack();
    DrawSequence("ui/mapscreen/maps/Frame", 400, 300, 1.0, Opaque);
}

void TMapScreen::DrawMap() {
    if (RegionTransitionRunning()) {
        DrawRegion(FRegionFrom, Opaque);
        DrawRegion(FRegion, WithAlpha(FRegionFade));
    } else {
        DrawRegion(FRegion, Opaque);
    }
}

void TMapScreen::DrawRegion(int region, uint32_t color) {
    const TGWidget& widget = Named("MapWidget");
    DrawSequence(RegionSequence(region), widget.AbsX() + widget.Width() / 2.0,
                 widget.AbsY() + widget.Height() / 2.0, 1.0, color);
}

void TMapScreen::DrawOverlays() {
    // The places and the route belong to the region shown; while one region fades into the
    // next they wait.
    if (!RegionTransitionRunning()) {
        DrawRouteMarks();
        for (int level = 1; level <= map::MapLevelCount; ++level) {
            if (map::RegionOfLevel(level) == FRegion && LevelOnMap(level)) {
                DrawMonumentPlace(level);
            }
        }
        for (TMarvaneArea* area : FAreas) {
            if (area->IsVisible() && area->Hovered() && LevelOnMap(area->Level())) {
                DrawMapTip(area->Level());
            }
        }
    }
    if (!Manager().Player().ReplayMode) {
        FYearBar->Draw(Manager().Progress());
    }
    DrawMedalRow();
    DrawProfessor();
    DrawFlyingMedal();
}

// The professor leans on the history panel's top edge and talks about the monument.
void TMapScreen::DrawProfessor() {
    TGResManager& resources = *AppData().ResManager;
    if (!resources.HasSeq(ProfessorSequence)) {
        return;
    }
    const TGSprite& frame = resources.GetSeq(ProfessorSequence)
                                .GetSprite(map::ProfessorFrame(FProfessorGestures, FProfessorTime));
    frame.DrawAt(Opaque, bmDefault, ProfessorX, HistoryPanelTop - frame.Height() + ProfessorSinks);
}

// The marks of the way travelled: from each completed monument to the next one.
void TMapScreen::DrawRouteMarks() {
    const uint32_t color = WithAlpha(FRouteFade);
    for (int level = 1; level < FTargetLevel && level < map::MapLevelCount; ++level) {
        if (map::RegionOfLevel(level) != FRegion || map::RegionOfLevel(level + 1) != FRegion) {
            continue;
        }
        const TPoint from = MonumentPlaces[static_cast<size_t>(level - 1)];
        const TPoint to = MonumentPlaces[static_cast<size_t>(level)];
        constexpr int Marks = 7;
        // The way just travelled appears from its start while the transfer runs.
        const int shown =
            level + 1 == FTargetLevel
                ? static_cast<int>(std::floor(Marks * std::min(1.0, FTransferTime / TransferSeconds)))
                : Marks;
        for (int i = 1; i < Marks && i <= shown; ++i) {
            const double t = static_cast<double>(i) / Marks;
            DrawSequence("ui/mapscreen/maps/RouteMark", from.X + (to.X - from.X) * t,
                         from.Y + (to.Y - from.Y) * t, 1.0, color);
        }
    }
}

void TMapScreen::DrawMonumentPlace(int level) {
    const TPoint place = MonumentPlaces[static_cast<size_t>(level - 1)];
    const char* state = level < FTargetLevel ? "Completed" : level == FTargetLevel ? "Current" : "Locked";
    const bool hovered = FAreas[static_cast<size_t>(level - 1)]->Hovered();
    DrawSequence(std::string("ui/mapscreen/maps/Place") + state, place.X, place.Y, hovered ? 1.15 : 1.0,
                 Opaque);
}

// The tip over a hovered monument: done, the next one to build, or not reached yet.
void TMapScreen::DrawMapTip(int level) {
    TGResManager& resources = *AppData().ResManager;
    if (!resources.HasFont(TipFont) || !GDictionary) {
        return;
    }
    const std::string text = GDictionary->GetText(level < FTargetLevel    ? "@UMapScreen6"
                                                  : level == FTargetLevel ? Format("@ULevels%d", level)
                                                                          : "@UMapScreen7");
    TGFont& font = AppData().GetFont(TipFont);
    const double width = font.MeasureString(text).Width + 2 * TipPadding;
    const TPoint place = MonumentPlaces[static_cast<size_t>(level - 1)];
    const double left = std::clamp(place.X - width / 2.0, 14.0, 494.0 - width);
    const double top = place.Y - TipAbovePlace;
    TGGraphicsDevice& device = *AppData().Device;
    device.FillRect({left - 1, top - 1}, {left + width + 1, top + TipHeight + 1}, TipBorderColor);
    device.FillRect({left, top}, {left + width, top + TipHeight}, TipColor);
    font.DrawString(text, HistoryColor, left + TipPadding, top + 4);
}

void TMapScreen::DrawMedalRow() {
    if (Manager().Player().ReplayMode) {
        return;
    }
    const int completed = FMedalLevel > 0 ? FMedalLevel - 1 : FTargetLevel - 1;
    // A grown medal stands over its neighbours: drawn after them.
    std::vector<int> order;
    for (int level = 1; level <= completed && level <= map::MapLevelCount; ++level) {
        order.push_back(level);
    }
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return FMedalGrowth.Growth(a) < FMedalGrowth.Growth(b); });
    for (int level : order) {
        const TPoint centre = map::MedalRow[static_cast<size_t>(level - 1)];
        const double scale = MedalRowScale * FMedalGrowth.Scale(level);
        DrawSequence(MedalSequence(level), centre.X, centre.Y - MedalDiscBelowCentre * scale, scale, Opaque);
    }
}

void TMapScreen::DrawFlyingMedal() {
    if (!MedalFlying() || FMedalLevel > map::MapLevelCount) {
        return;
    }
    const double t = std::clamp(FMedalTime / MedalFlightSeconds, 0.0, 1.0);
    const double eased = t * t * (3.0 - 2.0 * t);
    const TPoint end = map::MedalRow[static_cast<size_t>(FMedalLevel - 1)];
    const double x = MedalStart.X + (end.X - MedalStart.X) * eased;
    const double y = MedalStart.Y + (end.Y - MedalStart.Y) * eased - std::sin(t * 3.14159) * 60.0;
    const double scale = 1.0 + (MedalRowScale - 1.0) * eased;
    DrawSequence(MedalSequence(FMedalLevel), x, y - MedalDiscBelowCentre * scale, scale, Opaque);
}

void TMapScreen::DrawHistory() {
    TGResManager& resources = *AppData().ResManager;
    if (!resources.HasFont(HistoryFont)) {
        return;
    }
    TGFont& font = AppData().GetFont(HistoryFont);
    if (FHistoryLines.empty() && !FHistoryText.empty()) {
        FHistoryLines = WrapText(FHistoryText, HistoryWidth, font);
        HistoryLoaded();
    }
    const int visible = HistoryHeight / HistoryLineHeight;
    for (int i = 0; i < visible; ++i) {
        const size_t line = static_cast<size_t>(FHistoryScroll + i);
        if (line >= FHistoryLines.size()) {
            break;
        }
        font.DrawString(FHistoryLines[line], HistoryColor, HistoryX, HistoryY + i * HistoryLineHeight);
    }
}

void RegisterMapScreen() {
    RegisterWidgetClass<TMapScreen>(TMapScreen::ClassName);
}

} // namespace qm
