// The data operations that the notices call while they are composed: a system preference, a
// user's date format, a recipient iterator and the marks of reminded approval requests.
// NullEmailNotificationActions does nothing: single notices carry their own variables.
#pragma once

#include "base/StringT.h"
#include "base/VCountedPtr.h"

class ISQLDatabase;
class VXmlIterator;

class EmailNotificationActions {
public:
    explicit EmailNotificationActions(ISQLDatabase* database) : m_database(database) {}
    EmailNotificationActions(const EmailNotificationActions&) = delete;
    EmailNotificationActions& operator=(const EmailNotificationActions&) = delete;
    virtual ~EmailNotificationActions() = default;

    // The company's system preference (empty when it has none).
    virtual void GetSystemPreference(Vantrel::String& out, const char16_t* name);
    // The user's date format; a user id that is not one raises VTsSoftException.
    virtual void GetUserDateFormat(Vantrel::String& out, int userId);
    // The user, then each substitute who takes notices of the template, without the offline
    // timesheet.
    virtual VCountedPtr<VXmlIterator> CreateUserIterator(int userId, int templateId);
    // The timesheet (expense) approval request of the Id, when it exists, is stamped as
    // reminded now.
    virtual void MarkApprovalRequestReminded(int id);
    virtual void MarkExpenseApprovalRequestReminded(int id);

protected:
    ISQLDatabase* m_database;
};

class NullEmailNotificationActions : public EmailNotificationActions {
public:
    // The one instance, shared by every single notice.
    static NullEmailNotificationActions& Instance();

    void GetSystemPreference(Vantrel::String& out, const char16_t* name) override;
    void GetUserDateFormat(Vantrel::String& out, int userId) override;
    VCountedPtr<VXmlIterator> CreateUserIterator(int userId, int templateId) override;
    void MarkApprovalRequestReminded(int id) override;
    void MarkExpenseApprovalRequestReminded(int id) override;

private:
    NullEmailNotificationActions() : EmailNotificationActions(nullptr) {}
};
