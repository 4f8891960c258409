// What every pairpix command-line tool answers alike: `--help` (or `-h`) as
// its first argument prints the usage to standard output and ends with
// status 0; `--version` prints the tool's name and pairpix's version and
// ends with 0; a call the tool does not understand, an argument that looks
// like an option the tool does not take among them, prints the usage to
// standard error and ends with status 2. The folders a tool is told to write
// into, or to write a file into, are made when they are missing.
// Stands on the C and C++ standard libraries only.
#pragma once

#include <string>

constexpr int TOOL_USAGE_ERROR = 2;

struct ToolDescription {
    const char* name;   // as typed, e.g. "pairpix-zar"
    const char* usage;  // the usage lines, then what the tool does; ends in a newline
    // The tool's own options (beside --help and --version), separated by
    // spaces, e.g. "--kind"; each takes a value. nullptr when it has none.
    const char* options = nullptr;
};

// For a first argument of --help, -h or --version: its answer printed and
// the status to end with (0). For an argument that begins with "-" and is
// not the tool's own option: the usage error (TOOL_USAGE_ERROR), so that no
// option is taken for a file or folder name. Otherwise -1: the tool goes on.
int answerStandardOption(const ToolDescription& tool, int argc, char** argv);

// The usage on standard error; TOOL_USAGE_ERROR for main to return.
int toolUsageError(const ToolDescription& tool);

// Makes `folder` and the folders above it when missing. True when it is a
// folder afterwards; else the failure is reported on standard error.
bool makeOutputFolder(const ToolDescription& tool, const std::string& folder);

// The same for the folder that the output file `path` is to be written in
// (nothing to make for a bare file name).
bool makeFolderOfFile(const ToolDescription& tool, const std::string& path);
