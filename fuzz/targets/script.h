// Fuzz target: the input script parser on fuzzed text. Whatever the bytes it
// must not throw, and a parsed script must be one the host can install.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/keyboard.h"
#include "platform/script.h"

inline int fuzzScript(const uint8_t* data, size_t size) {
    fuzz_support::ensureHost();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptCommand> commands;
    std::string error;
    bool parsed = false;
    try {
        parsed = parseScript(text, commands, error);
    } catch (...) {
        std::abort();
    }
    if (!parsed && error.empty()) std::abort();
    if (parsed) {
        double previous = 0;
        for (const ScriptCommand& command : commands) {
            if (!(command.time >= previous) || command.line < 1) std::abort();
            previous = command.time;
        }
        // The input commands run too; a screenshot or a quit would act on
        // the host and is left out.
        for (const ScriptCommand& command : commands) {
            if (command.verb != "shot" && command.verb != "quit") runScriptCommand(command);
        }
        clearScript();
        clearKeyboard();
    }
    return 0;
}
