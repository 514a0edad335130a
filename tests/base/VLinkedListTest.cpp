/*
 * Checks a doubly linked list of untyped pointers in which a virtual DestroyElement decides what
 * becomes of removed data. Remove passes the result of that method on to its caller, so one
 * subclass can delete its elements while another gives them back. The order is read once forwards
 * and once backwards, since a link broken in one direction need not show in the other.
 */
#include "base/VLinkedList.h"

#include "base/ContainerTestSupport.h"
#include "base/Exception.h"

#include <gtest/gtest.h>

using Vantrel::Exception;

namespace {

class OwningList : public VLinkedList {
public:
    // The remaining elements must be released here, while calls to DestroyElement still reach this
    // class.
    ~OwningList() override { RemoveAll(); }
    void* DestroyElement(void* data) override {
        delete static_cast<Counted*>(data);
        return nullptr;
    }
};

// Holds its data without owning it: Remove hands the data back.
class HoldingList : public VLinkedList {
public:
    ~HoldingList() override { RemoveAll(); }
    void* DestroyElement(void* data) override { return data; }
};

std::vector<int> Ids(const VLinkedList& list) {
    std::vector<int> ids;
    // GetNext gives null after the last node, not the sentinel, so the loop never reads the
    // sentinel's data.
    for (auto* node = list.GetFirst(); node; node = list.GetNext(node))
        ids.push_back(static_cast<Counted*>(list.GetData(node))->id);
    return ids;
}

std::vector<int> IdsBackwards(const VLinkedList& list) {
    std::vector<int> ids;
    for (auto* node = list.GetLast(); node; node = list.GetPrev(node))
        ids.push_back(static_cast<Counted*>(list.GetData(node))->id);
    return ids;
}

} // namespace

TEST(VLinkedList, InsertionsAndOrder) {
    DestroyLog log;
    OwningList list;
    EXPECT_EQ(nullptr, list.GetData(list.GetSentinel()));
    EXPECT_EQ(nullptr, list.GetFirst());
    list.RemoveAll(); // empty: nothing happens

    // The node is kept as an anchor for the insertions on both sides of it. The list grows from 2
    // to 0 2, 0 2 4, 0 1 2 4 and finally 0 1 2 3 4.
    auto* two = list.PushBack(new Counted(2, log));
    list.PushFront(new Counted(0, log));
    list.PushBack(new Counted(4, log));
    list.InsertBefore(two, new Counted(1, log));
    list.InsertAfter(two, new Counted(3, log));
    EXPECT_EQ(5u, list.GetCount());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), Ids(list));
    EXPECT_EQ((std::vector<int>{4, 3, 2, 1, 0}), IdsBackwards(list));
    EXPECT_EQ(nullptr, list.GetData(list.GetSentinel()));

    // Null is what OwningList::DestroyElement returns after deleting the data. The node has left
    // the list, so two must not be used from here on.
    EXPECT_EQ(nullptr, list.Remove(two));
    EXPECT_EQ((std::vector<int>{2}), log.ids);
    EXPECT_EQ((std::vector<int>{0, 1, 3, 4}), Ids(list));

    log.ids.clear();
    list.RemoveAll();
    EXPECT_EQ((std::vector<int>{0, 1, 3, 4}), log.ids) << "from the first to the last";
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(nullptr, list.GetLast());
}

TEST(VLinkedList, RemoveReturnsWhatDestroyElementGives) {
    DestroyLog log;
    // These objects live on the stack and must not be deleted by a list. The queue is declared
    // after them and is therefore destroyed first.
    Counted a(1, log), b(2, log);
    HoldingList queue;
    queue.PushBack(&a);
    queue.PushBack(&b);
    EXPECT_EQ(&a, queue.Remove(queue.GetFirst()));
    EXPECT_EQ(&b, queue.Remove(queue.GetFirst()));
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_TRUE(log.ids.empty());
}

TEST(VLinkedList, ForeignNodesAndTheSentinelAreRefused) {
    DestroyLog log;
    OwningList first, second;
    auto* node = first.PushBack(new Counted(1, log));
    // Also on the stack: if second accepted it, the destructor of that list would delete an object
    // that did not come from new. A refused call must therefore leave both lists unchanged.
    Counted other(2, log);
    auto code = [](auto f) {
        try {
            f();
        } catch (const Exception& e) {
            return int(e.GetCode());
        }
        // Stands for a call that did not throw.
        return -1;
    };
    EXPECT_EQ(Vantrel::ERROR_ASSERT, code([&] { second.Remove(node); }));
    EXPECT_EQ(Vantrel::ERROR_ASSERT, code([&] { second.InsertBefore(node, &other); }));
    EXPECT_EQ(Vantrel::ERROR_ASSERT, code([&] { second.InsertAfter(node, &other); }));
    EXPECT_EQ(Vantrel::ERROR_ASSERT, code([&] { first.Remove(first.GetSentinel()); }));
    EXPECT_EQ(1u, first.GetCount());
    EXPECT_EQ(0u, second.GetCount());
    EXPECT_TRUE(log.ids.empty());
}
