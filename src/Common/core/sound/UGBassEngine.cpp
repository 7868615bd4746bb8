/*
 * Loads tracks, sample sounds and tracker-module sound libraries from the configuration on the
 * loading thread, then serves playback on the main thread once FLoaded is published. Ready then
 * lays out the channels: MusicChannels music channels first, then each library's Polyphony
 * channels in order, then SampleChannels sample channels at the end. Music alternates between two
 * slots, so the old piece fades out on one channel while the new one fades in on the other. Volume
 * changes run as per-channel slides that Update steps against the tick clock, and pausing shifts
 * slide starts and the ambient deadline by the time away. A failed item is reported, stays silent
 * and still answers to its name.
 */
#include "UGBassEngine.h"

#include "UGError.h"
#include "UGFileSystem.h"
#include "UGModuleStream.h"
#include "UGStrings.h"
#include "UGWaveFile.h"
#include "UGWaveStream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

namespace qm {

namespace {

// Extensions (compared exactly) of the files a track plays as a stream; anything else is a
// tracker module.
bool IsStreamName(const std::string& src) {
    // The comparison is case-sensitive, so "music.OGG" plays as a tracker module, while IsWaveName
    // ignores case.
    static const char* const StreamExtensions[] = {".mp3", ".mp2", ".mp1", ".ogg", ".wav", ".aiff"};
    return std::any_of(std::begin(StreamExtensions), std::end(StreamExtensions),
                       [&](const char* ext) { return src.ends_with(ext); });
}

bool IsWaveName(const std::string& src) {
    return EqualsNoCase(std::filesystem::path(src).extension().string(), ".wav");
}

// [x]: to the nearest integer, ties to even (the default rounding mode).
double RoundEven(double x) {
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(x);
}

double EffectiveVolume(int volume, int itemVolume) {
    // For example, volume 75 and item volume 50 give 37.5, which rounds to 38.
    return RoundEven(volume * static_cast<double>(itemVolume) / 100.0);
}

int NonNegative(const IGXMLNode& node, const char* attribute, int value) {
    // Zero passes; a negative value raises an error naming the node's location and the attribute.
    if (value < 0) {
        throw EGError("TGBassEngine.LoadSounds", Format("%s: Range check error: %s is %d, below 0",
                                                        node.GetLocation().c_str(), attribute, value));
    }
    return value;
}

} // namespace

TGBassEngine::TGBassEngine(PGXMLNode config, IGAudioOutput& output, IGTickSource& ticks,
                           std::filesystem::path folder, int soundVolume, int musicVolume, int ambientVolume)
    : FConfig(std::move(config)), FOutput(output), FTicks(ticks), FFolder(std::move(folder)),
      FMusicVolume(musicVolume), FSoundVolume(soundVolume), FAmbientVolume(ambientVolume) {}

TGBassEngine::~TGBassEngine() {
    for (int channel = 0; channel < static_cast<int>(FChannels.size()); ++channel) {
        FOutput.Halt(channel);
    }
}

// ---- Loading (the loading thread) ----

void TGBassEngine::LoadSounds(const TGSoundProgress& progress) {
    // The lists are published however loading ends, so that the game goes on with what loaded.
    struct TGPublish {
        std::atomic<bool>& Flag;
        // Runs from the destructor, so the flag is set with release order even when an exception
        // leaves LoadSounds.
        ~TGPublish() { Flag.store(true, std::memory_order_release); }
    } publish{FLoaded};

    // A failing item is reported and registered silently under its name, and loading goes on with
    // the next one.
    auto eachItem = [&](const char* tag, auto add) {
        PGXMLCollection items = FConfig->GetCollection(tag);
        for (size_t i = 0; i < items->Count(); ++i) {
            PGXMLNode item = items->GetItem(i);
            try {
                add(*item);
            } catch (const std::exception& error) {
                ReportLoadProblem(error.what());
                KeepSilent(tag, *item);
            }
            // Libraries step the progress once per ModSound inside AddSoundLib, not once per
            // library.
            if (std::string(tag) != "ModSoundLib") {
                ProgressStep(progress);
            }
        }
    };
    eachItem("Track", [&](const IGXMLNode& node) { AddTrack(node); });
    eachItem("Sound", [&](const IGXMLNode& node) { AddSound(node); });
    eachItem("ModSoundLib", [&](const IGXMLNode& node) { AddSoundLib(node, progress); });
    // The counter ends at ExpectedItems whatever the real number of items was, so the progress
    // reads as complete.
    FProgressCounter = ExpectedItems;
}

bool TGBassEngine::FitsBudget(size_t bytes) const {
    const size_t loaded = LoadedSoundBytes();
    // Checking loaded against the budget first keeps the subtraction from wrapping when the budget
    // is already exceeded.
    return loaded <= LoadedSoundBudget && bytes <= LoadedSoundBudget - loaded;
}

// An effect is its pattern alone, at most MaxEffectFrames long, and rendered only as far as the
// budget of loaded sound allows: one frame beyond what is left tells that it would not fit.
PGPcm TGBassEngine::RenderEffect(TGModuleFile& module, const TGSoundLib& lib, const TGModSound& sound,
                                 std::map<int, std::pair<PGPcm, bool>>& rendered) {
    auto found = rendered.find(sound.Pattern);
    if (found == rendered.end()) {
        bool cut = false;
        const size_t loaded = LoadedSoundBytes();
        // Already over budget leaves nothing, not a wrapped huge number.
        const size_t left = loaded < LoadedSoundBudget ? LoadedSoundBudget - loaded : 0;
        // Bytes become frames at AudioChannels 16-bit samples per frame; with two channels, 8000
        // bytes left give 2000 frames.
        const auto leftFrames = static_cast<int64_t>(left / (AudioChannels * sizeof(int16_t)));
        // Rendering one frame past what is left is enough to tell an effect that does not fit,
        // without rendering all of it.
        const int64_t limit = std::min(MaxEffectFrames, leftFrames + 1);
        auto pcm = std::make_shared<const TGPcm>(module.Render(sound.Pattern, sound.Pattern, limit, &cut));
        // A pattern that does not fit is not cached, so a later sound with the same pattern
        // renders it again and is refused again.
        if (pcm->Frames() > leftFrames) {
            ReportLoadProblem(Format("TGBassEngine.LoadSounds: \"%s\": the sound \"%s\" stays silent: the "
                                     "loaded sounds would hold more than %zu bytes",
                                     lib.Src.c_str(), sound.Name.c_str(), LoadedSoundBudget),
                              lib.Src);
            return nullptr;
        }
        // The cache keeps the cut flag with the sound, so every later sound of this pattern learns
        // whether it was cut.
        found = rendered.emplace(sound.Pattern, std::make_pair(std::move(pcm), cut)).first;
    }
    // The cut is reported for each sound that uses the pattern, including those served from the
    // cache.
    if (found->second.second) {
        ReportLoadProblem(
            Format("TGBassEngine.LoadSounds: \"%s\": the sound \"%s\" (pattern %d) plays longer "
                   "than %d s and is cut there",
                   lib.Src.c_str(), sound.Name.c_str(), sound.Pattern,
                   static_cast<int>(MaxEffectFrames / AudioRate)),
            lib.Src);
    }
    return found->second.first;
}

size_t TGBassEngine::LoadedSoundBytes() const {
    // A sound shared by several effects of one pattern is counted once, by pointer.
    std::set<const TGPcm*> counted;
    size_t bytes = 0;
    auto count = [&](const PGPcm& pcm) {
        if (pcm && counted.insert(pcm.get()).second) {
            bytes += pcm->Samples.size() * sizeof(int16_t);
        }
    };
    for (const auto& [name, sound] : FSounds) {
        count(sound.Pcm);
    }
    for (const auto& [name, sound] : FModSounds) {
        count(sound.Pcm);
    }
    return bytes;
}

void TGBassEngine::ProgressStep(const TGSoundProgress& progress) {
    ++FProgressCounter;
    if (progress) {
        // The percentage comes from integer division; for example, 3 of 8 expected items gives 37.
        progress(FProgressCounter * 100 / ExpectedItems);
    }
}

void TGBassEngine::ReportLoadProblem(const std::string& what, const std::string& file) {
    if (EchoLoadProblems) {
        std::fprintf(stderr, "%s\n", what.c_str());
    }
    // Every problem is recorded; it is printed as well only when EchoLoadProblems is set.
    FLoadProblems.push_back({what, file});
}

std::string TGBassEngine::ReadSoundFile(const std::string& src) const {
    // The file is found under the engine's folder regardless of the letter case of its name.
    return ReadWholeFile(ResolveNoCase(FFolder / src));
}

PGPcm TGBassEngine::DecodeSample(const std::string& src, const std::string& bytes) const {
    // Only WAV files are decoded from the bytes read; other formats go to the output's decoder by
    // path, and the bytes go unused.
    if (IsWaveName(src)) {
        return std::make_shared<const TGPcm>(ReadWave(bytes, src));
    }
    return FOutput.DecodeStream(ResolveNoCase(FFolder / src));
}

void TGBassEngine::AddTrack(const IGXMLNode& node) {
    TGTrack track;
    track.Name = node.GetString("Name");
    track.Src = node.GetString("Src");
    track.Volume = node.GetIntDef("Volume", 100);
    track.From = NonNegative(node, "From", node.GetIntDef("From", 0));
    track.To = NonNegative(node, "To", node.GetIntDef("To", 0));
    track.IsStream = IsStreamName(track.Src);
    // The duplicate is only reported; the assignment at the end replaces the earlier definition.
    if (FTracks.count(track.Name)) {
        ReportLoadProblem(Format("TGBassEngine.LoadSounds: %s: the track \"%s\" is defined again; the last "
                                 "definition is used",
                                 node.GetLocation().c_str(), track.Name.c_str()));
    }
    try {
        if (!track.IsStream) {
            // A module is read into memory once; a stream file is opened from disk at each
            // playback.
            track.ModuleBytes = ReadSoundFile(track.Src);
        }
        // Opened once to know it plays; each playback opens it again.
        OpenTrackStream(track, false);
    } catch (const std::exception& error) {
        // The failed track is still stored under its name, and OpenTrack will not try it again.
        track.Failed = true;
        ReportLoadProblem(Format("TGBassEngine.LoadSounds: track \"%s\" stays silent: %s", track.Name.c_str(),
                                 error.what()),
                          track.Src);
    }
    FTracks[track.Name] = std::move(track);
}

void TGBassEngine::AddSound(const IGXMLNode& node) {
    TGSound sound;
    sound.Name = node.GetString("Name");
    sound.Src = node.GetString("Src");
    sound.Volume = node.GetIntDef("Volume", 100);
    sound.Polyphony = NonNegative(node, "Polyphony", node.GetIntDef("Polyphony", 1));
    if (FSounds.count(sound.Name)) {
        ReportLoadProblem(Format("TGBassEngine.LoadSounds: %s: the sound \"%s\" is defined again; the last "
                                 "definition is used",
                                 node.GetLocation().c_str(), sound.Name.c_str()));
    }
    try {
        PGPcm pcm = DecodeSample(sound.Src, ReadSoundFile(sound.Src));
        // The budget is checked after decoding; a sound that is too large is kept with no PCM and
        // so plays nothing.
        if (!FitsBudget(pcm->Samples.size() * sizeof(int16_t))) {
            ReportLoadProblem(Format("TGBassEngine.LoadSounds: sound \"%s\" stays silent: \"%s\": the loaded "
                                     "sounds would hold more than %zu bytes",
                                     sound.Name.c_str(), sound.Src.c_str(), LoadedSoundBudget),
                              sound.Src);
        } else {
            sound.Pcm = std::move(pcm);
        }
    } catch (const std::exception& error) {
        ReportLoadProblem(Format("TGBassEngine.LoadSounds: sound \"%s\" stays silent: %s", sound.Name.c_str(),
                                 error.what()),
                          sound.Src);
    }
    FSounds[sound.Name] = std::move(sound);
}

void TGBassEngine::AddSoundLib(const IGXMLNode& node, const TGSoundProgress& progress) {
    auto lib = std::make_unique<TGSoundLib>();
    lib->Src = node.GetString("Src");
    lib->Polyphony = NonNegative(node, "Polyphony", node.GetIntDef("Polyphony", 1));
    std::unique_ptr<TGModuleFile> module;
    // A library without copies can play nothing, so its file is not even read.
    if (lib->Polyphony > 0) {
        try {
            module = std::make_unique<TGModuleFile>(ReadSoundFile(lib->Src), lib->Src);
        } catch (const std::exception& error) {
            ReportLoadProblem(Format("TGBassEngine.AddSoundLib: its sounds stay silent: %s", error.what()),
                              lib->Src);
        }
    }
    // Effects of one pattern share its sound.
    std::map<int, std::pair<PGPcm, bool>> rendered;
    PGXMLCollection items = node.GetCollection("ModSound");
    for (size_t i = 0; i < items->Count(); ++i) {
        PGXMLNode item = items->GetItem(i);
        try {
            TGModSound sound;
            sound.Name = item->GetString("Name");
            // A missing Pattern raises, unlike the other attributes, which have defaults.
            sound.Pattern = NonNegative(*item, "Pattern", item->GetInt("Pattern"));
            // The pointer stays valid after the unique_ptr moves into FSoundLibs, because the
            // library object itself never moves.
            sound.Lib = lib.get();
            if (module) {
                sound.Pcm = RenderEffect(*module, *lib, sound, rendered);
            }
            if (FModSounds.count(sound.Name)) {
                ReportLoadProblem(
                    Format("TGBassEngine.LoadSounds: %s: the sound \"%s\" is defined again; the "
                           "last definition is used",
                           item->GetLocation().c_str(), sound.Name.c_str()));
            }
            FModSounds[sound.Name] = std::move(sound);
        } catch (const std::exception& error) {
            ReportLoadProblem(error.what());
            KeepSilentModSound(*item, *lib);
        }
        // The progress steps for each ModSound, including one that failed.
        ProgressStep(progress);
    }
    FSoundLibs.push_back(std::move(lib));
}

// An item whose definition could not be read still answers to its name, silently: the game's
// plays of it then do nothing instead of failing on an unknown name.
void TGBassEngine::KeepSilent(const std::string& tag, const IGXMLNode& node) {
    // An item without a name cannot be looked up, so nothing is registered for it.
    const std::string name = node.GetStringDef("Name", "");
    // An earlier valid definition under the same name is kept, not replaced by a silent one.
    if (tag == "Track" && !name.empty() && !FTracks.count(name)) {
        TGTrack track;
        track.Name = name;
        track.Failed = true;
        FTracks[name] = std::move(track);
    } else if (tag == "Sound" && !name.empty() && !FSounds.count(name)) {
        TGSound sound;
        sound.Name = name;
        FSounds[name] = std::move(sound);
    } else if (tag == "ModSoundLib") {
        // A library without copies plays nothing.
        auto lib = std::make_unique<TGSoundLib>();
        lib->Polyphony = 0;
        PGXMLCollection items = node.GetCollection("ModSound");
        for (size_t i = 0; i < items->Count(); ++i) {
            KeepSilentModSound(*items->GetItem(i), *lib);
        }
        FSoundLibs.push_back(std::move(lib));
    }
}

void TGBassEngine::KeepSilentModSound(const IGXMLNode& node, TGSoundLib& lib) {
    const std::string name = node.GetStringDef("Name", "");
    // An effect already known under this name keeps its definition.
    if (name.empty() || FModSounds.count(name)) {
        return;
    }
    TGModSound sound;
    sound.Name = name;
    sound.Lib = &lib;
    FModSounds[name] = std::move(sound);
}

// ---- Look-ups and channels (the main thread) ----

bool TGBassEngine::Ready() {
    // Nothing plays before loading has published its lists.
    if (!Loaded()) {
        return false;
    }
    // Channels are laid out once, on the first call after loading, when the libraries and their
    // polyphony are known. If MusicChannels were 2, libraries of polyphony 3 and 1 would get
    // channels 2 to 4 and 5, with the sample channels from 6 on.
    if (!FChannelsLaidOut) {
        int channel = MusicChannels;
        for (auto& lib : FSoundLibs) {
            lib->FirstChannel = channel;
            channel += lib->Polyphony;
        }
        // The sample channels are the last SampleChannels entries; PlaySound finds them from the
        // end.
        FOutput.SetChannelCount(channel + SampleChannels);
        FChannels.assign(static_cast<size_t>(channel + SampleChannels), TGChannelState());
        FChannelsLaidOut = true;
    }
    return true;
}

TGTrack& TGBassEngine::GetTrack(const std::string& name) {
    auto found = FTracks.find(name);
    if (found == FTracks.end()) {
        throw EGError("TGBassEngine.GetTrack", Format("Track \"%s\" not found", name.c_str()));
    }
    return found->second;
}

TGSound& TGBassEngine::GetSound(const std::string& name) {
    auto found = FSounds.find(name);
    if (found == FSounds.end()) {
        throw EGError("TGBassEngine.GetSound", Format("Sound \"%s\" not found", name.c_str()));
    }
    return found->second;
}

TGModSound& TGBassEngine::GetModSound(const std::string& name) {
    auto found = FModSounds.find(name);
    if (found == FModSounds.end()) {
        throw EGError("TGBassEngine.GetModSound", Format("Sound \"%s\" not found", name.c_str()));
    }
    return found->second;
}

uint64_t TGBassEngine::Milliseconds(const char* context, double seconds) {
    double ms = RoundEven(seconds * 1000.0);
    // Negative, too long and NaN values all fail the test; for example, 1.2345 s gives 1234.5 ms,
    // which rounds to 1234.
    if (!(ms >= 0.0 && ms <= 4294967295.0)) {
        throw EGError(context, Format("Range check error: %g seconds", seconds));
    }
    return static_cast<uint64_t>(ms);
}

bool TGBassEngine::ChannelRuns(int channel) {
    return FOutput.IsPlaying(channel) && !FOutput.IsPaused(channel);
}

void TGBassEngine::SetChannelVolume(int channel, double volume) {
    FChannels[static_cast<size_t>(channel)].Volume = volume;
    // The engine volume of 0 to 100 is scaled to the mixer's 0 to MixMaxVolume and clamped, while
    // the state keeps the unscaled value that slides start from.
    double mixed = RoundEven(volume * MixMaxVolume / 100.0);
    FOutput.SetVolume(channel, static_cast<int>(std::clamp(mixed, 0.0, double(MixMaxVolume))));
}

void TGBassEngine::SlideChannel(int channel, double volume, uint64_t ms, bool stopAtEnd) {
    TGChannelState& state = FChannels[static_cast<size_t>(channel)];
    // A new slide replaces any running one.
    state.Slide.reset();
    // A zero duration applies the volume at once, and halts at once when asked.
    if (ms == 0) {
        SetChannelVolume(channel, volume);
        if (stopAtEnd) {
            HaltChannel(channel);
        }
        return;
    }
    // The slide starts from the volume last set on the channel, not from the mixer's level.
    state.Slide = TGSlide{state.Volume, volume, Now(), ms, stopAtEnd};
}

void TGBassEngine::HaltChannel(int channel) {
    FOutput.Halt(channel);
    TGChannelState& state = FChannels[static_cast<size_t>(channel)];
    state.Slide.reset();
    state.Sound = nullptr;
    state.PausedByEngine = false;
}

void TGBassEngine::StepSlides(uint64_t now) {
    for (int channel = 0; channel < static_cast<int>(FChannels.size()); ++channel) {
        TGChannelState& state = FChannels[static_cast<size_t>(channel)];
        if (!state.Slide) {
            continue;
        }
        TGSlide slide = *state.Slide;
        // The min keeps a start later than now at 0 done. For example, 500 of 1000 ms from 0 to 80
        // gives 40.
        double done =
            std::min(1.0, static_cast<double>(now - std::min(now, slide.StartMs)) / slide.DurationMs);
        SetChannelVolume(channel, slide.From + (slide.To - slide.From) * done);
        if (done >= 1.0) {
            state.Slide.reset();
            // The final volume is set before the halt.
            if (slide.StopAtEnd) {
                HaltChannel(channel);
            }
        }
    }
}

void TGBassEngine::ReleaseIdleSlots() {
    for (int slot = 0; slot < MusicChannels; ++slot) {
        if (FSlots[slot].Active && !FOutput.IsPlaying(SlotChannel(slot))) {
            FSlots[slot] = TGMusicSlot();
        }
    }
}

void TGBassEngine::Update() {
    uint64_t now = Now();
    // While paused, slides and the ambient deadline stand still, but the output still advances
    // every call.
    if (Ready() && !FPaused) {
        StepSlides(now);
        if (FAmbientDeadline && now >= *FAmbientDeadline) {
            FAmbientDeadline.reset();
            if (FAmbientChannel >= 0 && FOutput.IsPlaying(FAmbientChannel)) {
                // The ambient loop holds until its deadline, then fades out over the stored time
                // and stops.
                SlideChannel(FAmbientChannel, 0, FAmbientFadeOutMs, true);
            }
        }
        ReleaseIdleSlots();
    }
    FOutput.Advance(now);
}

// ---- Music ----

size_t TGBassEngine::HeldMusicBytes() const {
    size_t bytes = 0;
    for (const TGMusicSlot& slot : FSlots) {
        bytes += slot.Stream ? slot.Stream->BufferedBytes() : 0;
    }
    return bytes;
}

bool TGBassEngine::IsMusicPlaying() {
    // Only the current slot counts; a piece still fading out in the other slot does not.
    return Ready() && FSlots[FCurrentSlot].Active && ChannelRuns(SlotChannel(FCurrentSlot));
}

PGSoundStream TGBassEngine::OpenTrackStream(const TGTrack& track, bool loop) const {
    if (!track.IsStream) {
        // A looping track with a pattern range plays that range; otherwise the whole song.
        const bool body = loop && (track.From != 0 || track.To != 0);
        return std::make_shared<TGModuleStream>(track.ModuleBytes, track.Src, body ? track.From : 0,
                                                body ? track.To : std::numeric_limits<int>::max());
    }
    if (IsWaveName(track.Src)) {
        return std::make_shared<TGWaveStream>(ResolveNoCase(FFolder / track.Src), track.Src);
    }
    // Compressed files: the output knows their decoders.
    return FOutput.OpenStream(ResolveNoCase(FFolder / track.Src));
}

PGSoundStream TGBassEngine::OpenTrack(TGTrack& track, bool loop) {
    if (track.Failed) {
        return nullptr;
    }
    try {
        return OpenTrackStream(track, loop);
    } catch (const std::exception& error) {
        // Reported once: from now on the track is silent like one that failed at loading.
        track.Failed = true;
        ReportLoadProblem(Format("TGBassEngine.PlayMusic: track \"%s\" stays silent: %s", track.Name.c_str(),
                                 error.what()));
        return nullptr;
    }
}

void TGBassEngine::PlayMusic(const std::string& name, bool loop, double fadeTime, bool fadeIn,
                             int64_t startPosition) {
    // The fade time is converted first, so a bad value raises even before the engine is ready.
    uint64_t fadeMs = Milliseconds("TGBassEngine.PlayMusic", fadeTime);
    // Asking for the track already playing does not restart it.
    if (!Ready() || (name == FMusicName && IsMusicPlaying())) {
        return;
    }
    FMusicName = name;
    TGTrack& track = GetTrack(name);
    if (FSlots[FCurrentSlot].Active) {
        // The old piece slides to 0 over the fade time and halts at its end.
        SlideChannel(SlotChannel(FCurrentSlot), 0, fadeMs, true);
    }
    // The slots alternate between 0 and 1.
    FCurrentSlot = 1 - FCurrentSlot;
    int channel = SlotChannel(FCurrentSlot);
    // The slot may still be fading out the piece before last: that one ends now.
    HaltChannel(channel);
    TGMusicSlot& slot = FSlots[FCurrentSlot];
    slot = TGMusicSlot();
    // The track volume is stored even when the stream then fails to open.
    slot.TrackVolume = track.Volume;
    // A track that cannot play leaves the slot empty: the old music fades out into silence.
    PGSoundStream stream = OpenTrack(track, loop);
    if (!stream) {
        return;
    }
    // A start beyond the end of the sound starts it from the beginning.
    if (startPosition > 0) {
        stream->Seek(startPosition);
    }
    slot.Active = true;
    slot.Loop = loop;
    slot.Stream = stream;
    // The channel starts at 0 and slides to its level; without fade-in the zero-length slide sets
    // that level at once.
    SetChannelVolume(channel, 0);
    FOutput.PlayStream(channel, stream, loop);
    SlideChannel(channel, EffectiveVolume(FMusicVolume, track.Volume), fadeIn ? fadeMs : 0, false);
}

void TGBassEngine::SetMusicPosition(int64_t position) {
    if (Ready() && FSlots[FCurrentSlot].Active) {
        FOutput.SetPosition(SlotChannel(FCurrentSlot), position);
    }
}

int64_t TGBassEngine::GetMusicPosition() {
    if (!Ready() || !FSlots[FCurrentSlot].Active || !FOutput.IsPlaying(SlotChannel(FCurrentSlot))) {
        return -1;
    }
    return FOutput.Position(SlotChannel(FCurrentSlot));
}

void TGBassEngine::FadeOutMusic(double seconds) {
    uint64_t ms = Milliseconds("TGBassEngine.FadeOutMusic", seconds);
    if (Ready() && FSlots[FCurrentSlot].Active) {
        SlideChannel(SlotChannel(FCurrentSlot), 0, ms, true);
    }
}

void TGBassEngine::RestartMusic() {
    if (!Ready() || !FSlots[FCurrentSlot].Active) {
        return;
    }
    const TGMusicSlot& slot = FSlots[FCurrentSlot];
    const int channel = SlotChannel(FCurrentSlot);
    // The mixer lets go of the stream before it goes back to its start.
    FOutput.Halt(channel);
    // Rewinds the slot's own stream, which is then handed to the mixer again with the slot's loop
    // setting.
    slot.Stream->Seek(0);
    FOutput.PlayStream(channel, slot.Stream, slot.Loop);
}

void TGBassEngine::PauseMusic(bool pause) {
    if (!Ready() || !FSlots[FCurrentSlot].Active) {
        return;
    }
    int channel = SlotChannel(FCurrentSlot);
    // Only a running channel is paused and only a paused one resumed, so repeated calls do
    // nothing.
    if (pause && ChannelRuns(channel)) {
        FOutput.Pause(channel);
    } else if (!pause && FOutput.IsPaused(channel)) {
        FOutput.Resume(channel);
    }
}

// ---- Volumes and mute ----

void TGBassEngine::ApplyMusicVolume(int volume, uint64_t ms) {
    if (!Ready() || !FSlots[FCurrentSlot].Active) {
        return;
    }
    int channel = SlotChannel(FCurrentSlot);
    const std::optional<TGSlide>& slide = FChannels[static_cast<size_t>(channel)].Slide;
    // Music fading out to its end stays on its way out: a volume change must not bring it back.
    if (slide && slide->StopAtEnd) {
        return;
    }
    SlideChannel(channel, EffectiveVolume(volume, FSlots[FCurrentSlot].TrackVolume), ms, false);
}

void TGBassEngine::SetMusicVolume(int volume) {
    CheckVolume("TGBassEngine.SetMusicVolume", volume);
    // While muted, the volume is only saved; SetMuted applies it on unmute.
    if (FMuted) {
        FSavedMusicVolume = volume;
        return;
    }
    FMusicVolume = volume;
    ApplyMusicVolume(volume, 0);
}

void TGBassEngine::SlideMusicVolume(int volume, double seconds) {
    CheckVolume("TGBassEngine.SlideMusicVolume", volume);
    uint64_t ms = Milliseconds("TGBassEngine.SlideMusicVolume", seconds);
    if (FMuted) {
        FSavedMusicVolume = volume;
        return;
    }
    FMusicVolume = volume;
    ApplyMusicVolume(volume, ms);
}

void TGBassEngine::SetSoundVolume(int volume) {
    CheckVolume("TGBassEngine.SetSoundVolume", volume);
    FSoundVolume = volume;
    if (Ready() && FLastModChannel >= 0) {
        // Sound volume reaches only the channel of the latest module effect, and there unscaled;
        // samples and effects started later read FSoundVolume.
        SlideChannel(FLastModChannel, volume, 0, false);
    }
}

void TGBassEngine::SlideSoundVolume(int volume, double seconds) {
    CheckVolume("TGBassEngine.SlideSoundVolume", volume);
    uint64_t ms = Milliseconds("TGBassEngine.SlideSoundVolume", seconds);
    if (Ready() && FLastModChannel >= 0) {
        SlideChannel(FLastModChannel, volume, ms, false);
    }
    FSoundVolume = volume;
}

void TGBassEngine::SetAmbientVolume(int volume) {
    CheckVolume("TGBassEngine.SetAmbientVolume", volume);
    (FMuted ? FSavedAmbientVolume : FAmbientVolume) = volume;
}

void TGBassEngine::SetMuted(bool muted) {
    if (muted == FMuted) {
        return;
    }
    if (muted) {
        // The volumes are saved, and zeroed before FMuted is set, so that the two calls below are
        // applied rather than saved.
        FSavedMusicVolume = FMusicVolume;
        FSavedAmbientVolume = FAmbientVolume;
        SetMusicVolume(0);
        SetAmbientVolume(0);
        FMuted = true;
        return;
    }
    // Cleared first so that the restoring calls apply. A saved volume of 0 is not restored, and
    // the level stays at the 0 set when muting.
    FMuted = false;
    if (FSavedMusicVolume > 0) {
        SetMusicVolume(FSavedMusicVolume);
    }
    if (FSavedAmbientVolume > 0) {
        SetAmbientVolume(FSavedAmbientVolume);
    }
}

// ---- Pause ----

// Every channel that plays is paused, the older overlapping playbacks of a sample and a piece
// of music still fading out among them; only those are resumed, so that music or a sound that
// the game itself paused stays paused when the window comes back. Slides and the ambient hold
// stand still meanwhile.
void TGBassEngine::SetPaused(bool paused) {
    if (!Ready() || paused == FPaused) {
        return;
    }
    FPaused = paused;
    if (paused) {
        FPausedAt = Now();
        for (int channel = 0; channel < static_cast<int>(FChannels.size()); ++channel) {
            if (ChannelRuns(channel)) {
                FOutput.Pause(channel);
                // The mark tells the resume step which channels the engine paused, leaving the
                // ones the game paused.
                FChannels[static_cast<size_t>(channel)].PausedByEngine = true;
            }
        }
        return;
    }
    // The min guards against a clock that reads earlier than when the pause began.
    uint64_t away = Now() - std::min(Now(), FPausedAt);
    for (int channel = 0; channel < static_cast<int>(FChannels.size()); ++channel) {
        TGChannelState& state = FChannels[static_cast<size_t>(channel)];
        if (state.PausedByEngine) {
            state.PausedByEngine = false;
            FOutput.Resume(channel);
        }
        if (state.Slide) {
            // Shifting the start by the time away makes a slide go on from where it stood.
            state.Slide->StartMs += away;
        }
    }
    if (FAmbientDeadline) {
        *FAmbientDeadline += away;
    }
}

// ---- Sample effects ----

void TGBassEngine::PlaySound(const std::string& name) {
    if (!Ready() || FMuted) {
        return;
    }
    TGSound& sound = GetSound(name);
    if (!sound.Pcm) {
        return;
    }
    // The sample channels are the last SampleChannels channels.
    int first = static_cast<int>(FChannels.size()) - SampleChannels;
    int playing = 0;
    int free = -1;
    for (int channel = first; channel < static_cast<int>(FChannels.size()); ++channel) {
        bool busy = FOutput.IsPlaying(channel);
        // Counts busy copies of this sound, and remembers the first idle sample channel.
        if (busy && FChannels[static_cast<size_t>(channel)].Sound == &sound) {
            ++playing;
        } else if (!busy && free < 0) {
            free = channel;
        }
    }
    // At its polyphony, or with every channel busy, the request is dropped.
    if (playing >= sound.Polyphony || free < 0) {
        return;
    }
    TGChannelState& state = FChannels[static_cast<size_t>(free)];
    state.Slide.reset();
    state.Sound = &sound;
    // The playback number tells this use of the channel apart from later ones, which
    // IsSoundPlaying and PauseSound compare against.
    state.Playback = FNextPlayback++;
    // The sound remembers only its latest channel, so the checks below concern its most recent
    // copy.
    sound.Channel = free;
    sound.Playback = state.Playback;
    SetChannelVolume(free, EffectiveVolume(FSoundVolume, sound.Volume));
    FOutput.Play(free, sound.Pcm, 0, false);
}

bool TGBassEngine::IsSoundPlaying(const std::string& name) {
    if (!Ready()) {
        return false;
    }
    const TGSound& sound = GetSound(name);
    // A channel taken over by another playback since then gives false.
    return sound.Channel >= 0 && FChannels[static_cast<size_t>(sound.Channel)].Playback == sound.Playback &&
           ChannelRuns(sound.Channel);
}

void TGBassEngine::StopSound(const std::string& name) {
    if (!Ready()) {
        return;
    }
    const TGSound& sound = GetSound(name);
    for (int channel = 0; channel < static_cast<int>(FChannels.size()); ++channel) {
        // Stops every copy of the sound, on whatever channel it plays.
        if (FChannels[static_cast<size_t>(channel)].Sound == &sound) {
            HaltChannel(channel);
        }
    }
}

void TGBassEngine::PauseSound(const std::string& name, bool pause) {
    if (!Ready()) {
        return;
    }
    const TGSound& sound = GetSound(name);
    if (sound.Channel < 0 || FChannels[static_cast<size_t>(sound.Channel)].Playback != sound.Playback) {
        return;
    }
    if (pause && ChannelRuns(sound.Channel)) {
        FOutput.Pause(sound.Channel);
    } else if (!pause && FOutput.IsPaused(sound.Channel)) {
        FOutput.Resume(sound.Channel);
    }
}

// ---- Module effects and ambient loops ----

void TGBassEngine::PlayModSound(const std::string& name) {
    if (!Ready() || FMuted) {
        return;
    }
    TGModSound& sound = GetModSound(name);
    TGSoundLib& lib = *sound.Lib;
    if (lib.Polyphony == 0) {
        return;
    }
    // Copies take turns, so the effect cut off is always the oldest one.
    lib.Next = (lib.Next + 1) % lib.Polyphony;
    int channel = lib.FirstChannel + lib.Next;
    // The copy being replaced is halted first; if it held the ambient loop, the ambient hold is
    // dropped with it.
    HaltChannel(channel);
    if (channel == FAmbientChannel) {
        FAmbientChannel = -1;
        FAmbientDeadline.reset();
    }
    if (!sound.Pcm) {
        return;
    }
    // Effects play at the sound volume as it stands, without an item volume.
    SetChannelVolume(channel, FSoundVolume);
    // The effect's sound is its pattern alone, so it ends where the next pattern would begin.
    FOutput.Play(channel, sound.Pcm, 0, false);
    FLastModChannel = channel;
}

void TGBassEngine::StopModSound(const std::string& name) {
    if (!Ready()) {
        return;
    }
    const TGModSound& sound = GetModSound(name);
    if (sound.Lib->Polyphony > 0) {
        // Stops only the copy at Next, the one started most recently.
        HaltChannel(sound.Lib->FirstChannel + sound.Lib->Next);
    }
}

void TGBassEngine::PlayAmbientSound(const std::string& name, double fadeIn, double hold, double fadeOut) {
    const char* context = "TGBassEngine.PlayAmbientSound";
    uint64_t fadeInMs = Milliseconds(context, fadeIn);
    // The hold is measured from the start and so includes the fade-in: a fade-in of 1 s and a hold
    // of 5 s put the deadline 6000 ms from now.
    uint64_t holdMs = Milliseconds(context, fadeIn + hold);
    uint64_t fadeOutMs = Milliseconds(context, fadeOut);
    if (!Ready() || FMuted) {
        return;
    }
    TGModSound& sound = GetModSound(name);
    TGSoundLib& lib = *sound.Lib;
    if (lib.Polyphony == 0) {
        return;
    }
    // Next is not advanced, so the ambient loop replaces the most recently started copy.
    int channel = lib.FirstChannel + lib.Next;
    HaltChannel(channel);
    FAmbientDeadline = Now() + holdMs;
    FAmbientFadeOutMs = fadeOutMs;
    FAmbientChannel = channel;
    if (!sound.Pcm) {
        return;
    }
    SetChannelVolume(channel, 0);
    // Loops until Update reaches the deadline and fades it out.
    FOutput.Play(channel, sound.Pcm, 0, true);
    SlideChannel(channel, FAmbientVolume, fadeInMs, false);
}

} // namespace qm
