#pragma once

// What the music harnesses check of a stream made from any bytes: read a window at a time and
// moved about as the game does, reading ends in whole frames, never writes more than asked, the
// stream's position counts what it wrote, and the stream holds a window, not the sound.
#include "UGAudioOutput.h"

#include <cstdint>
#include <vector>

namespace qm::fuzz {

template <class TStream> void PlayAndMoveAbout(TStream& stream) {
    // A minute's worth at most: a file may claim to play for hours.
    constexpr int64_t Cap = int64_t(AudioRate) * 60;
    constexpr int64_t Ask = 4096;
    std::vector<int16_t> buffer(size_t(Ask) * AudioChannels);
    auto readAll = [&](int64_t limit) {
        int64_t total = 0;
        while (total < limit) {
            const int64_t before = stream.Position();
            const int64_t count = stream.Read(buffer.data(), Ask);
            if (count < 0 || count > Ask || stream.Position() != before + count) {
                __builtin_trap();
            }
            if (count == 0) {
                break;
            }
            total += count;
        }
        return total;
    };
    const int64_t played = readAll(Cap);
    if (stream.Seek(played / 2)) {
        if (stream.Position() != played / 2) {
            __builtin_trap();
        }
        readAll(Ask * 4);
    }
    // A damaged file may refuse to move (a looping track then ends); one that moves is there.
    if (stream.Seek(0)) {
        if (stream.Position() != 0) {
            __builtin_trap();
        }
        readAll(Ask * 4);
    }
    if (stream.BufferedBytes() > (size_t(4) << 20)) {
        __builtin_trap();
    }
}

} // namespace qm::fuzz
