#include "business/projects/VBLTaskNote.h"

#include "base/VTsException.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLTransaction.h"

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

Row& VBLTaskNote::Fields() {
    return m_rows.GetRow(0);
}

void VBLTaskNote::Save() {
    VSQLTransaction transaction(m_rows.GetDatabase());
    if (m_new)
        m_rows.Insert();
    else
        m_rows.Update();
    transaction.Commit();
}
