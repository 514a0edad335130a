// Decoding our GIF files in the tests: through Debian's Python imaging library (an independent
// decoder), and a small reader of the LZW code stream that reports each code with its width.
#pragma once

#include "pages/charts/VGifCanvas.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace charts_test {

namespace fs = std::filesystem;

struct DecodedGif {
    bool ok = false;
    std::string error;
    int width = 0;
    int height = 0;
    int transparent = -1;
    std::vector<uint8_t> palette; // 768 bytes
    std::vector<uint8_t> indexes; // one per pixel
    // The colour of a pixel as 0xRRGGBB, or kTransparentColour for the transparent index.
    uint32_t Colour(int x, int y) const;
};

struct LzwCode {
    int code;
    int width;
};

inline uint32_t DecodedGif::Colour(int x, int y) const {
    const uint8_t index = indexes[size_t(y) * width + x];
    if (index == transparent)
        return kTransparentColour;
    return uint32_t(palette[index * 3]) << 16 | uint32_t(palette[index * 3 + 1]) << 8 |
           palette[index * 3 + 2];
}

// Decodes the bytes with the Python imaging library.
inline DecodedGif DecodeWithPillow(const uint8_t* bytes, size_t size) {
    DecodedGif result;
    static std::atomic<int> serial{0};
    const fs::path folder = fs::temp_directory_path() /
                            ("zq-gif-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
    fs::create_directories(folder);
    const fs::path gif = folder / "image.gif";
    const fs::path out = folder / "decoded.bin";
    std::ofstream(gif, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
    const std::string command =
        "/usr/bin/python3 " ZQ_SOURCE_DIR "/tests/pages/charts/gif_decode.py " + gif.string() +
        " " + out.string() + " 2>" + (folder / "err").string();
    if (std::system(command.c_str()) != 0) {
        std::ifstream err(folder / "err");
        std::stringstream text;
        text << err.rdbuf();
        result.error = text.str();
    } else {
        std::ifstream in(out, std::ios::binary);
        std::string line;
        std::getline(in, line);
        std::istringstream(line) >> result.width >> result.height >> result.transparent;
        result.palette.resize(768);
        in.read(reinterpret_cast<char*>(result.palette.data()), 768);
        result.indexes.resize(size_t(result.width) * result.height);
        in.read(reinterpret_cast<char*>(result.indexes.data()),
                std::streamsize(result.indexes.size()));
        result.ok = bool(in);
    }
    fs::remove_all(folder);
    return result;
}

inline DecodedGif DecodeWithPillow(const VBitWriter& file) {
    return DecodeWithPillow(file.GetBytes(), file.GetLength());
}

// The codes of a GIF file's image data (sub-blocks joined), read as a decoder reads them.
inline std::vector<LzwCode> ReadLzwCodes(const VBitWriter& file) {
    const uint8_t* bytes = file.GetBytes();
    // Header, screen descriptor, colour table, the control extension when present, image
    // descriptor and minimum code size.
    size_t at = 13 + 768;
    if (bytes[at] == 0x21)
        at += 8;
    at += 10 + 1;
    std::vector<uint8_t> data;
    while (bytes[at] != 0) {
        data.insert(data.end(), bytes + at + 1, bytes + at + 1 + bytes[at]);
        at += 1 + bytes[at];
    }
    std::vector<LzwCode> codes;
    size_t bit = 0;
    int width = 9;
    int next = 258;
    bool first = true;
    while (bit + width <= data.size() * 8) {
        int code = 0;
        for (int i = 0; i < width; ++i, ++bit)
            code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
        codes.push_back({code, width});
        if (code == 257)
            break;
        if (code == 256) {
            width = 9;
            next = 258;
            first = true;
            continue;
        }
        // A decoder adds one string per code after the first following a clear code.
        if (!first && next < 4096)
            ++next;
        first = false;
        if (next == (1 << width) && width < 12)
            ++width;
    }
    return codes;
}

} // namespace charts_test
