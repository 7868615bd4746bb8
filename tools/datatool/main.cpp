// quillmark-data: the data tool for people who author the game's data. Each verb prints errors
// with the game's own texts on standard error and exits non-zero on failure.

#include "UGCompress.h"
#include "UGConfigPreprocessor.h"
#include "UGDataCheck.h"
#include "UGError.h"
#include "UGFileSystem.h"
#include "UGGraphicsFile.h"
#include "UGSeqPool.h"
#include "UGStrings.h"
#include "UGXMLNode.h"
#include "UGameDataNames.h"
#include "ULevelCheck.h"
#include "USaveFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace qm;

namespace {

// Exit statuses: 1 when a verb ran but found problems or hit an error, 2 when the command line
// itself was wrong or empty. An explicit "help" exits 0.
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// This text is printed by help and after every usage error. The verbs it lists must stay in step
// with the checks in main, because an unlisted verb is still rejected there.
const char* const Usage = R"(Usage: quillmark-data VERB [options]

  preprocess [--root DIR] FILE   print the preprocessed text of a configuration file;
                                 INCLUDE patterns are resolved against DIR (default: .)
  pack-cr [--root DIR] FILE      write FILE.cr exactly as the game does when it loads FILE
  unpack-cr FILE.cr              print the text a ".cr" cache holds (configuration or
                                 language file)
  image-info FILE                print WIDTHxHEIGHT frames=N alpha=yes|no of a PNG, JPEG or
                                 GIF file (the size of one frame)
  gfx-build [--data DIR] ROOT PATH
                                 build the ".gfx" archive of the image folder ROOT/PATH of the
                                 data folder DIR (default .) as a sequence pool writes it, and
                                 print its path
  gfx-list FILE.gfx              print one line per sequence of an archive: its name, the
                                 colour file and the alpha file or "-"
  check [--data DIR]             load the data folder DIR (default .) as the game does and
                                 print one line per problem found ("FILE: ITEM: WHAT");
                                 exit status 1 when there is any
  level-check [--data DIR] [--solutions]
                                 parse every sublevel field, secret-level field and monument
                                 outline of DIR/GameConfig.xml (default DIR: .) as the game
                                 does, check the level and sublevel attributes, the box quotas
                                 and what makes a sublevel unwinnable (unreachable brick cells,
                                 box-drop points, marble colours, short time limits), play out
                                 every secret-level field within its move limit, and print
                                 each problem ("FILE: WHERE: ERROR"); exit status 1 when there
                                 is any. --solutions first prints the shortest solution of each
                                 secret-level field ("FILE: WHERE: N of M moves: (ROW,COL)-
                                 (ROW,COL) ...", cells counted from 1 at the top left)
  save-dump [--data DIR] FILE    print a save file ("Data" in the per-user folder) as
                                 text: players, their progress, high scores and options;
                                 the levels of DIR/GameConfig.xml (when there is one) are
                                 used as the game uses them to read the file
  save-check [--data DIR] FILE   read a save file as the game does; exit status 1 with the
                                 reason when the game could not read it
  help                           print this text
)";

// A mistake on the command line. It is kept apart from other runtime errors so that main can catch
// it first, print the usage text and exit 2, while every other std::exception exits 1.
class EUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The "[--root DIR] FILE" arguments of the configuration verbs.
struct TConfigArgs {
    // The default root is the working directory at the moment the struct is built. Paths are made
    // absolute so the preprocessor never depends on how they were typed.
    fs::path Root = fs::current_path();
    fs::path File;
};

// --root may come before or after the file and may repeat, with the last one winning. For example,
// "a.xml --root data" gives Root = absolute(data) and File = absolute(a.xml). A second plain
// argument, or none at all, throws EUsage.
TConfigArgs ConfigArgs(const std::vector<std::string>& args) {
    TConfigArgs result;
    bool haveFile = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--root") {
            if (i + 1 >= args.size()) {
                throw EUsage("--root needs a folder");
            }
            // ++i consumes the folder, so the next loop step does not take it as the file.
            result.Root = fs::absolute(args[++i]);
        } else if (!haveFile) {
            result.File = fs::absolute(args[i]);
            haveFile = true;
        } else {
            throw EUsage("unexpected argument \"" + args[i] + "\"");
        }
    }
    if (!haveFile) {
        throw EUsage("a file name is needed");
    }
    return result;
}

