// A doubly linked list of pointers around a sentinel node. Whether the list owns its data is
// decided by the subclass's DestroyElement; the list never locks.
#pragma once

class VLinkedList {
public:
    class Node {
    public:
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

    private:
        friend class VLinkedList;
        Node(void* data, VLinkedList* list) : m_data(data), m_list(list) {}

        void* m_data;
        VLinkedList* m_list;
        Node* m_next = this;
        Node* m_prev = this;
    };

    VLinkedList() : m_sentinel(nullptr, this) {}
    VLinkedList(const VLinkedList&) = delete;
    VLinkedList& operator=(const VLinkedList&) = delete;
    // Concrete subclasses call RemoveAll in their destructor.
    virtual ~VLinkedList() = 0;

    // Disposes of the data of a removed node; the result is what Remove returns (an owning
    // list gives null, a list that only holds its data gives the data back).
    virtual void* DestroyElement(void* data) = 0;

    // Insert at the front or the back; return the new node. ERROR_OVERFLOW when the count
    // cannot grow.
    Node* PushFront(void* data) { return InsertAfter(&m_sentinel, data); }
    Node* PushBack(void* data) { return InsertBefore(&m_sentinel, data); }
    // Insert next to a node of this list (the sentinel included); ERROR_ASSERT for a node of
    // another list.
    Node* InsertBefore(Node* node, void* data);
    Node* InsertAfter(Node* node, void* data);

    // The node's data; null for the sentinel.
    void* GetData(const Node* node) const { return node->m_data; }
    // Unlinks and frees a node of this list, then returns DestroyElement of its data.
    // ERROR_ASSERT for the sentinel or a node of another list.
    void* Remove(Node* node);
    // Removes every node from the first to the last.
    void RemoveAll();

    // Walking the list: null past either end.
    Node* GetFirst() const { return Edge(m_sentinel.m_next); }
    Node* GetLast() const { return Edge(m_sentinel.m_prev); }
    Node* GetNext(const Node* node) const { return Edge(node->m_next); }
    Node* GetPrev(const Node* node) const { return Edge(node->m_prev); }
    Node* GetSentinel() { return &m_sentinel; }

    unsigned int GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

private:
    Node* Edge(Node* node) const { return node == &m_sentinel ? nullptr : node; }
    void CheckNode(const Node* node) const;
    Node* Link(Node* prev, Node* next, void* data);

    Node m_sentinel;
    unsigned int m_count = 0;
};
