// The live-database fixture of the report model: a new company on SQLite and PostgreSQL (the
// business fixture, clock fixed at Monday 16 March 2026), a session whose preferences are a
// real preference cache committed to UserPreferences, whose system preferences are the
// SystemPreferences rows and whose language texts are the keys in brackets, and a report
// context over both.
#pragma once

#include "app/VUserPreferenceCache.h"
#include "base/VStringPairSet.h"
#include "base/VTsException.h"
#include "business/BusinessDbFixture.h"
#include "data/VFormatProvider.h"
#include "data/VSQLRowSet.h"
#include "reporting/VReportContext.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class TestReportSession : public IReportSession {
public:
    explicit TestReportSession(uint32_t userId) : m_userId(userId) {}
    uint32_t GetUserId() override { return m_userId; }
    bool HasPermission(const Vantrel::String& name) override {
        return permissions.count(Narrow(name)) > 0;
    }
    Vantrel::String GetPreference(const Vantrel::String& name) override {
        return preferences.GetValue(name);
    }
    void SetPreference(const Vantrel::String& name, const Vantrel::String& value) override {
        VUserPreferenceRules::SetPreference(preferences, formats, name, value);
    }
    void CommitPreferences(ISQLDatabase& database) override {
        preferences.Commit(database, m_userId, nullptr);
    }
    const VFormatProvider& GetFormatProvider() override { return formats; }
    Vantrel::String GetLanguageText(const Vantrel::String& key) override {
        return Vantrel::String(u"[") + key + u"]";
    }
    Vantrel::String GetSystemPreference(ISQLDatabase& database,
                                        const Vantrel::String& name) override {
        VSQLRowSet rows(&database, u"SystemPreferences");
        rows.Select(WhereEqual(Vantrel::String(u"Name"), VSQLChar::VSQLCharFromValue(name)));
        if (rows.GetRowCount() == 0 || rows.GetRow(0).GetField(u"PreferenceValue").IsNull())
            return Vantrel::String();
        return rows.GetRow(0).GetField(u"PreferenceValue").ValueString();
    }
    void SetSystemPreference(ISQLDatabase& database, const Vantrel::String& name,
                             const Vantrel::String& value) override {
        database.DeleteWhere(u"SystemPreferences", WhereEqual(Vantrel::String(u"Name"),
                                                              VSQLChar::VSQLCharFromValue(name)));
        if (value.IsEmpty())
            return;
        VSQLRowSet rows(&database, u"SystemPreferences");
        Row& row = *rows.AddRow();
        row.GetField(u"Name").SetValue(name);
        row.GetField(u"PreferenceValue").SetValue(value);
        rows.Insert(0);
    }
    // As the page's worker does: the message of a refusal written for users; any other
    // failure is recorded as the worker logs it, the page showing only a reference.
    Vantrel::String DescribeFailure(const Vantrel::Exception& failure) override {
        if (const auto* shown = dynamic_cast<const VTsException*>(&failure))
            return shown->GetMessage();
        logged.push_back(Narrow(Vantrel::String(failure.GetCodeName())));
        return Vantrel::String(u"[reference]");
    }

    VUserPreferenceCache preferences;
    VFormatProvider formats;
    std::set<std::string> permissions;
    // The code names of the failures DescribeFailure logged.
    std::vector<std::string> logged;

private:
    static std::string Narrow(const Vantrel::String& text) {
        return Vantrel::WideToUtf8(text).GetText();
    }
    uint32_t m_userId;
};

class ReportDb : public BusinessDb {
protected:
    static constexpr uint32_t kUser = 7;

    void SetUp() override {
        BusinessDb::SetUp();
        if (!company)
            return;
        session = std::make_unique<TestReportSession>(kUser);
        context = std::make_unique<VReportContext>(*db, *session, variables);
    }
    void TearDown() override {
        context.reset();
        session.reset();
        BusinessDb::TearDown();
    }
    bool IsSkipped() const { return !company; }

    // A context that posted the fields.
    void Post(VReportFormFields form) {
        context = std::make_unique<VReportContext>(
            *db, *session, variables, std::move(form),
            [this](std::string_view bytes) { output.append(bytes); });
    }
    static std::string Narrow(const Vantrel::String& text) {
        return Vantrel::WideToUtf8(text).GetText();
    }
    std::string Pref(const char16_t* name) {
        return Narrow(session->GetPreference(Vantrel::String(name)));
    }
    void SetPref(const char16_t* name, const char16_t* value) {
        session->SetPreference(Vantrel::String(name), Vantrel::String(value));
    }
    std::string SystemPref(const char16_t* name) {
        return Narrow(session->GetSystemPreference(*db, Vantrel::String(name)));
    }

    std::unique_ptr<TestReportSession> session;
    VStringPairSet variables;
    std::unique_ptr<VReportContext> context;
    std::string output;
};

#define INSTANTIATE_REPORT_DB(Suite) INSTANTIATE_BUSINESS_DB(Suite)
