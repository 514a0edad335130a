#include "business/projects/VBLTaskNote.h"

#include "base/VTsException.h"
#include "business/base/VBLWritableColumns.h"
#include "data/Row.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLTransaction.h"

#include <set>

VBLTaskNote::VBLTaskNote(ISQLDatabase* database) : m_rows(database, u"TaskNote") {}

void VBLTaskNote::StartNew(const VSQLDatum& userId, const sql_datetime& at) {
    Row& note = *m_rows.AddRow();
    note.GetField(u"UserId") = userId;
    note.GetField(u"NoteDate").SetValue(at);
    m_new = true;
}

void VBLTaskNote::Find(const VSQLDatum& taskId, const VSQLDatum& userId,
                       const VSQLDatum& noteDate) {
    if (!taskId.IsNull() && !userId.IsNull() && !noteDate.IsNull())
        m_rows.Select(
            WhereAnd(WhereAnd(WhereEqual(u"TaskId", taskId), WhereEqual(u"UserId", userId)),
                     WhereEqual(u"NoteDate", noteDate)));
    if (m_rows.GetRowCount() != 1)
        throw VTsHardException(555, u"Record in table [TaskNote] does not exist.");
    m_new = false;
}

VSQLDatum& VBLTaskNote::Column(std::u16string_view name) {
    if (!IsOneOfColumns(name, {u"Subject", u"Body"}) &&
        !(m_new && IsOneOfColumns(name, {u"TaskId"})))
        RefuseColumn(u"TaskNote", name);
    return m_rows.GetRow(0).GetField(Vantrel::String(name));
}

namespace {

// Keys a save tries before it gives up: a second taken between its look and its insert (by
// another writer) sends it on to the next.
constexpr int insertAttempts = 10;

// The first second from the note's moment on that no note of its user on its task holds.
sql_datetime FirstFreeSecond(ISQLDatabase* database, const Row& note) {
    const VSQLDatum& at = note.GetField(u"NoteDate");
    sql_datetime moment = at.ValueDateTime();
    VSQLFieldList fields;
    fields.AddField(u"NoteDate");
    VSQLRowSet taken(database, u"TaskNote", fields);
    taken.Select(WhereAnd(WhereAnd(WhereEqual(u"TaskId", note.GetField(u"TaskId")),
                                   WhereEqual(u"UserId", note.GetField(u"UserId"))),
                          WhereGreaterEqual(u"NoteDate", at)));
    std::set<int64_t> seconds;
    for (int i = 0; i < taken.GetRowCount(); ++i)
        seconds.insert(
            taken.GetRow(i).GetField(u"NoteDate").ValueDateTime().SecondsBetween(moment));
    int64_t offset = 0;
    while (seconds.count(offset))
        ++offset;
    moment.AddSeconds(offset);
    return moment;
}

// A note of the user on the task holds the note's key.
bool IsTaken(ISQLDatabase* database, const Row& note) {
    VSQLRowSet rows(database, u"TaskNote");
    const VSQLQuery key = WhereAnd(WhereAnd(WhereEqual(u"TaskId", note.GetField(u"TaskId")),
                                            WhereEqual(u"UserId", note.GetField(u"UserId"))),
                                   WhereEqual(u"NoteDate", note.GetField(u"NoteDate")));
    return rows.Count(&key) > 0;
}

} // namespace

void VBLTaskNote::Save() {
    VSQLTransaction transaction(m_rows.GetDatabase());
    if (!m_new) {
        m_rows.Update();
        transaction.Commit();
        return;
    }
    // The moment is part of the key: a second note in the same second takes the next free
    // one, so that both are kept, in the order they were written.
    Row& note = m_rows.GetRow(0);
    VSQLDatum& at = note.GetField(u"NoteDate");
    if (!at.IsNull() && !note.GetField(u"TaskId").IsNull() && !note.GetField(u"UserId").IsNull())
        at.SetValue(FirstFreeSecond(m_rows.GetDatabase(), note));
    for (int attempt = 1;; ++attempt) {
        try {
            m_rows.Insert();
            break;
        } catch (const VSoftException&) {
            // Any other refusal goes on up.
            if (attempt == insertAttempts || at.IsNull() || !IsTaken(m_rows.GetDatabase(), note))
                throw;
            sql_datetime next = at.ValueDateTime();
            next.AddSeconds(1);
            at.SetValue(next);
        }
    }
    transaction.Commit();
}
