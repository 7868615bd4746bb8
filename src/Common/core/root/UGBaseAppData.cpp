/*
 * Builds the engine root in a fixed order: the core configuration comes first, since the fonts,
 * language, storage, screen settings, clocks and sound all read it; then the fonts and language,
 * the per-user folder and storage, the graphics cache root, the stored working folder, the
 * graphics device, and the resource manager, which receives the device, configuration, fonts,
 * dictionary and the chosen cache root. The two clocks follow, and the sound engine comes last.
 * The destructor releases these roughly in reverse, leaving full screen before the device goes.
 */
#include "UGBaseAppData.h"

#include "UGBassEngine.h"
#include "UGSilentBassEngine.h"

#include "UGConfigPreprocessor.h"
#include "UGEngineResources.h"
#include "UGError.h"
#include "UGFileSystem.h"
#include "UGStrings.h"
#include "UGWindow.h"

#include <pugixml.hpp>

#include <cstdio>

namespace qm {

namespace fs = std::filesystem;

TGBaseAppData::TGBaseAppData(const TGAppStartInfo& info)
    : FProgramFolder(info.ProgramFolder), FWorkingFolder(info.ProgramFolder),
      FCaches(info.ProgramFolder, info.CacheFolder, info.Writable), FTicks(info.Ticks), FWindow(info.Window),
      FMediaCenter(info.MediaCenter), FTrace(info.Trace), FProgress(info.Progress) {
    // A missing tick source is refused before anything loads, because the clocks, the device and
    // the sound engine all dereference it.
    if (!FTicks) {
        throw EGError("TGBaseAppData.Create", "no tick source");
    }
    LoadCoreConfig(info.CoreConfigName);

    Fonts = std::make_unique<TGNewXMLNode>("Fonts");
    Fonts->LoadFromFile(FProgramFolder / "lang" / "Fonts", FCaches);

    LoadLanguage(info.SystemLanguageId);

    // The per-user folder is created with full rights for the owner only.
    CreateFolders(info.UserFolder, fs::perms::owner_all);
    FStorage = std::make_unique<TGUserStorage>(info.UserFolder, Config->GetStringDef("DataKey", ""));
    // This must be set before ChooseGraphicsCacheRoot, whose MayWrite calls read it.
    FWritable = info.Writable;
    ChooseGraphicsCacheRoot(info.UserFolder);
    // The working folder is settled before the device, resource manager and sound engine, which
    // take FWorkingFolder as their data folder.
    ApplyStoredWorkingFolder();

    CreateDevice(info.Backend);
    AfterDeviceCreated();
    CreateResManager(info);

    double speed = Config->GetFloatDef("Speed", 1.0);
    // Both clocks share the one tick source and the configured Speed (1.0 when absent).
    GameClock = std::make_unique<TGTimer>(*FTicks, speed);
    InterfaceClock = std::make_unique<TGTimer>(*FTicks, speed);

    // The sound engine comes last: the real one when SoundsEnabled, else the silent one.
    SoundsEnabled = Config->GetBool("SoundsEnabled");
    CreateSoundEngine(info);
}

bool TGBaseAppData::MayWrite(const fs::path& folder) const {
    // An injected check from the start info takes precedence over the operating system's answer.
    return FWritable ? FWritable(folder) : IsFolderWritable(folder);
}

// The graphics cache belongs in the per-user folder. Where that may not be written (a read-only
// home, a folder of another user) it goes to the cache folder with the hashes that tell when it is
// stale, and whatever cache the per-user folder holds is left alone: removing or rewriting it
// would fail. Said once, as it costs a rebuild of the cache.
void TGBaseAppData::ChooseGraphicsCacheRoot(const fs::path& userFolder) {
    FGraphicsCacheRoot = userFolder;
    // A cache subfolder that does not exist yet counts as writable, since it can still be created;
    // an existence check that fails with an error also counts as missing.
    auto writable = [&](const fs::path& folder) {
        std::error_code error;
        return !fs::exists(folder, error) || MayWrite(folder);
    };
    // The per-user folder is kept when there is no fallback cache folder at all, or when it and
    // both cache subfolders may be written.
    if (FCaches.CacheFolder().empty() ||
        (MayWrite(userFolder) && writable(userFolder / "cache16") && writable(userFolder / "cache32"))) {
        return;
    }
    FGraphicsCacheRoot = FCaches.CacheFolder();
    // HashStorage prefers this storage, so the folder hashes move into the cache root together
    // with the cache.
    FCacheStorage = std::make_unique<TGUserStorage>(FGraphicsCacheRoot, Config->GetStringDef("DataKey", ""));
    std::fprintf(
        stderr,
        "TGBaseAppData: the per-user folder \"%s\" may not be written: the graphics cache is kept in "
        "\"%s\"\n",
        userFolder.c_str(), FGraphicsCacheRoot.c_str());
}

void TGBaseAppData::CreateSoundEngine(const TGAppStartInfo& info) {
    // The reason starts as the configuration's; OpenAudio may overwrite it through the reference
    // when it gives no output.
    std::string whyNot = "sound is turned off in the configuration";
    if (SoundsEnabled) {
        whyNot = "no audio output";
        if (info.OpenAudio) {
            FAudioOutput = info.OpenAudio(whyNot);
        }
    }
    // The output is null when sound is off, when no OpenAudio was given, or when it returned null;
    // each case gives the silent engine.
    if (FAudioOutput) {
        SoundEngine =
            std::make_shared<TGBassEngine>(Config, *FAudioOutput, *FTicks, FWorkingFolder, InitialSoundVolume,
                                           InitialMusicVolume, InitialAmbientVolume);
        return;
    }
    std::fprintf(stderr, "Sound: silent (%s)\n", whyNot.c_str());
    SoundEngine = std::make_shared<TGSilentBassEngine>(InitialSoundVolume, InitialMusicVolume);
}

TGBaseAppData::~TGBaseAppData() {
    // The sound engine goes before the audio output, which the playing engine holds by reference.
    SoundEngine.reset();
    FAudioOutput.reset();
    InterfaceClock.reset();
    GameClock.reset();
    ResManager.reset();
    if (Device) {
        // Full screen is left while the device still exists.
        Device->SetFullScreen(false);
        Device.reset();
    }
    // The global is cleared only while it still points at this dictionary, so a dictionary
    // installed by someone else is left alone.
    if (GDictionary == Dictionary.get()) {
        GDictionary = nullptr;
    }
    Fonts.reset();
    Dictionary.reset();
}

void TGBaseAppData::LoadCoreConfig(const std::string& coreConfigName) {
    // Both configuration files load with circular checking off; cycles are still caught.
    TGConfigProcessor processor(FProgramFolder, coreConfigName, FCaches);
    Config = CreateXMLSnapshot(processor.DocumentElement(), coreConfigName);
}

void TGBaseAppData::LoadLanguage(int systemLanguageId) {
    // A ForceLangId in the configuration is passed along with the system language.
    fs::path base = ChooseLanguageBase(FProgramFolder, systemLanguageId, Config->GetString("ForceLangId"));
    Dictionary = std::make_unique<TDictionary>();
    GDictionary = Dictionary.get();
    Dictionary->LoadFromFile(base, FCaches);
}

void TGBaseAppData::ApplyStoredWorkingFolder() {
    // Only the presence of the attribute counts, whatever its value.
    if (!Config->HasAttribute("SetWorkingFolderFromRegistry") ||
        Config->GetStringDef("DataKey", "").empty()) {
        return;
    }
    std::string folder = ReadUserValue("WorkingFolder");
    // A value that was never stored leaves the program folder in place.
    if (folder.empty()) {
        return;
    }
    std::error_code ec;
    // This changes the current folder of the whole process; a failure is raised as an engine error
    // and the working folder stays the program folder.
    fs::current_path(folder, ec);
    if (ec) {
        throw EGError("TGBaseAppData.Create", Format("cannot enter the working folder \"%s\": %s",
                                                     folder.c_str(), ec.message().c_str()));
    }
    FWorkingFolder = folder;
}

void TGBaseAppData::CreateDevice(IGRenderBackend* backend) {
    ScreenWidth = Config->GetIntDef("ScreenWidth", 800);
    ScreenHeight = Config->GetIntDef("ScreenHeight", 600);
    ViewportScale = Config->GetFloatDef("ViewportScale", 1.0);
    // Without a renderer the device gets a null renderer owned here. The destructor resets the
    // device before this member is destroyed.
    if (!backend) {
        FNullBackend = std::make_unique<TGNullRenderBackend>();
        backend = FNullBackend.get();
    }
    Device = std::make_unique<TGGraphicsDevice>(*backend, FWindow, *FTicks, Config);
    Device->SetMode(ScreenWidth, ScreenHeight, ViewportScale);
}

void TGBaseAppData::CreateResManager(const TGAppStartInfo& info) {
    RegisterEngineResourceClasses();
    TGResContextRec context;
    context.Device = Device.get();
    context.Config = Config;
    context.Fonts = Fonts.get();
    context.Dictionary = Dictionary.get();
    context.Progress = FProgress;
    context.UserFolder = FGraphicsCacheRoot;
    context.DataFolder = FWorkingFolder;
    // The resource manager's caches are based on the working folder, not the program folder.
    context.Caches = TGCacheLocation(FWorkingFolder, FCaches.CacheFolder());
    context.FontRasterizer = info.FontRasterizer;
    ResManager = std::make_unique<TGResManager>(context);
}

bool TGBaseAppData::IsFullScreen() const {
    return Device->IsFullScreen();
}

void TGBaseAppData::SetFullScreenNow(bool fullScreen) {
    // Toggles only when the state differs, so asking for the current mode does nothing.
    if (IsFullScreen() != fullScreen) {
        ToggleFullScreenNow();
    }
}

void TGBaseAppData::ToggleFullScreenNow() {
    Device->ToggleFullScreen();
    // The timers are stepped inactive right after the switch, so the time spent switching is not
    // counted.
    UpdateTimers(false);
}

void TGBaseAppData::UpdateTimers(bool active) {
    GameClock->UpdateStep(active);
    InterfaceClock->UpdateStep(active);
}

} // namespace qm
