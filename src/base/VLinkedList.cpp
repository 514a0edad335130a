#include "base/VLinkedList.h"

#include "base/Exception.h"

using Vantrel::Exception;

VLinkedList::~VLinkedList() = default;

void VLinkedList::CheckNode(const Node* node) const {
    if (!node || node->m_list != this)
        throw Exception(Vantrel::ERROR_ASSERT);
}

VLinkedList::Node* VLinkedList::Link(Node* prev, Node* next, void* data) {
    if (m_count == 0xFFFFFFFFu)
        throw Exception(Vantrel::ERROR_OVERFLOW);
    Node* node = new Node(data, this);
    node->m_prev = prev;
    node->m_next = next;
    prev->m_next = node;
    next->m_prev = node;
    ++m_count;
    return node;
}

VLinkedList::Node* VLinkedList::InsertBefore(Node* node, void* data) {
    CheckNode(node);
    return Link(node->m_prev, node, data);
}

VLinkedList::Node* VLinkedList::InsertAfter(Node* node, void* data) {
    CheckNode(node);
    return Link(node, node->m_next, data);
}

void* VLinkedList::Remove(Node* node) {
    CheckNode(node);
    if (node == &m_sentinel)
        throw Exception(Vantrel::ERROR_ASSERT);
    node->m_prev->m_next = node->m_next;
    node->m_next->m_prev = node->m_prev;
    --m_count;
    void* data = node->m_data;
    delete node;
    return DestroyElement(data);
}

void VLinkedList::RemoveAll() {
    while (m_sentinel.m_next != &m_sentinel)
        Remove(m_sentinel.m_next);
}
