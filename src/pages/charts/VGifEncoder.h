// The GIF89a writer: a bit stream written least significant bit first, and the LZW coder that
// turns a canvas's palette indexes into a GIF file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A growing byte buffer filled bit by bit, least significant bit first within each byte.
class VBitWriter {
public:
    void WriteBit(unsigned bit);
    // The count low bits of value, least significant first.
    void WriteBits(uint32_t value, int count);
    // Whole bytes, as they are; the bit position must be 0.
    void WriteBytes(const uint8_t* bytes, size_t count);
    // Whole bytes written, plus one when a byte is partly filled.
    size_t GetLength() const { return m_byte + (m_bit ? 1 : 0); }
    const uint8_t* GetBytes() const { return m_buffer.data(); }
    // Empties the writer.
    void Clear();

private:
    std::vector<uint8_t> m_buffer;
    size_t m_byte = 0;
    int m_bit = 0;
};

// Encodes width x height pixels, given as palette indexes row by row from the top left, as a
// GIF89a file appended to out. palette holds 0xRRGGBB values; entries with the top byte 0xFF
// are the transparent colour (written as white, the last one named in the control extension).
// False (and nothing appended) when the size is 0 or the palette has more than 256 entries.
bool EncodeGif(int width, int height, const uint8_t* indexes, const std::vector<uint32_t>& palette,
               VBitWriter& out);

// The LZW image data alone (minimum code size 8), before it is cut into sub-blocks.
void EncodeGifImageData(const uint8_t* indexes, size_t count, VBitWriter& out);
