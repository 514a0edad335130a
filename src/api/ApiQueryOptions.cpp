/*
 * Reads the options that query commands have in common from the document's current node, and tests
 * a user's rights on a project. Attribute readers turn a missing attribute into a default, while
 * the date range takes its defaults from the caller.
 */
#include "api/ApiQueryOptions.h"

#include "api/ApiElementReaders.h"
#include "api/VApiContext.h"
#include "api/VApiStatus.h"
#include "api/ZQAPIException.h"
#include "business/base/VBLDateRange.h"
#include "business/configuration/VBLUserDefinedFieldValue.h"
#include "business/projects/VBLProject.h"
#include "data/VFormatProvider.h"
#include "data/VXmlCallbackDocument.h"

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

bool IsDetailedInformation(VXmlCallbackDocument& document) {
    VSQLBit detailed(SQL_NULLABLE);
    ReadAttributeValue(document, u"DetailedInformation", detailed, true, true);
    return detailed.IsNull() || detailed.ValueBit() != 0;
}

int ParseSortOrder(const String& text) {
    if (text == u"1")
        return 0;
    if (text == u"-1")
        return 1;
    if (text == u"0")
        return 2;
    // 3 only marks an unknown text; ReadSortOrder turns it into the error that names the
    // attribute.
    return 3;
}

int ReadSortOrder(VXmlCallbackDocument& document) {
    // Tested first because an attribute that is present but empty would parse as 3 and be refused,
    // while a missing one is allowed.
    if (!document.HasAttribute(u"SortOrder"))
        return 2;
    const int order = ParseSortOrder(document.GetAttribute(u"SortOrder"));
    if (order == 3)
        ThrowAttributeError(document.GetName(), String(u"SortOrder"));
    return order;
}

VBLDateRange ReadDateRange(VXmlCallbackDocument& document, const VBLDateRange& defaultRange,
                           const char16_t* prefix) {
    VSQLDatum start = defaultRange.GetStartDate();
    VSQLDatum end = defaultRange.GetEndDate();
    document.SetBookmark(u"");
    auto read = [&](const char16_t* suffix, VSQLDatum& date) {
        // Each search starts from the first child, so the two dates may come in either order. With
        // the prefix "Entry" the names are "EntryStartDate" and "EntryEndDate"; an absent one
        // leaves the default's end in place.
        document.ResetCurrent();
        if (document.FindNextElement((String(prefix) + suffix).GetText()))
            ReadElementValue(document, date, false, true);
    };
    read(u"StartDate", start);
    read(u"EndDate", end);
    document.GotoBookmark(u"");
    return VBLDateRange(start, end);
}

bool ReadUserDefinedFieldValue(VXmlCallbackDocument& document, VBLUserDefinedFieldValue& value) {
    // Dates in the API's form; numbers in their default one.
    static const VFormatProvider apiFormats = [] {
        VFormatProvider formats;
        formats.SetFormat(TYPE_DATE, u"%B %#d, %Y");
        return formats;
    }();
    return ParseUserDefinedFieldValue(&apiFormats, value, document.GetText());
}

bool CheckObjectPermission(const String& permission, VApiContext& context,
                           const String& leaderPermission, VBLProject& project, bool throwIfNot) {
    if (context.HasPermission(permission, false))
        return true;
    if (context.HasPermission(leaderPermission, false)) {
        // The project is asked for its leader only when the leader permission is held. Both Ids
        // must be non-null, so a project without a leader matches nobody.
        const VSQLDatum leader = project.GetProjectLeader().GetId();
        const VSQLDatum user = context.GetUserId();
        if (!leader.IsNull() && !user.IsNull() && leader.Value() == user.Value())
            return true;
    }
    if (throwIfNot)
        throw ZQAPIException(API_NO_PRIVILEGE);
    return false;
}
