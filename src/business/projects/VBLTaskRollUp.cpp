// A task's actual hours, estimate roll-ups and closed counts.
#include "business/base/VBLClock.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "business/projects/VBLTask.h"
#include "business/projects/VBLTaskHours.h"
#include "business/projects/VBLTaskRows.h"
#include "business/projects/VBLTaskTreeContext.h"
#include "data/DatumValues.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

#include <algorithm>
#include <cmath>

using Vantrel::String;
using namespace task_rows;

// --- Actual hours ---

std::vector<VSQLDatum> VBLTask::AncestorIds() {
    // Takes the levels in column order and leaves out null ones, so the list can be shorter than
    // the level count. The count is also held to maxLevels, the number of level columns there are.
    std::vector<VSQLDatum> ids;
    const int count = GetLevelCount();
    for (int i = 0; i < count && i < maxLevels; ++i)
        if (!GetLevel(i).IsNull())
            ids.push_back(GetLevel(i));
    return ids;
}

// Adds the same amount to every column named, on every row of the Ids, and returns how many rows
// changed. A negative amount takes hours off. An empty list sends no statement and gives 0, so
// callers need not check for a task without ancestors.
int VBLTask::AddToRows(std::initializer_list<const char16_t*> columns,
                       const std::vector<VSQLDatum>& ids, double hours) {
    if (ids.empty())
        return 0;
    VSQLFieldList fields;
    for (const char16_t* column : columns)
        fields.AddField(column);
    VSQLRowSet rows(GetDatabase(), u"Task", fields);
    Row& values = *rows.AddRow();
    for (const char16_t* column : columns)
        values.GetField(column).SetValue(sql_numeric(hours));
    return GetDatabase()->AddToWhere(values, WhereIdIn(u"Id", ids));
}

// Books the amount on this task and rolls it up to its ancestors. With `own` set both of the
// task's columns take it; otherwise only its roll-up does, as for hours booked somewhere below it.
void VBLTask::AddHours(const VSQLDatum& hours, bool own) {
    const double amount = hours.ValueNumeric().Value();
    // Zero hours return before anything is read, so they are not refused even when the task's row
    // is gone.
    if (amount == 0)
        return;
    Load();
    VBLTransaction action(GetDatabase());
    // Each addition is one statement: concurrent additions all count.
    const int changed = own ? AddToRows({u"ActualHours", u"ActualHours_RU"}, {GetId()}, amount)
                            : AddToRows({u"ActualHours_RU"}, {GetId()}, amount);
    // No row changed means that the task is gone. This is checked before the ancestors are
    // touched, so that they do not take hours that no task holds.
    if (changed == 0)
        Refuse(VBLErrorCode::NULL_OBJECT, u"AddActualHours", u"Task does not exist.");
    // The count is not looked at here: a missing ancestor row does not stop the booking.
    AddToRows({u"ActualHours_RU"}, AncestorIds(), amount);
    // The members follow the database.
    VSQLFieldList fields;
    fields.AddField(u"ActualHours");
    fields.AddField(u"ActualHours_RU");
    VSQLRowSet rows(GetDatabase(), u"Task", fields);
    // The sums are read back instead of added to the members, because other writers may have
    // booked on the row since it was loaded. The read comes before the commit, so it sees this
    // booking too.
    rows.Select(WhereEqual(u"Id", Reference(GetId())));
    if (rows.GetRowCount() > 0) {
        m_actualHours = Numeric(NumberOrZero(rows.GetRow(0).GetField(u"ActualHours")));
        m_actualHoursRU = Numeric(NumberOrZero(rows.GetRow(0).GetField(u"ActualHours_RU")));
    }
    action.Commit();
}

void VBLTask::AddActualHours(const VSQLDatum& hours) {
    AddHours(hours, true);
}

void VBLTask::AddRolledUpActualHours(const VSQLDatum& hours) {
    AddHours(hours, false);
}

