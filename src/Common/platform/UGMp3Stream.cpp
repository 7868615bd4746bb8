#include "UGMp3Stream.h"

#include "UGAudioOutput.h"
#include "UGError.h"
#include "UGStrings.h"

#include <SDL.h>
#include <mpg123.h>

#include <algorithm>

namespace qm {

namespace {

// The names differ from those of the other streams' units, with which this one may share a unity batch.
constexpr int EngineFrameBytes = AudioChannels * static_cast<int>(sizeof(int16_t));
// Bytes decoded in one window, as many as the mixer decodes at a time when it decodes a file
// whole, so that both hand the converter the same pieces. The rates of MPEG audio are 8000 Hz at
// the least, so a window never converts to more than about 11,000 frames.
constexpr size_t DecodeWindowBytes = 4096;
// Reads that give nothing, one after another, before a decoder is taken to have ended.
constexpr int MaxEmptyWindows = 64;

ssize_t ReadFromFile(void* file, void* into, size_t bytes) {
    auto* stream = static_cast<std::FILE*>(file);
    const size_t got = std::fread(into, 1, bytes, stream);
    return got == 0 && std::ferror(stream) ? -1 : static_cast<ssize_t>(got);
}

off_t SeekInFile(void* file, off_t offset, int whence) {
    auto* stream = static_cast<std::FILE*>(file);
    return fseeko(stream, offset, whence) == 0 ? ftello(stream) : -1;
}

// Signed 16-bit samples at the file's own rate and channels, as the mixer asks the decoder for
// them: libmpg123 neither resamples nor mixes down, the converter does.
void AskForFileLayout(mpg123_handle* decoder) {
    mpg123_format_none(decoder);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i) {
        mpg123_format(decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
}

} // namespace

void TGMp3Stream::TGDeleteDecoder::operator()(mpg123_handle_struct* decoder) const {
    mpg123_delete(decoder);
}

TGMp3Stream::TGMp3Stream(const std::filesystem::path& file, const std::string& name)
    : TGConvertingStream(file, name, "TGMp3Stream") {
    // Sets up the decoder's tables once for the process (a call that older versions need).
    static const int ready = mpg123_init();
    int error = ready;
    if (error == MPG123_OK) {
        FDecoder.reset(mpg123_new(nullptr, &error));
    }
    if (!FDecoder) {
        Refuse(Format("no MPEG audio decoder: %s", mpg123_plain_strerror(error)));
    }
    mpg123_handle* decoder = FDecoder.get();
    // Damage is reported by the engine, once; tags are skipped unread, so a file cannot make the
    // decoder hold a tag of hundreds of megabytes.
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2, 0);
    AskForFileLayout(decoder);
    // The file is closed by the stream, not by the decoder.
    mpg123_replace_reader_handle(decoder, ReadFromFile, SeekInFile, nullptr);
    error = mpg123_open_handle(decoder, File());
    if (error != MPG123_OK) {
        Refuse(Format("cannot be read: %s", mpg123_strerror(decoder)));
    }
    if (!StartLayout()) {
        Refuse(FWhyNot);
    }
    FFirstRate = FRate;
    // The first window is decoded now, so that a file without a frame of sound is reported when
    // it is opened rather than playing silence.
    if (!Fill()) {
        Refuse(FWhyNot.empty() ? "not an MPEG audio file: it holds no frame of sound" : FWhyNot);
    }
}

TGMp3Stream::~TGMp3Stream() = default;

bool TGMp3Stream::StartLayout() {
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(FDecoder.get(), &rate, &channels, &encoding) != MPG123_OK) {
        FWhyNot = Format("not an MPEG audio file: %s", mpg123_strerror(FDecoder.get()));
        return false;
    }
    if (encoding != MPG123_ENC_SIGNED_16) {
        FWhyNot =
            Format("%d channels at %ld Hz in encoding %d cannot be converted", channels, rate, encoding);
        return false;
    }
    return StartConverter(channels, rate);
}

bool TGMp3Stream::DecodeWindow() {
    FWindow.resize(DecodeWindowBytes);
    size_t bytes = 0;
    const int result = mpg123_read(FDecoder.get(), FWindow.data(), FWindow.size(), &bytes);
    if (bytes > 0 && !Convert(FWindow.data(), bytes)) {
        return false;
    }
    FEmptyWindows = bytes > 0 ? 0 : FEmptyWindows + 1;
    const bool goesOn = result == MPG123_OK || result == MPG123_NEW_FORMAT;
    if (!goesOn || FEmptyWindows >= MaxEmptyWindows) {
        // The end of the file, or damage the decoder cannot get past: the sound ends here, as it
        // does for the mixer.
        FlushConverter();
        return false;
    }
    if (result == MPG123_NEW_FORMAT) {
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        mpg123_getformat(FDecoder.get(), &rate, &channels, &encoding);
        if (rate != FRate || channels != FChannels) {
            // Joined files may change their layout: what the old layout left plays out first.
            FlushConverter();
            FLayoutChanged = true;
        }
    }
    return true;
}

bool TGMp3Stream::Fill() {
    while (ConvertedBytes() < EngineFrameBytes) {
        if (FDecoded) {
            return false;
        }
        if (FLayoutChanged) {
            FLayoutChanged = false;
            FDecoded = !StartLayout();
        } else if (!DecodeWindow()) {
            FDecoded = true;
        }
    }
    return true;
}

bool TGMp3Stream::Seek(int64_t frame) {
    if (frame < 0) {
        return false;
    }
    mpg123_handle* decoder = FDecoder.get();
    const auto input = static_cast<off_t>(static_cast<long double>(frame) * FFirstRate / AudioRate);
    const off_t before = mpg123_tell(decoder);
    if (mpg123_seek(decoder, input, SEEK_SET) != input) {
        // Beyond the end of the sound (which the headers may not tell) or damage on the way:
        // the stream goes on from where it was.
        if (before >= 0) {
            mpg123_seek(decoder, before, SEEK_SET);
        }
        return false;
    }
    RestartAt(frame);
    // The layout of the place moved to is the decoder's from now on.
    FLayoutChanged = true;
    FEmptyWindows = 0;
    return true;
}

} // namespace qm
