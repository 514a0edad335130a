// The rows of one project's tasks, read once for one operation on a task (the estimate
// roll-up, the assignment operations that walk a subtree), indexed by parent, with the
// currencies the roll-up converts from and the switch of the assignment-change log. It lives
// for one operation and is read-only after its first Load except for its caches.
#pragma once

#include "business/money/VBLCurrency.h"
#include "data/VSQLDatum.h"
#include "data/VSQLRowSet.h"

#include <map>
#include <vector>

class ISQLDatabase;

class VBLTaskTreeContext {
public:
    // The tasks of the project (a null project: the tasks of the task's tree).
    VBLTaskTreeContext(ISQLDatabase* database, const VSQLDatum& projectId, const VSQLDatum& taskId);
    VBLTaskTreeContext(const VBLTaskTreeContext&) = delete;
    VBLTaskTreeContext& operator=(const VBLTaskTreeContext&) = delete;
    ~VBLTaskTreeContext();

    ISQLDatabase* GetDatabase() const { return m_database; }
    // Reads the rows and the index (once).
    void Load();
    // The row indexes of the task's children in the order read; null when it has none.
    const std::vector<int>* GetChildren(const VSQLDatum& taskId);
    // The row of the task the operation started from, -1 when the project has no such task.
    int GetOwnIndex();
    VSQLRowSet& GetRows();
    // A currency with its exchange values (a null Id: a new currency, standing for the base
    // one), and the base currency.
    VBLCurrency GetCurrency(const VSQLDatum& id);
    VBLCurrency GetBaseCurrency();
    VSQLDatum GetBaseCurrencyId();
    // Whether changes of task assignments are logged: the notification template 20 exists and
    // is not disabled (asked once).
    bool IsAssignmentNotificationEnabled();

private:
    ISQLDatabase* m_database;
    VSQLDatum m_projectId;
    VSQLDatum m_taskId;
    VSQLRowSet m_rows;
    std::map<uint32_t, std::vector<int>> m_children;
    int m_ownIndex = -1;
    bool m_loaded = false;
    std::map<uint32_t, VBLCurrency> m_currencies;
    VSQLDatum m_baseCurrencyId;
    bool m_notificationAsked = false;
    bool m_notificationEnabled = false;
};
