// A company database ready for users: the dollar as the base currency, English as the
// default language, two employee types, two time-off types and the "Timesheet" role; users
// are made on `udb`, a proxy of a system context on the same database (the user object reads
// the default language and the user-defined field settings through it).
#pragma once

#include "business/CompanyContext.h"
#include "business/CurrencyDbFixture.h"
#include "business/base/VBLObjectException.h"
#include "business/people/VBLUser.h"

#include <map>
#include <memory>
#include <string>

// A part that a new user must write, saved last, whose write fails on demand.
class VBLTestFailingPart : public VBLUserPart {
public:
    explicit VBLTestFailingPart(bool* fail) : m_fail(fail) {}
    std::unique_ptr<VBLUserPart> Clone() const override {
        auto copy = std::make_unique<VBLTestFailingPart>(m_fail);
        copy->AssignFrom(*this);
        return copy;
    }
    void AssignFrom(const VBLUserPart& source) override { CopyFlags(source); }

protected:
    void SetDefaults(VBLUser&) override { MarkChanged(); }
    void Read(VBLUser&) override {}
    void Write(VBLUser&) override {
        if (*m_fail)
            ThrowBLSoft(699, u"VBLTestFailingPart", u"Save", u"Refused.");
    }

private:
    bool* m_fail;
};

class VBLTestUser : public VBLUser {
public:
    VBLTestUser(ISQLDatabase* database, bool* fail) : VBLUser(database) {
        SetPart(VBLUserPartKind::TimesheetRules, std::make_unique<VBLTestFailingPart>(fail));
    }
};

class UserDb : public CurrencyDb {
protected:
    void SetUp() override {
        CurrencyDb::SetUp();
        if (IsSkipped())
            return;
        AddDollarAndEuro({{VSQLDatum::MinDate(), 0.8}});
        Sql(u"UPDATE SystemInformation SET DefaultLanguageId = 1, DftTSApprPathId = 11, "
            u"DftExpApprPathId = 12, DftTimeOffReqApprPathId = 13");
        Sql(u"INSERT INTO EmployeeType (Name) VALUES ('Staff')");
        Sql(u"INSERT INTO EmployeeType (Name) VALUES ('Contractor')");
        staffType = static_cast<uint32_t>(Sql(u"SELECT MIN(Id) FROM EmployeeType"));
        contractorType = static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM EmployeeType"));
        vacation = InsertTimeOff(u"Vacation");
        sick = InsertTimeOff(u"Sick");
        timesheetRole = InsertRole(*proxies[2], u"Timesheet");
        context = OpenCompanyContext(*company);
        udb = context->GetProxy(0);
        for (const char16_t* table : {u"TaskRate", u"CostRate", u"PayrollRate"})
            initialRateRows[table] = CountRows(table);
    }
    void TearDown() override {
        context.reset();
        CurrencyDb::TearDown();
    }

    uint32_t InsertTimeOff(const char16_t* name) {
        Sql(u"INSERT INTO Timeoff (Name, SystemRequired, Disabled, AccrueFrequencyType, "
            u"ResetFrequencyType, AccrueHours, ResetHours, AccrueDate) VALUES ('" +
            std::u16string(name) + u"', 0, 0, 2, 3, 8, 40, '2026-01-01 00:00:00')");
        return static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM Timeoff"));
    }

    // A saved user with a last name and a login of that name.
    VBLUser SavedUser(const char16_t* last) {
        VBLUser user(udb);
        user.SetLastName(last);
        user.SetLoginNameAndPassword(Vantrel::String(last).ToLower(), u"secret1");
        user.Save();
        return user;
    }
    // The rate records written since set-up (a new company already has its root units' rates).
    int AddedRateRows(const char16_t* table) { return CountRows(table) - initialRateRows[table]; }
    // The number of the user's rows of a table (by UserId).
    int UserRows(const char16_t* table, const VSQLDatum& userId) {
        const VSQLQuery condition = WhereEqual(u"UserId", userId);
        return CountRows(table, &condition);
    }

    std::unique_ptr<VSystemContext> context;
    ISQLDatabase* udb = nullptr;
    std::map<std::u16string, int> initialRateRows;
    uint32_t staffType = 0;
    uint32_t contractorType = 0;
    uint32_t vacation = 0;
    uint32_t sick = 0;
    uint32_t timesheetRole = 0;
};
