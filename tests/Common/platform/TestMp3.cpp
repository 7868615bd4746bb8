/*
 * Builds an MP3 tone in memory with LAME for tests of compressed music. OpenEncoder sets up a
 * constant-bit-rate encoder, and MakeToneMp3 feeds it generated float samples block by block. It
 * then flushes the encoder and writes the Info tag over the empty first frame. Any LAME failure
 * throws std::runtime_error, and the unique_ptr deleter closes the encoder on every path.
 */
#include "TestMp3.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace qm::test {

namespace {

// Lets unique_ptr call lame_close, so the encoder is closed on return and when an exception is
// thrown.
struct TCloseEncoder {
    void operator()(lame_global_flags* encoder) const { lame_close(encoder); }
};

using PEncoder = std::unique_ptr<lame_global_flags, TCloseEncoder>;

PEncoder OpenEncoder(int channels, int rate, int kilobitsPerSecond) {
    PEncoder encoder(lame_init());
    if (!encoder) {
        throw std::runtime_error("lame_init failed");
    }
    lame_set_num_channels(encoder.get(), channels);
    lame_set_in_samplerate(encoder.get(), rate);
    lame_set_out_samplerate(encoder.get(), rate);
    // Mono for one channel, and joint stereo for anything else.
    lame_set_mode(encoder.get(), channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(encoder.get(), kilobitsPerSecond);
    // The fastest: the test needs a valid file, not a good-sounding one.
    lame_set_quality(encoder.get(), 9);
    // No ID3 tag is written, so the stream starts with the empty first frame, which the later
    // replace at offset 0 relies on.
    lame_set_write_id3tag_automatic(encoder.get(), 0);
    // lame_init_params checks the whole layout, so a rate or bit rate that LAME cannot encode
    // fails here.
    if (lame_init_params(encoder.get()) < 0) {
        throw std::runtime_error("lame_init_params refused the layout");
    }
    return encoder;
}

} // namespace

std::string MakeToneMp3(double seconds, int channels, int rate, int kilobitsPerSecond) {
    constexpr int Block = 4096;
    constexpr double Pi = 3.14159265358979323846;
    PEncoder encoder = OpenEncoder(channels, rate, kilobitsPerSecond);
    // The size LAME asks for at most: 1.25 times the samples and 7200 bytes.
    std::vector<unsigned char> out(Block * 5 / 4 + 7200);
    std::vector<float> left(Block), right(Block);
    std::string bytes;
    // For example, 2.5 seconds at 44100 Hz gives 110250 frames: 26 full blocks of 4096 and a last
    // block of 3754.
    const auto frames = static_cast<int64_t>(seconds * rate);
    // A fixed seed makes the hiss, and so the file, the same on every run.
    uint32_t noise = 12345;
    double phase = 0;
    for (int64_t at = 0; at < frames; at += Block) {
        const int count = static_cast<int>(std::min<int64_t>(Block, frames - at));
        for (int i = 0; i < count; ++i) {
            // A tone gliding between 200 and 1000 Hz every ten seconds.
            const double t = static_cast<double>(at + i) / rate;
            // The frequency is 600 + 400 sin(2πt/10): 600 Hz at t = 0 and 1000 Hz at t = 2.5 s. At
            // 600 Hz and 44100 Hz the phase advances about 0.085 radians per frame.
            phase += 2 * Pi * (600 + 400 * std::sin(2 * Pi * t / 10)) / rate;
            noise = noise * 1664525u + 1013904223u;
            // The top 24 bits scaled to [0, 1), centred and multiplied by 0.05 give hiss within
            // ±0.025.
            const double hiss = (static_cast<double>(noise >> 8) / double(1u << 24) - 0.5) * 0.05;
            left[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(phase) + hiss);
            // The right channel runs one radian ahead of the left, so the two channels differ.
            right[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(phase + 1) + hiss);
        }
        const int written = lame_encode_buffer_ieee_float(encoder.get(), left.data(), right.data(), count,
                                                          out.data(), static_cast<int>(out.size()));
        if (written < 0) {
            throw std::runtime_error("lame_encode_buffer_ieee_float failed");
        }
        bytes.append(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(written));
    }
    const int flushed = lame_encode_flush(encoder.get(), out.data(), static_cast<int>(out.size()));
    if (flushed < 0) {
        throw std::runtime_error("lame_encode_flush failed");
    }
    bytes.append(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(flushed));
    // The first frame was left empty for the Info tag, which is known now.
    const size_t tag = lame_get_lametag_frame(encoder.get(), out.data(), out.size());
    // A result larger than the buffer means LAME needed more space. A result larger than the
    // stream would run past the encoded bytes.
    if (tag > out.size() || tag > bytes.size()) {
        throw std::runtime_error("lame_get_lametag_frame failed");
    }
    bytes.replace(0, tag, reinterpret_cast<const char*>(out.data()), tag);
    return bytes;
}

} // namespace qm::test
