/*
 * Shared test helpers: temporary folders removed on destruction, whole-file reads and
 * single-substring edits, shell commands run with captured output, fixture and data-folder copies,
 * engine errors caught as text, and PNG files decoded to RGBA. RunCommand builds on TempDir and
 * ShellQuote: it sends the command's two streams into files of its own temporary folder and reads
 * them back before that folder is removed. ExpectError and ExpectErrorContaining both go through
 * ErrorText, so an action that throws nothing compares as "(no error)".
 */
#include "TestHelpers.h"

#include "UGError.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <png.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace qm::test {

TempDir::TempDir() {
    // mkdtemp replaces the trailing XXXXXX of the buffer in place with a unique suffix, which is
    // why the string is passed through data() and then kept as the path.
    std::string pattern = (fs::temp_directory_path() / "quillmark-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    FPath = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(FPath, ec);
}

fs::path TempDir::Write(const std::string& relative, const std::string& bytes) const {
    fs::path path = FPath / relative;
    // Creating the parent folders first lets a nested name such as "a/b/c.ogg" be written into a
    // fresh folder.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

CommandResult RunCommand(const std::string& commandLine) {
    TempDir dir;
    fs::path out = dir.Path() / "out";
    fs::path err = dir.Path() / "err";
    std::string full = commandLine + " >" + ShellQuote(out.string()) + " 2>" + ShellQuote(err.string());
    int raw = std::system(full.c_str());
    CommandResult result;
    // std::system gives -1 when no shell could be started, and a program ended by a signal is not
    // WIFEXITED, so both give Status -1; a command that exits with 3 gives 3.
    result.Status = (raw != -1 && WIFEXITED(raw)) ? WEXITSTATUS(raw) : -1;
    // The files are read here, before dir goes out of scope at the return and deletes them.
    result.Out = ReadFile(out);
    result.Err = ReadFile(err);
    return result;
}

std::string ShellQuote(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'') {
            // A single quote closes the quoted span, adds an escaped quote and reopens it, so it's
            // becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

fs::path CopyFixture(const std::string& name, const TempDir& into) {
    fs::path target = into.Path() / name;
    fs::copy(fs::path(QM_SOURCE_DIR) / "tests" / "fixtures" / name, target, fs::copy_options::recursive);
    return target;
}

fs::path CopyFixtureWithShippedGame(const std::string& name, const TempDir& into) {
    const fs::path target = CopyFixture(name, into);
    const fs::path source = fs::path(QM_SOURCE_DIR) / "data";
    // overwrite_existing replaces the fixture's own GameConfig.xml.
    fs::copy_file(source / "GameConfig.xml", target / "GameConfig.xml", fs::copy_options::overwrite_existing);
    // No overwrite option is given here, so a file of the same name already in the fixture's
    // config/game makes this copy throw.
    fs::copy(source / "config" / "game", target / "config" / "game", fs::copy_options::recursive);
    return target;
}

void CopyDataFolder(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    // The iterator is stepped by hand so that disable_recursion_pending can be called on it.
    for (auto entry = fs::recursive_directory_iterator(from); entry != fs::recursive_directory_iterator();
         ++entry) {
        const fs::path& source = entry->path();
        // The name starts with a dot; a hidden folder is skipped together with everything inside
        // it.
        if (source.filename().string().rfind('.', 0) == 0) {
            if (entry->is_directory()) {
                entry.disable_recursion_pending();
            }
            continue;
        }
        // The path relative to the source keeps the tree's layout under the target.
        const fs::path target = to / fs::relative(source, from);
        if (entry->is_directory()) {
            fs::create_directories(target);
            continue;
        }
        std::error_code error;
        // The first attempt reports into error instead of throwing, so a file that vanished after
        // the listing is skipped; the retry below throws if it fails too.
        fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
        // A cache renamed over its old self between the listing and the copy is copied anew.
        if (error && fs::exists(source)) {
            fs::copy_file(source, target, fs::copy_options::overwrite_existing);
        }
    }
}

void EditFile(const fs::path& path, const std::string& from, const std::string& to) {
    std::string text = ReadFile(path);
    size_t at = text.find(from);
    if (at == std::string::npos) {
        // A missing text throws, so an edit that matches nothing cannot pass unnoticed.
        throw std::runtime_error("EditFile: \"" + from + "\" not in " + path.string());
    }
    text.replace(at, from.size(), to);
    // Only the first match was replaced; the file is truncated and written back in binary mode,
    // byte for byte.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string ErrorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const EGError& error) {
        return error.what();
    }
    return "(no error)";
}

void ExpectError(const std::function<void()>& action, const std::string& text) {
    EXPECT_EQ(ErrorText(action), text);
}

void ExpectErrorContaining(const std::function<void()>& action, const std::string& part) {
    const std::string text = ErrorText(action);
    EXPECT_NE(text.find(part), std::string::npos)
        << "expected an error containing \"" << part << "\", got: " << text;
}

uint32_t Picture::Rgb(unsigned x, unsigned y) const {
    // Rows follow one another, four bytes a pixel: pixel (2,1) of a 10-wide picture starts at
    // (1*10+2)*4 = 48; at() throws past the end.
    const size_t at = (static_cast<size_t>(y) * Width + x) * 4;
    // Red goes to the top of the 24 bits and blue to the bottom; the alpha byte at+3 is never
    // read.
    return (uint32_t(Rgba.at(at)) << 16) | (uint32_t(Rgba.at(at + 1)) << 8) | Rgba.at(at + 2);
}

Picture ReadPng(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << "cannot read " << path << ": " << image.message;
        return picture;
    }
    // The format is set before PNG_IMAGE_SIZE, so the buffer is sized for four bytes a pixel, and
    // libpng converts any source format to that.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    // A row stride of 0 lets libpng use the packed stride of the requested format.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        ADD_FAILURE() << "cannot decode " << path << ": " << image.message;
        return picture;
    }
    // Width and height are set only on success, so a failure gives a 0 by 0 picture.
    picture.Width = image.width;
    picture.Height = image.height;
    picture.Rgba = std::move(rgba);
    return picture;
}

} // namespace qm::test
