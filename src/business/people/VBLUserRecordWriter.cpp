#include "business/people/VBLUserRecordWriter.h"

#include "base/Exception.h"
#include "business/people/VBLPassword.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/VSQLTransaction.h"

namespace {

// The date of a period's start or end; an empty text is the open bound.
VSQLDatum PeriodDate(const Vantrel::String& text, const VSQLDatum& open,
                     const VFormatProvider& provider) {
    if (text.IsEmpty())
        return open;
    VSQLDatum date = VSQLDatum::VSQLDatumOfType(TYPE_DATE);
    date.FromTextWithProvider(text.GetText(), provider);
    return date;
}

VSQLDatum Start(const Vantrel::String& text, const VFormatProvider& provider) {
    return PeriodDate(text, VSQLDatum::MinDate(), provider);
}

VSQLDatum End(const Vantrel::String& text, const VFormatProvider& provider) {
    return PeriodDate(text, VSQLDatum::MaxDate(), provider);
}

// The only row of the table whose column holds the user, or ERROR_NEVERHERE.
Row& OnlyRow(VSQLRowSet& rows, const char16_t* column, const VSQLDatum& userId) {
    rows.Select(WhereEqual(column, userId));
    if (rows.GetRowCount() != 1)
        Vantrel::ThrowNeverHere();
    return rows.GetRow(0);
}

} // namespace

void VBLUserPasswordWriter::SetPassword(const Vantrel::String& password) {
    if (m_userId.IsEmpty())
        return;
    const VSQLDatum userId = VSQLReference::VSQLReferenceFromText(m_userId.GetText());
    VSQLRowSet rows(m_database, u"Login");
    Row& row = OnlyRow(rows, u"UserId", userId);
    row.GetField(u"Password").SetValue(MakeStoredPassword(password).GetText());
    rows.Update();
}

int VBLUserRecordWriter::ReadContact(const VSQLDatum& userId, VBLUserContact& contact) {
    // The columns the contact takes only: every signed-in request reads its user's.
    VSQLRowSet rows(m_database, u"UserInfo",
                    VSQLFieldList::OfNames(
                        {u"FirstName", u"LastName", u"Email", u"ExternalEmail", u"Disabled"}));
    rows.Select(WhereEqual(u"Id", userId));
    if (rows.GetRowCount() == 0)
        return 0;
    const Row& row = rows.GetRow(0);
    contact.firstName = row.GetField(u"FirstName").ValueString();
    contact.lastName = row.GetField(u"LastName").ValueString();
    contact.email = row.GetField(u"Email").ValueString();
    contact.externalEmail = row.GetField(u"ExternalEmail").ValueString();
    contact.disabled = row.GetField(u"Disabled").ValueBit();
    return rows.GetRowCount();
}

bool VBLUserRecordWriter::IsUser(const VSQLDatum& userId) {
    if (userId.IsNull())
        return false;
    VSQLRowSet rows(m_database, u"UserInfo");
    const VSQLQuery condition =
        WhereEqual(u"Id", VSQLSequence::VSQLSequenceFromValue(userId.Value()));
    return m_database->Count(rows, &condition) > 0;
}

bool VBLUserRecordWriter::HasUserNamed(const Vantrel::String& firstName,
                                       const Vantrel::String& lastName) {
    VSQLRowSet rows(m_database, u"UserInfo");
    rows.Select(WhereAnd(WhereEqual(u"LastName", VSQLChar::VSQLCharFromValue(lastName)),
                         WhereEqual(u"FirstName", VSQLChar::VSQLCharFromValue(firstName))),
                nullptr, 0, 1);
    return rows.GetRowCount() > 0;
}

bool VBLUserRecordWriter::HasOverlappingSupervisor(const VSQLDatum& userId,
                                                   const Vantrel::String& start,
                                                   const Vantrel::String& end,
                                                   const VFormatProvider& provider) {
    const VSQLDatum from = Start(start, provider);
    const VSQLDatum to = End(end, provider);
    VSQLRowSet rows(m_database, u"UserHierarchy");
    const VSQLQuery condition =
        WhereAnd(WhereEqual(u"UserId", userId),
                 WhereAnd(WhereLessEqual(u"StartDate", to), WhereGreaterEqual(u"EndDate", from)));
    return m_database->Count(rows, &condition) > 0;
}

void VBLUserRecordWriter::AddSupervisor(const VSQLDatum& userId, const VSQLDatum& supervisorId,
                                        const Vantrel::String& start, const Vantrel::String& end,
                                        const VFormatProvider& provider) {
    const VSQLDatum from = Start(start, provider);
    const VSQLDatum to = End(end, provider);
    VSQLRowSet rows(m_database, u"UserHierarchy");
    Row& row = *rows.AddRow();
    row.GetField(u"UserId").Assign(userId);
    row.GetField(u"SupervisorId").Assign(supervisorId);
    row.GetField(u"StartDate").Assign(from);
    row.GetField(u"EndDate").Assign(to);
    rows.Insert();
}

