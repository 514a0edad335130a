#include "business/people/VBLExpenseProjectOrder.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

VBLExpenseProjectOrder::VBLExpenseProjectOrder(ISQLDatabase* database, const VSQLDatum& expenseId)
    : m_database(database) {
    if (expenseId.IsNull())
        throw VBLObjectHardException(VBLErrorCode::CHANGE_REFUSED,
                                     u"In VBLExpenseProjectOrder::VBLExpenseProjectOrder");
    m_expenseId = expenseId;
    VSQLRowSet expenses(m_database, u"Expense");
    const VSQLQuery sheet = WhereEqual(u"Id", m_expenseId);
    if (expenses.Count(&sheet) != 1)
        throw VBLObjectHardException(VBLErrorCode::CHANGE_REFUSED,
                                     u"In VBLExpenseProjectOrder::VBLExpenseProjectOrder");
}

void VBLExpenseProjectOrder::AddProject(const VSQLDatum& projectId, const VSQLDatum& clientId,
                                        int rowPosition) {
    VSQLRowSet rows(m_database, u"ExpenseUserPreferences");
    Row& row = *rows.AddRow();
    row.GetField(u"ExpenseId") = m_expenseId;
    row.GetField(u"RowPosition").SetValue(rowPosition);
    if (!projectId.IsNull())
        row.GetField(u"ProjectId").Assign(projectId);
    if (!clientId.IsNull())
        row.GetField(u"ClientId").Assign(clientId);
    rows.Insert();
}

void VBLExpenseProjectOrder::Clear() {
    m_database->DeleteWhere(u"ExpenseUserPreferences", WhereEqual(u"ExpenseId", m_expenseId));
}
