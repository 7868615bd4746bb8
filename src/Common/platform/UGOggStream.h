#pragma once

#include "UGConvertingStream.h"

#include <filesystem>
#include <string>
#include <vector>

// The file is read through callbacks of our own.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace qm {

// An Ogg Vorbis file played as a stream: decoded from the disk a window at a time as it is asked
// for, and converted to the engine's format as the mixer converts a file it decodes whole, so
// the two give the same samples and a long file holds no more than a window of them.
class TGOggStream : public TGConvertingStream {
public:
    // Reads the file's headers; raises EGError naming `name` when it is no Ogg Vorbis file or
    // holds a format the mixer cannot convert.
    TGOggStream(const std::filesystem::path& file, const std::string& name);
    ~TGOggStream() override;

    bool Seek(int64_t frame) override;

private:
    bool Fill() override;
    size_t WindowBytes() const override { return FWindow.capacity(); }
    // Takes the layout of the section being decoded and makes its converter; false, and the
    // reason in FWhyNot, for a layout the mixer cannot convert.
    bool StartSection();
    // Decodes the next window into the converter; false at the end of the sound or at damage.
    bool DecodeWindow();
    // The frames of the engine's format that `inputFrames` frames of the file make.
    int64_t OutputFrames(int64_t inputFrames) const;

    OggVorbis_File FVorbis{};
    int FSection = 0;
    int64_t FInputFrames = 0;
    std::vector<char> FWindow;
};

} // namespace qm
