// A company database for the task tests: dollars as the base currency and euros beside them,
// the least project row a task tree needs, and helpers that build and read task trees.
#pragma once

#include "business/CurrencyDbFixture.h"
#include "business/projects/VBLTask.h"

#include <string>

class TaskDb : public CurrencyDb {
protected:
    void SetUp() override {
        CurrencyDb::SetUp();
        if (!company)
            return;
        // A euro is worth two dollars all along.
        AddDollarAndEuro({{VSQLDatum::MinDate(), 0.5}});
        project = InsertProject();
    }

    // A project row with its rate history row, as a project's save leaves them.
    uint32_t InsertProject() {
        Sql(u"INSERT INTO TaskRate (Description) VALUES ('project')");
        const long long rate = Sql(u"SELECT MAX(Id) FROM TaskRate");
        Sql(u"INSERT INTO Project (TaskRateId, AllAssignments, ClientBillingAllocationMethod) "
            u"VALUES (" +
            Decimal(rate) + u", 0, 0)");
        return static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM Project"));
    }

    // The root task of the project, saved.
    uint32_t AddRoot(const char16_t* name, uint32_t projectId = 0) {
        VBLTask root(db);
        root.SetName(name);
        root.SetProjectId(Ref(projectId ? projectId : project));
        root.SaveAll();
        return root.GetId().Value();
    }

    // A task saved under the parent.
    uint32_t AddTask(uint32_t parent, const char16_t* name) {
        VBLTask above(db, Ref(parent));
        VBLTask task(db);
        task.SetParent(above);
        task.SetName(name);
        task.SaveAll();
        return task.GetId().Value();
    }

    // A column of a stored task, read through another slot.
    VSQLDatum Column(uint32_t task, const char16_t* column) {
        VSQLRowSet rows(proxies[1].get(), u"Task");
        rows.Select(WhereEqual(u"Id", Ref(task)));
        return rows.GetRow(0).GetField(column);
    }
    double Hours(uint32_t task, const char16_t* column) {
        const VSQLDatum value = Column(task, column);
        return value.IsNull() ? 0.0 : value.ValueNumeric().Value();
    }
    int Int(uint32_t task, const char16_t* column) { return Column(task, column).ValueInt(); }
    std::u16string TextColumn(uint32_t task, const char16_t* column) {
        return Text(Column(task, column).ValueString().Trim());
    }

    uint32_t project = 0;
};
