#include "notify/EmailNotificationActions.h"

#include "base/VTsException.h"
#include "base/VXmlIterator.h"
#include "business/base/VBLClock.h"
#include "business/people/VBLUser.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "notify/EmailUserIterator.h"

using Vantrel::String;

namespace {

void MarkReminded(ISQLDatabase& database, const char16_t* table, int id) {
    if (id <= 0)
        return;
    VSQLRowSet rows(&database, table);
    rows.Select(WhereEqual(u"Id", VSQLSequence::VSQLSequenceFromValue(static_cast<uint32_t>(id))));
    if (rows.GetRowCount() == 0)
        return;
    rows.GetRow(0)
        .GetField(u"ReminderSent")
        .Assign(VSQLDateTime::VSQLDateTimeFromValue(VBLClock::Now()));
    rows.Update();
}

} // namespace

void EmailNotificationActions::GetSystemPreference(String& out, const char16_t* name) {
    m_database->GetContext()->GetSystemPreference(out, name);
}

void EmailNotificationActions::GetUserDateFormat(String& out, int userId) {
    if (userId <= 0)
        throw VTsSoftException(0, Vantrel::FormatString(u"Invalid user id: %i", userId).GetText());
    VBLUser user(m_database, VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(userId)));
    out = user.GetDateFormat();
}

VCountedPtr<VXmlIterator> EmailNotificationActions::CreateUserIterator(int userId, int templateId) {
    VSQLReference user(SQL_NULLABLE);
    user.Null();
    if (userId > 0)
        user = VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(userId));
    return VCountedPtr<VXmlIterator>(new EmailUserIterator(m_database, user, templateId));
}

void EmailNotificationActions::MarkApprovalRequestReminded(int id) {
    MarkReminded(*m_database, u"TSApprovalRequest", id);
}

void EmailNotificationActions::MarkExpenseApprovalRequestReminded(int id) {
    MarkReminded(*m_database, u"ExpApprovalRequest", id);
}

// --- The actions of single notices ---

NullEmailNotificationActions& NullEmailNotificationActions::Instance() {
    static NullEmailNotificationActions instance;
    return instance;
}

void NullEmailNotificationActions::GetSystemPreference(String& out, const char16_t*) {
    out.Clear();
}

void NullEmailNotificationActions::GetUserDateFormat(String& out, int) {
    out.Clear();
}

VCountedPtr<VXmlIterator> NullEmailNotificationActions::CreateUserIterator(int, int) {
    return VCountedPtr<VXmlIterator>(new VXmlEmptyIterator);
}

void NullEmailNotificationActions::MarkApprovalRequestReminded(int) {}

void NullEmailNotificationActions::MarkExpenseApprovalRequestReminded(int) {}
