#include "reporting/dashboard/KestrixSource.h"

#include "reporting/dashboard/KestrixContext.h"
#include "reporting/dashboard/KestrixRefresh.h"

KestrixSource::KestrixSource(KestrixContext& context, const char16_t* name,
                             const VSQLQuery* condition)
    : m_rows(&context.GetDatabase(), name) {
    m_rows.Select(condition);
}

VSQLQuery KestrixIntEqual(const char16_t* field, int value) {
    return WhereEqual(field, VSQLInt::VSQLIntFromValue(value));
}

VSQLQuery KestrixPeriodParameters(const sql_date& first, const sql_date& last) {
    return WhereAnd(WhereEqual(u"StartDate", VSQLDate::VSQLDateFromValue(first)),
                    WhereEqual(u"EndDate", VSQLDate::VSQLDateFromValue(last)));
}

const char16_t* KestrixSourceName(KestrixContext& context, const char16_t* plain,
                                  const char16_t* approved) {
    return KestrixIncludeOnlyApprovedHours(context) ? approved : plain;
}
