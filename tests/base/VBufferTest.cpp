/*
 * Checks how VBuffer owns its heap block: exact sizes, growth, slices, 8-bit and 16-bit elements,
 * the errors it raises and the heap a block goes back to. GetSize counts elements, so a wide
 * buffer's block has twice as many bytes as its size says. The tests therefore look at the block
 * itself through Platform::Heap::BlockSize, and at the owning heap's block count to see a block
 * freed.
 */
#include "base/VBuffer.h"
#include "base/Exception.h"
#include "platform/Heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace Vantrel;

namespace {
// Takes the size as a number of bytes, so it suits byte buffers only; for a wide one it would
// return half the text.
std::string Text(const VBuffer& b) {
    return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetSize());
}
} // namespace

TEST(VBuffer, AllocateExactSizesAndZero) {
    VBuffer b;
    EXPECT_EQ(nullptr, b.Allocate(0));
    EXPECT_EQ(0u, b.GetSize());
    b.SetBytes(3, "abc", 3);
    EXPECT_EQ("abc", Text(b));
    // The block is exactly as long as the content, with no terminator or spare room.
    EXPECT_EQ(3u, Platform::Heap::BlockSize(b.GetData()));
    // Sizing a filled buffer to zero gives up the block and forgets the heap as well.
    b.Allocate(0);
    EXPECT_EQ(nullptr, b.GetData());
    EXPECT_EQ(0u, b.GetSize());
    EXPECT_EQ(nullptr, b.GetHeap());
}

TEST(VBuffer, AllocBlockOfZeroIsOneByte) {
    VBuffer b;
    // Unlike Allocate(0), this returns a real block, which the caller has to hand back with
    // FreeBlock.
    void* p = b.AllocBlock(0);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(1u, Platform::Heap::BlockSize(p));
    b.FreeBlock(p);
}

TEST(VBuffer, FreeOrResizeWithoutHeapIsSystemError) {
    VBuffer b;
    char local[4];
    try {
        // A new buffer has no heap yet, so it must refuse the pointer. FAIL is reached only if no
        // exception comes.
        b.FreeBlock(local);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(ERROR_SYSTEM, e.GetCode());
    }
    try {
        b.ReallocBlock(local, 8);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(ERROR_SYSTEM, e.GetCode());
    }
}

TEST(VBuffer, AppendGrowAndSlices) {
    VBuffer a(3, "abc"), empty;
    a.Append(empty);
    EXPECT_EQ("abc", Text(a));
    empty.Append(a);
    EXPECT_EQ("abc", Text(empty));
    // Source and destination are the same buffer: its three bytes must still be readable once the
    // block has grown to six.
    a.Append(a);
    EXPECT_EQ("abcabc", Text(a));
    unsigned char* before = a.GetData();
    EXPECT_EQ(before, a.Grow(0));
    EXPECT_EQ(6u, a.GetSize());
    EXPECT_EQ("bca", Text(a.Mid(1, 3)));
    EXPECT_EQ("ab", Text(a.Left(2)));
    // Starting right at the size is allowed and gives an empty buffer.
    EXPECT_EQ(0u, a.MidToEnd(6).GetSize());
    EXPECT_EQ("abcabcabc", Text(a.Concat(VBuffer(3, "abc"))));
    // The cast selects the constructor that fills all four bytes with one value.
    VBuffer filled(4, static_cast<unsigned char>('x'));
    EXPECT_EQ("xxxx", Text(filled));
    filled.Resize(2);
    EXPECT_EQ("xx", Text(filled));
}

TEST(VBuffer, GrowPastThirtyTwoBitsIsOutOfRange) {
    VBuffer b(4, static_cast<unsigned char>(0));
    try {
        // In 32 bits 4 + 0xFFFFFFFF wraps round to 3, so an unchecked sum would shrink the buffer.
        b.Grow(0xFFFFFFFFu);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(ERROR_OUTOFRANGE, e.GetCode());
    }
    EXPECT_EQ(4u, b.GetSize()); // a failed grow leaves the buffer as it was
}

TEST(VBuffer, WideForms) {
    VBuffer b;
    b.SetBytesWide(3, u"xyz", 3);
    EXPECT_EQ(3u, b.GetSize());
    EXPECT_EQ(6u, Platform::Heap::BlockSize(b.GetData()));
    // Adds one character, not one byte, so index 3 becomes valid; it is written before it is read.
    b.GrowWide(1);
    b.SetAtWide(3, u'!');
    EXPECT_EQ(u'!', b.GetAtWide(3));
    EXPECT_EQ(std::u16string(u"xyz!"), std::u16string(b.GetDataWide(), 4));
    b.SetSizeFilledWide(2, u'q');
    EXPECT_EQ(std::u16string(u"qq"), std::u16string(b.GetDataWide(), 2));
}

TEST(VBuffer, BlockReturnsToTheHeapOfTheThreadThatFilledIt) {
    VBuffer* b = nullptr;
    Platform::Heap* producerHeap = nullptr;
    std::thread producer([&] {
        // Created with new so that it outlives the producer thread and is deleted on this one.
        b = new VBuffer(100, static_cast<unsigned char>('a'));
        producerHeap = GetThreadHeap();
    });
    producer.join();
    ASSERT_EQ(producerHeap, b->GetHeap());
    EXPECT_NE(GetThreadHeap(), producerHeap);
    // Read after the join, when the producer can no longer change the count, so the difference of
    // one is this buffer's block.
    uint64_t blocks = producerHeap->Stats().blocks;
    delete b;
    EXPECT_EQ(blocks - 1, producerHeap->Stats().blocks);
}

// A 16-bit buffer copies, assigns and appends all its characters, not half their bytes.
TEST(VBuffer, CopiesKeepTheElementWidth) {
    VBuffer wide;
    // Four characters, hence eight bytes to copy.
    std::memcpy(wide.AllocateWide(4), u"abcd", 8);
    VBuffer copy(wide);
    ASSERT_EQ(copy.GetSize(), 4u);
    EXPECT_EQ(std::u16string(copy.GetDataWide(), 4), u"abcd");
    VBuffer assigned(3, "xyz");
    // The target held bytes before, so assignment has to take over the element width along with
    // the content.
    assigned = wide;
    EXPECT_EQ(std::u16string(assigned.GetDataWide(), assigned.GetSize()), u"abcd");
    copy.Append(wide);
    EXPECT_EQ(std::u16string(copy.GetDataWide(), copy.GetSize()), u"abcdabcd");
    const VBuffer joined = wide.Concat(wide);
    EXPECT_EQ(std::u16string(joined.GetDataWide(), joined.GetSize()), u"abcdabcd");
    // Sized again as bytes, the same count is a new block of bytes.
    VBuffer bytes(wide);
    bytes.SetBytes(4, "wxyz", 4);
    EXPECT_EQ(Text(bytes), "wxyz");
}
