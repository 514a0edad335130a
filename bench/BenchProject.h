// A project and its tasks for the benchmarks that book hours: a root task and `count` tasks
// under it, open for entries at any date, written as rows.
#pragma once

#include "business/people/VBLUser.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLRowSet.h"

#include <vector>

namespace BenchDb {

// The tasks' Ids, the root's first.
inline std::vector<uint32_t> MakeProjectTasks(ISQLDatabase* db, int count) {
    // Rate, project and tasks are written in that order because each row refers to the Id of one
    // written earlier, and an Id is read only after its row's Insert.
    VSQLRowSet rates(db, u"TaskRate");
    rates.AddRow()->GetField(u"Description").SetValue(u"project");
    rates.Insert(1);
    VSQLRowSet projects(db, u"Project");
    // The reference is read again for each task below, so the row set stays in scope and gets no
    // further row.
    Row& project = *projects.AddRow();
    project.GetField(u"TaskRateId").Assign(rates.GetRow(0).GetField(u"Id"));
    project.GetField(u"AllAssignments").SetValue(0u);
    project.GetField(u"ClientBillingAllocationMethod").SetValue(0u);
    projects.Insert(1);

    std::vector<uint32_t> tasks;
    // The bound is inclusive: a count of 3 writes 4 tasks, and 0 writes the root alone.
    for (int t = 0; t <= count; ++t) {
        VSQLRowSet rows(db, u"Task");
        Row& task = *rows.AddRow();
        // Defaults go in first, so that the values assigned below win over them.
        VBLUser(db).FillRowDefaults(task);
        task.GetField(u"ProjectId").Assign(project.GetField(u"Id"));
        // The root is written while the list is still empty and gets no parent here; later tasks
        // hang directly under it, one level deep.
        if (!tasks.empty())
            task.GetField(u"ParentId").Assign(VSQLReference::VSQLReferenceFromValue(tasks.front()));
        task.GetField(u"Name").SetValue(u"Task");
        task.GetField(u"HierarchyTaskName").SetValue(u"Task");
        for (const char16_t* zero : {u"TimeEntryAllowed", u"ClosedCount", u"AssignmentFlag",
                                     u"Billable", u"LevelCount", u"ApprovalRequired"})
            task.GetField(zero).SetValue(0u);
        for (const char16_t* hours : {u"ActualHours", u"ActualHours_RU"})
            task.GetField(hours).SetValue(sql_numeric(0.0));
        // The earliest and latest dates leave both periods open at each end.
        for (const char16_t* from : {u"EntryStartDate", u"ExpenseEntryStartDate"})
            task.GetField(from).SetValue(sql_date::MinimumDate());
        for (const char16_t* to : {u"EntryEndDate", u"ExpenseEntryEndDate"})
            task.GetField(to).SetValue(sql_date::MaximumDate());
        rows.Insert(1);
        tasks.push_back(task.GetField(u"Id").Value());
    }
    return tasks;
}

} // namespace BenchDb
