/*
 * Builds and draws the reveal of one secret map's region on the large map of unexplored land. Each
 * Show restarts the reveal: StartReveal loads the art's resources, calls OnShown and, once at
 * least one map is completed, builds three animotions around the region's centre read from the
 * art's configuration. DrawSelf draws the border, the map and the earlier regions, then runs the
 * animotions in a fixed order. The map picture comes first, the sparkles start after SparklesAfter
 * seconds of it, and the region appears only once the picture has finished. A press hides the
 * widget, which calls OnHidden, and then calls the click handler.
 */
#include "UTerraIncognitaWidget.h"

#include "UCampaignSecretMaps.h"
#include "UGAppData.h"
#include "UGDialogEffects.h"
#include "UGRandom.h"
#include "UGStrings.h"
#include "UGTimer.h"
#include "UGameData.h"
#include "UGameManager.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace qm {

namespace {

// Channels of the region's and the map picture's animotions: the picture on its motion.
constexpr int PictureChannel = 0;
constexpr int PictureMotion = 1;
constexpr double Pi = 3.14159265358979323846;

// Clears the curve and adds the given time and value pairs in order; the callers use it to
// overwrite the curves of a segment that AddMove has just made.
void SetKeys(TGCatmullRom& curve, std::initializer_list<std::pair<double, double>> keys) {
    curve.ClearKeys();
    for (const auto& [time, value] : keys) {
        curve.AddKey(time, value);
    }
}

double RandomIn(double from, double to) {
    return from + (to - from) * RandomFloat();
}

double RandomDegrees() {
    return static_cast<double>(Random(360));
}

} // namespace

// An art set with SetArt wins. Otherwise the campaign's secret maps are used, but only while a
// game manager exists. Every caller treats the null result as nothing to draw or reveal.
ISecretMapArt* TTerraIncognitaWidget::Art() const {
    if (FArt) {
        return FArt;
    }
    return GameManagerExists() ? &TheGameManager().CampaignSecretMaps() : nullptr;
}

void TTerraIncognitaWidget::AfterLoad() {
    TGWidget::AfterLoad();
    // Texture eviction is requested on every load. The dissolve effects are made when the app data
    // is not game data or reports enough video memory; with low video memory the widget shows and
    // hides without them.
    AppData().TextureEvictionRequested = true;
    auto* game = dynamic_cast<TBaseGameData*>(&AppData());
    if (!game || !game->LowVideoMemory()) {
        ShowEffect = std::make_shared<TFakeDissolveEffect>(AppData(), *this, true, EffectSeconds);
        HideEffect = std::make_shared<TFakeDissolveEffect>(AppData(), *this, false, EffectSeconds);
    }
}

void TTerraIncognitaWidget::Show() {
    TGWidget::Show();
    StartReveal();
}

void TTerraIncognitaWidget::Hide() {
    TGWidget::Hide();
    if (OnHidden) {
        OnHidden();
    }
}

void TTerraIncognitaWidget::MouseDown(int button, const TGInputState& state) {
    TGWidget::MouseDown(button, state);
    Press();
}

void TTerraIncognitaWidget::Press() {
    // Hiding comes first, so OnHidden has already run and the widget is hidden when the click
    // handler is called.
    Hide();
    if (FClickHandler) {
        FClickHandler();
    }
}

int TTerraIncognitaWidget::RevealedMap() const {
    const ISecretMapArt* art = Art();
    return art ? art->MapsCompleted() : 0;
}

std::string TTerraIncognitaWidget::RegionSpriteName() const {
    return TerraIncognitaPrefix + std::to_string(RevealedMap());
}

// The region's place is the k-th "TerraIncognita/Piece"; nothing is revealed without one.
TGPointD TTerraIncognitaWidget::RegionCentre() const {
    const ISecretMapArt* art = Art();
    PGXMLNode config = art ? art->Config() : nullptr;
    PGXMLCollection lands = config ? config->GetCollection("TerraIncognita") : nullptr;
    const int map = RevealedMap();
    // Falls back to the map's origin when there is no configuration, no TerraIncognita element or
    // no completed map; a map number beyond the count of pieces falls back the same way.
    if (!lands || lands->Count() == 0 || map < 1) {
        return {MapX, MapY};
    }
    PGXMLCollection places = lands->GetItem(0)->GetCollection("Piece");
    if (static_cast<size_t>(map) > places->Count()) {
        return {MapX, MapY};
    }
    const IGXMLNode& place = *places->GetItem(static_cast<size_t>(map - 1));
    const TGPointD size = art->PictureSize(RegionSpriteName());
    // Half the sprite's size moves the piece's point to the sprite's centre: X 100 and a width of
    // 60 give 100 + 157.5 + 30 = 287.5.
    return {place.GetInt("X") + MapX + size.X / 2.0, place.GetInt("Y") + MapY + size.Y / 2.0};
}

