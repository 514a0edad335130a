#include "base/VCountedPtr.h"
#include "base/VThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts the live objects; records destructions in order.
struct Tracked {
    explicit Tracked(std::string n) : name(std::move(n)) { ++alive; }
    virtual ~Tracked() {
        --alive;
        destroyed += name;
    }
    std::string name;
    static std::atomic<int> alive;
    static std::string destroyed;
};
std::atomic<int> Tracked::alive{0};
std::string Tracked::destroyed;

class CountedTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tracked::alive = 0;
        Tracked::destroyed.clear();
    }
};

// The number of handles sharing h's block.
template <class T>
int Count(VCountedPtr<T>& h) {
    return h.GetCount();
}
template <class T>
int Count(VLockedCountedPtr<T>& h) {
    h.AddRef();
    return h.ReleaseRef();
}

template <class H>
class BothHandles : public CountedTest {};
using HandleTypes = ::testing::Types<VCountedPtr<Tracked>, VLockedCountedPtr<Tracked>>;
TYPED_TEST_SUITE(BothHandles, HandleTypes);

} // namespace

TYPED_TEST(BothHandles, LastCopyDestroysTheObject) {
    auto* a = new TypeParam(new Tracked("a"));
    auto* b = new TypeParam(*a);
    auto* c = new TypeParam(*b);
    EXPECT_EQ(3, Count(*c));
    EXPECT_EQ("a", (*c)->name);
    EXPECT_EQ("a", (**a).name);
    delete a;
    delete c;
    EXPECT_EQ(1, Tracked::alive);
    EXPECT_EQ(1, Count(*b));
    delete b;
    EXPECT_EQ(0, Tracked::alive);

    TypeParam d(new Tracked("d"));
    TypeParam e(d);
    e.Release();
    EXPECT_EQ(nullptr, e.Get());
    EXPECT_EQ(1, Tracked::alive);
    d.Release();
    EXPECT_EQ(0, Tracked::alive);
    d.Release(); // nothing left to release
}

TYPED_TEST(BothHandles, WithoutOwnershipTheObjectSurvives) {
    Tracked kept("kept");
    {
        TypeParam h(&kept, 0);
        TypeParam copy(h);
        EXPECT_EQ(&kept, copy.Get());
    }
    EXPECT_EQ(1, Tracked::alive);
    EXPECT_EQ("", Tracked::destroyed);
}

TYPED_TEST(BothHandles, AssignmentOfTheSameBlockChangesNothing) {
    TypeParam h(new Tracked("a"));
    TypeParam copy(h);
    h = copy;
    copy = h;
    auto& self = h;
    h = self;
    EXPECT_EQ(2, Count(h));
    EXPECT_EQ(1, Tracked::alive);
}

TYPED_TEST(BothHandles, AssignmentOverTheLastReferenceDestroysTheOldObject) {
    TypeParam h(new Tracked("old"));
    TypeParam other(new Tracked("new"));
    h = other;
    EXPECT_EQ("old", Tracked::destroyed);
    EXPECT_EQ(1, Tracked::alive);
    EXPECT_EQ("new", h->name);
    EXPECT_EQ(2, Count(other));

    // Not the last: the old object stays with its other handle.
    TypeParam third(new Tracked("third"));
    TypeParam keep(third);
    third = h;
    EXPECT_EQ("old", Tracked::destroyed);
    EXPECT_EQ(1, Count(keep));
    EXPECT_EQ(3, Count(h));
}

TYPED_TEST(BothHandles, EmptyHandles) {
    TypeParam empty, other;
    EXPECT_EQ(nullptr, empty.Get());
    EXPECT_EQ(0, Count(empty));
    empty = other;
    TypeParam h(new Tracked("a"));
    empty = h;
    EXPECT_EQ(2, Count(h));
    h = other; // drops one reference, takes none
    EXPECT_EQ(nullptr, h.Get());
    EXPECT_EQ(1, Count(empty));
    empty = TypeParam();
    EXPECT_EQ(0, Tracked::alive);
}

