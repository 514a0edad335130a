// One public action (a save, a delete, an approval step, a batch step) runs in one
// VBLTransaction: all of its writes are done or none is, and every business object that
// saved or deleted inside it is put back as it was before the action when the action fails
// (its Id and its loaded and changed flags), so a failed action never leaves an object
// holding the key of a rolled-back row.
//
// Usage, for an action of several objects:
//
//     RunBusinessAction(database, [&] {
//         user.Save();
//         period.Save();
//     });
//
// or by hand: VBLTransaction action(database); ...; action.Commit();
//
// Actions nest: an inner one joins the outer one (the data layer commits only the outermost
// transaction) and hands its record of objects to it when it commits. An inner action that
// fails puts its objects back and lets its exception pass; a caller that catches it and goes
// on should know that the inner writes made before the failure stay in the outer
// transaction.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class ISQLDatabase;
class VBLObject;
class VSQLDatum;
class VSQLRowSet;
class VSQLTransaction;

class VBLTransaction {
public:
    explicit VBLTransaction(ISQLDatabase* database);
    VBLTransaction(const VBLTransaction&) = delete;
    VBLTransaction& operator=(const VBLTransaction&) = delete;
    // Without Commit: puts the recorded objects back and rolls the transaction back.
    ~VBLTransaction();

    // Ends the transaction now (the outermost one commits). When the commit fails, the
    // objects are put back and the failure passes on.
    void Commit();

    // Records how the object is now, so that a failure of the innermost running action can
    // put it back; nothing when no action runs on this thread or the innermost action has
    // recorded the object already. A committing inner action hands its records to the outer
    // one, where an older record of the same object wins.
    static void Record(VBLObject& object);
    // Drops every record of an object that is going away.
    static void Forget(const VBLObject& object) noexcept;

private:
    struct Entry {
        const VBLObject* object;
        std::function<void()> restore;
    };

    void Restore() noexcept;
    // This action has recorded the object.
    bool Holds(const VBLObject& object) const;

    std::unique_ptr<VSQLTransaction> m_transaction;
    std::vector<Entry> m_entries;
    VBLTransaction* m_outer;
    bool m_ended = false;
};

// Runs work as one public action on the database and returns what it returns.
template <class Work>
decltype(auto) RunBusinessAction(ISQLDatabase* database, Work&& work) {
    VBLTransaction action(database);
    if constexpr (std::is_void_v<std::invoke_result_t<Work>>) {
        std::forward<Work>(work)();
        action.Commit();
    } else {
        auto result = std::forward<Work>(work)();
        action.Commit();
        return result;
    }
}

// Inside a transaction: takes the stored row of a sheet in its table (ReportPeriod, Expense,
// TimeOffRequest), so that other saves and actions on the sheet wait for the transaction and
// what it reads next is what is stored. PostgreSQL holds the row it reads for an update; on
// SQLite a write makes the transaction the database's only writer, here one that adds 0 to the
// row's ApprovalStatus and so changes nothing.
void TakeSheetRow(ISQLDatabase& database, const char16_t* table, const VSQLDatum& id);
// Takes the sheet's row as TakeSheetRow does and reads it, as stored now, into the row set of
// its table (no row when it is gone): where the product holds the rows it reads, in one
// statement.
void TakeAndReadSheetRow(VSQLRowSet& rows, const VSQLDatum& id);