void TTerraIncognitaWidget::StartReveal() {
    // The clock and the animotions of an earlier reveal are dropped first, so a second Show never
    // draws the old reveal, and a missing art leaves nothing to draw.
    FRevealSeconds = 0.0;
    FRegionAni.reset();
    FMapPartAni.reset();
    FSparkleAni.reset();
    ISecretMapArt* art = Art();
    if (!art) {
        return;
    }
    const int map = RevealedMap();
    art->LoadResource("MapScreenMaps");
    art->LoadResource("MapScreenTerraIncognita");
    art->LoadResource(Format("SecretMap%02d", map));
    if (OnShown) {
        OnShown();
    }
    // OnShown has already run, so the time bar stops even when no map is completed and nothing is
    // animated.
    if (map < 1) {
        return;
    }
    const TGPointD centre = RegionCentre();
    BuildRegion(*art, centre);
    BuildMapPart(*art, centre);
    BuildSparkles(*art, centre);
}

// The region flickers in where it stands.
void TTerraIncognitaWidget::BuildRegion(ISecretMapArt& art, TGPointD centre) {
    // A region sprite of zero width gets no animotion, and DrawSelf then draws no region.
    if (art.PictureSize(RegionSpriteName()).X <= 0.0) {
        return;
    }
    FRegionAni = art.CreateAnimotion(true);
    if (!FRegionAni) {
        return;
    }
    AddClip(*FRegionAni, PictureChannel, PictureMotion, RegionSpriteName(), pvCenter, FramesPerSecond, false,
            false);
    TGMotionSeg& stay = AddMove(*FRegionAni, PictureMotion, centre.X, centre.Y, centre.X, centre.Y,
                                RegionSeconds, 0.0, 1.0, 0.0, 0.0);
    // The alpha keys make the flicker: up to 0.8, down to 0.3, up to full, down to 0.6, and full
    // again at the end.
    SetKeys(stay.Alpha, {{0.0, 0.0}, {0.5, 0.8}, {0.6, 0.3}, {0.7, 1.0}, {0.8, 0.6}, {1.0, 1.0}});
}

// The completed map's picture shrinks to the region's size on its place, then fades.
void TTerraIncognitaWidget::BuildMapPart(ISecretMapArt& art, TGPointD centre) {
    const std::string picture = Format("levels/SecretMaps/%02d/MapPart", RevealedMap());
    const TGPointD pictureSize = art.PictureSize(picture);
    const TGPointD regionSize = art.PictureSize(RegionSpriteName());
    // Without the completed map's picture there is no map part, and DrawSelf then shows the region
    // and the sparkles at once.
    if (pictureSize.X <= 0.0 || pictureSize.Y <= 0.0) {
        return;
    }
    FMapPartAni = art.CreateAnimotion(true);
    if (!FMapPartAni) {
        return;
    }
    AddClip(*FMapPartAni, PictureChannel, PictureMotion, picture, pvCenter, FramesPerSecond, false, false);
    TGMotionSeg& shrink = AddMove(*FMapPartAni, PictureMotion, centre.X, centre.Y, centre.X, centre.Y,
                                  MapPartSeconds, 1.0, 0.0, 0.0, 0.0);
    // These scale factors make the picture the region's size: a 200-pixel-wide picture over a
    // 50-pixel-wide region gives sx = 0.25.
    const double sx = regionSize.X / pictureSize.X;
    const double sy = regionSize.Y / pictureSize.Y;
    // The picture reaches the region's size at key 0.3 and holds it. Its alpha stays full until
    // key 0.7 and then falls to zero.
    SetKeys(shrink.ScaleX, {{0.0, 1.0}, {0.3, sx}, {1.0, sx}});
    SetKeys(shrink.ScaleY, {{0.0, 1.0}, {0.3, sy}, {1.0, sy}});
    SetKeys(shrink.Alpha, {{0.0, 1.0}, {0.7, 1.0}, {1.0, 0.0}});
}

