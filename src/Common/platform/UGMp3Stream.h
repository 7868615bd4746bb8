#pragma once

#include "UGConvertingStream.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct mpg123_handle_struct;

namespace qm {

// An MPEG audio file (MP3, and layers 1 and 2 alike) played as a stream: decoded by libmpg123
// from the disk a window at a time as it is asked for, and converted to the engine's format as
// the Ogg Vorbis stream converts, so a long file holds no more than a window of it whatever its
// headers say about its length.
class TGMp3Stream : public TGConvertingStream {
public:
    // Reads the file's headers and decodes its first window; raises EGError naming `name` when it
    // is no MPEG audio file, holds no sound or a layout the mixer cannot convert.
    TGMp3Stream(const std::filesystem::path& file, const std::string& name);
    ~TGMp3Stream() override;

    bool Seek(int64_t frame) override;

private:
    struct TGDeleteDecoder {
        void operator()(mpg123_handle_struct* decoder) const;
    };
    bool Fill() override;
    size_t WindowBytes() const override { return FWindow.capacity(); }
    // Takes the layout the decoder gives now and makes its converter; false, and the reason in
    // FWhyNot, for a layout the mixer cannot convert.
    bool StartLayout();
    // Decodes the next window into the converter; false at the end of the sound or at damage.
    bool DecodeWindow();

    std::unique_ptr<mpg123_handle_struct, TGDeleteDecoder> FDecoder;
    // The decoder moved to another layout: what the old converter holds plays out first.
    bool FLayoutChanged = false;
    // Windows in a row that gave no sound: a decoder that keeps giving nothing has ended.
    int FEmptyWindows = 0;
    std::vector<unsigned char> FWindow;
};

} // namespace qm
