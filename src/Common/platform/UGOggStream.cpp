#include "UGOggStream.h"

#include "UGAudioOutput.h"
#include "UGError.h"
#include "UGStrings.h"

#include <SDL.h>

#include <algorithm>

namespace qm {

namespace {

constexpr int BytesPerSample = static_cast<int>(sizeof(int16_t));
constexpr int OutputFrameBytes = AudioChannels * BytesPerSample;
// Frames decoded in one window, as many as the mixer decodes at a time when it decodes a file
// whole, so that both hand the converter the same pieces.
constexpr int WindowFrames = 1024;
// A file slower than this decodes smaller windows, so that a window never converts to more than
// about WindowFrames * AudioRate / SlowRate frames, however slow the file claims to be.
constexpr long SlowRate = 8000;
// SDL converts rates up to this one; a file that claims more is damaged.
constexpr long MaxRate = 384000;
// The decoder writes samples in the byte order of this machine, as the converter reads them.
constexpr int HostIsBigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;

size_t ReadFile(void* into, size_t size, size_t count, void* file) {
    return std::fread(into, size, count, static_cast<std::FILE*>(file));
}

int SeekFile(void* file, ogg_int64_t offset, int whence) {
    return std::fseek(static_cast<std::FILE*>(file), static_cast<long>(offset), whence);
}

long TellFile(void* file) {
    return std::ftell(static_cast<std::FILE*>(file));
}

// The file is closed by the stream, not by the decoder.
constexpr ov_callbacks FileCallbacks = {ReadFile, SeekFile, nullptr, TellFile};

int FramesAWindow(long rate) {
    return static_cast<int>(std::clamp<long>(WindowFrames * rate / SlowRate, 1, WindowFrames));
}

} // namespace

TGOggStream::TGOggStream(const std::filesystem::path& file, const std::string& name)
    : TGConvertingStream(file, name, "TGOggStream") {
    const int opened = ov_open_callbacks(File(), &FVorbis, nullptr, 0, FileCallbacks);
    if (opened != 0) {
        Refuse(Format("not an Ogg Vorbis file (error %d)", opened));
    }
    try {
        if (!StartSection()) {
            Refuse(FWhyNot);
        }
        const ogg_int64_t total = ov_pcm_total(&FVorbis, -1);
        FInputFrames = total > 0 ? total : 0;
        FFirstRate = FRate;
    } catch (...) {
        ov_clear(&FVorbis);
        throw;
    }
}

TGOggStream::~TGOggStream() {
    ov_clear(&FVorbis);
}

bool TGOggStream::StartSection() {
    const vorbis_info* info = ov_info(&FVorbis, -1);
    if (!info || info->channels < 1 || info->rate < 1 || info->rate > MaxRate) {
        FWhyNot = "a section has no channels or a rate out of range";
        return false;
    }
    return StartConverter(info->channels, info->rate);
}

bool TGOggStream::DecodeWindow() {
    FWindow.resize(static_cast<size_t>(FramesAWindow(FRate)) * FChannels * BytesPerSample);
    int section = FSection;
    const long bytes = ov_read(&FVorbis, FWindow.data(), static_cast<int>(FWindow.size()), HostIsBigEndian,
                               BytesPerSample, 1, &section);
    if (bytes < 0) {
        // Damage in the middle of the file: the sound ends here, as it does for the mixer.
        return false;
    }
    if (section != FSection) {
        FSection = section;
        // A chained file may change its layout from one section to the next.
        const vorbis_info* info = ov_info(&FVorbis, -1);
        if (!info || info->channels != FChannels || info->rate != FRate) {
            FlushConverter();
            if (!StartSection()) {
                return false;
            }
        }
    }
    if (bytes == 0) {
        FlushConverter();
        return false;
    }
    return Convert(FWindow.data(), static_cast<size_t>(bytes));
}

bool TGOggStream::Fill() {
    while (ConvertedBytes() < OutputFrameBytes) {
        if (FDecoded) {
            return false;
        }
        if (!DecodeWindow()) {
            FDecoded = true;
        }
    }
    return true;
}

int64_t TGOggStream::OutputFrames(int64_t inputFrames) const {
    return static_cast<int64_t>(static_cast<long double>(inputFrames) * AudioRate / FFirstRate);
}

bool TGOggStream::Seek(int64_t frame) {
    if (frame < 0 || frame > OutputFrames(FInputFrames)) {
        return false;
    }
    const auto input = static_cast<ogg_int64_t>(static_cast<long double>(frame) * FFirstRate / AudioRate);
    if (ov_pcm_seek(&FVorbis, input) != 0) {
        return false;
    }
    RestartAt(frame);
    // The next window tells the section it comes from, which may have another layout.
    FSection = -1;
    return true;
}

} // namespace qm
