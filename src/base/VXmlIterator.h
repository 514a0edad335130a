// Iterators over XML elements, as the mail templates walk them: Next moves to the next
// element (false past the last), GetChildren gives an iterator over its children.
#pragma once

#include "base/StringT.h"
#include "base/VCountedPtr.h"
#include "base/VVariableList.h"

class VXmlIterator {
public:
    VXmlIterator(const VXmlIterator&) = delete;
    VXmlIterator& operator=(const VXmlIterator&) = delete;

    virtual bool Next() = 0;
    virtual VCountedPtr<VXmlIterator> GetChildren() = 0;
    virtual Vantrel::String GetName() = 0;
    virtual Vantrel::String GetText() = 0;
    virtual Vantrel::String GetAttribute(const char16_t* name) = 0;
    virtual int GetAttributeCount() = 0;
    virtual Vantrel::String GetAttributeName(int index) = 0;
    virtual Vantrel::String GetAttributeValue(int index) = 0;
    virtual ~VXmlIterator();

protected:
    VXmlIterator() = default;
    // Raises 810 when the iterator was read before its first Next, 809 when it was read past
    // its last element.
    static void RequirePositioned(bool started, bool finished);
};

class VXmlElement;

// Produces the iterator over an element's children.
class VXmlIteratorOwner {
public:
    virtual VCountedPtr<VXmlIterator> GetChildIterator(const VXmlElement& element) = 0;

protected:
    ~VXmlIteratorOwner() = default;
};

// One element as an iterator of one: the first Next is true, the second false, a third raises
// 809. Reading before the first Next raises 810, after the second 809. Its text is empty; the
// attributes are the ones set with SetAttribute (reading a missing one raises 802).
class VXmlElement : public VXmlIterator {
public:
    // The owner (not owned) produces the child iterator; without one there are no children.
    explicit VXmlElement(const char16_t* name, VXmlIteratorOwner* owner = nullptr);
    ~VXmlElement() override;

    bool Next() override;
    VCountedPtr<VXmlIterator> GetChildren() override;
    Vantrel::String GetName() override;
    Vantrel::String GetText() override;
    Vantrel::String GetAttribute(const char16_t* name) override;
    int GetAttributeCount() override;
    Vantrel::String GetAttributeName(int index) override;
    Vantrel::String GetAttributeValue(int index) override;

    // A new name is appended; an existing one (ignoring case) takes the value in its place.
    void SetAttribute(const char16_t* name, const char16_t* value);
    // The element's name whatever the state, for owners.
    const Vantrel::String& Name() const { return m_name; }

private:
    void CheckState() const;

    Vantrel::String m_name;
    VVariableList m_attributes;
    int m_state = 1; // 1 before the first Next, 0 on the element, -1 past it
    VXmlIteratorOwner* m_owner;
};

// An iterator with no element: Next is false, everything else raises 801.
class VXmlEmptyIterator : public VXmlIterator {
public:
    VXmlEmptyIterator() = default;
    ~VXmlEmptyIterator() override;

    bool Next() override { return false; }
    VCountedPtr<VXmlIterator> GetChildren() override;
    Vantrel::String GetName() override;
    Vantrel::String GetText() override;
    Vantrel::String GetAttribute(const char16_t* name) override;
    int GetAttributeCount() override;
    Vantrel::String GetAttributeName(int index) override;
    Vantrel::String GetAttributeValue(int index) override;
};
