/*
 * Turns reference elements into object Ids. A reader first looks for the child "Id" and takes its
 * value without a lookup; failing that, it reads a key child and has the context's
 * ResolveReference find the row. Most readers only choose a table, key and condition for the
 * shared ReadReference, while users, tasks, user groups and integration profiles combine several
 * children themselves. The readers search the children of the current node through the sub-node,
 * and a reference nested in another is read by stepping into it under a bookmark and returning
 * afterwards.
 */
#include "api/ApiReferenceReaders.h"

#include "api/ApiElementReaders.h"
#include "api/VApiStatus.h"
#include "api/ZQAPIException.h"
#include "business/money/VBLCurrency.h"
#include "business/money/VBLMoney.h"
#include "business/projects/VBLProject.h"
#include "business/projects/VBLTask.h"
#include "data/VSQLQuery.h"
#include "data/VXmlCallbackDocument.h"

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

namespace {

// The sub-node becomes the child of that name, from the first; false when there is none.
bool FindChild(VXmlCallbackDocument& document, const char16_t* name) {
    // Without the reset a search would go on from the child found last, and the result would
    // depend on the order in which the client wrote the children.
    document.ResetChild();
    return document.FindChildElement(name);
}

// The key text of the sub-node (empty: 2016).
String ReadKey(VXmlCallbackDocument& document) {
    // Null is refused here whatever the caller allows: a null reference can be given by an empty
    // "Id", but not by an empty key.
    VSQLDatum key = VSQLDatum::VSQLDatumOfType(TYPE_CHAR);
    ReadSubElementValue(document, key, false, true);
    return key.ValueString();
}

// The result column of the row whose match column holds the key; 2014 names the reference.
void Resolve(const VApiContextRef& context, VSQLDatum& value, VXmlCallbackDocument& document,
             const String& key, const char16_t* table, const char16_t* matchColumn,
             const char16_t* resultColumn, const VSQLQuery* extra) {
    try {
        context.context->ResolveReference(value, key, table, matchColumn, resultColumn, extra);
    } catch (ZQAPIException& e) {
        // Only a failed lookup gets the element's name added. The exception is caught by reference
        // and rethrown as the same object, so the added detail travels on and other codes pass
        // unchanged.
        if (e.GetCode() == API_NOT_FOUND)
            e.With(u"tagname", document.GetName());
        throw;
    }
}

// The child "Id" when there is one: true after reading it.
bool ReadId(VSQLDatum& value, VXmlCallbackDocument& document, bool allowNull) {
    if (!FindChild(document, u"Id"))
        return false;
    // Typed as a nullable reference before reading, so that an empty "Id" can be held as null
    // where the caller allows it.
    value = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
    ReadSubElementValue(document, value, allowNull, true);
    return true;
}

// Reads the child of that name as the current node (the reference inside a reference), the
// cursor back where it was afterwards.
template <typename Read>
void ReadInside(VXmlCallbackDocument& document, const char16_t* tag, Read read) {
    // The readers run in here set no bookmark of this name themselves; one that called ReadInside
    // again would use the same name for two positions.
    document.SetBookmark(u"reference");
    document.EnterElement();
    document.ResetCurrent();
    // The result is not tested because callers have already found this child with FindChild. From
    // here on the inner element is the current node, so errors name it, "ProjectRef" for example,
    // and not the reference around it.
    document.FindNextElement(tag);
    try {
        read();
    } catch (...) {
        // The cursor goes back on failure too, so whoever catches the exception finds it on the
        // outer reference.
        document.GotoBookmark(u"reference");
        throw;
    }
    document.GotoBookmark(u"reference");
}

[[noreturn]] void InvalidReference(VXmlCallbackDocument& document) {
    ThrowTagError(API_BAD_REFERENCE, document.GetName());
}

void ByName(const char16_t* table, const char16_t* keyTag, const VApiContextRef& context,
            VSQLDatum& value, VXmlCallbackDocument& document, bool allowNull,
            const VSQLQuery* extra = nullptr, const char16_t* match = nullptr,
            const char16_t* result = u"Id") {
    // Without a match column the key tag serves as column name too: a "Name" of "Editor" in a role
    // reference gives the Id of the Role row whose Name is "Editor".
    ReadReference(u"Id", context, value, document, allowNull, keyTag, table, match ? match : keyTag,
                  result, extra);
}

} // namespace

void ReadReference(const char16_t* idTag, const VApiContextRef& context, VSQLDatum& value,
                   VXmlCallbackDocument& document, bool allowNull, const char16_t* keyTag,
                   const char16_t* table, const char16_t* matchColumn, const char16_t* resultColumn,
                   const VSQLQuery* extra) {
    // The Id wins when both children are present; the key is then neither read nor compared with
    // it.
    if (FindChild(document, idTag)) {
        value = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
        ReadSubElementValue(document, value, allowNull, true);
        return;
    }
    // A null key tag means that there is no readable key. The test stops here, so the null table
    // and columns that ReadIdRef passes never reach the lookup.
    if (keyTag == nullptr || !FindChild(document, keyTag))
        InvalidReference(document);
    const String key = ReadKey(document);
    value = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
    Resolve(context, value, document, key, table, matchColumn, resultColumn, extra);
}