namespace {

// The Ids of the ancestors that the row's level columns name, in the columns' order.
std::vector<uint32_t> AncestorsOfRow(const Row& row, const String (&levels)[VBLTask::maxLevels]) {
    // A null LevelCount counts as no ancestors, and null levels are skipped. For example, a
    // LevelCount of 3 with Level1 = 5, Level2 null and Level3 = 9 gives 5 and 9.
    std::vector<uint32_t> ancestors;
    const VSQLDatum& levelCount = row.GetField(u"LevelCount");
    const int count = levelCount.IsNull() ? 0 : levelCount.ValueInt();
    for (int i = 0; i < count && i < VBLTask::maxLevels; ++i) {
        const VSQLDatum& ancestor = row.GetField(levels[i].GetText());
        if (!ancestor.IsNull())
            ancestors.push_back(ancestor.Value());
    }
    return ancestors;
}

// Reads the task rows of the Ids a batch at a time, with the columns asked for and the level
// columns, and hands each row found with its ancestors to `take`; the reads alongside go with
// the first batch.
template <typename Take>
void ReadTaskRows(ISQLDatabase* database, const std::vector<VSQLDatum>& ids,
                  std::initializer_list<const char16_t*> columns, Take take,
                  std::span<const ISQLDatabase::TogetherSelect> alongside = {}) {
    // Limits the length of one IN list: 250 Ids are read by three selects, of 100, 100 and 50.
    constexpr size_t batch = 100;
    String levels[VBLTask::maxLevels];
    for (int i = 0; i < VBLTask::maxLevels; ++i)
        levels[i].Printf(u"Level%d", i + 1);
    // With no Ids the loop below does not run, but the caller still counts on its own reads being
    // done, so they go out by themselves.
    if (ids.empty() && !alongside.empty())
        database->SelectTogether(alongside);
    for (size_t first = 0; first < ids.size(); first += batch) {
        const std::vector<VSQLDatum> some(
            ids.begin() + static_cast<std::ptrdiff_t>(first),
            ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), first + batch)));
        VSQLFieldList fields;
        fields.AddField(u"Id");
        for (const char16_t* column : columns)
            fields.AddField(column);
        fields.AddField(u"LevelCount");
        for (const String& level : levels)
            fields.AddField(level.GetText());
        VSQLRowSet rows(database, u"Task", fields);
        const VSQLQuery ofBatch = WhereIdIn(u"Id", some);
        if (first == 0 && !alongside.empty()) {
            // The entries point at the local row set and query, which stay alive until
            // SelectTogether has filled them.
            std::vector<ISQLDatabase::TogetherSelect> reads{{&rows, &ofBatch, nullptr}};
            reads.insert(reads.end(), alongside.begin(), alongside.end());
            database->SelectTogether(reads);
        } else {
            rows.Select(ofBatch);
        }
        // Ids without a row are passed over silently: `take` runs just for rows found, and a
        // caller that must know of the others has to compare, as AddActualHoursOfTasks does.
        for (int r = 0; r < rows.GetRowCount(); ++r) {
            const Row& row = rows.GetRow(r);
            take(row, AncestorsOfRow(row, levels));
        }
    }
}

} // namespace

// The row set and query that one select needs, kept together on the heap so that the pointers
// Select hands out stay valid until Take.
struct VBLTaskPlacesRead::Rows {
    Rows(ISQLDatabase* database, const std::vector<VSQLDatum>& ids)
        : rows(database, u"Task", Fields(levels)), ofTasks(WhereIdIn(u"Id", ids)) {}
    // The columns ReadTaskRows reads for the places.
    static VSQLFieldList Fields(String (&levels)[VBLTask::maxLevels]) {
        VSQLFieldList fields;
        fields.AddField(u"Id");
        fields.AddField(u"ProjectId");
        fields.AddField(u"LevelCount");
        for (int i = 0; i < VBLTask::maxLevels; ++i) {
            levels[i].Printf(u"Level%d", i + 1);
            fields.AddField(levels[i].GetText());
        }
        return fields;
    }
    // Must stay declared before `rows`: members are built in this order, and building `rows` calls
    // Fields, which writes the column names into `levels`. AncestorsOfRow later reads the rows by
    // the same names.
    String levels[VBLTask::maxLevels];
    VSQLRowSet rows;
    VSQLQuery ofTasks;
};

VBLTaskPlacesRead::VBLTaskPlacesRead(ISQLDatabase* database, const std::set<uint32_t>& taskIds) {
    std::vector<VSQLDatum> ids;
    for (const uint32_t id : taskIds)
        ids.push_back(VSQLReference::VSQLReferenceFromValue(id));
    // The set is in ascending order, so the lowest kMost Ids stay. Those beyond are dropped
    // without an error and are absent from Take just like tasks whose rows are gone, so a caller
    // with more Ids needs ReadTaskPlaces.
    if (ids.size() > kMost)
        ids.resize(kMost);
    m_rows = std::make_unique<Rows>(database, ids);
}

