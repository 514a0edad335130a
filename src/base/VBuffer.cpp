#include "base/VBuffer.h"

#include "base/Exception.h"
#include "platform/Heap.h"

#include <cstring>

using Vantrel::Exception;
using Vantrel::Platform::Heap;

namespace Vantrel {

void EnsureThreadHeap() {
    if (Platform::GetThreadHeapSlot())
        return;
    Heap* heap = Platform::CreateHeap();
    if (!heap)
        throw Exception(ERROR_SYSTEM);
    Platform::SetThreadHeapSlot(heap);
}

Platform::Heap* GetThreadHeap() {
    EnsureThreadHeap();
    return Platform::GetThreadHeapSlot();
}

} // namespace Vantrel

namespace {

unsigned int CheckedSum(unsigned int a, unsigned int b) {
    if (b > 0xFFFFFFFFu - a)
        throw Exception(Vantrel::ERROR_OUTOFRANGE);
    return a + b;
}

} // namespace

VBuffer::VBuffer(unsigned int size) {
    Allocate(size);
}

VBuffer::VBuffer(unsigned int size, unsigned char fill) {
    SetSizeFilled(size, fill);
}

VBuffer::VBuffer(unsigned int size, const void* source) {
    SetBytes(size, source, size);
}

VBuffer::VBuffer(const VBuffer& other) {
    Assign(other);
}

void* VBuffer::AllocBlock(uint64_t bytes) {
    Heap* heap = Vantrel::GetThreadHeap();
    void* block = heap->Alloc(bytes ? bytes : 1);
    if (!block)
        throw Exception(Vantrel::ERROR_LOWMEMORY);
    m_heap = heap;
    return block;
}

void* VBuffer::ReallocBlock(void* block, uint64_t bytes) {
    if (!block)
        return AllocBlock(bytes);
    if (!m_heap)
        throw Exception(Vantrel::ERROR_SYSTEM);
    void* resized = m_heap->Realloc(block, bytes ? bytes : 1);
    if (!resized)
        throw Exception(Vantrel::ERROR_LOWMEMORY);
    return resized;
}

void VBuffer::FreeBlock(void* block) {
    if (!block)
        return;
    if (!m_heap)
        throw Exception(Vantrel::ERROR_SYSTEM);
    m_heap->Free(block);
    m_heap = nullptr;
}

void VBuffer::ReleaseBlock() {
    FreeBlock(m_data);
    m_data = nullptr;
}

void* VBuffer::AllocateUnits(unsigned int count, unsigned int unit) {
    if (count == m_size && unit == m_unit)
        return m_data;
    Release();
    if (count)
        m_data = AllocBlock(uint64_t(count) * unit);
    m_size = count;
    m_unit = static_cast<unsigned char>(unit);
    return m_data;
}

void VBuffer::ResizeUnits(unsigned int count, unsigned int unit) {
    if (count == m_size && unit == m_unit)
        return;
    if (count == 0) {
        Release();
        return;
    }
    m_data = ReallocBlock(m_data, uint64_t(count) * unit);
    m_size = count;
    m_unit = static_cast<unsigned char>(unit);
}

void* VBuffer::GrowUnits(unsigned int extra, unsigned int unit) {
    if (extra == 0)
        return m_data;
    ResizeUnits(CheckedSum(m_size, extra), unit);
    return m_data;
}

unsigned char* VBuffer::Allocate(unsigned int size) {
    return static_cast<unsigned char*>(AllocateUnits(size, 1));
}

unsigned char* VBuffer::SetSizeFilled(unsigned int size, unsigned char fill) {
    Allocate(size);
    if (size)
        std::memset(m_data, fill, size);
    return Bytes();
}

unsigned char* VBuffer::SetBytes(unsigned int size, const void* source, unsigned int count) {
    Allocate(size);
    if (count && source)
        std::memmove(m_data, source, count);
    return Bytes();
}

VBuffer& VBuffer::Resize(unsigned int size) {
    ResizeUnits(size, 1);
    return *this;
}

unsigned char* VBuffer::Grow(unsigned int extra) {
    return static_cast<unsigned char*>(GrowUnits(extra, 1));
}

VBuffer& VBuffer::Assign(const VBuffer& other) {
    // A copy has the other's element width: a 16-bit buffer copies all its bytes.
    if (this != &other) {
        AllocateUnits(other.m_size, other.m_unit);
        if (other.m_size)
            std::memmove(m_data, other.m_data, size_t(other.m_size) * other.m_unit);
    }
    return *this;
}

VBuffer& VBuffer::Append(const VBuffer& other) {
    if (other.m_size == 0)
        return *this;
    if (m_size == 0)
        return Assign(other);
    // Counted in this buffer's elements: the other's bytes must make whole ones.
    const uint64_t otherBytes = uint64_t(other.m_size) * other.m_unit;
    if (otherBytes % m_unit != 0)
        throw Exception(Vantrel::ERROR_OUTOFRANGE);
    const uint64_t oldBytes = uint64_t(m_size) * m_unit;
    const bool self = &other == this; // our own block moves when it grows
    GrowUnits(static_cast<unsigned int>(otherBytes / m_unit), m_unit);
    std::memcpy(Bytes() + oldBytes, self ? Bytes() : other.Bytes(), otherBytes);
    return *this;
}

VBuffer VBuffer::Concat(const VBuffer& other) const {
    VBuffer result(*this);
    result.Append(other);
    return result;
}

VBuffer VBuffer::Left(unsigned int count) const {
    return VBuffer(count, m_data);
}

VBuffer VBuffer::Mid(unsigned int offset, unsigned int count) const {
    return VBuffer(count, Bytes() + offset);
}

VBuffer VBuffer::MidToEnd(unsigned int offset) const {
    return VBuffer(m_size - offset, Bytes() + offset);
}

char16_t* VBuffer::AllocateWide(unsigned int count) {
    if (count > 0x7FFFFFFFu)
        throw Exception(Vantrel::ERROR_OUTOFRANGE);
    return static_cast<char16_t*>(AllocateUnits(count, 2));
}

char16_t* VBuffer::SetSizeFilledWide(unsigned int count, char16_t fill) {
    char16_t* p = AllocateWide(count);
    for (unsigned int i = 0; i < count; ++i)
        p[i] = fill;
    return p;
}

char16_t* VBuffer::SetBytesWide(unsigned int count, const char16_t* source, unsigned int copied) {
    char16_t* p = AllocateWide(count);
    if (copied && source)
        std::memmove(p, source, copied * sizeof(char16_t));
    return p;
}

VBuffer& VBuffer::ResizeWide(unsigned int count) {
    if (count > 0x7FFFFFFFu)
        throw Exception(Vantrel::ERROR_OUTOFRANGE);
    ResizeUnits(count, 2);
    return *this;
}

char16_t* VBuffer::GrowWide(unsigned int extra) {
    if (extra && CheckedSum(m_size, extra) > 0x7FFFFFFFu)
        throw Exception(Vantrel::ERROR_OUTOFRANGE);
    return static_cast<char16_t*>(GrowUnits(extra, 2));
}
