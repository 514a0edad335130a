#include "notify/EmailUserIterator.h"

#include "business/base/VBLClock.h"
#include "business/base/VBLDateRange.h"
#include "business/organisation/VBLUserTimesheetPeriod.h"
#include "business/people/VBLUser.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "notify/VNotificationTypes.h"

#include <atomic>

using Vantrel::String;

namespace {

std::atomic<VOfflineTimesheetRenderer*> g_renderer{nullptr};

String TrueFalse(bool value) {
    return String(value ? u"true" : u"false");
}

} // namespace

VOfflineTimesheetRenderer* SetOfflineTimesheetRenderer(VOfflineTimesheetRenderer* renderer) {
    return g_renderer.exchange(renderer);
}

bool HasOfflineTimesheetRenderer() {
    return g_renderer.load() != nullptr;
}

EmailUserIterator::EmailUserIterator(ISQLDatabase* database, const VSQLDatum& userId,
                                     int templateId)
    : m_database(database), m_templateId(templateId) {
    m_userId.Null();
    if (!userId.IsNull())
        m_userId = VSQLReference::VSQLReferenceFromValue(userId.Value(), SQL_NULLABLE);
}

EmailUserIterator::EmailUserIterator(ISQLDatabase* database, const VSQLDatum& userId,
                                     int templateId, int reportPeriodId,
                                     const String& standardFolder, const String& customFolder)
    : EmailUserIterator(database, userId, templateId) {
    m_reportPeriodId = reportPeriodId;
    m_offlineTimesheet = true;
    m_standardFolder = standardFolder;
    m_customFolder = customFolder;
}

EmailUserIterator::~EmailUserIterator() = default;

const char16_t* EmailUserIterator::GetSubstituteNotifyColumn(int templateId) {
    switch (templateId) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 9:
    case 17:
    case 21:
    case 23:
    case 24:
        return u"TimesheetNotify";
    case 3:
    case 5:
    case 6:
    case 7:
    case 10:
    case 11:
    case 12:
    case 22:
    case 25:
        return u"ApprovalsNotify";
    case 13:
    case 14:
    case 18:
        return u"ExpenseNotify";
    default:
        return nullptr;
    }
}

std::vector<uint32_t> EmailUserIterator::LoadSubstitutes(ISQLDatabase& database, uint32_t userId,
                                                         int templateId) {
    const VSQLDate today = VSQLDate::VSQLDateFromValue(VBLClock::Today());
    VSQLRowSet rows(&database, u"SubstituteUsers");
    rows.Select(WhereAnd(
        WhereEqual(u"UserId", VSQLReference::VSQLReferenceFromValue(userId)),
        WhereAnd(WhereLessEqual(u"StartDate", today), WhereGreaterEqual(u"EndDate", today))));
    const char16_t* column = GetSubstituteNotifyColumn(templateId);
    std::vector<uint32_t> substitutes;
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        if (row.GetField(u"FullNotify").ValueBit() || (column && row.GetField(column).ValueBit()))
            substitutes.push_back(row.GetField(u"SubstituteUserId").Value());
    }
    return substitutes;
}

void EmailUserIterator::CheckState() const {
    RequirePositioned(m_state != State::BeforeFirst, m_state == State::Finished);
}

bool EmailUserIterator::Finish() {
    m_attributes.Clear();
    m_state = State::Finished;
    return false;
}

