// The standard options, the usage error and the output folders that every
// tool handles alike.
#include "tool_cli.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifndef PAIRPIX_VERSION
#define PAIRPIX_VERSION "unknown"
#endif

namespace {

// A lone "-" does not count, so it can still be passed as an ordinary argument; "-5" does count.
bool looksLikeOption(const char* argument) { return argument[0] == '-' && argument[1] != '\0'; }

// Compares lengths before characters, so with "--kind" in the list neither "--ki" nor "--kinds"
// matches.
bool isOwnOption(const ToolDescription& tool, const char* argument) {
    if (!tool.options) return false;
    size_t length = std::strlen(argument);
    for (const char* name = tool.options; *name;) {
        size_t nameLength = std::strcspn(name, " ");
        if (nameLength == length && std::strncmp(name, argument, length) == 0) return true;
        name += nameLength;
        while (*name == ' ') name++;
    }
    return false;
}

}  // namespace

int answerStandardOption(const ToolDescription& tool, int argc, char** argv) {
    if (argc < 2) return -1;
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(tool.usage, stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s (pairpix) %s\n", tool.name, PAIRPIX_VERSION);
        return 0;
    }
    // --help or --version past the first place gets no answer here: it is a usage error unless it
    // is the value of an own option. With options "--kind", "--kind -x in" returns -1, while "-x
    // in" returns 2.
    for (int i = 1; i < argc; i++) {
        if (isOwnOption(tool, argv[i])) {
            i++;  // its value may begin with "-"
            continue;
        }
        if (looksLikeOption(argv[i])) return toolUsageError(tool);
    }
    return -1;
}

int toolUsageError(const ToolDescription& tool) {
    std::fputs(tool.usage, stderr);
    return TOOL_USAGE_ERROR;
}

bool makeOutputFolder(const ToolDescription& tool, const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!folder.empty()) fs::create_directories(folder, error);
    // The folder itself is tested because create_directories also returns false when it already
    // exists. An empty name means the current folder and succeeds.
    if (folder.empty() || fs::is_directory(folder, error)) return true;
    std::fprintf(stderr, "%s: cannot make the folder %s%s%s\n", tool.name, folder.c_str(), error ? ": " : "",
                 error ? error.message().c_str() : "");
    return false;
}

bool makeFolderOfFile(const ToolDescription& tool, const std::string& path) {
    // "out/a.png" gives "out"; "a.png" gives an empty name, which makeOutputFolder accepts.
    return makeOutputFolder(tool, std::filesystem::path(path).parent_path().string());
}
