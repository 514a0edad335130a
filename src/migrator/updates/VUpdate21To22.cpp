/*
 * Rewrites stored date texts into one fixed day-month-year form once the update script has run.
 * AfterUpdateScript names the places to convert and ConvertDateColumn does the work for each, page
 * by page. User-defined fields are found through the preferences that give their types:
 * ForEachDateField turns each date-typed one into a table, a column and a row condition.
 * GetExtraWork uses the same walk to count rows, so both see the same fields and conditions.
 */
#include "migrator/updates/VUpdate21To22.h"

#include "base/Exception.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

using Vantrel::String;

namespace {

constexpr int kPage = 512;

VSQLDatum Text(const char16_t* text) {
    VSQLDatum datum = VSQLDatum::VSQLDatumOfType(TYPE_VARCHAR);
    datum.SetValue(String(text));
    return datum;
}

VSQLQuery NameLike(const char16_t* pattern) {
    return WhereLike(u"Name", Text(pattern));
}

struct DateFieldTable {
    // The entity name as it appears before the dot in a preference name; the table next to it is
    // where its rows are stored.
    const char16_t* entity;
    const char16_t* table;
    // The UnitAssignmentAllowed value that a row must have to belong to the entity.
    int unitAssignment; // -1: no unit condition
};

// Client and Department share the Unit table, so only the flag keeps a field of one from being
// converted in the rows of the other. An entity not listed here is passed over without a visit.
const DateFieldTable kDateFieldTables[] = {
    {u"Client", u"Unit", 0},
    {u"Department", u"Unit", 1},
    {u"User", u"UserInfo", -1},
    {u"EmployeeType", u"EmployeeType", -1},
    {u"ExpenseEntry", u"ExpenseEntry", -1},
    {u"TimesheetEntry", u"TimesheetEntry", -1},
    {u"Task", u"Task", -1},
    {u"TaskTimesheet", u"TaskTimesheet", -1},
    {u"ReportPeriod", u"ReportPeriod", -1},
};

} // namespace

void VUpdate21To22::ConvertDateColumn(const char16_t* table, const char16_t* column,
                                      const VSQLQuery* condition, int type) {
    ISQLDatabase& database = Source();
    // 5 March 2019 becomes "DMY:05/03/2019"; as a TYPE_DATETIME value at 14:07:09 it becomes
    // "DMY:05/03/2019 14:07:09".
    const char16_t* format = type == TYPE_DATETIME ? u"DMY:%d/%m/%Y %H:%M:%S" : u"DMY:%d/%m/%Y";
    auto page = std::make_unique<VSQLRowSet>(&database, table);
    page->Select(condition, nullptr, 0, kPage);
    while (page->GetRowCount() > 0) {
        bool changed = false;
        for (int r = 0; r < page->GetRowCount(); ++r) {
            VSQLDatum& field = page->GetRow(r).GetField(column);
            // Progress advances before the text is examined, so rows that are left alone count as
            // work too.
            m_current += m_weight;
            Progress(nullptr);
            const String text = field.IsNull() ? String() : field.Format().Trim();
            if (text.IsEmpty() || text.CompareIgnoringCase(String(u"$Today")) == 0)
                continue;
            VSQLDatum value = VSQLDatum::VSQLDatumOfType(type);
            String converted;
            // Reading and formatting share one try: a text that raises a Vantrel::Exception in
            // either empties this one field, and the loop goes on with the next row instead of
            // ending the update.
            try {
                value.FromText(text.GetText());
                converted = value.Format(format);
            } catch (const Vantrel::Exception&) {
                converted.Clear();
            }
            field.SetValue(converted);
            changed = true;
        }
        // Each page is written before the next is read.
        if (changed)
            page->Update();
        // The next page is selected from the current one, so the old page must stay alive until
        // SelectNext returns; only then does the move release it.
        auto next = std::make_unique<VSQLRowSet>(&database, table);
        next->SelectNext(*page, kPage);
        page = std::move(next);
    }
}

