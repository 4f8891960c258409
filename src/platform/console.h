// DOS console output and program exit. Stands on the video BIOS teletype of
// the display, the host's standard output and the program's end.
#pragma once

// DOS console output: each character through the video BIOS teletype, and
// also to the host's standard output so that it can still be read once the
// window has closed.
void dosWriteString(const char* text);
void dosWriteChar(char c);

// Ends the last line the console wrote to standard output with a line end
// when it has none, so that what follows the program (a shell's prompt)
// starts on a line of its own. The host calls it when the program ends.
void finishConsoleLine();

// Ends the program with this status (unwinds to the host's entry point).
[[noreturn]] void dosExit(int status);
