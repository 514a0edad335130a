#include "api/VSearchFieldMap.h"

#include "api/ApiElementReaders.h"
#include "api/VApiStatus.h"
#include "api/ZQAPIException.h"
#include "data/VXmlCallbackDocument.h"

#include <vector>

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

void VSearchFieldMap::Add(const char16_t* column, int type, VApiValueReader reader,
                          const char16_t* tag, int index) {
    m_fields.emplace(std::make_pair(String(tag), index), Field{String(column), type, reader});
}

void VSearchFieldMap::AddThrough(const char16_t* column, int type, Condition through,
                                 const char16_t* tag) {
    m_fields.emplace(std::make_pair(String(tag), 0), Field{String(column), type, nullptr, through});
}

const VSearchFieldMap::Field* VSearchFieldMap::Find(const String& tag, int index) const {
    const auto found = m_fields.find(std::make_pair(tag, index));
    return found == m_fields.end() ? nullptr : &found->second;
}

bool VSearchFieldMap::OffersWithin(const String& path) const {
    const String prefix = path + String(u".");
    for (const auto& field : m_fields)
        if (field.first.first.GetLength() > prefix.GetLength() &&
            field.first.first.Left(prefix.GetLength()).CompareIgnoringCase(prefix) == 0)
            return true;
    return false;
}

namespace {

// Bounds on what one SearchParam may cost: its field conditions and the depth of its groups.
// The SQL text writes a chain of one operator without parentheses, which a database reads as
// deep as its terms; 800 terms within 32 groups stay below the shallowest limit (SQLite's
// expression depth of 1000).
constexpr int kMaxSearchTerms = 800;
constexpr int kMaxSearchDepth = 32;

struct SearchBudget {
    int terms = 0;
    int depth = 0;
};

// A search beyond the bounds is refused as a request that cannot be read as sent.
void Spend(SearchBudget& budget, int terms, int depth) {
    budget.terms += terms;
    if (budget.terms > kMaxSearchTerms || depth > kMaxSearchDepth)
        throw ZQAPIException(API_MALFORMED_XML);
}

// The conditions joined by the operator as a balanced tree, written in one pass: each
// condition's tokens are copied once, and the tree is only as deep as the logarithm of their
// number, so that neither building it nor walking it to write its SQL recurses deeply.
void AppendJoined(VSQLQuery& out, int kind, const std::vector<VSQLQuery>& parts, size_t first,
                  size_t last) {
    if (last - first == 1) {
        out.Append(parts[first]);
        return;
    }
    const size_t middle = first + (last - first) / 2;
    out.AppendToken(VSQLQueryToken(kind));
    AppendJoined(out, kind, parts, first, middle);
    AppendJoined(out, kind, parts, middle, last);
}

VSQLQuery Joined(int kind, const std::vector<VSQLQuery>& parts) {
    VSQLQuery out;
    if (!parts.empty())
        AppendJoined(out, kind, parts, 0, parts.size());
    return out;
}

bool IsGroup(const String& name) {
    return name.CompareIgnoringCase(String(u"and")) == 0 ||
           name.CompareIgnoringCase(String(u"or")) == 0 ||
           name.CompareIgnoringCase(String(u"not")) == 0;
}

// The attribute "index" as a number; 0 when missing or not a number.
int IndexOf(VXmlCallbackDocument& document) {
    VSQLDatum index = VSQLDatum::VSQLDatumOfType(TYPE_INT | SQL_NULLABLE);
    if (!ParseApiValue(document.GetAttribute(u"index"), index, nullptr) || index.IsNull())
        return 0;
    return index.ValueInt();
}

VSQLQuery Comparison(VXmlCallbackDocument& document, const String& column, const VSQLDatum& value) {
    String op = document.GetAttribute(u"operator");
    if (op.IsEmpty())
        op = u"equal";
    auto is = [&](const char16_t* name) { return op.CompareIgnoringCase(String(name)) == 0; };
    if (is(u"equal"))
        return value.IsNull() ? WhereIsNull(column) : WhereEqual(column, value);
    if (is(u"notequal"))
        return value.IsNull() ? WhereIsNotNull(column) : WhereNotEqual(column, value);
    if (is(u"greaterthan"))
        return WhereGreater(column, value);
    if (is(u"greaterorequal"))
        return WhereGreaterEqual(column, value);
    if (is(u"lessthan"))
        return WhereLess(column, value);
    if (is(u"lessorequal"))
        return WhereLessEqual(column, value);
    if (is(u"like"))
        return WhereLike(column, value);
    if (is(u"notlike"))
        return WhereNotLike(column, value);
    ThrowAttributeError(document.GetName(), String(u"operator"));
}

VSQLQuery FieldCondition(const VApiContextRef& context, VXmlCallbackDocument& document,
                         const VSearchFieldMap& fields, const String& within, SearchBudget& budget,
                         int depth) {
    const String tag = document.GetName();
    const String path = within.IsEmpty() ? tag : within + String(u".") + tag;
    document.ResetChild();
    const bool holdsElements = document.FindChildElement(nullptr);
    document.ResetChild();
    if (holdsElements && fields.OffersWithin(path)) {
        Spend(budget, 0, depth + 1);
        std::vector<VSQLQuery> all;
        document.EnterElement();
        while (document.FindNextElement(nullptr)) {
            VSQLQuery child = FieldCondition(context, document, fields, path, budget, depth + 1);
            if (!child.IsEmpty())
                all.push_back(child);
        }
        document.LeaveElement();
        return Joined(QUERY_AND, all);
    }
    Spend(budget, 1, depth);
    const VSearchFieldMap::Field* field = fields.Find(path, IndexOf(document));
    if (field == nullptr)
        ThrowTagError(API_UNRECOGNIZED, tag);
    VSQLDatum value = VSQLDatum::VSQLDatumOfType((field->type & SQL_TYPE_MASK) | SQL_NULLABLE);
    if (field->reader != nullptr)
        field->reader(context, value, document, true);
    else
        ReadElementValue(document, value, true, true);
    VSQLQuery comparison = Comparison(document, field->column, value);
    if (field->through != nullptr)
        comparison = field->through(comparison);
    return WhereBound(comparison);
}

} // namespace

