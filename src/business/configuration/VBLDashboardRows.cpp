#include "business/configuration/VBLDashboardRows.h"

#include "data/VSQLQuery.h"
#include "data/VSQLSortOrder.h"
#include "data/VSQLWhereParser.h"

VBLDashboardRows::VBLDashboardRows(ISQLDatabase* database, const Vantrel::String& table,
                                   const Vantrel::String* whereText,
                                   const Vantrel::String* orderText, int count,
                                   const VFormatProvider& formats,
                                   const Vantrel::String* limitText) {
    m_rows.SetTableByName(database, table.GetText());
    VSQLQuery condition;
    if (whereText)
        SetQueryFromText(condition, whereText->GetText(), m_rows, formats);
    // Parsed on its own, so that nothing in the request's text can loosen it.
    if (limitText && !limitText->IsEmpty()) {
        VSQLQuery limit;
        SetQueryFromText(limit, limitText->GetText(), m_rows, formats);
        condition = condition.IsEmpty()
                        ? limit
                        : VSQLQuery::VSQLQueryFromOperator(QUERY_AND, condition, limit);
    }
    VSQLSortOrder order;
    if (orderText)
        order.Parse(orderText->GetText());
    m_rows.Select(condition, &order, 0, count);
}
