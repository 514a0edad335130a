// The order in which the projects of one expense sheet are shown (table
// ExpenseUserPreferences), written by the expense sheet page.
#pragma once

#include "data/VSQLDatum.h"

class ISQLDatabase;

class VBLExpenseProjectOrder {
public:
    // The order of a stored expense sheet; VBLObjectHardException 650 "In
    // VBLExpenseProjectOrder::VBLExpenseProjectOrder" when there is no such sheet.
    VBLExpenseProjectOrder(ISQLDatabase* database, const VSQLDatum& expenseId);

    // Stores the project (and its client, either may be null) at the row position.
    void AddProject(const VSQLDatum& projectId, const VSQLDatum& clientId, int rowPosition);
    // Forgets the order of the sheet.
    void Clear();

private:
    ISQLDatabase* m_database;
    VSQLReference m_expenseId;
};
