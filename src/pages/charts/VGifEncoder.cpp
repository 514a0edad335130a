/*
 * Turns palette indexes into a complete GIF file in memory. EncodeGif has EncodeGifImageData
 * compress the pixels into a separate writer, then puts the header, colour table and image
 * descriptor into the caller's writer and copies the compressed bytes behind them in sub-blocks.
 * Both stages go through VBitWriter, whose m_byte and m_bit mark the next free bit: the codes are
 * 9 to 12 bits wide, while the rest of the file is whole bytes.
 */
#include "pages/charts/VGifEncoder.h"

#include <cstring>
#include <memory>

namespace {

constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
constexpr int kFirstFreeCode = 258;
constexpr int kMaxCodes = 4096;
constexpr int kNoCode = -1;

// One string of the code table: its last byte, the children that extend it by one byte (a
// first child and siblings), so that a continuation is found by walking the child list.
struct CodeEntry {
    // Both links hold a code below 4096 or kNoCode, so 16 signed bits are enough.
    int16_t firstChild;
    int16_t nextSibling;
    uint8_t byte;
};

void WriteWord(VBitWriter& out, int value) {
    const uint8_t bytes[2] = {uint8_t(value & 0xFF), uint8_t((value >> 8) & 0xFF)};
    out.WriteBytes(bytes, 2);
}

} // namespace

void VBitWriter::WriteBit(unsigned bit) {
    if (m_byte >= m_buffer.size())
        m_buffer.resize(m_buffer.size() + 4096);
    uint8_t& byte = m_buffer[m_byte];
    if (m_bit == 0)
        byte = 0;
    byte |= uint8_t((bit & 1) << m_bit);
    if (++m_bit == 8) {
        m_bit = 0;
        ++m_byte;
    }
}

void VBitWriter::WriteBits(uint32_t value, int count) {
    // Whole runs of bits go into the current byte at once; the result is that of WriteBit.
    while (count > 0) {
        if (m_byte >= m_buffer.size())
            m_buffer.resize(m_buffer.size() + 4096);
        uint8_t& byte = m_buffer[m_byte];
        if (m_bit == 0)
            byte = 0;
        const int room = 8 - m_bit;
        const int take = count < room ? count : room;
        // The 9-bit code 256 on an empty writer gives a byte 0x00, then a 1 in bit 0 of the next
        // byte, and leaves m_bit at 1.
        byte |= uint8_t((value & ((1u << take) - 1)) << m_bit);
        value >>= take;
        count -= take;
        m_bit += take;
        if (m_bit == 8) {
            m_bit = 0;
            ++m_byte;
        }
    }
}

void VBitWriter::WriteBytes(const uint8_t* bytes, size_t count) {
    if (m_bit != 0) {
        for (size_t i = 0; i < count; ++i)
            WriteBits(bytes[i], 8);
        return;
    }
    // Grows to a whole multiple of 4096 above the need: 4090 + 10 bytes give 8192. The buffer is
    // longer than its data, so only GetLength tells the real size.
    if (m_byte + count > m_buffer.size())
        m_buffer.resize(((m_byte + count) / 4096 + 1) * 4096);
    std::memcpy(m_buffer.data() + m_byte, bytes, count);
    m_byte += count;
}

void VBitWriter::Clear() {
    m_buffer.clear();
    m_byte = 0;
    m_bit = 0;
}

