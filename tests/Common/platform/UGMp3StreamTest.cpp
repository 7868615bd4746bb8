#include "CompressedMusicTest.h"
#include "TestHelpers.h"
#include "TestMp3.h"
#include "TestOgg.h"
#include "UGSDLAudioOutput.h"
#include "UGStrings.h"

#include <gtest/gtest.h>
#include <mpg123.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace qm {
namespace {

using test::TSoundRig;

// What libmpg123 decodes from a file in one go, as 16-bit samples at the file's own rate.
struct TWholeMp3 {
    std::vector<int16_t> Samples;
    long Rate = 0;
    int Channels = 0;
    int64_t Frames() const { return Channels ? static_cast<int64_t>(Samples.size()) / Channels : 0; }
};

TWholeMp3 DecodeWhole(const std::filesystem::path& file) {
    struct TDelete {
        void operator()(mpg123_handle* decoder) const { mpg123_delete(decoder); }
    };
    std::unique_ptr<mpg123_handle, TDelete> decoder(mpg123_new(nullptr, nullptr));
    mpg123_param(decoder.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(decoder.get());
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i) {
        mpg123_format(decoder.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    TWholeMp3 whole;
    int encoding = 0;
    if (mpg123_open(decoder.get(), file.c_str()) != MPG123_OK ||
        mpg123_getformat(decoder.get(), &whole.Rate, &whole.Channels, &encoding) != MPG123_OK) {
        ADD_FAILURE() << "libmpg123 cannot read " << file;
        return whole;
    }
    std::vector<int16_t> window(16384);
    for (;;) {
        size_t bytes = 0;
        const int result = mpg123_read(decoder.get(), window.data(), window.size() * sizeof(int16_t), &bytes);
        whole.Samples.insert(whole.Samples.end(), window.begin(),
                             window.begin() + static_cast<std::ptrdiff_t>(bytes / sizeof(int16_t)));
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
            return whole;
        }
    }
}

class Mp3Music : public test::CompressedMusicTest {};

bool SameFrom(const std::vector<int16_t>& samples, const std::vector<int16_t>& whole, int64_t fromFrame) {
    const auto from = static_cast<size_t>(fromFrame * AudioChannels);
    return from + samples.size() <= whole.size() &&
           std::equal(samples.begin(), samples.end(), whole.begin() + static_cast<std::ptrdiff_t>(from));
}

// Three minutes of music would be 32 MB decoded whole. Played, the engine holds a window of it
// however long it plays, and what it plays is libmpg123's whole decode sample for sample: from
// the start, after moving into the middle and after moving back to the start.
TEST_F(Mp3Music, LongMusicHoldsAWindowAndSoundsAsTheWholeDecode) {
    auto owner = Rig("long.mp3", test::MakeToneMp3(180.0, 2, AudioRate));
    TSoundRig* rig = owner.get();
    const TWholeMp3 whole = DecodeWhole(rig->Folder.Path() / "long.mp3");
    ASSERT_EQ(whole.Rate, AudioRate);
    ASSERT_EQ(whole.Channels, AudioChannels);
    ASSERT_GT(whole.Frames(), 179 * AudioRate);

    constexpr size_t Bound = 256u << 10;
    rig->Engine->PlayMusic("Song", true, 0.0, false, -1);
    rig->Run(5.0);
    EXPECT_GT(rig->RecordedRms(0.0, 5.0), 1000.0);
    for (int minute = 0; minute < 2; ++minute) {
        rig->Run(60.0);
        EXPECT_LE(rig->Engine->HeldMusicBytes(), Bound) << "minute " << minute;
    }
    EXPECT_TRUE(SameFrom(rig->Recording, whole.Samples, 0));

    for (const int64_t frame : {int64_t(90) * AudioRate + 12345, int64_t(0)}) {
        SCOPED_TRACE(frame);
        rig->Engine->SetMusicPosition(frame);
        rig->Recording.clear();
        rig->Run(3.0);
        EXPECT_TRUE(SameFrom(rig->Recording, whole.Samples, frame));
        EXPECT_LE(rig->Engine->HeldMusicBytes(), Bound);
    }
}

// Files of another layout are converted as the mixer converts its own whole decode of them: to
// the same length, and where the rate changes, to the same samples or their next neighbour (the
// converter rounds a little differently where the pieces it is handed end).
TEST_F(Mp3Music, OtherLayoutsConvertAsTheWholeDecode) {
    struct TLayout {
        int Channels;
        int Rate;
    };
    for (const TLayout layout : {TLayout{1, 22050}, TLayout{2, 48000}, TLayout{1, 8000}, TLayout{1, 44100}}) {
        SCOPED_TRACE(Format("%d channels at %d Hz", layout.Channels, layout.Rate));
        auto rig = Rig("song.mp3", test::MakeToneMp3(3.0, layout.Channels, layout.Rate));
        PGPcm mixer = Card->DecodeStream(rig->Folder.Path() / "song.mp3");
        ASSERT_GT(mixer->Frames(), 2 * AudioRate);
        rig->Engine->PlayMusic("Song", false, 0.0, false, -1);
        rig->Run(4.0);
        const std::vector<int16_t>& played = rig->Recording;
        const auto length = static_cast<std::ptrdiff_t>(mixer->Samples.size());
        ASSERT_GE(played.size(), mixer->Samples.size());
        EXPECT_TRUE(std::equal(mixer->Samples.begin(), mixer->Samples.end(), played.begin(),
                               [](int16_t a, int16_t b) { return std::abs(a - b) <= 1; }));
        EXPECT_TRUE(std::all_of(played.begin() + length, played.end(), [](int16_t s) { return s == 0; }));
        const double end = static_cast<double>(mixer->Frames()) / AudioRate;
        EXPECT_GT(rig->RecordedRms(end - 0.1, end), 1000.0);
        EXPECT_FALSE(rig->Engine->IsMusicPlaying());
    }
}

// A file that is no MPEG audio, or is cut before its first frame of sound, is reported once,
// naming it, and its music is silent; playing it again reports nothing more.
TEST_F(Mp3Music, DamagedFilesAreReportedOnceAndSilent) {
    const std::string good = test::MakeToneMp3(2.0, 2, AudioRate);
    std::string noise(65536, '\0');
    uint32_t state = 99;
    for (char& byte : noise) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    // A tag that claims a quarter of a gigabyte and ends the file.
    const std::string hugeTag = std::string("ID3\x04\x00\x00\x7f\x7f\x7f\x7f", 10) + "short";
    const std::string cases[] = {"",    "nothing",          test::MakeToneOgg(1.0, 2, AudioRate),
                                 noise, good.substr(0, 60), hugeTag};
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        auto rig = Rig("bad.mp3", bytes);
        rig->Engine->PlayMusic("Song", true, 0.0, false, -1);
        rig->Run(0.5);
        rig->Engine->PlayMusic("Song", true, 0.0, false, -1);
        rig->Run(0.5);
        ASSERT_EQ(rig->Engine->LoadProblems().size(), 1u);
        EXPECT_NE(rig->Engine->LoadProblems()[0].Text.find("\"bad.mp3\""), std::string::npos)
            << rig->Engine->LoadProblems()[0].Text;
        EXPECT_EQ(rig->RecordedRms(0.0, 1.0), 0.0);
    }
}

// A file cut in the middle of its sound plays what it holds and ends there, as libmpg123's whole
// decode of it does; a looping track plays its sound again and again from the start.
TEST_F(Mp3Music, CutAndLoopingFilesPlayAsTheWholeDecode) {
    const std::string good = test::MakeToneMp3(4.0, 2, AudioRate);
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        auto rig = Rig("cut.mp3", good.substr(0, good.size() / 2));
        const TWholeMp3 whole = DecodeWhole(rig->Folder.Path() / "cut.mp3");
        ASSERT_GT(whole.Frames(), AudioRate);
        ASSERT_LT(whole.Frames(), 3 * AudioRate);
        rig->Engine->PlayMusic("Song", loop, 0.0, false, -1);
        rig->Run(7.0);
        const std::vector<int16_t>& played = rig->Recording;
        const size_t length = whole.Samples.size();
        const size_t repeats = loop ? played.size() / length : 1;
        ASSERT_GE(repeats, loop ? 2u : 1u);
        for (size_t repeat = 0; repeat < repeats; ++repeat) {
            EXPECT_TRUE(std::equal(whole.Samples.begin(), whole.Samples.end(),
                                   played.begin() + static_cast<std::ptrdiff_t>(repeat * length)))
                << "repeat " << repeat;
        }
        if (loop) {
            EXPECT_TRUE(rig->Engine->IsMusicPlaying());
        } else {
            EXPECT_TRUE(std::all_of(played.begin() + static_cast<std::ptrdiff_t>(length), played.end(),
                                    [](int16_t s) { return s == 0; }));
            EXPECT_FALSE(rig->Engine->IsMusicPlaying());
        }
        EXPECT_TRUE(rig->Engine->LoadProblems().empty());
    }
}

} // namespace
} // namespace qm