// Sparkles fly out from the region in every direction, then fall and fade.
void TTerraIncognitaWidget::BuildSparkles(ISecretMapArt& art, TGPointD centre) {
    if (art.PictureSize(Sparkle).X <= 0.0) {
        return;
    }
    FSparkleAni = art.CreateAnimotion(false);
    if (!FSparkleAni) {
        return;
    }
    const int count = MinSparkles + static_cast<int>(Random(MaxSparkles - MinSparkles + 1));
    for (int i = 0; i < count; ++i) {
        // Each sparkle takes its own pair of channels, picture 2i and motion 2i + 1, so sparkle 3
        // uses channels 6 and 7 and no two sparkles share a path.
        const int sparkle = 2 * i;
        const int path = sparkle + 1;
        AddClip(*FSparkleAni, sparkle, path, Sparkle, pvCenter, FramesPerSecond, false, false);
        const double direction = RandomDegrees() * Pi / 180.0;
        // Integer division halves the distance to a whole number of pixels: 80 + 101 = 181 gives a
        // reach of 90.
        const double reach = static_cast<double>((80 + static_cast<int>(Random(151))) / 2);
        const double endX = centre.X + reach * std::cos(direction);
        const double endY = centre.Y + reach * std::sin(direction);
        const double size = RandomIn(0.1, 0.2);
        const double turned = RandomDegrees();
        TGMotionSeg& burst = AddMove(*FSparkleAni, path, centre.X, centre.Y, endX, endY, RandomIn(0.5, 1.0),
                                     size, 1.0, RandomDegrees(), turned);
        SetKeys(burst.ScaleX, {{0.0, size}, {1.0, 0.1}});
        SetKeys(burst.ScaleY, {{0.0, size}, {1.0, 0.1}});
        // The fall drops 50 to 100 pixels straight down from the burst's end, and its first angle
        // is the burst's last (turned), so the two segments meet.
        TGMotionSeg& fall = AddMove(*FSparkleAni, path, endX, endY, endX, endY + RandomIn(50.0, 100.0),
                                    RandomIn(1.5, 2.0), 1.0, 0.0, turned, RandomDegrees());
        SetKeys(fall.ScaleX, {{0.0, size}, {0.2, 0.2}, {1.0, 0.1}});
        SetKeys(fall.ScaleY, {{0.0, size}, {0.2, 0.2}, {1.0, 0.1}});
        SetKeys(fall.Alpha, {{0.0, 1.0}, {0.2, 1.0}, {1.0, 0.0}});
    }
}

double TTerraIncognitaWidget::FrameStep() const {
    // Without an interface clock the step is zero. RevealSeconds then stands still, and while a
    // map part exists the sparkles never start.
    return AppData().InterfaceClock ? AppData().InterfaceClock->Step : 0.0;
}

// The border, the unexplored land, the regions revealed before; the reveal over them. An
// animotion runs only while it is drawn, so the region flickers in once the picture is gone.
void TTerraIncognitaWidget::DrawSelf() {
    ISecretMapArt* art = Art();
    if (!art) {
        return;
    }
    art->DrawPicture(LargeMapBorder, MapX - BorderWidth, MapY - BorderWidth);
    art->DrawPicturePart(LargeMap, TGRectD{0.0, 408.0, 486.0, 822.0}, MapX, MapY);
    DrawTerraIncognita(*art, RegionsX, RegionsY, false);
    // The region is held back until the picture's animotion finishes. Since an animotion runs only
    // while drawn, its flicker starts only after the picture has faded.
    const bool pictureDone = !FMapPartAni || FMapPartAni->IsFinished();
    if (pictureDone && FRegionAni) {
        FRegionAni->Render(true);
    }
    if (FMapPartAni) {
        FMapPartAni->Render(true);
        // The reveal clock advances only on frames that draw the map picture, so SparklesAfter is
        // measured in the picture's drawn time.
        FRevealSeconds += FrameStep();
    }
    if (FSparkleAni && (!FMapPartAni || FRevealSeconds >= SparklesAfter)) {
        FSparkleAni->Render(true);
    }
}

void RegisterTerraIncognitaClasses() {
    RegisterWidgetClass<TTerraIncognitaWidget>(TTerraIncognitaWidget::ClassName);
}

} // namespace qm
