// The recipients of one notice: the user, then each of the user's substitutes who take the
// notices of the template today, as elements named "user" whose attributes the composition
// reads ("id", "substitute", names, "email", "enabled", "notify", "language-id" and the
// offline timesheet's).
#pragma once

#include "base/VVariableList.h"
#include "base/VXmlIterator.h"
#include "data/VSQLDatum.h"

#include <cstdint>
#include <string>
#include <vector>

class ISQLDatabase;

// Renders the offline timesheet of a user for the mail. The application installs it: the page
// engine and the user's template values live above the notices.
class VOfflineTimesheetRenderer {
public:
    virtual ~VOfflineTimesheetRenderer() = default;
    // The user's timesheet format preference (the template value
    // "_User.Preference.Timesheet.Format").
    virtual Vantrel::String GetTimesheetFormat(ISQLDatabase& database, uint32_t userId) = 0;
    // Renders the page "timesheet/offlineemail" of the period for the user from the custom
    // folder, else the standard one, into UTF-8 text; false when the page was not found.
    virtual bool Render(ISQLDatabase& database, uint32_t userId, int reportPeriodId,
                        const Vantrel::String& standardFolder, const Vantrel::String& customFolder,
                        std::string& utf8) = 0;
};

// Installs the renderer (not owned; null: none) and returns the one it replaces. Without one
// no recipient gets an offline timesheet.
VOfflineTimesheetRenderer* SetOfflineTimesheetRenderer(VOfflineTimesheetRenderer* renderer);
// Whether a renderer is installed.
bool HasOfflineTimesheetRenderer();

class EmailUserIterator : public VXmlIterator {
public:
    // Without the offline timesheet. A null user id gives no recipient.
    EmailUserIterator(ISQLDatabase* database, const VSQLDatum& userId, int templateId);
    // With the offline timesheet of the period, rendered from the template folders.
    EmailUserIterator(ISQLDatabase* database, const VSQLDatum& userId, int templateId,
                      int reportPeriodId, const Vantrel::String& standardFolder,
                      const Vantrel::String& customFolder);
    ~EmailUserIterator() override;

    bool Next() override;
    VCountedPtr<VXmlIterator> GetChildren() override;
    Vantrel::String GetName() override;
    Vantrel::String GetText() override;
    Vantrel::String GetAttribute(const char16_t* name) override;
    int GetAttributeCount() override;
    Vantrel::String GetAttributeName(int index) override;
    Vantrel::String GetAttributeValue(int index) override;

    // The substitutes of the user who take the notices of the template today, in the order
    // the database gives them.
    static std::vector<uint32_t> LoadSubstitutes(ISQLDatabase& database, uint32_t userId,
                                                 int templateId);
    // The SubstituteUsers column that hands the template's notices to a substitute; null for
    // the templates that only a full substitute takes.
    static const char16_t* GetSubstituteNotifyColumn(int templateId);

private:
    enum class State { BeforeFirst, Positioned, Finished };

    void CheckState() const;
    bool Finish();
    void SetOfflineTimesheet(uint32_t userId);

    ISQLDatabase* m_database;
    VSQLReference m_userId{SQL_NULLABLE};
    int m_templateId;
    int m_reportPeriodId = 0;
    bool m_offlineTimesheet = false;
    Vantrel::String m_standardFolder;
    Vantrel::String m_customFolder;
    std::vector<uint32_t> m_substitutes;
    size_t m_position = 0;
    Vantrel::String m_primaryFirstName;
    Vantrel::String m_primaryLastName;
    bool m_substitute = false;
    VVariableList m_attributes;
    State m_state = State::BeforeFirst;
};
