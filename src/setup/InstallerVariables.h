// The installer host's variable block and the routines that read and write it. The block keeps
// the host's layout with pointer-sized fields: names and values live in fixed-size slots, each
// name written between two percent signs, all texts zero-terminated 8-bit.
#pragma once

#include "base/StringT.h"

#include <cstdint>
#include <string>

extern "C" {
struct VInstallerBlock {
    intptr_t reserved;
    intptr_t hostWindow; // the host's main window; no window exists here
    intptr_t limit;      // appends are allowed while count <= limit
    intptr_t nameSize;   // bytes between consecutive name slots
    intptr_t valueSize;  // bytes between consecutive value slots
    intptr_t count;      // variables in use
    char* names;
    char* values;
};
}

// The value of the first slot whose name matches (case ignored), or an empty text.
std::string GetInstallerVariable(const VInstallerBlock* block, const char* name);
// Overwrites the value of the named variable, or appends it while count <= limit; a full block
// takes nothing. Texts longer than their slot are cut to fit.
void SetInstallerVariable(VInstallerBlock* block, const char* name, const std::string& value);

// The value trimmed of white space at both ends, as wide text.
Vantrel::String ReadVariable(const VInstallerBlock* block, const char* name);
void WriteVariable(VInstallerBlock* block, const char* name, const Vantrel::String& value);
// A text whose two-character pairs backslash-n become line feeds.
Vantrel::String ReplaceLineBreaks(const Vantrel::String& text);
// Trims characters 9 to 13 and the blank at both ends.
std::string TrimBlank(const std::string& text);
