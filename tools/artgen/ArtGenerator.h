#pragma once

// The generator of the default art: it draws every picture of the data folder with Cairo, from
// code, the same bytes on every run. Each art family writes its pictures in one function.

#include <cairo.h>
#include <filesystem>
#include <string>
#include <vector>

namespace artgen {

namespace fs = std::filesystem;

// Where pictures go and what the families share.
struct TArtContext {
    fs::path DataFolder; // the build tree's data folder
    fs::path FaceFolder; // where the TrueType faces are (the data folder's fonts/)
    // Resource definitions of generated image fonts, appended to lang/Fonts.xml.
    std::vector<std::string> FontResources;
};

// Fails the build with a message naming what went wrong.
[[noreturn]] void Fail(const std::string& message);

// A new ARGB surface; the caller owns it.
cairo_surface_t* NewSurface(int width, int height);
// Writes the surface as PNG under the data folder (folders are created) and frees it.
void SavePng(const TArtContext& context, const std::string& relative, cairo_surface_t* surface);
// A picture of `width` x `height` drawn by `draw(cr)` on a clear surface and written as
// SavePng does.
template <typename TDraw>
void SavePicture(const TArtContext& context, const std::string& relative, int width, int height, TDraw draw) {
    cairo_surface_t* surface = NewSurface(width, height);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    SavePng(context, relative, surface);
}
// The same for a sprite the game adds onto the picture ("Add" blending adds a pixel's colour
// whatever its alpha): the colour is stored darkened by its alpha, so that a soft edge fades to
// black instead of ending in a hard rim of full colour.
void SavePngForAdding(const TArtContext& context, const std::string& relative, cairo_surface_t* surface);

// A face of the data folder's fonts/ for Cairo; `user` names who needs it in the failure
// message. The FreeType face stays open to the end of the program: Cairo may keep glyphs of it
// cached.
cairo_font_face_t* LoadFace(const TArtContext& context, const std::string& file, const std::string& user);

// Text centred on (cx, cy): a soft shadow down and right, an ink outline `outline` pixels wide and
// the fill.
void DrawOutlinedText(cairo_t* cr, cairo_font_face_t* face, const std::string& text, double size, double cx,
                      double cy, cairo_pattern_t* fill, double outline = 3.0);

// The families, each in its own file.
// The campaign map: the three regions of the coast, the monuments' places, the route's mark and
// the frame of the map screen.
void DrawMapArt(TArtContext& context);
void DrawTestArt(TArtContext& context);
void DrawFontArt(TArtContext& context);
void DrawInterfaceArt(TArtContext& context);
// The tip dialog's card and the arrows that point at what a tip explains.
void DrawTipArt(TArtContext& context);
void DrawLogoArt(TArtContext& context);
// The three company logos, drawn into a 100 x 100 square of `cr` (scale it for a larger one).
enum class TLogo { Developer, Publisher, SecondPublisher };
void DrawLogo(cairo_t* cr, TLogo logo, cairo_font_face_t* bold);
// The splash screens (the studio's and the publisher's logos large on a night backdrop) and the
// loading screen's backdrop and its indicators' fills.
void DrawFrontScreenArt(TArtContext& context);
void DrawFirstTimeArt(TArtContext& context);
void DrawMarbleArt(TArtContext& context);
// The board around the marbles: cell tile, blocks, colour cells, brick layers, score pop-ups,
// fireballs and marble overlays.
void DrawBoardArt(TArtContext& context);
// The specials of every kind in their folders "specials/<id>": normal, selected, grey and
// charging looks, the chameleon's layers and the sprites their effects fly.
void DrawSpecialArt(TArtContext& context);
// The extra bonuses' own pictures: the phantom's definitions and sparkle, the colour change's
// swatches and the highlight of a planted column.
void DrawBonusArt(TArtContext& context);
// The gauges of the play screen (time, brick, shuffle, bonus) and the thrown bricks' frames.
void DrawBarArt(TArtContext& context);
// The sprites of the particle effects, mostly white so the effects tint them.
void DrawParticleArt(TArtContext& context);
// Frost: the texture of the metaball ice (a sphere map that also tiles) and its shatter.
void DrawIceArt(TArtContext& context);
// The desktop's application icon at 48, 64, 128 and 256 pixels, under icons/ of the data folder:
// outside gfx/ and no-gfx/, so the game never loads it; the install puts it into the icon theme.
void DrawIconArt(TArtContext& context);
// The secret challenge's announcement: the glow of its burst and its banner.
void DrawSecretLevelArt(TArtContext& context);
// The seven secret maps (frame, pieces, whole chart), the regions they reveal on the large map of
// unexplored land, that map and its border, and the map dialog's emblems.
void DrawSecretMapArt(TArtContext& context);
// The secret level's puzzle screen: panel, buttons, notices, the secret box, the cell border and
// the countdown.
void DrawPuzzleScreenArt(TArtContext& context);
// The play screen around the board: side panel, board frame, counter plates, round buttons,
// announcement banners and the sky's passers-by.
void DrawGameScreenArt(TArtContext& context);
// The sky behind the screens and the land under it: the sky and land palettes of the day, stars,
// sun, moon and clouds, and per level its coast for the play and the construction screens and
// the workers' cabins.
void DrawSkyArt(TArtContext& context);
// The board's changes between sublevels and the flight to the monument: the stars of a burst
// colour cell and the streaks of the camera's flight.
void DrawTransformationArt(TArtContext& context);
// The monuments of the levels, built and as building sites, cut to their construction grids (read
// from the level files under `sourceData`), and the medal of each.
void DrawMonumentArt(TArtContext& context, const fs::path& sourceData);
// Around the monuments: scaffolding for each cell size, the rubbish heap, the small workers and the
// sparkles and rolling bricks of a monument's completion.
void DrawSiteArt(TArtContext& context, const fs::path& sourceData);
// The cast of the work zone below the board, a frame strip per motion of each character under
// "workzone/<character>/".
void DrawCharacterArt(TArtContext& context);

// The construction screen's own pictures: the pile's brick, the glow over an open cell for each
// cell size, the star of a small-bonus cell, the dust of a set brick, the panel and its buttons,
// the pile's tray, the counter plate and the ribbon of the finished monument.
void DrawConstructionScreenArt(TArtContext& context);
// The menu's frame, its buttons and play button, the level pop-up's plate and the players
// dialog's slots.
void DrawMenuArt(TArtContext& context);
// The bonus screen's tablet with its niche, the lit cell and the ring of the chosen bonus, the light
// of an arriving bonus, the blinking eye and the panel of a bonus's tip.
void DrawBonusScreenArt(TArtContext& context);
// The twelve extra bonuses as the player owns them: a sandstone seal each, resting and chosen.
void DrawExtraBonusArt(TArtContext& context);
// The high-score dialog's board, rank glow and tip plate, the medals of the passes and the seven
// rank pictures.
void DrawHighScoresArt(TArtContext& context);
// The credits' studio seal and the quill seal with its place and the sealed letter.
void DrawCreditsArt(TArtContext& context);
// The congratulations' eighth monument, built or still to build, and the welcome's quill.
void DrawChapterScreensArt(TArtContext& context);
// The dialogs over the game's screens: frame, buttons, volume slider, check boxes, progress
// fill, the stage-complete icons and the help's animated examples.
void DrawDialogArt(TArtContext& context);

} // namespace artgen
