#include "business/people/VBLUserRecordWriter.h"

#include "base/Exception.h"
#include "business/people/VBLPassword.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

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
    VSQLRowSet rows(m_database, u"UserInfo");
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