template <typename Visit>
void VUpdate21To22::ForEachDateField(Visit visit) {
    VSQLRowSet types(&Source(), u"SystemPreferences");
    const VSQLQuery named = NameLike(u"%info%.type");
    // All type rows are loaded at once, before the first visit, so the visits can rewrite other
    // SystemPreferences rows without disturbing this loop.
    types.Select(&named, nullptr, 0, -1);
    for (int i = 0; i < types.GetRowCount(); ++i) {
        const Row& row = types.GetRow(i);
        if (row.GetField(u"PreferenceValue").Format().Trim().CompareIgnoringCase(String(u"Date")) !=
            0)
            continue;
        const String name = row.GetField(u"Name").Format();
        // The suffix ".type" has five characters; a name no longer than that leaves no entity or
        // field.
        if (name.GetLength() <= 5)
            continue;
        // "Task.info3.type" gives the prefix "Task.info3", which the dot splits into the entity
        // "Task" and the field "info3".
        const String prefix = name.Left(name.GetLength() - 5);
        unsigned int dot = 0;
        if (!prefix.Find(u".", dot))
            continue;
        const String entity = prefix.Left(dot);
        const String field = prefix.Mid(dot + 1, prefix.GetLength() - dot - 1);
        for (const DateFieldTable& known : kDateFieldTables) {
            if (entity.CompareIgnoringCase(String(known.entity)) != 0)
                continue;
            // Null and empty values are kept out here, so they are neither read by the conversion
            // nor counted as work.
            VSQLQuery condition = WhereAnd(WhereIsNotNull(field), WhereNotEqual(field, Text(u"")));
            if (known.unitAssignment >= 0) {
                VSQLDatum assignment = VSQLDatum::VSQLDatumOfType(TYPE_BIT);
                assignment.SetBit(static_cast<uint8_t>(known.unitAssignment));
                condition = WhereAnd(WhereEqual(u"UnitAssignmentAllowed", assignment), condition);
            }
            visit(known.table, condition, prefix, field);
            // An entity has one entry in the table, so the search ends at the first match.
            break;
        }
    }
}

void VUpdate21To22::AfterUpdateScript() {
    const VSQLQuery filters = NameLike(u"R_%.Filter.opt%date");
    ConvertDateColumn(u"UserPreferences", u"PreferenceValue", &filters, TYPE_DATE);
    ConvertDateColumn(u"SystemPreferences", u"PreferenceValue", &filters, TYPE_DATE);
    const VSQLQuery settings = NameLike(u"Filter.opt%date");
    ConvertDateColumn(u"RpSettings", u"SettingValue", &settings, TYPE_DATE);
    const VSQLQuery attempt = WhereEqual(u"Name", Text(u"UsageStatisticsSendAttempt"));
    ConvertDateColumn(u"SystemPreferences", u"PreferenceValue", &attempt, TYPE_DATETIME);
    const VSQLQuery quickbooks = NameLike(u"Quickbooks.%date");
    ConvertDateColumn(u"UserPreferences", u"PreferenceValue", &quickbooks, TYPE_DATE);
    ForEachDateField([this](const char16_t* table, const VSQLQuery& condition, const String& prefix,
                            const String& field) {
        // The limits and the default of a field are preferences named after it, such as
        // "Task.info3.minimum". They are converted along with the field's own column, so that both
        // hold dates in the same form.
        for (const char16_t* setting : {u".minimum", u".maximum", u".defaultvalue"}) {
            const String name = prefix + setting;
            const VSQLQuery named = WhereEqual(u"Name", Text(name.GetText()));
            ConvertDateColumn(u"SystemPreferences", u"PreferenceValue", &named, TYPE_DATE);
        }
        ConvertDateColumn(table, field.GetText(), &condition, TYPE_DATE);
    });
}

int VUpdate21To22::GetExtraWork() {
    ISQLDatabase& database = Source();
    auto count = [&database](const char16_t* table, const VSQLQuery& condition) {
        VSQLRowSet rows(&database, table);
        return rows.Count(&condition);
    };
    int work = count(u"UserPreferences", NameLike(u"R_%.Filter.opt%date")) +
               count(u"SystemPreferences", NameLike(u"R_%.Filter.opt%date")) +
               count(u"RpSettings", NameLike(u"Filter.opt%date")) + 1;
    ForEachDateField([&](const char16_t* table, const VSQLQuery& condition, const String& prefix,
                         const String&) {
        // Counts the rows with the condition that the conversion itself receives, then the three
        // settings by their exact names; a setting that does not exist adds nothing.
        work += count(table, condition);
        for (const char16_t* setting : {u".minimum", u".maximum", u".defaultvalue"})
            work += count(u"SystemPreferences",
                          WhereEqual(u"Name", Text((prefix + setting).GetText())));
    });
    return work;
}

// The step comes from a plain new and is not kept here, so deleting it is left to the caller.
VMigratorBase* CreateUpdate21To22(VModuleHandle module, VLogger* log, int row) {
    return new VUpdate21To22(module, log, row);
}
