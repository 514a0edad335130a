// The SearchParam element of the XML API's query commands: what a query offers for searching
// (VSearchFieldMap) and the reader that turns the element into a condition
// (BuildSearchCondition).
//
// The grammar: the children of SearchParam are conditions joined by AND; "and", "or" and "not"
// (names without regard to case) group their own children, to any depth (an empty "or" selects
// nothing, an empty "not" or "and" restricts nothing); any other child is a field element,
// named by a tag (and an attribute "index" where a query offers several fields of one tag),
// or an element holding field elements of the tags a query offers within it (its tag, a dot
// and theirs: "MemberUser" holding "UserRef" for "MemberUser.UserRef"), all of which must hold,
// whose text (or, for a reference, whose children) is the value and whose attribute
// "operator" compares: "equal" (the default), "notequal", "greaterthan", "greaterorequal",
// "lessthan", "lessorequal", "like" or "notlike". An empty value of a type that is not text
// is null: "equal" tests IS NULL, "notequal" IS NOT NULL. Every value is bound, never written
// into the statement's text; "like" and "notlike" keep their wildcards.
#pragma once

#include "api/VApiContext.h"
#include "base/StringT.h"
#include "data/VSQLQuery.h"

#include <map>
#include <utility>

class VXmlCallbackDocument;

// Reads a value that is written as elements (a reference) from the element at the document's
// current node, null allowed when asked.
using VApiValueReader = void (*)(const VApiContextRef& context, VSQLDatum& value,
                                 VXmlCallbackDocument& document, bool allowNull);

class VSearchFieldMap {
public:
    // Turns the comparison on a column of another table into the condition on the query's
    // rows (a sub-select).
    using Condition = VSQLQuery (*)(const VSQLQuery& comparison);
    struct Field {
        Vantrel::String column;
        int type;
        VApiValueReader reader;
        Condition through = nullptr;
    };

    // A field of the tag (and index) on the column, of the datum type, read by the reader when
    // one is given (else from the element's text). A tag and index already offered keep their
    // first field.
    void Add(const char16_t* column, int type, VApiValueReader reader, const char16_t* tag,
             int index = 0);
    // A field whose column belongs to another table, reached through the condition.
    void AddThrough(const char16_t* column, int type, Condition through, const char16_t* tag);
    // The field of the tag and index, or null.
    const Field* Find(const Vantrel::String& tag, int index) const;
    // Whether a field's tag is a path inside the element of the path ("MemberUser" for
    // "MemberUser.UserRef").
    bool OffersWithin(const Vantrel::String& path) const;

private:
    struct Less {
        bool operator()(const std::pair<Vantrel::String, int>& a,
                        const std::pair<Vantrel::String, int>& b) const {
            const int byName = a.first.CompareIgnoringCase(b.first);
            return byName != 0 ? byName < 0 : a.second < b.second;
        }
    };
    std::map<std::pair<Vantrel::String, int>, Field, Less> m_fields;
};

// The condition of the children of the document's current node, joined as the group ("and",
// "or", "not") says; the cursor is back on the node afterwards. A field the map lacks: 2018
// naming it; a bad value: 2016; a bad operator: 2006 (attribute "operator"); more than 800
// field conditions or groups nested deeper than 32: 2004.
void BuildSearchCondition(VSQLQuery& condition, const VApiContextRef& context,
                          VXmlCallbackDocument& document, const VSearchFieldMap& fields,
                          const Vantrel::String& group);
