#pragma once

#include "UGSoundStream.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

struct _SDL_AudioStream;

namespace qm {

// A stream of a compressed music file: a decoder of the file's own format fills a converter of
// the mixer, which turns the file's samples into the engine's format, and the mixer reads the
// converter. The decoders (Ogg Vorbis, MPEG audio) say only how to decode the next window and how
// to seek; the converter, the file and the counting of frames are here.
class TGConvertingStream : public IGSoundStream {
public:
    ~TGConvertingStream() override;
    TGConvertingStream(const TGConvertingStream&) = delete;
    TGConvertingStream& operator=(const TGConvertingStream&) = delete;

    int64_t Read(int16_t* out, int64_t frames) override;
    int64_t Position() const override { return FPosition; }
    size_t BufferedBytes() const override;

protected:
    // Opens the file; raises EGError with `context` naming `name` when it cannot be opened.
    TGConvertingStream(const std::filesystem::path& file, const std::string& name, const char* context);

    // Decodes until the converter holds a frame of the engine's format; false once the sound has
    // ended and all of it was read.
    virtual bool Fill() = 0;
    // The bytes the decoder keeps for its window.
    virtual size_t WindowBytes() const = 0;

    // A converter for signed 16-bit samples of `channels` channels at `rate`; false, and the
    // reason in FWhyNot, for a layout the mixer cannot convert.
    bool StartConverter(int channels, long rate);
    // The converter's bytes of the engine's format ready to be read.
    int ConvertedBytes() const;
    // Hands decoded samples to the converter; false when it refuses them.
    bool Convert(const void* samples, size_t bytes);
    // The decoder has reached the end: what the converter holds back is let out.
    void FlushConverter();
    // A seek: what the converter holds is dropped, and Read goes on from `frame`.
    void RestartAt(int64_t frame);
    // Raises EGError with the stream's context, naming the file, and `what`.
    [[noreturn]] void Refuse(const std::string& what) const;

    std::FILE* File() const { return FFile.get(); }

    std::string FName;
    int FChannels = 0;
    long FRate = 0;
    // Positions are counted at the rate the file starts with.
    long FFirstRate = 1;
    std::string FWhyNot;
    // The decoder has ended; only what the converter holds is left.
    bool FDecoded = false;

private:
    struct TGClose {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    struct TGFreeConverter {
        void operator()(_SDL_AudioStream* converter) const;
    };

    const char* FContext;
    std::unique_ptr<std::FILE, TGClose> FFile;
    std::unique_ptr<_SDL_AudioStream, TGFreeConverter> FConverter;
    int64_t FPosition = 0;
};

} // namespace qm