namespace {

VSQLQuery GroupCondition(const VApiContextRef& context, VXmlCallbackDocument& document,
                         const VSearchFieldMap& fields, const String& group, SearchBudget& budget,
                         int depth) {
    Spend(budget, 0, depth);
    const bool isOr = group.CompareIgnoringCase(String(u"or")) == 0;
    const bool isNot = group.CompareIgnoringCase(String(u"not")) == 0;
    // An empty condition restricts nothing. A group that restricts nothing is true: it is left
    // out of an "and", it makes an "or" true, and an "not" of it false.
    std::vector<VSQLQuery> parts;
    bool alwaysTrue = false;
    bool alwaysFalse = false;
    document.EnterElement();
    while (document.FindNextElement(nullptr)) {
        const String name = document.GetName();
        VSQLQuery child =
            IsGroup(name) ? GroupCondition(context, document, fields, name, budget, depth + 1)
                          : FieldCondition(context, document, fields, String(), budget, depth + 1);
        if (child.IsEmpty()) {
            alwaysTrue = alwaysTrue || isOr;
            alwaysFalse = alwaysFalse || isNot;
            continue;
        }
        parts.push_back(isNot ? WhereNot(child) : child);
    }
    document.LeaveElement();
    VSQLQuery result = Joined(isOr ? QUERY_OR : QUERY_AND, parts);
    const VSQLDatum yes = VSQLBit::VSQLBitFromValue(true);
    if (alwaysTrue)
        result = VSQLQuery();
    else if (alwaysFalse || (result.IsEmpty() && isOr))
        result = WhereValuesEqual(yes, VSQLBit::VSQLBitFromValue(false));
    else if (result.IsEmpty() && isNot)
        result = WhereValuesEqual(yes, yes);
    return result;
}

} // namespace

void BuildSearchCondition(VSQLQuery& condition, const VApiContextRef& context,
                          VXmlCallbackDocument& document, const VSearchFieldMap& fields,
                          const String& group) {
    SearchBudget budget;
    condition = GroupCondition(context, document, fields, group, budget, 0);
}