// Defined here because the unique_ptr needs the whole of Rows to delete it, and the header only
// declares that type.
VBLTaskPlacesRead::~VBLTaskPlacesRead() = default;

ISQLDatabase::TogetherSelect VBLTaskPlacesRead::Select() {
    // Runs nothing itself. The entry points into this object, which must therefore outlive the
    // exchange that uses it.
    return {&m_rows->rows, &m_rows->ofTasks, nullptr};
}

VBLTaskPlaces VBLTaskPlacesRead::Take() const {
    VBLTaskPlaces places;
    for (int r = 0; r < m_rows->rows.GetRowCount(); ++r) {
        const Row& row = m_rows->rows.GetRow(r);
        // Keyed by the Id in the row, not by position, since the rows need not come back in the
        // order of the Ids asked for.
        places[row.GetField(u"Id").Value()] = {Reference(row.GetField(u"ProjectId")),
                                               AncestorsOfRow(row, m_rows->levels)};
    }
    return places;
}

VBLTaskPlaces ReadTaskPlaces(ISQLDatabase* database, const std::set<uint32_t>& taskIds,
                             std::span<const ISQLDatabase::TogetherSelect> alongside) {
    std::vector<VSQLDatum> ids;
    for (const uint32_t id : taskIds)
        ids.push_back(VSQLReference::VSQLReferenceFromValue(id));
    VBLTaskPlaces places;
    ReadTaskRows(
        database, ids, {u"ProjectId"},
        [&](const Row& row, std::vector<uint32_t> up) {
            places[row.GetField(u"Id").Value()] = {Reference(row.GetField(u"ProjectId")),
                                                   std::move(up)};
        },
        alongside);
    return places;
}