bool EmailUserIterator::Next() {
    if (m_state == State::Finished)
        CheckState();
    VSQLReference current(SQL_NULLABLE);
    current.Null();
    if (m_state == State::BeforeFirst) {
        if (!m_userId.IsNull()) {
            m_substitutes = LoadSubstitutes(*m_database, m_userId.Value(), m_templateId);
            current = m_userId;
        }
        m_substitute = false;
    } else {
        if (m_position >= m_substitutes.size())
            return Finish();
        current = VSQLReference::VSQLReferenceFromValue(m_substitutes[m_position++]);
        m_substitute = true;
    }
    m_state = State::Positioned;
    m_attributes.Clear();
    if (current.IsNull())
        return Finish();

    VBLUser user(m_database, current);
    const String firstName = user.GetFirstName().Trim();
    const String lastName = user.GetLastName().Trim();
    m_attributes.SetValue(String(u"id"), Vantrel::FormatString(u"%u", current.Value()));
    m_attributes.SetValue(String(u"substitute"), TrueFalse(m_substitute));
    m_attributes.SetValue(String(u"first-name"), firstName);
    m_attributes.SetValue(String(u"last-name"), lastName);
    if (m_substitute) {
        m_attributes.SetValue(String(u"primary-first-name"), m_primaryFirstName);
        m_attributes.SetValue(String(u"primary-last-name"), m_primaryLastName);
    } else {
        m_primaryFirstName = firstName;
        m_primaryLastName = lastName;
    }
    m_attributes.SetValue(String(u"email"), user.GetEmail());
    bool enabled = false;
    if (!user.IsDisabled()) {
        const VSQLDate today = VSQLDate::VSQLDateFromValue(VBLClock::Today());
        const VBLDateRange range = user.GetDateRange();
        const VSQLDatum& end = range.GetEndDate();
        enabled = end.IsNull() || today.Compare(end) <= 0;
    }
    m_attributes.SetValue(String(u"enabled"), TrueFalse(enabled));
    const int code = VNotificationTypes::GetNotificationTypeCode(m_templateId);
    m_attributes.SetValue(String(u"notify"),
                          TrueFalse(code != 0 && user.GetUserSettings().Contains(code)));
    const VSQLDatum language = user.GetLanguageId();
    m_attributes.SetValue(String(u"language-id"),
                          language.IsNull() ? String() : language.ToString());
    SetOfflineTimesheet(current.Value());
    return true;
}

void EmailUserIterator::SetOfflineTimesheet(uint32_t userId) {
    VOfflineTimesheetRenderer* renderer = g_renderer.load();
    bool enabled = false;
    if (m_offlineTimesheet && renderer) {
        const String format = renderer->GetTimesheetFormat(*m_database, userId);
        enabled = format.IsEmpty() || format.CompareIgnoringCase(String(u"classic")) == 0;
    }
    m_attributes.SetValue(String(u"olt-enabled"), TrueFalse(enabled));
    if (!enabled)
        return;
    VBLUserTimesheetPeriod period(
        m_database, VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(m_reportPeriodId)));
    m_attributes.SetValue(String(u"olt-start-date"),
                          period.GetDateRange().GetStartDate().Format(u"%b %#d, %Y"));
    std::string content;
    if (!renderer->Render(*m_database, userId, m_reportPeriodId, m_standardFolder, m_customFolder,
                          content))
        content.clear();
    m_attributes.SetValue(String(u"olt-content"), Vantrel::Utf8ToWide(content));
}

VCountedPtr<VXmlIterator> EmailUserIterator::GetChildren() {
    CheckState();
    return VCountedPtr<VXmlIterator>(new VXmlEmptyIterator);
}

String EmailUserIterator::GetName() {
    CheckState();
    return String(u"user");
}

String EmailUserIterator::GetText() {
    CheckState();
    return String();
}

String EmailUserIterator::GetAttribute(const char16_t* name) {
    CheckState();
    return m_attributes.GetValue(String(name));
}

int EmailUserIterator::GetAttributeCount() {
    CheckState();
    return static_cast<int>(m_attributes.GetCount());
}

String EmailUserIterator::GetAttributeName(int index) {
    CheckState();
    return m_attributes.GetName(static_cast<unsigned int>(index));
}

String EmailUserIterator::GetAttributeValue(int index) {
    CheckState();
    return m_attributes.GetValueAt(static_cast<unsigned int>(index));
}
