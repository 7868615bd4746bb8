/*
 * Picks a streaming decoder for a music file by its extension alone, compared without regard to
 * case: ".ogg" opens an Ogg Vorbis stream, and ".mp3", ".mp2" and ".mp1" open an MPEG audio
 * stream. IsStreamedMusic and OpenStreamedMusic share the same tests, so any file the first
 * accepts the second opens.
 */
#include "UGMusicStreams.h"

#include "UGError.h"
#include "UGMp3Stream.h"
#include "UGOggStream.h"
#include "UGStrings.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace qm {

namespace {

bool IsOggName(const std::filesystem::path& file) {
    return EqualsNoCase(file.extension().string(), ".ogg");
}

// ".MP2" matches as well as ".mp2"; a file with no extension gives an empty string and matches
// none.
bool IsMpegAudioName(const std::filesystem::path& file) {
    static const char* const Extensions[] = {".mp3", ".mp2", ".mp1"};
    const std::string extension = file.extension().string();
    return std::any_of(std::begin(Extensions), std::end(Extensions),
                       [&](const char* known) { return EqualsNoCase(extension, known); });
}

} // namespace

bool IsStreamedMusic(const std::filesystem::path& file) {
    return IsOggName(file) || IsMpegAudioName(file);
}

PGSoundStream OpenStreamedMusic(const std::filesystem::path& file) {
    // Only the file name, not the whole path, goes to the stream for its error messages.
    const std::string name = file.filename().string();
    if (IsOggName(file)) {
        return std::make_shared<TGOggStream>(file, name);
    }
    if (IsMpegAudioName(file)) {
        return std::make_shared<TGMp3Stream>(file, name);
    }
    // Reached only when IsStreamedMusic would have said false for the same path.
    throw EGError("OpenStreamedMusic",
                  Format("\"%s\": only Ogg Vorbis and MPEG audio files play as streams", name.c_str()));
}

} // namespace qm