void AddActualHoursOfTasks(ISQLDatabase* database, const std::map<uint32_t, double>& hours,
                           const VBLTaskPlaces* read) {
    // Sums of doubles rarely cancel exactly: 0.1 + 0.2 - 0.3 leaves about 5.6e-17, which has to
    // count as no change.
    const auto isZero = [](double amount) { return amount < 1e-9 && amount > -1e-9; };
    // Per row: what its ActualHours and its ActualHours_RU take.
    struct Change {
        // Stays 0 for a row that is here only as an ancestor of a booked task.
        double own = 0;
        double rolledUp = 0;
    };
    // Gathers all the bookings before any row is written, so that a shared ancestor changes once.
    // The map's order by Id is also the order in which the rows are handed to the database.
    std::map<uint32_t, Change> changes;
    // A task's roll-up includes its own hours, so the task takes the amount twice over and each
    // ancestor once. Example: 2 hours on task 7 (under 5) and 3 on task 9 (under 5 and 7) give 5 a
    // roll-up of 5, 7 its own 2 and a roll-up of 5, and 9 its own 3 and a roll-up of 3.
    const auto book = [&](uint32_t id, const std::vector<uint32_t>& ancestors) {
        const double amount = hours.at(id);
        changes[id].own += amount;
        changes[id].rolledUp += amount;
        for (const uint32_t ancestor : ancestors)
            changes[ancestor].rolledUp += amount;
    };
    std::vector<VSQLDatum> unread;
    for (const auto& [id, amount] : hours) {
        if (isZero(amount))
            continue;
        // Without `read` the iterator is only a placeholder; the test below checks `read` first
        // and so does not compare it.
        const auto known = read ? read->find(id) : VBLTaskPlaces::const_iterator{};
        if (read && known != read->end())
            book(id, known->second.ancestors);
        else
            unread.push_back(VSQLReference::VSQLReferenceFromValue(id));
    }
    // A sheet whose amounts are all zero ends here, without opening a transaction.
    if (changes.empty() && unread.empty())
        return;
    VBLTransaction action(database);
    std::vector<uint32_t> readIds;
    // No extra columns are asked for: ReadTaskRows adds the Id and the levels itself, and booking
    // needs no more.
    ReadTaskRows(database, unread, {}, [&](const Row& row, const std::vector<uint32_t>& up) {
        const uint32_t id = row.GetField(u"Id").Value();
        readIds.push_back(id);
        book(id, up);
    });
    // Tasks that were to be read but gave no row. They have not been booked into `changes`, as
    // their ancestors are unknown.
    std::vector<VSQLDatum> missing;
    for (const VSQLDatum& id : unread)
        if (std::find(readIds.begin(), readIds.end(), id.Value()) == readIds.end())
            missing.push_back(id);
    // A task gone since the sheet was read: refused as one task alone is.
    for (const VSQLDatum& id : missing)
        VBLTask(database, id).AddActualHours(Numeric(hours.at(id.Value())));

    // Every task and ancestor in one statement that locks their rows in Id order, last in
    // the save: the rows are shared by everyone who books on the project and stay locked
    // until the commit.
    VSQLFieldList fields;
    fields.AddField(u"Id");
    fields.AddField(u"ActualHours");
    fields.AddField(u"ActualHours_RU");
    VSQLRowSet rows(database, u"Task", fields);
    std::vector<VSQLDatum> owners;
    for (const auto& [id, change] : changes) {
        // An ancestor whose bookings cancel out, such as +2 on one child and -2 on another, is
        // left out and its row is not touched. A task with hours of its own is kept even when its
        // roll-up comes to zero: with +2 on task 7 and -2 on its child 9, task 7 still takes 2 in
        // ActualHours.
        const bool own = !isZero(change.own);
        if (!own && isZero(change.rolledUp))
            continue;
        Row& values = *rows.AddRow();
        values.GetField(u"Id").SetValue(id);
        // For a mere ancestor ActualHours is left unset; only its roll-up is given an amount.
        if (own) {
            values.GetField(u"ActualHours").SetValue(sql_numeric(change.own));
            owners.push_back(VSQLReference::VSQLReferenceFromValue(id));
        }
        values.GetField(u"ActualHours_RU").SetValue(sql_numeric(change.rolledUp));
    }
    // A smaller count says that some row is gone but not which one. The second read settles it: a
    // lost ancestor is let pass, as in AddHours, while a lost task that hours were booked on is
    // refused.
    if (database->AddToEach(rows) < rows.GetRowCount() && !owners.empty()) {
        // A row that is gone since it was read: refused when it is one of the tasks booked on.
        VSQLFieldList found;
        found.AddField(u"Id");
        VSQLRowSet stored(database, u"Task", found);
        stored.Select(WhereIdIn(u"Id", owners));
        // The owners come from the map's keys and hold no Id twice, so comparing the counts is
        // enough. Throwing here skips the commit below.
        if (stored.GetRowCount() < static_cast<int>(owners.size()))
            ThrowBLSoft(VBLErrorCode::NULL_OBJECT, u"VBLTask", u"AddActualHours",
                        u"Task does not exist.");
    }
    action.Commit();
}

// --- Moves ---

namespace {

// The order is shared with StoredPlace::rolledUp: ReadStoredPlace fills it and CarryMove reads it
// by the same index. Cost and expenses can be moved as plain numbers because RollUpEstimates
// stores them in the base currency.
const char16_t* const ROLLED_UP[4] = {u"ActualHours_RU", u"EstimatedHours_RU", u"EstimatedCost_RU",
                                      u"EstimatedExpenses_RU"};

// The Ids of the first list that the second lacks.
std::vector<VSQLDatum> Without(const std::vector<VSQLDatum>& ids,
                               const std::vector<VSQLDatum>& others) {
    // Keeps the first list's order. Comparing every pair is cheap here, as the lists are ancestor
    // lists of at most maxLevels Ids.
    std::vector<VSQLDatum> left;
    for (const VSQLDatum& id : ids)
        if (std::none_of(others.begin(), others.end(),
                         [&](const VSQLDatum& other) { return SameId(id, other); }))
            left.push_back(id);
    return left;
}

} // namespace

