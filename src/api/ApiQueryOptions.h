// The options of the XML API's query commands and the small readers that several commands
// share: DetailedInformation, SortOrder, date ranges, user-defined field values and the
// permission test on a project.
#pragma once

#include "base/StringT.h"

class VApiContext;
class VBLDateRange;
class VBLProject;
class VBLUserDefinedFieldValue;
class VXmlCallbackDocument;

// The command element's attribute "DetailedInformation" (at the document's current node): a
// yes/no value, missing or empty meaning yes; anything else is 2006.
bool IsDetailedInformation(VXmlCallbackDocument& document);
// The attribute "SortOrder" of the current node: "1" 0 (ascending), "-1" 1 (descending), "0" 2;
// a missing attribute 2; anything else 2006.
int ReadSortOrder(VXmlCallbackDocument& document);
// "1" 0, "-1" 1, "0" 2, anything else 3.
int ParseSortOrder(const Vantrel::String& text);
// The range of the current node's children named by the prefix and "StartDate" and "EndDate",
// each in place of the default's end when present (2016 for an empty or bad date). The cursor
// is back where it was. A start after the end: business code 604.
VBLDateRange ReadDateRange(VXmlCallbackDocument& document, const VBLDateRange& defaultRange,
                           const char16_t* prefix);
// The text of the element at the document's current node as the value of a user-defined field
// of the value's kind: a field of no kind takes only a blank text (and stores nothing), texts
// and drop-downs any text, dates ("March 5, 2024") and numbers their text or a blank one
// (null). False when the text does not fit.
bool ReadUserDefinedFieldValue(VXmlCallbackDocument& document, VBLUserDefinedFieldValue& value);
// Whether the session's user holds the permission, or the leader permission and leads the
// project; when not and throwing is asked, 2009.
bool CheckObjectPermission(const Vantrel::String& permission, VApiContext& context,
                           const Vantrel::String& leaderPermission, VBLProject& project,
                           bool throwIfNot);