void ReadIdRef(const VApiContextRef& context, VSQLDatum& value, VXmlCallbackDocument& document,
               bool allowNull) {
    ReadReference(u"Id", context, value, document, allowNull, nullptr, nullptr, nullptr, nullptr,
                  nullptr);
}

// The readers from here to ReadOvertimeRuleRef differ only in table and key tag. They share one
// signature so that each can be handed to ReadRequiredReference.
void ReadRoleRef(const VApiContextRef& c, VSQLDatum& v, VXmlCallbackDocument& d, bool n) {
    ByName(u"Role", u"Name", c, v, d, n);
}
void ReadEmployeeTypeRef(const VApiContextRef& c, VSQLDatum& v, VXmlCallbackDocument& d, bool n) {
    ByName(u"EmployeeType", u"Name", c, v, d, n);
}
void ReadCurrencyRef(const VApiContextRef& c, VSQLDatum& v, VXmlCallbackDocument& d, bool n) {
    ByName(u"CurrencyInfo", u"Symbol", c, v, d, n);
}
void ReadProjectRoleRef(const VApiContextRef& c, VSQLDatum& v, VXmlCallbackDocument& d, bool n) {
    ByName(u"ProjectRole", u"Name", c, v, d, n);
}
void ReadExpenseTypeRef(const VApiContextRef& c, VSQLDatum& v, VXmlCallbackDocument& d, bool n) {
    ByName(u"ExpenseType", u"Name", c, v, d, n);
}
void ReadCalendarRef(const VApiContextRef& c, VSQLDatum& v, VXmlCallbackDocument& d, bool n) {
    ByName(u"Calendar", u"Name", c, v, d, n);
}
void ReadUserGroupSetRef(const VApiContextRef& c, VSQLDatum& v, VXmlCallbackDocument& d, bool n) {
    ByName(u"UserGroupSet", u"Name", c, v, d, n);
}
void ReadTaxCodeRef(const VApiContextRef& c, VSQLDatum& v, VXmlCallbackDocument& d, bool n) {
    ByName(u"TaxCode", u"Name", c, v, d, n);
}
void ReadTimeOffRef(const VApiContextRef& c, VSQLDatum& v, VXmlCallbackDocument& d, bool n) {
    ByName(u"TimeOff", u"Name", c, v, d, n);
}
void ReadOvertimeRuleRef(const VApiContextRef& c, VSQLDatum& v, VXmlCallbackDocument& d, bool n) {
    ByName(u"OvertimeRule", u"Name", c, v, d, n);
}

void ReadProjectRef(const VApiContextRef& c, VSQLDatum& v, VXmlCallbackDocument& d, bool n) {
    // Project names are matched on the Task table. The condition keeps out subtasks of the same
    // name, and the result column is ProjectId, since the row's own Id would be the task's.
    const VSQLQuery rootTask = WhereIsNull(u"ParentId");
    ByName(u"Task", u"Name", c, v, d, n, &rootTask, u"Name", u"ProjectId");
}

void ReadTimesheetApprovalPathRef(const VApiContextRef& c, VSQLDatum& v, VXmlCallbackDocument& d,
                                  bool n) {
    // Both kinds of approval path share one table, so without the Type condition an expense path
    // of the same name could be taken.
    const VSQLQuery timesheets = WhereEqual(u"Type", VSQLInt::VSQLIntFromValue(0));
    ByName(u"ApprovalPath", u"Name", c, v, d, n, &timesheets);
}

void ReadExpenseApprovalPathRef(const VApiContextRef& c, VSQLDatum& v, VXmlCallbackDocument& d,
                                bool n) {
    const VSQLQuery expenses = WhereEqual(u"Type", VSQLInt::VSQLIntFromValue(1));
    ByName(u"ApprovalPath", u"Name", c, v, d, n, &expenses);
}

void ReadClientRef(const VApiContextRef& c, VSQLDatum& v, VXmlCallbackDocument& d, bool n) {
    // The Unit table is searched only below the client root, so a unit of that name under another
    // root does not match.
    const VSQLQuery clients = WhereEqual(u"RootId", c.context->GetClientRootId());
    ByName(u"Unit", u"Name", c, v, d, n, &clients);
}

