#pragma once

#include "UGSoundStream.h"

#include <filesystem>

namespace qm {

// Whether the platform decodes a compressed music file as it plays, told by its extension: Ogg
// Vorbis and MPEG audio (MP3, MP2, MP1) are; other kinds only the sound card's mixer decodes,
// whole.
bool IsStreamedMusic(const std::filesystem::path& file);

// Opens such a file as a stream. Raises EGError naming the file when it cannot be read or is of
// another kind.
PGSoundStream OpenStreamedMusic(const std::filesystem::path& file);

} // namespace qm