// fwrite with an explicit size writes every byte, including NUL bytes in decompressed or
// preprocessed text, where printf("%s") would stop at the first one.
void WriteOut(const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

int Preprocess(const std::vector<std::string>& args) {
    TConfigArgs config = ConfigArgs(args);
    TGConfigPreprocessor preprocessor(config.Root);
    WriteOut(preprocessor.ProcessFile(config.File));
    return 0;
}

int PackCr(const std::vector<std::string>& args) {
    TConfigArgs config = ConfigArgs(args);
    // The cache name is the full file name with ".cr" appended: "Game.xml" becomes "Game.xml.cr".
    fs::path cache = config.File.string() + ".cr";
    TGConfigPreprocessor preprocessor(config.Root);
    preprocessor.Process(config.File, cache, true, true);
    // Only the cache path goes to stdout, so a script can capture it.
    std::printf("%s\n", cache.c_str());
    return 0;
}

// Configuration caches are scrambled, language-file caches are not; the tool reads both.
int UnpackCr(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        throw EUsage("unpack-cr takes one file");
    }
    // The two readers are tried in order, configuration cache first. The first failure is
    // swallowed, and only the language-file reader's message reaches the user.
    std::string bytes = ReadWholeFile(args[0]);
    try {
        WriteOut(UnpackConfigCache(bytes));
        return 0;
    } catch (const EGError&) {
    }
    try {
        WriteOut(ZDecompress(bytes));
        return 0;
    } catch (const EGError& error) {
        // This is an EGError, not an EUsage, so main reports it without the usage text and exits
        // 1.
        throw EGError("unpack-cr", "\"" + args[0] +
                                       "\" is neither a configuration cache nor a language-file cache (" +
                                       error.what() + ")");
    }
}

int ImageInfo(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        throw EUsage("image-info takes one file");
    }
    std::printf("%s\n", DescribeImageFile(args[0]).c_str());
    return 0;
}

// --data may appear anywhere. The two remaining arguments are taken in order as ROOT and PATH, and
// any other count is a usage error.
int GfxBuild(const std::vector<std::string>& args) {
    fs::path dataFolder = fs::current_path();
    std::vector<std::string> names;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data") {
            if (i + 1 >= args.size()) {
                throw EUsage("--data needs a folder");
            }
            dataFolder = fs::absolute(args[++i]);
        } else {
            names.push_back(args[i]);
        }
    }
    if (names.size() != 2) {
        throw EUsage("gfx-build takes a root and a path");
    }
    std::printf("%s\n", BuildGfxArchive(dataFolder, names[0], names[1]).c_str());
    return 0;
}

int GfxList(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        throw EUsage("gfx-list takes one archive");
    }
    for (const TGGfxEntryInfo& entry : ListGfxArchive(args[0])) {
        // Entries with an empty sequence name are skipped. An empty alpha name prints as "-", so
        // every line keeps three fields.
        if (!entry.SequenceName.empty()) {
            std::printf("%s %s %s\n", entry.SequenceName.c_str(), entry.ColorName.c_str(),
                        entry.AlphaName.empty() ? "-" : entry.AlphaName.c_str());
        }
    }
    return 0;
}

// The "[--data DIR]" arguments of the checking verbs.
fs::path DataFolderArg(const std::vector<std::string>& args) {
    // With no arguments this yields the working directory. A repeated --data keeps the last
    // folder, and anything other than "--data DIR" is rejected, so callers must strip their own
    // flags first.
    fs::path dataFolder = fs::current_path();
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data" && i + 1 < args.size()) {
            dataFolder = fs::absolute(args[++i]);
        } else if (args[i] == "--data") {
            throw EUsage("--data needs a folder");
        } else {
            throw EUsage("unexpected argument \"" + args[i] + "\"");
        }
    }
    return dataFolder;
}

int Check(const std::vector<std::string>& args) {
    fs::path dataFolder = DataFolderArg(args);
    std::vector<TGDataProblem> problems = CheckDataFolder(GameDataCheckInput(dataFolder));
    for (const TGDataProblem& problem : problems) {
        std::printf("%s\n", problem.Text().c_str());
    }
    // The summary goes to stderr so that stdout holds only problem lines; the exit status is 1
    // when there is at least one.
    std::fprintf(stderr, "quillmark-data check: %zu problem(s) in \"%s\"\n", problems.size(),
                 dataFolder.c_str());
    return problems.empty() ? 0 : ExitFailure;
}

// DIR/GameConfig.xml read as the game reads it, without writing the cache the game would leave
// beside it. `verb` names the tool's verb in the error of a malformed file.
PGXMLNode LoadGameConfig(const fs::path& dataFolder, const char* verb) {
    const char* const configName = "GameConfig.xml";
    // The file is named bare and handed to a preprocessor built on dataFolder; unlike pack-cr,
    // nothing is written.
    TGConfigPreprocessor preprocessor(dataFolder);
    std::string text = preprocessor.ProcessFile(configName);
    pugi::xml_document document;
    // The text is parsed from memory. parsed.offset therefore counts bytes of the preprocessed
    // text, which can differ from positions in the file on disk once includes are expanded.
    pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    if (!parsed) {
        throw EGError(verb, Format("%s is not well-formed XML at byte %td: %s", configName, parsed.offset,
                                   parsed.description()));
    }
    return CreateXMLSnapshot(document.document_element(), configName);
}

