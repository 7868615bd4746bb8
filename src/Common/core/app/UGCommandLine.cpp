/*
 * Turns the program's argument list into a TGCommandLine and writes the matching usage text.
 * ParseCommandLine walks the arguments once, left to right. Options that take a value consume the
 * following argument through a local lambda, and frame numbers and screenshot requests are checked
 * by two helpers. Any unknown option, missing value or bad number throws EGError with the "Command
 * line" context, so no partly filled result is ever returned. A repeated option overwrites the
 * earlier value, except --screenshot, which appends.
 */
#include "UGCommandLine.h"

#include "UGConvert.h"
#include "UGError.h"
#include "UGStrings.h"

namespace qm {

namespace {

const char* const Context = "Command line";

// Accepts only values that ParseDecimalInt reads as 1 or more, so "--frames 0" throws; a Frames or
// DrawEvery of 0 can only come from the struct's defaults. The option name is passed in just for
// the message.
uint64_t FrameNumber(const std::string& text, const std::string& option) {
    auto value = ParseDecimalInt(text);
    if (!value || *value < 1) {
        throw EGError(Context, Format("%s needs a frame number of 1 or more, not \"%s\"", option.c_str(),
                                      text.c_str()));
    }
    return static_cast<uint64_t>(*value);
}

// Splits at the first colon, so "120:shots/a.png" gives frame 120 and file "shots/a.png", and
// "5:C:x.png" gives frame 5 and file "C:x.png". An empty frame part, as in ":a.png", still goes to
// FrameNumber, whose error names --screenshot.
TGScreenshotRequest ScreenshotRequest(const std::string& value) {
    size_t colon = value.find(':');
    // Rejects both a missing colon and a trailing one, so the file name is never empty.
    if (colon == std::string::npos || colon + 1 == value.size()) {
        throw EGError(Context, Format("--screenshot wants N:FILE.png, not \"%s\"", value.c_str()));
    }
    return {FrameNumber(value.substr(0, colon), "--screenshot"), value.substr(colon + 1)};
}

} // namespace

TGCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    TGCommandLine result;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Captures i by reference and advances it, so the consumed value is skipped by the loop
        // rather than parsed as an option. The last argument has nothing after it, so this throws.
        // An empty argument is still a value: "--user-dir ''" leaves UserFolder engaged with an
        // empty path.
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) {
                throw EGError(Context, Format("%s needs a value", arg.c_str()));
            }
            return args[++i];
        };
        if (arg == "--data") {
            result.DataFolder = value();
        } else if (arg == "--user-dir") {
            result.UserFolder = value();
        } else if (arg == "--cache-dir") {
            result.CacheFolder = value();
        } else if (arg == "--headless") {
            result.Headless = true;
        } else if (arg == "--fixed-step") {
            result.FixedStep = true;
        } else if (arg == "--frames") {
            result.Frames = FrameNumber(value(), arg);
        } else if (arg == "--input") {
            result.InputFile = value();
        } else if (arg == "--screenshot") {
            // Requests keep their command-line order, and duplicate frames are kept.
            result.Screenshots.push_back(ScreenshotRequest(value()));
        } else if (arg == "--scene") {
            result.Scene = value();
        } else if (arg == "--windowed") {
            result.FullScreen = false;
        } else if (arg == "--fullscreen") {
            result.FullScreen = true;
        } else if (arg == "--draw-all") {
            result.DrawAll = true;
        } else if (arg == "--paced") {
            result.Paced = true;
        } else if (arg == "--draw-every") {
            result.DrawEvery = FrameNumber(value(), arg);
        } else if (arg == "--stats") {
            result.Statistics = true;
        } else if (arg == "--audio-wav") {
            result.AudioWav = value();
        } else if (arg == "--no-vsync") {
            result.NoVSync = true;
        } else if (arg == "--autoplay") {
            result.Autoplay = true;
        } else if (arg == "--developer") {
            result.Developer = true;
        } else if (arg == "--skip-intro") {
            result.SkipIntro = true;
        } else if (arg == "--player") {
            result.PlayerName = value();
        } else if (arg == "--trace") {
            result.TraceFile = value();
        } else if (arg == "--help" || arg == "-h") {
            result.ShowHelp = true;
        } else if (arg == "--version") {
            result.ShowVersion = true;
        } else if (LowerAscii(Trim(arg)) == "-mce") {
            result.MediaCenter = true;
        } else {
            throw EGError(Context, Format("unknown option \"%s\" (try --help)", arg.c_str()));
        }
    }
    return result;
}

// The option list in this text is written by hand and is not generated from the branches of
// ParseCommandLine. Changing an option means editing both places.
std::string CommandLineUsage(const std::string& programName) {
    return "Usage: " + programName + R"( [options]

  --data DIR            the data folder (default: the one built beside the program)
  --user-dir DIR        the per-user folder (default: $XDG_DATA_HOME/Quillmark2)
  --cache-dir DIR       the caches of a read-only data folder
                        (default: $XDG_CACHE_HOME/Quillmark2)
  --windowed            start in a window
  --fullscreen          start in full screen
  --headless            no screen and no sound card: offscreen rendering for tests;
                        only the frames looked at are drawn (those of --screenshot,
                        --draw-every and the last of --frames), every frame updates
  --draw-all            a headless run draws and presents every frame
  --draw-every N        a headless run also draws every N-th frame
  --paced               frames where only ambient things move (a bar running down,
                        gulls, clouds) are presented 25 times a second, as in a
                        window, in a headless run too; --trace notes each presented
                        frame ("present lively" or "present ambient")
  --fixed-step          every frame advances the clocks by exactly 10 ms
  --frames N            stop after N frames
  --input FILE          play mouse and key events from FILE at given frames
  --screenshot N:FILE   write the back buffer of frame N to FILE (PNG); repeatable
  --scene NAME          open a scene (listed below) or a screen of the configuration
  --autoplay            an automatic player plays the scene (the "sublevel" scene
                        has one): it finds a legal swap and clicks it, like a person
  --developer           every player is the developer user: the developer keys work
                        (on the board, N wins the sublevel and F loses it) and the
                        F8 overlay shows the diagnostic lines
  --skip-intro          a start without --scene goes straight to play, past the
                        splash and loading screens (tests and replays use it); with
                        no player in the save it stops at the menu, which asks a name
  --player NAME         a save without a player gets one of this name, as if it had
                        been typed at the first start (tests and scripts use it)
  --trace FILE          write one line per game event to FILE as it happens,
                        each starting with its frame number (see docs/options.md)
  --stats               print frame times and draw calls per frame at exit
  --no-vsync            present as soon as a frame is drawn, not with the display
  --audio-wav FILE      render the game's sound into FILE (WAV, 44100 Hz, 16-bit
                        stereo) instead of a sound card, in step with the game's clock
  --version             print the version and stop
  --help                print this text and stop
)";
}

} // namespace qm