namespace {

// A list whose nodes hold their successor by handle.
template <template <class> class Handle>
struct Node {
    explicit Node(int v) : value(v) { ++alive; }
    ~Node() { --alive; }
    int value;
    Handle<Node> next;
    static inline int alive = 0;
};

template <template <class> class Handle>
void WalkDroppingTheHead() {
    using N = Node<Handle>;
    Handle<N> head(new N(0));
    head->next = Handle<N>(new N(1));
    head->next->next = Handle<N>(new N(2));
    // The old head holds the only other reference to its successor, and `other` itself
    // lives inside the object the assignment destroys.
    head = head->next;
    EXPECT_EQ(1, head->value);
    EXPECT_EQ(2, N::alive);
    head = head->next;
    EXPECT_EQ(2, head->value);
    EXPECT_EQ(1, N::alive);
    head.Release();
    EXPECT_EQ(0, N::alive);
}

} // namespace

TEST(VCountedPtr, AssignmentFromInsideTheObjectItReleases) {
    WalkDroppingTheHead<VCountedPtr>();
    WalkDroppingTheHead<VLockedCountedPtr>();
}

namespace {

// A deleter that destroys its object its own way, as the file handle closes its file.
int closed = 0;
void Close(Tracked* object) {
    ++closed;
    delete object;
}

} // namespace

// The deleter travels with the block: every copy, and every way a copy goes (its scope,
// assignment, Release), destroys the object through it.
TYPED_TEST(BothHandles, DeleterOnEveryPath) {
    closed = 0;
    {
        TypeParam h(new Tracked("scope"), 1, &Close);
        TypeParam copy(h);
    }
    EXPECT_EQ(1, closed);
    TypeParam a(new Tracked("a"), 1, &Close), b(new Tracked("b"), 1, &Close);
    a = b;
    EXPECT_EQ(2, closed);
    a.Release();
    b.Release();
    EXPECT_EQ(3, closed);
    Tracked kept("kept");
    TypeParam unowned(&kept, 0, &Close);
    unowned.Release();
    EXPECT_EQ(3, closed);
    EXPECT_EQ("scopeab", Tracked::destroyed);
    EXPECT_EQ(1, Tracked::alive);
}

TEST_F(CountedTest, LockedHandleCopiedAndDroppedOnManyThreads) {
    constexpr int threads = 8, rounds = 5000;
    VLockedCountedPtr<Tracked> shared(new Tracked("shared"));
    std::vector<std::thread> workers;
    std::atomic<int> started{0};
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, mine = shared]() mutable {
            ++started;
            while (started < threads) {
            }
            std::vector<VLockedCountedPtr<Tracked>> copies;
            for (int i = 0; i < rounds; ++i) {
                copies.push_back(mine);
                if (copies.size() > 8)
                    copies.erase(copies.begin());
                EXPECT_EQ("shared", copies.back()->name);
            }
        });
    }
    shared.Release(); // the workers' copies keep it alive; the last one to go destroys it
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(0, Tracked::alive);
    EXPECT_EQ("shared", Tracked::destroyed);
}

// Two threads assigning between the same two blocks in opposite directions must not wait
// on each other.
TEST_F(CountedTest, LockedAssignmentsInOppositeDirections) {
    VLockedCountedPtr<Tracked> a(new Tracked("a")), b(new Tracked("b"));
    auto swing = [](VLockedCountedPtr<Tracked> first, VLockedCountedPtr<Tracked> second) {
        VLockedCountedPtr<Tracked> h(first);
        for (int i = 0; i < 20000; ++i) {
            h = second;
            h = first;
        }
    };
    std::thread one(swing, a, b), two(swing, b, a);
    one.join();
    two.join();
    EXPECT_EQ(1, Count(a));
    EXPECT_EQ(1, Count(b));
    EXPECT_EQ(2, Tracked::alive);
}
