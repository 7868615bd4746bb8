#pragma once

#include "UGSoundStream.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct mpg123_handle_struct;
struct _SDL_AudioStream;

namespace qm {

// An MPEG audio file (MP3, and layers 1 and 2 alike) played as a stream: decoded by libmpg123
// from the disk a window at a time as it is asked for, and converted to the engine's format as
// the Ogg Vorbis stream converts, so a long file holds no more than a window of it whatever its
// headers say about its length.
class TGMp3Stream : public IGSoundStream {
public:
    // Reads the file's headers and decodes its first window; raises EGError naming `name` when it
    // is no MPEG audio file, holds no sound or a layout the mixer cannot convert.
    TGMp3Stream(const std::filesystem::path& file, const std::string& name);
    ~TGMp3Stream() override;
    TGMp3Stream(const TGMp3Stream&) = delete;
    TGMp3Stream& operator=(const TGMp3Stream&) = delete;

    int64_t Read(int16_t* out, int64_t frames) override;
    bool Seek(int64_t frame) override;
    int64_t Position() const override { return FPosition; }
    size_t BufferedBytes() const override;

private:
    struct TGClose {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    struct TGDeleteDecoder {
        void operator()(mpg123_handle_struct* decoder) const;
    };
    struct TGFreeConverter {
        void operator()(_SDL_AudioStream* converter) const;
    };
    // Takes the layout the decoder gives now and makes its converter; false, and the reason in
    // FWhyNot, for a layout the mixer cannot convert.
    bool StartLayout();
    // Decodes the next window into the converter; false at the end of the sound or at damage.
    bool DecodeWindow();
    // Decodes until the converter holds a frame of the engine's format; false once the sound has
    // ended and all of it was read.
    bool Fill();
    // Raises EGError naming the file, with what went wrong and the decoder's own words.
    [[noreturn]] void Refuse(const std::string& what) const;

    std::string FName;
    std::unique_ptr<std::FILE, TGClose> FFile;
    std::unique_ptr<mpg123_handle_struct, TGDeleteDecoder> FDecoder;
    std::unique_ptr<_SDL_AudioStream, TGFreeConverter> FConverter;
    int FChannels = 0;
    long FRate = 0;
    // Positions are counted at the rate the file starts with.
    long FFirstRate = 1;
    std::string FWhyNot;
    // The decoder moved to another layout: what the old converter holds plays out first.
    bool FLayoutChanged = false;
    int64_t FPosition = 0;
    bool FDecoded = false;
    // Windows in a row that gave no sound: a decoder that keeps giving nothing has ended.
    int FEmptyWindows = 0;
    std::vector<unsigned char> FWindow;
};

} // namespace qm