void VBLUserRecordWriter::DeleteSupervisor(const VSQLDatum& userId, const Vantrel::String& start,
                                           const VFormatProvider& provider) {
    const VSQLDatum from = Start(start, provider);
    m_database->DeleteWhere(
        u"UserHierarchy", WhereAnd(WhereEqual(u"UserId", userId), WhereEqual(u"StartDate", from)));
}

namespace {

void InsertSupervisor(ISQLDatabase* database, const VSQLDatum& userId,
                      const VSQLDatum& supervisorId, const VSQLDatum& start, const VSQLDatum& end) {
    VSQLRowSet rows(database, u"UserHierarchy");
    Row& row = *rows.AddRow();
    row.GetField(u"UserId").Assign(userId);
    row.GetField(u"SupervisorId").Assign(supervisorId);
    row.GetField(u"StartDate").Assign(start);
    row.GetField(u"EndDate").Assign(end);
    rows.Insert();
}

} // namespace

void VBLUserRecordWriter::SetSupervisorFrom(const VSQLDatum& userId, const VSQLDatum& supervisorId,
                                            const VSQLDatum& effective) {
    VSQLTransaction transaction(m_database);
    VSQLRowSet rows(m_database, u"UserHierarchy");
    const VSQLQuery ofUser = WhereEqual(u"UserId", userId);
    rows.DeleteWhere(WhereAnd(ofUser, WhereGreaterEqual(u"StartDate", effective)));
    rows.Select(WhereAnd(ofUser, WhereAnd(WhereLess(u"StartDate", effective),
                                          WhereGreaterEqual(u"EndDate", effective))),
                nullptr, 0, 1);
    if (rows.GetRowCount() > 0) {
        rows.GetRow(0).GetField(u"EndDate").Assign(effective.PreviousDay());
        rows.Update();
    }
    if (!supervisorId.IsNull())
        InsertSupervisor(m_database, userId, supervisorId, effective, VSQLDatum::MaxDate());
    transaction.Commit();
}

void VBLUserRecordWriter::SetSupervisorToday(const VSQLDatum& userId, const VSQLDatum& supervisorId,
                                             const VSQLDatum& today) {
    VSQLTransaction transaction(m_database);
    VSQLRowSet rows(m_database, u"UserHierarchy");
    const VSQLQuery ofUser = WhereEqual(u"UserId", userId);
    const VSQLQuery running = WhereAnd(ofUser, WhereAnd(WhereLessEqual(u"StartDate", today),
                                                        WhereGreaterEqual(u"EndDate", today)));
    rows.Select(running);
    if (rows.GetRowCount() > 0) {
        const VSQLDatum start = rows.GetRow(0).GetField(u"StartDate");
        const VSQLDatum end = rows.GetRow(0).GetField(u"EndDate");
        rows.DeleteWhere(running);
        if (!supervisorId.IsNull())
            InsertSupervisor(m_database, userId, supervisorId, start, end);
    } else if (!supervisorId.IsNull()) {
        VSQLRowSet later(m_database, u"UserHierarchy");
        const VSQLSortOrder byStart =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"StartDate")});
        later.Select(WhereAnd(ofUser, WhereGreater(u"StartDate", today)), &byStart, 0, 1);
        const VSQLDatum end = later.GetRowCount() > 0
                                  ? later.GetRow(0).GetField(u"StartDate").PreviousDay()
                                  : VSQLDatum::MaxDate();
        InsertSupervisor(m_database, userId, supervisorId, today, end);
    }
    transaction.Commit();
}

void VBLUserRecordWriter::ReplaceSupervisors(const VSQLDatum& userId,
                                             const std::vector<VBLSupervisorPeriod>& periods) {
    VSQLTransaction transaction(m_database);
    m_database->DeleteWhere(u"UserHierarchy", WhereEqual(u"UserId", userId));
    for (const VBLSupervisorPeriod& period : periods)
        InsertSupervisor(m_database, userId, period.supervisorId, period.start, period.end);
    transaction.Commit();
}

void VBLUserRecordWriter::UpdateEmail(const VSQLDatum& userId, const Vantrel::String& email,
                                      const Vantrel::String& externalEmail) {
    VSQLRowSet rows(m_database, u"UserInfo");
    Row& row = OnlyRow(rows, u"Id", userId);
    row.GetField(u"Email").SetValue(email.GetText());
    row.GetField(u"ExternalEmail").SetValue(externalEmail.GetText());
    rows.Update();
}

void VBLUserRecordWriter::AddDashboardObject(const VSQLDatum& userId,
                                             const Vantrel::String& dashboardObjectId,
                                             const Vantrel::String& sequence) {
    VSQLRowSet rows(m_database, u"UserDashboardObject");
    Row& row = *rows.AddRow();
    row.GetField(u"UserId").Assign(userId);
    row.GetField(u"DashboardObjectId").FromText(dashboardObjectId.GetText());
    row.GetField(u"Sequence").FromText(sequence.GetText());
    rows.Insert();
}

void VBLUserRecordWriter::DeleteDashboardObjects(const VSQLDatum& userId) {
    m_database->DeleteWhere(u"UserDashboardObject", WhereEqual(u"UserId", userId));
}