// Takes the task's place from its database row and not from the members, which may already hold a
// new parent or project. CarryMove measures the move against this, so it has to be read while the
// row still holds the old place.
VBLTask::StoredPlace VBLTask::ReadStoredPlace() {
    StoredPlace place;
    VSQLRowSet rows(GetDatabase(), u"Task");
    rows.Select(WhereEqual(u"Id", Reference(GetId())));
    // Without a row the place goes back as it was built, with `found` not set here.
    if (rows.GetRowCount() == 0)
        return place;
    const Row& row = rows.GetRow(0);
    place.found = true;
    place.parentId = Reference(row.GetField(u"ParentId"));
    place.projectId = Reference(row.GetField(u"ProjectId"));
    const VSQLDatum& levelCount = row.GetField(u"LevelCount");
    const int count = levelCount.IsNull() ? 0 : levelCount.ValueInt();
    for (int i = 0; i < count && i < maxLevels; ++i) {
        String column;
        column.Printf(u"Level%d", i + 1);
        const VSQLDatum& id = row.GetField(column.GetText());
        if (!id.IsNull())
            place.ancestors.push_back(Reference(id));
    }
    const VSQLDatum& closedCount = row.GetField(u"ClosedCount");
    place.closedCount = closedCount.IsNull() ? 0 : closedCount.ValueInt();
    for (int k = 0; k < 4; ++k)
        place.rolledUp[k] = NumberOrZero(row.GetField(ROLLED_UP[k]));
    // Closed itself when its count is above its stored parent's.
    int above = 0;
    // A task's count includes the closed tasks above it, so the flag is the difference from its
    // parent. A count of 2 under a parent with 1 is closed itself; 1 under 1 is open, though it
    // lies below a closed task. Without a parent, or when its row is gone, the count is compared
    // with 0.
    if (!place.parentId.IsNull()) {
        VSQLRowSet parent(GetDatabase(), u"Task");
        parent.Select(WhereEqual(u"Id", place.parentId));
        if (parent.GetRowCount() > 0) {
            const VSQLDatum& parentCount = parent.GetRow(0).GetField(u"ClosedCount");
            above = parentCount.IsNull() ? 0 : parentCount.ValueInt();
        }
    }
    place.closed = place.closedCount > above;
    return place;
}

// Brings the rows below the task and the old and new ancestors into line after a move. `from` is
// the place before it, while the project, level and ancestors of the new place come from this
// object, which must hold them already.
void VBLTask::CarryMove(const StoredPlace& from, int closedDelta) {
    ISQLDatabase* database = GetDatabase();
    VBLTransaction action(database);
    String pattern = GetHierarchyLevel();
    pattern += u"%";
    // Everything below the task has a HierarchyLevel that begins with the task's own. The task
    // itself matches that prefix too, so it is left out by its Id.
    const VSQLQuery below =
        WhereAnd(WhereLike(u"HierarchyLevel", VSQLChar::VSQLCharFromValue(pattern)),
                 WhereNotEqual(u"Id", Reference(GetId())));
    if (!SameId(from.projectId, m_projectId)) {
        VSQLFieldList fields;
        fields.AddField(u"ProjectId");
        VSQLRowSet rows(database, u"Task", fields);
        Row& values = *rows.AddRow();
        Put(values, u"ProjectId", m_projectId);
        database->UpdateWhere(values, below);
    }
    // The change is added, not set, so that each task below keeps its distance from its parent and
    // with it its own closed flag: counts of 2 and 3 become 1 and 2 with a delta of -1.
    if (closedDelta != 0) {
        VSQLFieldList fields;
        fields.AddField(u"ClosedCount");
        VSQLRowSet rows(database, u"Task", fields);
        rows.AddRow()->GetField(u"ClosedCount").SetValue(static_cast<int32_t>(closedDelta));
        database->AddToWhere(rows.GetRow(0), below);
    }
    // Ancestors the task keeps hold its roll-ups already.
    const std::vector<VSQLDatum> now = AncestorIds();
    // Example: moving from under 1 and 2 to under 1 and 3 takes the amounts off 2 and adds them to
    // 3, leaving 1 alone.
    const std::vector<VSQLDatum> left = Without(from.ancestors, now);
    const std::vector<VSQLDatum> joined = Without(now, from.ancestors);
    for (int k = 0; k < 4; ++k) {
        // A zero amount would change no ancestor, so its two statements are spared.
        if (from.rolledUp[k] == 0)
            continue;
        AddToRows({ROLLED_UP[k]}, left, -from.rolledUp[k]);
        AddToRows({ROLLED_UP[k]}, joined, from.rolledUp[k]);
    }
    RefreshHierarchyTaskNames();
    action.Commit();
}

// --- Estimate roll-ups ---

