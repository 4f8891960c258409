// The options the program answers without playing. As the first argument,
// --help (or -h) prints the usage and --version the program's name and
// version, both to standard output, and the program ends with status 0
// before it opens a window, a sound device or any file; any other first
// argument that begins with "-" is not an option the program knows: the
// usage goes to standard error and the status is 2. Every other command
// line plays (the one command-line word of startup.h). An option added
// later goes into the table of options in program_options.cpp and the
// usage there, so that it is no longer refused.
// Stands on the C standard library only.
#pragma once

// What answerProgramOption gives when the program is to play.
constexpr int PROGRAM_PLAYS = -1;
constexpr int PROGRAM_USAGE_ERROR = 2;

// The exit status of an answered option, or PROGRAM_PLAYS.
int answerProgramOption(int argc, char** argv);
