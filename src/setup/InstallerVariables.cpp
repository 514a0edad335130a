#include "setup/InstallerVariables.h"
#include "base/AsciiText.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

char* NameSlot(const VInstallerBlock* block, intptr_t index) {
    return block->names + index * block->nameSize;
}

char* ValueSlot(const VInstallerBlock* block, intptr_t index) {
    return block->values + index * block->valueSize;
}

// Copies the text into the slot, cut so that it and its terminator fit.
void CopyIntoSlot(char* slot, intptr_t size, const std::string& text) {
    if (size <= 0)
        return;
    const size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(slot, text.data(), length);
    slot[length] = '\0';
}

intptr_t FindSlot(const VInstallerBlock* block, const char* name) {
    if (block == nullptr || name == nullptr || block->names == nullptr)
        return -1;
    const std::string wrapped = std::string("%") + name + "%";
    for (intptr_t i = 0; i < block->count; ++i) {
        const char* slot = NameSlot(block, i);
        const size_t length = strnlen(slot, static_cast<size_t>(block->nameSize));
        if (length == wrapped.size() && strncasecmp(slot, wrapped.c_str(), length) == 0)
            return i;
    }
    return -1;
}

using Vantrel::Ascii::IsWhiteSpace;

} // namespace

std::string GetInstallerVariable(const VInstallerBlock* block, const char* name) {
    const intptr_t index = FindSlot(block, name);
    if (index < 0 || block->values == nullptr)
        return {};
    const char* slot = ValueSlot(block, index);
    return std::string(slot, strnlen(slot, static_cast<size_t>(block->valueSize)));
}

void SetInstallerVariable(VInstallerBlock* block, const char* name, const std::string& value) {
    if (block == nullptr || name == nullptr || block->values == nullptr)
        return;
    intptr_t index = FindSlot(block, name);
    if (index < 0) {
        if (block->count > block->limit || block->names == nullptr)
            return;
        index = block->count;
        CopyIntoSlot(NameSlot(block, index), block->nameSize, std::string("%") + name + "%");
        ++block->count;
    }
    CopyIntoSlot(ValueSlot(block, index), block->valueSize, value);
}

std::string TrimBlank(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsWhiteSpace(text[first]))
        ++first;
    while (last > first && IsWhiteSpace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

Vantrel::String ReadVariable(const VInstallerBlock* block, const char* name) {
    return Vantrel::AnsiToWide(TrimBlank(GetInstallerVariable(block, name)).c_str());
}

void WriteVariable(VInstallerBlock* block, const char* name, const Vantrel::String& value) {
    SetInstallerVariable(block, name, Vantrel::WideToAnsi(value).GetText());
}

Vantrel::String ReplaceLineBreaks(const Vantrel::String& text) {
    return text.ReplaceAll(u"\\n", u"\n");
}