void VBLTask::UpdateRollUp() {
    // Unlike UpdateClosedCount, a null task is no error here: there is nothing to roll up.
    if (IsNull())
        return;
    // One context serves the whole recursion, which takes rows, children and currencies from it.
    VBLTaskTreeContext context(GetDatabase(), GetProjectId(), GetId());
    VBLTransaction action(GetDatabase());
    double hours = 0;
    VBLMoney cost(GetDatabase());
    VBLMoney expenses(GetDatabase());
    // Recomputes this task and the tasks below it, not its ancestors. The totals returned are not
    // needed here; what counts is the rows written on the way.
    RollUpEstimates(context, context.GetOwnIndex(), hours, cost, expenses);
    action.Commit();
}

namespace {

// Differ once rounded as stored (a null stored value differs from every amount).
bool AmountDiffers(const VSQLDatum& stored, double amount) {
    return stored.IsNull() || RoundMoney(NumberOrZero(stored)) != RoundMoney(amount);
}

} // namespace

// Works from the leaves up: each child is rolled up and written first and returns its totals, then
// this task adds its own estimates and writes its row if something differs. The totals go out
// through the references, so a parent need not read its children's rows again.
void VBLTask::RollUpEstimates(VBLTaskTreeContext& context, int index, double& hours, VBLMoney& cost,
                              VBLMoney& expenses) {
    // A negative index means that the context has no row for the task; the outputs are left as the
    // caller passed them.
    if (index < 0)
        return;
    VSQLDatum today = VSQLDatum::VSQLDatumOfType(TYPE_DATE);
    today.SetValue(VBLClock::Today());
    hours = 0;
    cost.SetDate(today);
    expenses.SetDate(today);
    if (IsNull())
        return;

    double childHours = 0;
    const VBLCurrency base = context.GetBaseCurrency();
    // The sums start from zero in the base currency, so a task without children simply adds
    // nothing to its own estimate.
    VBLMoney childCost(base, VSQLMoney::VSQLMoneyFromValue(0.0));
    VBLMoney childExpenses(base, VSQLMoney::VSQLMoneyFromValue(0.0));
    childCost.SetDate(today);
    childExpenses.SetDate(today);
    // GetChildren gives null for a task without children, which ends the recursion.
    if (const std::vector<int>* children = context.GetChildren(GetId())) {
        for (int k : *children) {
            // `k` is the child's position in the context's rows, and the nested call uses it to
            // find the child's own estimates.
            VBLTask child(GetDatabase(), context.GetRows().GetRow(k).GetField(u"Id"));
            double h = 0;
            VBLMoney c(GetDatabase());
            VBLMoney e(GetDatabase());
            child.RollUpEstimates(context, k, h, c, e);
            childHours += h;
            childCost += c;
            childExpenses += e;
        }
    }

    const Row& row = context.GetRows().GetRow(index);
    const VSQLDatum baseId = context.GetBaseCurrencyId();
    // A null estimate is refused by the datum, ending the roll-up without commit.
    hours = row.GetField(u"EstimatedHours").ValueNumeric().Value() + childHours;
    const VSQLDatum& storedHours = row.GetField(u"EstimatedHours_RU");
    // Hours are compared exactly, while money is compared after rounding. A task with 2 hours of
    // its own and children of 3 and 1.5 needs 6.5 stored.
    bool changed = storedHours.IsNull() || NumberOrZero(storedHours) != hours;

    // Does the same work for cost and expenses: builds the own amount in the row's currency, adds
    // the children's sum, and raises `changed` when the stored roll-up no longer matches. It does
    // not clear the flag, so a difference found in the hours stands.
    const auto rollUp = [&](VBLMoney& out, const char16_t* currency, const char16_t* amount,
                            VBLMoney& children, const char16_t* currencyRU,
                            const char16_t* amountRU) {
        const VBLCurrency own = context.GetCurrency(row.GetField(currency));
        const VSQLMoney value = VSQLMoney::VSQLMoneyFromValue(NumberOrZero(row.GetField(amount)));
        out = own.IsNull() ? VBLMoney(GetDatabase(), value) : VBLMoney(own, value);
        out.SetDate(today);
        out += children;
        // A NULL roll-up currency reads as the base currency.
        const VSQLDatum& storedCurrency = row.GetField(currencyRU);
        // A roll-up stored in another currency counts as changed even if its number matches,
        // because the write below stores base currency amounts.
        if (!(storedCurrency.IsNull() || SameId(storedCurrency, baseId)) ||
            AmountDiffers(row.GetField(amountRU),
                          out.GetAmountInBaseCurrency().ValueNumeric().Value()))
            changed = true;
    };
    rollUp(cost, u"EstimatedCostCurrencyId", u"EstimatedCost", childCost,
           u"EstimatedCostCurrencyId_RU", u"EstimatedCost_RU");
    rollUp(expenses, u"EstimatedExpensesCurrencyId", u"EstimatedExpenses", childExpenses,
           u"EstimatedExpensesCurrencyId_RU", u"EstimatedExpenses_RU");
    // The totals are already in the outputs, so a parent gets its sums even when this row needs no
    // write.
    if (!changed)
        return;

    // One difference writes all five columns, so that each amount and its currency are stored
    // together.
    VSQLFieldList fields;
    for (const char16_t* name :
         {u"EstimatedHours_RU", u"EstimatedCostCurrencyId_RU", u"EstimatedCost_RU",
          u"EstimatedExpensesCurrencyId_RU", u"EstimatedExpenses_RU"})
        fields.AddField(name);
    VSQLRowSet update(GetDatabase(), u"Task", fields);
    Row& values = *update.AddRow();
    values.GetField(u"EstimatedHours_RU").SetValue(sql_numeric(hours));
    Put(values, u"EstimatedCostCurrencyId_RU", baseId);
    values.GetField(u"EstimatedCost_RU")
        .SetValue(sql_numeric(RoundMoney(cost.GetAmountInBaseCurrency().ValueNumeric().Value())));
    Put(values, u"EstimatedExpensesCurrencyId_RU", baseId);
    values.GetField(u"EstimatedExpenses_RU")
        .SetValue(
            sql_numeric(RoundMoney(expenses.GetAmountInBaseCurrency().ValueNumeric().Value())));
    GetDatabase()->UpdateWhere(values, WhereEqual(u"Id", Reference(GetId())));
}

