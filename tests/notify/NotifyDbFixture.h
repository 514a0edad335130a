// A new company's database for the notification tests, with a system context for what reads
// the system preferences, and a few stored users.
#pragma once

#include "business/BusinessDbFixture.h"
#include "business/BusinessTestValues.h"
#include "business/CompanyContext.h"
#include "data/IDatabaseContext.h"

#include <memory>
#include <string>

class NotifyDb : public BusinessDb {
protected:
    void SetUp() override {
        BusinessDb::SetUp();
        if (!company)
            return;
        context = OpenCompanyContext(*company);
        ndb = context->GetProxy(0);
    }
    void TearDown() override {
        context.reset();
        BusinessDb::TearDown();
    }

    // A user of the Id, with an address, working until the end date (ISO).
    void AddUser(uint32_t id, const char16_t* first, const char16_t* last, const char16_t* email,
                 bool disabled = false, const char16_t* endDate = u"2100-01-01") {
        Sql(u"INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, StartDate, "
            u"EndDate, ExternalId, Disabled, LanguageId) VALUES (" +
            Decimal(id) + u", '" + first + u"', '" + last + u"', '" + email + u"', '', " +
            u"'1899-12-31', '" + endDate + u"', '', " + (disabled ? u"1" : u"0") + u", 1)");
    }

    // The user's switch row.
    void AddSetting(uint32_t user, const char16_t* name, const char16_t* value) {
        Sql(u"INSERT INTO UserSettings (UserId, Name, SettingValue) VALUES (" + Decimal(user) +
            u", '" + name + u"', '" + value + u"')");
    }

    // A substitute of the user with its notify grants (timesheet, expense, approvals, full),
    // from start to end (ISO).
    void AddSubstitute(uint32_t user, uint32_t substitute, const char16_t* start,
                       const char16_t* end, const char16_t* grants) {
        Sql(u"INSERT INTO SubstituteUsers (UserId, SubstituteUserId, StartDate, EndDate, "
            u"TimesheetAccess, ExpenseAccess, ApprovalsAccess, FullAccess, TimesheetNotify, "
            u"ExpenseNotify, ApprovalsNotify, FullNotify) VALUES (" +
            Decimal(user) + u", " + Decimal(substitute) + u", '" + start + u"', '" + end +
            u"', 0, 0, 0, 0, " + grants + u")");
    }

    std::unique_ptr<VSystemContext> context;
    ISQLDatabase* ndb = nullptr;
};
