#pragma once

#include <string>

namespace qm::test {

// An MP3 file of our own making, encoded with LAME at a constant bit rate with its Info tag (which
// tells the encoder's delay and padding, so that decoders cut them): a slow sweep of a tone with
// some noise, `seconds` long, of `channels` channels at `rate` frames a second (a rate of MPEG
// audio, 8000 to 48000 Hz).
std::string MakeToneMp3(double seconds, int channels, int rate, int kilobitsPerSecond = 32);

} // namespace qm::test
