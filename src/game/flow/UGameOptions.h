#pragma once

namespace qm {

// The options a player sets in the options dialog. Each setter applies its value at once (the
// sound engine, the window, the pointer, the player's record); SaveOptions writes them all.
class IGameOptions {
public:
    virtual ~IGameOptions() = default;
    virtual int MusicVolume() const = 0;
    virtual int SoundVolume() const = 0;
    virtual bool FullScreen() const = 0;
    virtual bool HardwareCursor() const = 0;
    virtual bool TipsEnabled() const = 0;
    virtual bool MuteSounds() const = 0;
    virtual void SetMusicVolume(int volume) = 0;
    virtual void SetSoundVolume(int volume) = 0;
    virtual void SetFullScreen(bool on) = 0;
    virtual void SetHardwareCursor(bool on) = 0;
    virtual void SetTipsEnabled(bool on) = 0;
    virtual void SetMuteSounds(bool on) = 0;
    virtual void SaveOptions() = 0;
};

} // namespace qm
