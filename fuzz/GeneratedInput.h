// Inputs built from a small description, so that a fuzz target also meets bodies as large as
// the server accepts and a cost that grows faster than the input shows up as a time-out.
//
// A description is "@gen", the rest of that line (a parameter for the target), then a prefix,
// a unit and a suffix separated by the byte 0x1E. The generated text is the prefix, the unit
// repeated until the text reaches the target size, and the suffix.
//
// Only the first few generated inputs of a process get the full target size: those are the
// seeds, run first (and an input run alone to reproduce a failure). The ones the fuzzer then
// makes from them are built to a small size, so that the search keeps its pace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fuzz {

struct GeneratedInput {
    std::string parameter; // the rest of the "@gen" line, without a carriage return
    std::string text;
};

constexpr int fullSizeInputs = 16;
constexpr size_t smallSize = 4096;

inline std::optional<GeneratedInput> Generate(const uint8_t* data, size_t size, size_t fullSize) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view marker = "@gen";
    if (input.substr(0, marker.size()) != marker)
        return std::nullopt;
    static int generated = 0;
    const size_t targetSize = generated++ < fullSizeInputs ? fullSize : smallSize;
    size_t lineEnd = input.find('\n');
    if (lineEnd == std::string_view::npos)
        lineEnd = input.size();
    GeneratedInput result;
    result.parameter = std::string(input.substr(marker.size(), lineEnd - marker.size()));
    if (!result.parameter.empty() && result.parameter[0] == ' ')
        result.parameter.erase(0, 1);
    if (!result.parameter.empty() && result.parameter.back() == '\r')
        result.parameter.pop_back();

    std::string_view rest = lineEnd < input.size() ? input.substr(lineEnd + 1) : "";
    std::string_view parts[3];
    for (int i = 0; i < 2; ++i) {
        const size_t separator = rest.find('\x1E');
        parts[i] = rest.substr(0, separator);
        rest = separator == std::string_view::npos ? "" : rest.substr(separator + 1);
    }
    parts[2] = rest;

    const std::string_view prefix = parts[0], unit = parts[1], suffix = parts[2];
    result.text.reserve(targetSize + prefix.size() + unit.size() + suffix.size());
    result.text += prefix;
    if (!unit.empty())
        while (result.text.size() + unit.size() + suffix.size() <= targetSize)
            result.text += unit;
    result.text += suffix;
    return result;
}

} // namespace fuzz
