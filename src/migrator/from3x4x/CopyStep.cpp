/*
 * Turns one step record into calls on the migrator. FillColumnMap reads the step's pair list and
 * puts each applicable column, with the id map slot that translates it, into the column map;
 * CopyStepTable then hands a column map to the copy operation the step names. The map therefore
 * has to hold its pairs before the copy runs.
 */
#include "migrator/from3x4x/CopyStep.h"

#include "data/VSQLQuery.h"
#include "data/VSQLSortOrder.h"

#include <string>

using Vantrel::String;

void FillColumnMap(VOldReleaseMigrator& migrator, const VCopyStep& step, VStringIntMap& columns,
                   bool firstBuild) {
    if (step.columns == nullptr)
        return;
    const std::u16string text(step.columns);
    size_t start = 0;
    // For "A=B,C=D?" the first round cuts "A=B" and moves start to 4; the second finds no comma,
    // takes "C=D?" up to the end and sets start to 9, past the size of 8, which ends the loop.
    while (start < text.size()) {
        size_t end = text.find(u',', start);
        if (end == std::u16string::npos)
            end = text.size();
        std::u16string pair = text.substr(start, end - start);
        start = end + 1;
        const char16_t mark = pair.back();
        // The mark is cut off before the split, otherwise it would stay on the table name and
        // IdMapSlot would be asked for "D?".
        if (mark == u'?' || mark == u'!')
            pair.pop_back();
        const size_t equals = pair.find(u'=');
        const std::u16string column = pair.substr(0, equals);
        const std::u16string table = pair.substr(equals + 1);
        if (mark == u'?' && !migrator.SourceHasColumn(step.table, column.c_str()))
            continue;
        if (mark == u'!' && !firstBuild)
            continue;
        columns.Insert(String(column.c_str()), migrator.IdMapSlot(table.c_str()));
    }
}

void CopyStepTable(VOldReleaseMigrator& migrator, const VCopyStep& step, VStringIntMap& columns,
                   bool exported) {
    switch (step.copy) {
    case StepCopy::Keyed:
        migrator.CopyTableWithIdMap(step.callback, columns, migrator.IdMap(step.fills), step.table,
                                    step.table, nullptr, nullptr);
        break;
    case StepCopy::KeyedIfExported:
        if (exported)
            migrator.CopyTableWithIdMap(step.callback, columns, migrator.IdMap(step.fills),
                                        step.table, step.table, nullptr, nullptr);
        else
            migrator.CopyTable(step.callback, columns, step.table, step.table, nullptr, nullptr);
        break;
    case StepCopy::Bulk:
    case StepCopy::BulkTolerant:
        migrator.CopyTable(step.callback, columns, step.table, step.table, nullptr, nullptr,
                           step.copy == StepCopy::BulkTolerant);
        break;
    case StepCopy::TreePasses:
    case StepCopy::UnitPasses: {
        // Parents before children: the roots, then the rest in tree order.
        VSQLSortOrder order;
        if (step.copy == StepCopy::UnitPasses)
            order.Add(VSQLSortField(u"Id"));
        order.Add(VSQLSortField(u"RootId"));
        order.Add(VSQLSortField(u"ParentId"));
        const VSQLQuery roots = WhereIsNull(u"ParentId");
        const VSQLQuery children = WhereIsNotNull(u"ParentId");
        // Both passes record into this one id map, so the keys of the roots are already in it when
        // the children are copied.
        VIdMap& ids = migrator.IdMap(step.fills);
        migrator.CopyTableWithIdMap(step.callback, columns, ids, step.table, step.table, &roots,
                                    &order);
        migrator.CopyTableWithIdMap(step.callback, columns, ids, step.table, step.table, &children,
                                    &order);
        break;
    }
    case StepCopy::Special:
        break;
    }
}
