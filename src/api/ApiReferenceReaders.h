// The readers of the XML API's reference elements ("UserRef", "ProjectRef", ...): each takes
// the element at the document's current node and gives the Id of the object it names, by its
// child "Id" (a number, or "#" and a name an earlier command of the request assigned) or by a
// readable key looked up in a table (the first matching row wins; keys are bound, never
// written into the statement's text).
//
// Failures: neither the "Id" nor the key child is there: 2015 naming the reference element; a
// key that matches no row: 2014 naming it; an empty or bad "Id" (an empty one is a null
// reference where null is allowed) or key: 2016; a second key that is missing ("FirstName",
// "UserGroupSetRef"): 2005. An Id that names no object passes unchanged: the command that uses
// it reports what its object reports.
#pragma once

#include "api/VApiContext.h"

class VBLMoney;
class VSQLQuery;
class VXmlCallbackDocument;

// The shared body: the Id tag, else the key tag looked up in the table's match column, giving
// the result column (and meeting the extra condition when one is given).
void ReadReference(const char16_t* idTag, const VApiContextRef& context, VSQLDatum& value,
                   VXmlCallbackDocument& document, bool allowNull, const char16_t* keyTag,
                   const char16_t* table, const char16_t* matchColumn, const char16_t* resultColumn,
                   const VSQLQuery* extra);

// By "Id" only.
void ReadIdRef(const VApiContextRef& context, VSQLDatum& value, VXmlCallbackDocument& document,
               bool allowNull);
// By "Name" of the role, employee type, project role, expense type, calendar, user group set,
// tax code, time-off type or overtime rule; a currency by "Symbol".
void ReadRoleRef(const VApiContextRef& context, VSQLDatum& value, VXmlCallbackDocument& document,
                 bool allowNull);
void ReadEmployeeTypeRef(const VApiContextRef& context, VSQLDatum& value,
                         VXmlCallbackDocument& document, bool allowNull);
void ReadCurrencyRef(const VApiContextRef& context, VSQLDatum& value,
                     VXmlCallbackDocument& document, bool allowNull);
void ReadProjectRoleRef(const VApiContextRef& context, VSQLDatum& value,
                        VXmlCallbackDocument& document, bool allowNull);
void ReadExpenseTypeRef(const VApiContextRef& context, VSQLDatum& value,
                        VXmlCallbackDocument& document, bool allowNull);
void ReadCalendarRef(const VApiContextRef& context, VSQLDatum& value,
                     VXmlCallbackDocument& document, bool allowNull);
void ReadUserGroupSetRef(const VApiContextRef& context, VSQLDatum& value,
                         VXmlCallbackDocument& document, bool allowNull);
void ReadTaxCodeRef(const VApiContextRef& context, VSQLDatum& value, VXmlCallbackDocument& document,
                    bool allowNull);
void ReadTimeOffRef(const VApiContextRef& context, VSQLDatum& value, VXmlCallbackDocument& document,
                    bool allowNull);
void ReadOvertimeRuleRef(const VApiContextRef& context, VSQLDatum& value,
                         VXmlCallbackDocument& document, bool allowNull);
// A project by the "Name" of its root task.
void ReadProjectRef(const VApiContextRef& context, VSQLDatum& value, VXmlCallbackDocument& document,
                    bool allowNull);
// A timesheet (Type 0) or expense (Type 1) approval path by "Name".
void ReadTimesheetApprovalPathRef(const VApiContextRef& context, VSQLDatum& value,
                                  VXmlCallbackDocument& document, bool allowNull);
void ReadExpenseApprovalPathRef(const VApiContextRef& context, VSQLDatum& value,
                                VXmlCallbackDocument& document, bool allowNull);
// A client (a unit under the client root) by "Name".
void ReadClientRef(const VApiContextRef& context, VSQLDatum& value, VXmlCallbackDocument& document,
                   bool allowNull);
// A user by "LoginName", else by "LastName" with "FirstName".
void ReadUserRef(const VApiContextRef& context, VSQLDatum& value, VXmlCallbackDocument& document,
                 bool allowNull);
// The root task of the project of the child "ProjectRef" (a null project: a null task).
void ReadTaskRef(const VApiContextRef& context, VSQLDatum& value, VXmlCallbackDocument& document,
                 bool allowNull);
// A user group by "Name" within the set of the child "UserGroupSetRef".
void ReadUserGroupRef(const VApiContextRef& context, VSQLDatum& value,
                      VXmlCallbackDocument& document, bool allowNull);
// An integration profile by "Name" and the user of the child "UserRef" (none: of no user).
void ReadIntegrationProfileRef(const VApiContextRef& context, VSQLDatum& value,
                               VXmlCallbackDocument& document, bool allowNull);

// The Id that the required reference child of the container names (2005 when it is missing, a
// null reference refused), read by the reader; the current node is the child afterwards.
VSQLDatum ReadRequiredReference(const VApiContextRef& context, VXmlCallbackDocument& document,
                                const char16_t* tag,
                                void (*reader)(const VApiContextRef&, VSQLDatum&,
                                               VXmlCallbackDocument&, bool));

// The amount of the element at the current node: its child "Amount" (absent: null; a null
// amount where none is allowed: 2016 naming the element) in the currency of its child
// "CurrencyRef", else in the base currency.
VBLMoney ReadAmount(const VApiContextRef& context, VXmlCallbackDocument& document, bool allowNull);