// --- Closed counts ---

void VBLTask::LoadClosedState() {
    // Computed once per object. Later calls keep what is there, so a flag set by SetClosed is not
    // overwritten by the stored state.
    if (m_closedComputed)
        return;
    if (IsNull()) {
        m_closed = false;
    } else {
        Load();
        LoadParent();
        // The count includes closed ancestors, so it only tells of this task when set against the
        // parent's; a task at the top has no one above it and is closed when its count is above 0.
        m_closed =
            m_parent->IsNull() ? m_closedCount > 0 : m_closedCount != m_parent->GetClosedCount();
    }
    // Kept as the starting point from which UpdateClosedCount works out the change.
    m_closedStored = IsNull() ? false : m_closed;
    m_closedComputed = true;
}

bool VBLTask::IsClosed() {
    LoadClosedState();
    return m_closed;
}

void VBLTask::SetClosed(bool closed) {
    // The stored state has to be loaded before the flag is set: otherwise the first load
    // afterwards would overwrite the new flag, and the change would be lost.
    LoadClosedState();
    m_closed = closed;
}

void VBLTask::UpdateClosedCount() {
    if (IsNull())
        Refuse(VBLErrorCode::NULL_OBJECT, u"UpdateClosedCount", u"Object is null.");
    LoadClosedState();
    // The change since the counts were stored: a flag set and set back changes nothing.
    const int delta = (m_closed ? 1 : 0) - (m_closedStored ? 1 : 0);
    if (delta == 0)
        return;
    String pattern = GetHierarchyLevel();
    pattern += u"%";
    VSQLFieldList fields;
    fields.AddField(u"ClosedCount");
    VSQLRowSet rows(GetDatabase(), u"Task", fields);
    rows.AddRow()->GetField(u"ClosedCount").SetValue(static_cast<int32_t>(delta));
    VBLTransaction action(GetDatabase());
    // Each row below takes the delta on top of its count, which keeps the tasks that are closed
    // themselves one above their parents. This task's own row is left out of the statement.
    GetDatabase()->AddToWhere(
        rows.GetRow(0), WhereAnd(WhereLike(u"HierarchyLevel", VSQLChar::VSQLCharFromValue(pattern)),
                                 WhereNotEqual(u"Id", Reference(GetId()))));
    action.Commit();
}