// Greedy LZW: prefix is the code of the longest known string so far, written once the next index
// no longer extends it. Indexes 1, 1, 1 give the codes 256, 1, 258, 257: the second 1 stores the
// pair as 258, which the third 1 then matches.
void EncodeGifImageData(const uint8_t* indexes, size_t count, VBitWriter& out) {
    auto table = std::make_unique<CodeEntry[]>(kMaxCodes);
    for (int i = 0; i < kMaxCodes; ++i)
        table[i] = CodeEntry{kNoCode, kNoCode, uint8_t(i & 0xFF)};
    int width = 9;
    out.WriteBits(kClearCode, width);
    int nextCode = kFirstFreeCode;
    int prefix = kNoCode;
    for (size_t p = 0; p < count; ++p) {
        const uint8_t index = indexes[p];
        if (prefix == kNoCode) {
            prefix = index;
            continue;
        }
        int child = table[prefix].firstChild;
        int last = kNoCode;
        while (child != kNoCode && table[child].byte != index) {
            last = child;
            child = table[child].nextSibling;
        }
        if (child != kNoCode) {
            prefix = child;
            continue;
        }
        out.WriteBits(uint32_t(prefix), width);
        table[nextCode] = CodeEntry{kNoCode, kNoCode, index};
        if (last == kNoCode)
            table[prefix].firstChild = int16_t(nextCode);
        else
            table[last].nextSibling = int16_t(nextCode);
        ++nextCode;
        if (nextCode == kMaxCodes) {
            // The table is full: start it afresh. Only the single indexes keep their entries.
            out.WriteBits(kClearCode, width);
            width = 9;
            // Entries from 258 up are overwritten in full when they are handed out again, so
            // cutting the child links of the 256 single indexes is enough to forget them.
            for (int i = 0; i < 256; ++i)
                table[i].firstChild = kNoCode;
            nextCode = kFirstFreeCode;
        }
        // The decoder adds each entry one code later than this loop, so the width grows from 9 to
        // 10 only when code 512 has been assigned and nextCode is 513.
        if (nextCode == (1 << width) + 1)
            ++width;
        prefix = index;
    }
    if (prefix != kNoCode)
        out.WriteBits(uint32_t(prefix), width);
    // The decoder has widened its codes already when the table reached the next power of two.
    const int endWidth = nextCode == (1 << width) && width < 12 ? width + 1 : width;
    out.WriteBits(kEndCode, endWidth);
}

bool EncodeGif(int width, int height, const uint8_t* indexes, const std::vector<uint32_t>& palette,
               VBitWriter& out) {
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || palette.size() > 256)
        return false;
    // Compressed apart from out, because each sub-block needs its length written before its data.
    VBitWriter data;
    EncodeGifImageData(indexes, size_t(width) * size_t(height), data);

    static const uint8_t kSignature[6] = {'G', 'I', 'F', '8', '9', 'a'};
    out.WriteBytes(kSignature, 6);
    WriteWord(out, width);
    WriteWord(out, height);
    // 0xF7 announces a global table of 256 colours, so all 768 bytes follow even for a short
    // palette; the entries past its end stay black.
    const uint8_t screen[3] = {0xF7, 0, 0};
    out.WriteBytes(screen, 3);
    uint8_t colours[768] = {};
    int transparent = -1;
    for (size_t i = 0; i < palette.size(); ++i) {
        uint32_t colour = palette[i];
        if ((colour >> 24) == 0xFF) {
            transparent = int(i);
            colour = 0xFFFFFF;
        }
        colours[i * 3] = uint8_t(colour >> 16);
        colours[i * 3 + 1] = uint8_t(colour >> 8);
        colours[i * 3 + 2] = uint8_t(colour);
    }
    out.WriteBytes(colours, sizeof colours);
    if (transparent >= 0) {
        const uint8_t control[8] = {0x21, 0xF9, 4, 0x01, 0, 0, uint8_t(transparent), 0};
        out.WriteBytes(control, 8);
    }
    const uint8_t separator = 0x2C;
    out.WriteBytes(&separator, 1);
    WriteWord(out, 0);
    WriteWord(out, 0);
    WriteWord(out, width);
    WriteWord(out, height);
    // The 8 is the minimum code size and must agree with the 9-bit start and the clear code 256 of
    // EncodeGifImageData.
    const uint8_t image[2] = {0, 8};
    out.WriteBytes(image, 2);
    const uint8_t* bytes = data.GetBytes();
    // A length byte can name at most 255 bytes: 600 bytes become blocks of 255, 255 and 90. Length
    // 0 is kept for the terminator written after the loop.
    for (size_t left = data.GetLength(); left > 0;) {
        const uint8_t block = uint8_t(left < 255 ? left : 255);
        out.WriteBytes(&block, 1);
        out.WriteBytes(bytes, block);
        bytes += block;
        left -= block;
    }
    const uint8_t end[2] = {0, 0x3B};
    out.WriteBytes(end, 2);
    return true;
}
