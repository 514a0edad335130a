// Growable storage for bytes and 16-bit characters, allocated from the private heap of the
// thread that allocates it. A block remembers its heap, so any thread may resize or free it.
#pragma once

#include <cstdint>

namespace Vantrel::Platform {
class Heap;
}

namespace Vantrel {

// Makes sure the calling thread has its private heap; ERROR_SYSTEM when it cannot be made.
void EnsureThreadHeap();
// The calling thread's private heap, created on first use.
Platform::Heap* GetThreadHeap();

} // namespace Vantrel

class VBuffer {
public:
    VBuffer() = default;
    explicit VBuffer(unsigned int size);
    VBuffer(unsigned int size, unsigned char fill);
    VBuffer(unsigned int size, const void* source);
    VBuffer(const VBuffer& other);
    VBuffer& operator=(const VBuffer& other) { return Assign(other); }
    // Exchanges the blocks (with their heaps) of two buffers.
    void Swap(VBuffer& other) noexcept {
        Vantrel::Platform::Heap* heap = m_heap;
        void* data = m_data;
        unsigned int size = m_size;
        unsigned char unit = m_unit;
        m_heap = other.m_heap;
        m_data = other.m_data;
        m_size = other.m_size;
        m_unit = other.m_unit;
        other.m_heap = heap;
        other.m_data = data;
        other.m_size = size;
        other.m_unit = unit;
    }
    ~VBuffer() { Release(); }

    // Block primitives. AllocBlock takes a block from the calling thread's heap (1 byte for
    // size 0) and records the heap; the others use the recorded heap.
    void* AllocBlock(uint64_t bytes);
    void* ReallocBlock(void* block, uint64_t bytes);
    void FreeBlock(void* block);

    // Frees the block; most buffers released (every empty string's) hold none, so that test
    // is inline.
    void Release() {
        if (m_data)
            ReleaseBlock();
        m_size = 0;
    }

    // Byte operations; sizes in bytes.
    unsigned char* Allocate(unsigned int size);
    unsigned char* SetSizeFilled(unsigned int size, unsigned char fill);
    unsigned char* SetBytes(unsigned int size, const void* source, unsigned int count);
    VBuffer& Resize(unsigned int size);
    unsigned char* Grow(unsigned int extra);
    VBuffer& Assign(const VBuffer& other);
    VBuffer& Append(const VBuffer& other);
    VBuffer Concat(const VBuffer& other) const;
    VBuffer Left(unsigned int count) const;
    VBuffer Mid(unsigned int offset, unsigned int count) const;
    VBuffer MidToEnd(unsigned int offset) const;
    unsigned char* GetAt(unsigned int offset) const { return Bytes() + offset; }
    unsigned char* GetData() const { return Bytes(); }
    unsigned int GetSize() const { return m_size; }

    // 16-bit forms used by the wide string: sizes and offsets count 16-bit units.
    char16_t* AllocateWide(unsigned int count);
    char16_t* SetSizeFilledWide(unsigned int count, char16_t fill);
    char16_t* SetBytesWide(unsigned int count, const char16_t* source, unsigned int copied);
    VBuffer& ResizeWide(unsigned int count);
    char16_t* GrowWide(unsigned int extra);
    char16_t GetAtWide(unsigned int index) const { return Wide()[index]; }
    void SetAtWide(unsigned int index, char16_t c) { Wide()[index] = c; }
    char16_t* GetDataWide() const { return Wide(); }

    Vantrel::Platform::Heap* GetHeap() const { return m_heap; }

private:
    void ReleaseBlock();
    unsigned char* Bytes() const { return static_cast<unsigned char*>(m_data); }
    char16_t* Wide() const { return static_cast<char16_t*>(m_data); }
    // Shared by the byte and 16-bit forms; unit is the element size in bytes.
    void* AllocateUnits(unsigned int count, unsigned int unit);
    void ResizeUnits(unsigned int count, unsigned int unit);
    void* GrowUnits(unsigned int extra, unsigned int unit);

    Vantrel::Platform::Heap* m_heap = nullptr;
    void* m_data = nullptr;
    unsigned int m_size = 0;
    unsigned char m_unit = 1; // element width in bytes: 1, or 2 once a 16-bit form sized it
};