void ReadUserRef(const VApiContextRef& context, VSQLDatum& value, VXmlCallbackDocument& document,
                 bool allowNull) {
    if (ReadId(value, document, allowNull))
        return;
    value = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
    if (FindChild(document, u"LoginName")) {
        const String login = ReadKey(document);
        // The match is made in the Login table, whose UserId column is the result; the Id of the
        // login row is not the user's.
        Resolve(context, value, document, login, u"Login", u"LoginName", u"UserId", nullptr);
        return;
    }
    // "LastName" decides whether the name form is used at all: "FirstName" alone is reported as a
    // bad reference, "LastName" alone as a missing tag.
    if (!FindChild(document, u"LastName"))
        InvalidReference(document);
    const String lastName = ReadKey(document);
    if (!FindChild(document, u"FirstName"))
        ThrowTagError(API_TAG_MISSING, String(u"FirstName"));
    const String firstName = ReadKey(document);
    const VSQLQuery first =
        WhereBound(WhereEqual(u"FirstName", VSQLChar::VSQLCharFromValue(firstName)));
    // The last name is the lookup key and the first name the extra condition, so one row must meet
    // both.
    Resolve(context, value, document, lastName, u"UserInfo", u"LastName", u"Id", &first);
}

void ReadTaskRef(const VApiContextRef& context, VSQLDatum& value, VXmlCallbackDocument& document,
                 bool allowNull) {
    if (ReadId(value, document, allowNull))
        return;
    if (!FindChild(document, u"ProjectRef"))
        InvalidReference(document);
    VSQLDatum project;
    ReadInside(document, u"ProjectRef",
               [&] { ReadProjectRef(context, project, document, allowNull); });
    value = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
    // Must come before the project object is built, which needs a real Id. A null project arises
    // only from an empty "Id" inside "ProjectRef" when null is allowed.
    if (project.IsNull())
        return;
    VBLProject owner(context.database, project);
    // A task named through its project is always the root task; any other task has to be given by
    // "Id".
    value = owner.GetRootTask().GetId();
}

void ReadUserGroupRef(const VApiContextRef& context, VSQLDatum& value,
                      VXmlCallbackDocument& document, bool allowNull) {
    if (ReadId(value, document, allowNull))
        return;
    if (!FindChild(document, u"Name"))
        InvalidReference(document);
    // The name is copied out before the search for the set moves the sub-node away from it.
    const String name = ReadKey(document);
    if (!FindChild(document, u"UserGroupSetRef"))
        ThrowTagError(API_TAG_MISSING, String(u"UserGroupSetRef"));
    VSQLDatum set;
    // Null is refused for the set even when the group may be null, so the condition below compares
    // with a real Id.
    ReadInside(document, u"UserGroupSetRef",
               [&] { ReadUserGroupSetRef(context, set, document, false); });
    const VSQLQuery inSet = WhereBound(WhereEqual(u"UserGroupSetId", set));
    value = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
    Resolve(context, value, document, name, u"UserGroup", u"Name", u"Id", &inSet);
}

void ReadIntegrationProfileRef(const VApiContextRef& context, VSQLDatum& value,
                               VXmlCallbackDocument& document, bool allowNull) {
    if (ReadId(value, document, allowNull))
        return;
    if (!FindChild(document, u"Name"))
        InvalidReference(document);
    const String name = ReadKey(document);
    VSQLDatum user = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
    if (FindChild(document, u"UserRef"))
        ReadInside(document, u"UserRef", [&] { ReadUserRef(context, user, document, true); });
    // A missing "UserRef" and one with an empty "Id" both leave the user null. That case needs its
    // own condition, because in SQL an equality with NULL is never true and would find no row.
    const VSQLQuery ofUser =
        user.IsNull() ? WhereIsNull(u"UserId") : WhereBound(WhereEqual(u"UserId", user));
    value = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
    Resolve(context, value, document, name, u"IntegrationProfile", u"Name", u"Id", &ofUser);
}

VBLMoney ReadAmount(const VApiContextRef& context, VXmlCallbackDocument& document, bool allowNull) {
    VSQLDatum amount = VSQLDatum::VSQLDatumOfType(TYPE_MONEY | SQL_NULLABLE);
    if (FindChild(document, u"Amount"))
        ReadSubElementValue(document, amount, allowNull, true);
    // Catches the missing "Amount" child, for which nothing was read and the value is still null.
    if (amount.IsNull() && !allowNull)
        ThrowTagError(API_BAD_VALUE, document.GetName());
    if (!FindChild(document, u"CurrencyRef"))
        return VBLMoney(context.database, amount);
    VSQLDatum currency;
    // The currency may not be null even where the amount may: leaving out "CurrencyRef" is the way
    // to ask for the base currency.
    ReadInside(document, u"CurrencyRef",
               [&] { ReadCurrencyRef(context, currency, document, false); });
    VBLCurrency inCurrency(context.database, currency);
    inCurrency.LoadCurrencyInfo();
    return VBLMoney(inCurrency, amount);
}

VSQLDatum ReadRequiredReference(const VApiContextRef& context, VXmlCallbackDocument& document,
                                const char16_t* tag,
                                void (*reader)(const VApiContextRef&, VSQLDatum&,
                                               VXmlCallbackDocument&, bool)) {
    // Makes the child the current node, which is where the readers expect their element. For a
    // role, the call passes u"RoleRef" and ReadRoleRef.
    RequireChildElement(document, tag);
    VSQLDatum id = VSQLReference(SQL_NULLABLE);
    reader(context, id, document, false);
    return id;
}
