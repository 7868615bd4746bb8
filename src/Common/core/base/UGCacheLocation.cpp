/*
 * Finds and writes cache files in one of two places: beside their source, or at the same
 * data-relative path under a per-user cache folder. The constructor canonicalises both folders
 * once, so MirrorOf only has to compare paths lexically. FindCurrent and Refresh read in the order
 * beside-then-mirror. WritePath and Write prefer beside when its folder passes the writable check,
 * and Write falls back to the mirror when that write fails. Write failures are caught in TryWrite
 * and returned as text in TWriteResult.
 */
#include "UGCacheLocation.h"

#include "UGError.h"
#include "UGFileSystem.h"

#include <cstdlib>
#include <unistd.h>

namespace qm {

namespace {

// Normalised and absolute, so that a cache path can be taken apart relative to the data folder
// whatever form the caller gave either in.
fs::path Canonical(const fs::path& path) {
    // If fs::absolute fails, the given path is only normalised. For example, "data/./maps/../a"
    // with working folder /g becomes /g/data/a.
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    return (ec ? path : absolute).lexically_normal();
}

// `relative` comes from lexically_relative. It is empty when the paths share no root, and it
// starts with ".." when the path climbs out. For example, /g/other/x against /g/data gives
// "../other/x", which is rejected.
bool IsInside(const fs::path& relative) {
    return !relative.empty() && *relative.begin() != ".." && !relative.is_absolute();
}

} // namespace

fs::path DefaultCacheFolder() {
    // A relative value is invalid by the XDG rules and ignored like an empty one.
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    // Checking only the first byte also rejects an empty variable.
    if (cacheHome && *cacheHome == '/') {
        return fs::path(cacheHome) / "Quillmark2";
    }
    const char* home = std::getenv("HOME");
    if (home && *home) {
        return fs::path(home) / ".cache" / "Quillmark2";
    }
    // An empty result is what the constructor and MirrorOf read as "no mirror".
    return fs::path();
}

bool IsFolderWritable(const fs::path& folder) {
    // A bare file name has an empty parent path, which stands for the working folder.
    return ::access((folder.empty() ? fs::path(".") : folder).c_str(), W_OK) == 0;
}

bool IsNotOlderThan(const fs::path& cache, const fs::path& source) {
    std::error_code ec;
    fs::file_time_type cacheTime = fs::last_write_time(cache, ec);
    // A missing or unreadable cache counts as not current. Equal times count as current.
    if (ec) {
        return false;
    }
    fs::file_time_type sourceTime = fs::last_write_time(source, ec);
    return !ec && cacheTime >= sourceTime;
}

// Empty folders stay empty rather than being canonicalised, so MirrorOf still sees that no mirror
// exists.
TGCacheLocation::TGCacheLocation(fs::path dataFolder, fs::path cacheFolder, TWritableCheck writable)
    : FDataFolder(dataFolder.empty() ? fs::path() : Canonical(dataFolder)),
      FCacheFolder(cacheFolder.empty() ? fs::path() : Canonical(cacheFolder)),
      FWritable(std::move(writable)) {}

fs::path TGCacheLocation::MirrorOf(const fs::path& besideSource) const {
    if (FCacheFolder.empty() || FDataFolder.empty()) {
        return fs::path();
    }
    // The argument is canonicalised the same way as FDataFolder, so both sides compare in one
    // form. With data /g/data, cache /c and working folder /g, "data/maps/a.bin" gives
    // "maps/a.bin", and the mirror is /c/maps/a.bin.
    fs::path relative = Canonical(besideSource).lexically_relative(FDataFolder);
    return IsInside(relative) ? FCacheFolder / relative : fs::path();
}

std::optional<fs::path>
TGCacheLocation::FindCurrent(const fs::path& besideSource,
                             const std::function<bool(const fs::path& cache)>& isCurrent) const {
    std::error_code ec;
    // Only the beside candidate is resolved without regard to case. A status error counts as "not
    // a file", so the next candidate is tried.
    for (const fs::path& candidate : {ResolveNoCase(besideSource), MirrorOf(besideSource)}) {
        if (!candidate.empty() && fs::is_regular_file(candidate, ec) && isCurrent(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<fs::path> TGCacheLocation::FindCurrent(const fs::path& besideSource,
                                                     const fs::path& source) const {
    return FindCurrent(besideSource, [&](const fs::path& cache) { return IsNotOlderThan(cache, source); });
}

bool TGCacheLocation::Writable(const fs::path& folder) const {
    // An injected check fully replaces access(2).
    return FWritable ? FWritable(folder) : IsFolderWritable(folder);
}

fs::path TGCacheLocation::WritePath(const fs::path& besideSource) const {
    fs::path beside = ResolveNoCase(besideSource);
    // The beside folder is tested after case resolution, so an existing differently-cased folder
    // is the one judged.
    if (Writable(beside.parent_path())) {
        return beside;
    }
    return MirrorOf(besideSource);
}

// Missing folders are created first. An EGError already names the file, while other exceptions get
// the file name prepended. On success `error` is left as it was.
bool TGCacheLocation::TryWrite(const fs::path& file, const std::string& bytes, std::string& error) {
    try {
        CreateFolders(file.parent_path(), fs::perms::owner_all);
        WriteFileAtomic(file, bytes, TGFileAccess::Shared);
        return true;
    } catch (const EGError& failure) {
        error = failure.what();
    } catch (const std::exception& failure) {
        error = "Cannot write file \"" + file.string() + "\". " + failure.what();
    }
    return false;
}

TGCacheLocation::TWriteResult TGCacheLocation::Write(const fs::path& besideSource,
                                                     const std::string& bytes) const {
    TWriteResult result;
    fs::path first = WritePath(besideSource);
    if (first.empty()) {
        result.Error = "No writable place for the cache \"" + besideSource.string() + "\"";
        return result;
    }
    if (TryWrite(first, bytes, result.Error)) {
        result.Written = first;
        return result;
    }
    fs::path mirror = MirrorOf(besideSource);
    // `mirror != first` limits the second try to the case where the first attempt was beside the
    // source. If the mirror write succeeds, Error still holds the beside failure.
    if (!mirror.empty() && mirror != first && TryWrite(mirror, bytes, result.Error)) {
        result.Written = mirror;
    }
    return result;
}

TGCacheLocation::TWriteResult TGCacheLocation::Refresh(const fs::path& besideSource,
                                                       const std::string& bytes) const {
    auto holdsThese = [&](const fs::path& cache) {
        std::error_code ec;
        // Comparing sizes first avoids reading a file that cannot match. On a size error,
        // file_size returns -1 and `ec` is set, so the result is false either way.
        if (fs::file_size(cache, ec) != bytes.size() || ec) {
            return false;
        }
        try {
            return ReadWholeFile(cache) == bytes;
        } catch (const EGError&) {
            return false;
        }
    };
    // A match is reported without any write, so its modification time stays unchanged too.
    if (std::optional<fs::path> current = FindCurrent(besideSource, holdsThese)) {
        TWriteResult result;
        result.Written = *current;
        return result;
    }
    return Write(besideSource, bytes);
}

} // namespace qm
