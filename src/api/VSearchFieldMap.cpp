#include "api/VSearchFieldMap.h"

#include "api/ApiElementReaders.h"
#include "api/VApiStatus.h"
#include "api/ZQAPIException.h"
#include "data/VXmlCallbackDocument.h"

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

void VSearchFieldMap::Add(const char16_t* column, int type, VApiValueReader reader,
                          const char16_t* tag, int index) {
    m_fields.emplace(std::make_pair(String(tag), index), Field{String(column), type, reader});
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
                         const VSearchFieldMap& fields, const String& within) {
    const String tag = document.GetName();
    const String path = within.IsEmpty() ? tag : within + String(u".") + tag;
    document.ResetChild();
    const bool holdsElements = document.FindChildElement(nullptr);
    document.ResetChild();
    if (holdsElements && fields.OffersWithin(path)) {
        VSQLQuery all;
        document.EnterElement();
        while (document.FindNextElement(nullptr)) {
            const VSQLQuery child = FieldCondition(context, document, fields, path);
            all = all.IsEmpty() ? child : WhereAnd(all, child);
        }
        document.LeaveElement();
        return all;
    }
    const VSearchFieldMap::Field* field = fields.Find(path, IndexOf(document));
    if (field == nullptr)
        ThrowTagError(API_UNRECOGNIZED, tag);
    VSQLDatum value = VSQLDatum::VSQLDatumOfType((field->type & SQL_TYPE_MASK) | SQL_NULLABLE);
    if (field->reader != nullptr)
        field->reader(context, value, document, true);
    else
        ReadElementValue(document, value, true, true);
    return WhereBound(Comparison(document, field->column, value));
}

} // namespace

void BuildSearchCondition(VSQLQuery& condition, const VApiContextRef& context,
                          VXmlCallbackDocument& document, const VSearchFieldMap& fields,
                          const String& group) {
    const bool isOr = group.CompareIgnoringCase(String(u"or")) == 0;
    const bool isNot = group.CompareIgnoringCase(String(u"not")) == 0;
    // An empty condition restricts nothing. A group that restricts nothing is true: it is left
    // out of an "and", it makes an "or" true, and an "not" of it false.
    VSQLQuery result;
    bool alwaysTrue = false;
    bool alwaysFalse = false;
    document.EnterElement();
    while (document.FindNextElement(nullptr)) {
        const String name = document.GetName();
        VSQLQuery child;
        if (IsGroup(name))
            BuildSearchCondition(child, context, document, fields, name);
        else
            child = FieldCondition(context, document, fields, String());
        if (child.IsEmpty()) {
            alwaysTrue = alwaysTrue || isOr;
            alwaysFalse = alwaysFalse || isNot;
            continue;
        }
        if (isNot)
            child = WhereNot(child);
        if (result.IsEmpty())
            result = child;
        else
            result = isOr ? WhereOr(result, child) : WhereAnd(result, child);
    }
    document.LeaveElement();
    const VSQLDatum yes = VSQLBit::VSQLBitFromValue(true);
    if (alwaysTrue)
        result = VSQLQuery();
    else if (alwaysFalse || (result.IsEmpty() && isOr))
        result = WhereValuesEqual(yes, VSQLBit::VSQLBitFromValue(false));
    else if (result.IsEmpty() && isNot)
        result = WhereValuesEqual(yes, yes);
    condition = result;
}