// args is taken by value so --solutions can be erased here; DataFolderArg would reject it. Only
// the first --solutions is removed, so a second one is still reported as unexpected.
int LevelCheck(std::vector<std::string> args) {
    const auto solutionsFlag = std::find(args.begin(), args.end(), "--solutions");
    const bool printSolutions = solutionsFlag != args.end();
    if (printSolutions) {
        args.erase(solutionsFlag);
    }
    fs::path dataFolder = DataFolderArg(args);
    const char* const configName = "GameConfig.xml";
    std::vector<TSecretFieldReport> solutions;
    // CheckLevels fills solutions as an out-parameter while returning the problems. Solutions
    // print first, so each problem line follows them.
    std::vector<TLevelProblem> problems = CheckLevels(*LoadGameConfig(dataFolder, "level-check"), solutions);
    if (printSolutions) {
        for (const TSecretFieldReport& report : solutions) {
            std::printf("%s: %s\n", configName, SecretFieldReportText(report).c_str());
        }
    }
    for (const TLevelProblem& problem : problems) {
        std::printf("%s: %s: %s\n", configName, problem.Where.c_str(), problem.Text.c_str());
    }
    std::fprintf(stderr, "quillmark-data level-check: %zu problem(s) in \"%s\"\n", problems.size(),
                 (dataFolder / configName).c_str());
    return problems.empty() ? 0 : ExitFailure;
}

// The "[--data DIR] FILE" arguments of the save verbs, with the configuration they read by: the
// data folder's when it has one, else an empty one (levels are then taken as they stand).
struct TSaveArgs {
    fs::path File;
    PGXMLNode GameConfig;
};

// --data and the word after it are gathered into dataArgs and given to DataFolderArg, so the
// folder rules match check's. A trailing "--data" with nothing after it goes alone and
// DataFolderArg throws. The save file is kept exactly as typed, not made absolute.
TSaveArgs SaveArgs(const std::vector<std::string>& args, const char* verb) {
    std::vector<std::string> dataArgs;
    TSaveArgs result;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data") {
            dataArgs.push_back(args[i]);
            if (i + 1 < args.size()) {
                dataArgs.push_back(args[++i]);
            }
        } else if (result.File.empty()) {
            result.File = args[i];
        } else {
            throw EUsage("unexpected argument \"" + args[i] + "\"");
        }
    }
    if (result.File.empty()) {
        throw EUsage(std::string(verb) + " takes a save file");
    }
    const fs::path dataFolder = DataFolderArg(dataArgs);
    // Without a GameConfig.xml, a childless GameConfig element labelled "(no GameConfig.xml)" is
    // used, so save reading still gets a root node.
    if (FileExistsNoCase(dataFolder / "GameConfig.xml")) {
        result.GameConfig = LoadGameConfig(dataFolder, verb);
    } else {
        pugi::xml_document document;
        result.GameConfig = CreateXMLSnapshot(document.append_child("GameConfig"), "(no GameConfig.xml)");
    }
    return result;
}

int SaveDump(const std::vector<std::string>& args) {
    TSaveArgs save = SaveArgs(args, "save-dump");
    // The players object is built from the configuration before DecodeSave fills it; DescribeSave
    // then renders what was decoded.
    TGamePlayers players(save.GameConfig);
    DecodeSave(ReadWholeFile(save.File), players);
    WriteOut(DescribeSave(players));
    return 0;
}

int SaveCheck(const std::vector<std::string>& args) {
    TSaveArgs save = SaveArgs(args, "save-check");
    // An empty string means the game would read the file. Otherwise it holds the reason, which
    // goes to stderr with exit 1.
    const std::string problem = CheckSaveText(ReadWholeFile(save.File), save.GameConfig);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", save.File.c_str(), problem.c_str());
        return ExitFailure;
    }
    std::printf("%s: the game reads it\n", save.File.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Past the file-size limit (ulimit -f) a write would otherwise end the process with a core
    // dump; ignored, the write fails with EFBIG and the error paths of the writers report it.
    std::signal(SIGXFSZ, SIG_IGN);
    // argv[0] is left out, so args[0] is the verb.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "help" || args[0] == "--help") {
        std::printf("%s", Usage);
        // Running with no arguments prints the usage and exits 2; asking for help exits 0.
        return args.empty() ? ExitUsage : 0;
    }
    std::string verb = args[0];
    // The verb is removed so each handler sees only its own options.
    args.erase(args.begin());
    try {
        if (verb == "preprocess") {
            return Preprocess(args);
        }
        if (verb == "pack-cr") {
            return PackCr(args);
        }
        if (verb == "unpack-cr") {
            return UnpackCr(args);
        }
        if (verb == "image-info") {
            return ImageInfo(args);
        }
        if (verb == "gfx-build") {
            return GfxBuild(args);
        }
        if (verb == "gfx-list") {
            return GfxList(args);
        }
        if (verb == "check") {
            return Check(args);
        }
        if (verb == "level-check") {
            return LevelCheck(args);
        }
        if (verb == "save-dump") {
            return SaveDump(args);
        }
        if (verb == "save-check") {
            return SaveCheck(args);
        }
        throw EUsage("unknown verb \"" + verb + "\"");
    } catch (const EUsage& error) {
        std::fprintf(stderr, "quillmark-data: %s\n%s", error.what(), Usage);
        return ExitUsage;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return ExitFailure;
    }
}
