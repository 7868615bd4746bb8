/*
 * Provides the part shared by the compressed-music streams. It opens the file, owns an SDL audio
 * stream that converts signed 16-bit samples of the file's layout to the engine's channels and
 * rate, and counts the frames read. A decoder constructs this base, calls StartConverter once it
 * knows the layout, and in Fill passes decoded samples to Convert, calling FlushConverter at the
 * end. A seek calls RestartAt. Read takes converted frames out and calls Fill whenever it needs
 * more.
 */
#include "UGConvertingStream.h"

#include "UGAudioOutput.h"
#include "UGError.h"
#include "UGStrings.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qm {

namespace {

// The bytes of one engine frame: one 16-bit sample per channel, so 4 bytes with two channels.
constexpr int EngineFrameBytes = AudioChannels * static_cast<int>(sizeof(int16_t));

} // namespace

void TGConvertingStream::TGFreeConverter::operator()(_SDL_AudioStream* converter) const {
    SDL_FreeAudioStream(converter);
}

TGConvertingStream::TGConvertingStream(const std::filesystem::path& file, const std::string& name,
                                       const char* context)
    : FName(name), FContext(context), FFile(std::fopen(file.c_str(), "rb")) {
    if (!FFile) {
        // Refuse throws, so a stream whose file cannot be opened is never constructed.
        Refuse(Format("cannot open: %s", std::strerror(errno)));
    }
}

TGConvertingStream::~TGConvertingStream() = default;

void TGConvertingStream::Refuse(const std::string& what) const {
    throw EGError(FContext, Format("\"%s\": %s", FName.c_str(), what.c_str()));
}

bool TGConvertingStream::StartConverter(int channels, long rate) {
    // The converter of the mixer: signed 16-bit samples of the file's layout to the engine's.
    FConverter.reset(SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(std::clamp(channels, 0, 255)),
                                        static_cast<int>(rate), AUDIO_S16SYS, AudioChannels, AudioRate));
    if (!FConverter) {
        FWhyNot = Format("%d channels at %ld Hz cannot be converted: %s", channels, rate, SDL_GetError());
        return false;
    }
    // The layout is stored only on success, so a failed start leaves the previous values in place.
    FChannels = channels;
    FRate = rate;
    return true;
}

int TGConvertingStream::ConvertedBytes() const {
    // Returns 0 with no converter, so BufferedBytes counts nothing before StartConverter.
    return FConverter ? SDL_AudioStreamAvailable(FConverter.get()) : 0;
}

bool TGConvertingStream::Convert(const void* samples, size_t bytes) {
    return SDL_AudioStreamPut(FConverter.get(), samples, static_cast<int>(bytes)) == 0;
}

void TGConvertingStream::FlushConverter() {
    SDL_AudioStreamFlush(FConverter.get());
}

void TGConvertingStream::RestartAt(int64_t frame) {
    SDL_AudioStreamClear(FConverter.get());
    FDecoded = false;
    FPosition = frame;
}

size_t TGConvertingStream::BufferedBytes() const {
    // The max turns SDL's negative error result into 0.
    return WindowBytes() + static_cast<size_t>(std::max(ConvertedBytes(), 0));
}

int64_t TGConvertingStream::Read(int16_t* out, int64_t frames) {
    int64_t done = 0;
    // Only whole engine frames are read. For example, asked for 1024 frames with 600 converted,
    // the first pass takes 600 and Fill runs again for the rest. A read that yields nothing ends
    // the loop early.
    while (done < frames && Fill()) {
        const int64_t available = ConvertedBytes() / EngineFrameBytes;
        const int64_t count = std::min(available, frames - done);
        const int got = SDL_AudioStreamGet(FConverter.get(), out + done * AudioChannels,
                                           static_cast<int>(count * EngineFrameBytes));
        if (got <= 0) {
            break;
        }
        done += got / EngineFrameBytes;
    }
    FPosition += done;
    return done;
}

} // namespace qm
