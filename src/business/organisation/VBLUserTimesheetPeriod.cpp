#include "business/organisation/VBLUserTimesheetPeriod.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "business/people/VBLUser.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLQuery.h"

using Vantrel::String;

namespace {

const char16_t* const kClass = u"VBLUserTimesheetPeriod";

// The days of the system preference TimesheetDueDays; 0 when it is missing or not a number.
int DueDays(ISQLDatabase* database) {
    String text;
    if (IDatabaseContext* context = database->GetContext())
        context->GetSystemPreference(text, u"TimesheetDueDays");
    return text.Trim().ToInt();
}

VSQLDatum AsDate(const VSQLDatum& value) {
    VSQLDate date;
    if (!value.IsNull())
        date.SetValue(value.ValueDate());
    return date;
}

} // namespace

VBLUserTimesheetPeriod::VBLUserTimesheetPeriod(const VBLUser& user, const VBLDateRange& range)
    : VBLUserTimesheetPeriod(std::make_shared<VBLUser>(user), range) {}

VBLUserTimesheetPeriod::VBLUserTimesheetPeriod(std::shared_ptr<VBLUser> user,
                                               const VBLDateRange& range)
    : m_database(user->GetDatabase()), m_range(range), m_rows(m_database, u"ReportPeriod"),
      m_id(VSQLReference()), m_user(std::move(user)), m_unitId(m_user->GetUnitId()),
      m_savedOn(VSQLDateTime()), m_dueDate(VSQLDate()), m_rangeKnown(1), m_dirty(1) {}

VBLUserTimesheetPeriod::VBLUserTimesheetPeriod(ISQLDatabase* database, const VSQLDatum& id)
    : m_database(database), m_rows(database, u"ReportPeriod"), m_id(VSQLReference()),
      m_savedOn(VSQLDateTime()), m_dueDate(VSQLDate()) {
    AssignConverted(m_id, id);
}

VBLUserTimesheetPeriod::VBLUserTimesheetPeriod(ISQLDatabase* database, const VSQLDatum& id,
                                               const VBLDateRange& range)
    : VBLUserTimesheetPeriod(database, id) {
    m_range = range;
    m_rangeKnown = 1;
}

VBLUserTimesheetPeriod::VBLUserTimesheetPeriod(const VBLUserTimesheetPeriod& other)
    : m_database(other.m_database), m_range(other.m_range),
      m_rows(other.m_database, u"ReportPeriod"), m_id(other.m_id), m_user(other.m_user),
      m_unitId(other.m_unitId), m_savedOn(other.m_savedOn), m_dueDate(other.m_dueDate),
      m_values(other.m_values), m_approvalStatus(other.m_approvalStatus), m_loaded(other.m_loaded),
      m_rangeKnown(other.m_rangeKnown), m_dirty(1) {
    if (other.m_loaded)
        m_rows.AddRowObject(other.m_rows.GetRow(0));
}

VBLUserTimesheetPeriod& VBLUserTimesheetPeriod::operator=(const VBLUserTimesheetPeriod& other) {
    if (this != &other) {
        m_database = other.m_database;
        m_range = other.m_range;
        m_rows.SetTableByName(other.m_database, u"ReportPeriod");
        if (other.m_loaded)
            m_rows.AddRowObject(other.m_rows.GetRow(0));
        m_id = other.m_id;
        m_user = other.m_user;
        m_unitId = other.m_unitId;
        m_savedOn = other.m_savedOn;
        m_dueDate = other.m_dueDate;
        m_values = other.m_values;
        m_approvalStatus = other.m_approvalStatus;
        m_loaded = other.m_loaded;
        m_rangeKnown = other.m_rangeKnown;
        m_dirty = 1;
    }
    return *this;
}

VBLUserTimesheetPeriod::~VBLUserTimesheetPeriod() = default;

VBLUser& VBLUserTimesheetPeriod::User() {
    if (!m_user)
        m_user = std::make_shared<VBLUser>(m_database, VSQLReference());
    return *m_user;
}

Row& VBLUserTimesheetPeriod::TheRow() {
    Load();
    return m_rows.GetRow(0);
}

void VBLUserTimesheetPeriod::Load() {
    if (m_loaded)
        return;
    m_rows.RemoveAllRows();
    if (IsNull()) {
        Row& row = *m_rows.AddRow();
        AssignConverted(row.GetField(u"UserId"), User().GetId());
        AssignConverted(row.GetField(u"UnitId"), m_unitId);
        row.GetField(u"SavedOn").Null();
        AssignConverted(row.GetField(u"StartDate"), AsDate(m_range.GetStartDate()));
        AssignConverted(row.GetField(u"EndDate"), AsDate(m_range.GetEndDate()));
        row.GetField(u"ApprovalStatus").SetValue(0u);
        VSQLDatum due = AsDate(m_range.GetEndDate());
        due.AddDays(DueDays(m_database));
        AssignConverted(row.GetField(u"DueDate"), due);
    } else {
        m_rows.Select(WhereEqual(u"Id", m_id));
        if (m_rows.GetRowCount() == 0)
            ThrowBLSoft(VBLErrorCode::RECORD_MISSING, kClass, u"Save",
                        u"Timesheet Period does not exist.");
    }
    m_loaded = 1;
    m_rangeKnown = 1;
    ReadRow();
}

void VBLUserTimesheetPeriod::ReadRow() {
    const Row& row = m_rows.GetRow(0);
    const VSQLDatum& userId = row.GetField(u"UserId");
    if (!m_user || m_user->GetId() != userId)
        m_user = std::make_shared<VBLUser>(m_database, userId);
    m_unitId = row.GetField(u"UnitId");
    m_range = VBLDateRange(row.GetField(u"StartDate"), row.GetField(u"EndDate"));
    m_savedOn = row.GetField(u"SavedOn");
    m_dueDate = row.GetField(u"DueDate");
    const VSQLDatum& status = row.GetField(u"ApprovalStatus");
    m_approvalStatus = status.IsNull() ? 0 : status.ValueInt();
    // The values are made from the row's Info columns when first used.
    m_values = VBLUserDefinedFieldValues(UDF_REPORT_PERIOD, kClass);
}

VBLDateRange VBLUserTimesheetPeriod::GetDateRange() const {
    if (!m_rangeKnown)
        LoadConst();
    return m_range;
}

VBLUser VBLUserTimesheetPeriod::GetUser() {
    Load();
    return User();
}

VBLUnit VBLUserTimesheetPeriod::GetUnit() {
    Load();
    return m_unitId.IsNull() ? VBLUnit(m_database) : VBLUnit(m_database, m_unitId);
}

VSQLDatum VBLUserTimesheetPeriod::GetSavedOn() {
    Load();
    return m_savedOn;
}

VSQLDatum VBLUserTimesheetPeriod::GetDueDate() {
    Load();
    return m_dueDate;
}

int VBLUserTimesheetPeriod::GetApprovalStatus() {
    Load();
    return m_approvalStatus;
}

void VBLUserTimesheetPeriod::SetSavedOn(const VSQLDatum& savedOn) {
    Load();
    m_savedOn = VSQLDateTime();
    AssignConverted(m_savedOn, savedOn);
    m_dirty = 1;
}

void VBLUserTimesheetPeriod::SetApprovalStatus(int status) {
    Load();
    m_approvalStatus = status;
    m_dirty = 1;
}

VBLUserDefinedFieldValue& VBLUserTimesheetPeriod::GetUserDefinedFieldValue(unsigned int index) {
    if (index > 4)
        ThrowBLSoft(VBLErrorCode::OUT_OF_RANGE, kClass, u"GetUserDefinedFieldValue",
                    u"Invalid index.");
    Row& row = TheRow();
    return m_values.Get(m_database, row, index);
}

void VBLUserTimesheetPeriod::SetUserDefinedFieldValue(unsigned int index,
                                                      const VBLUserDefinedFieldValue& value) {
    if (index > 4)
        ThrowBLSoft(VBLErrorCode::OUT_OF_RANGE, kClass, u"SetUserDefinedFieldValue",
                    u"Invalid index.");
    Row& row = TheRow();
    m_values.Set(m_database, row, index, value);
    m_dirty = 1;
}

void VBLUserTimesheetPeriod::SaveReportPeriod() {
    Row& row = TheRow();
    AssignConverted(row.GetField(u"UserId"), User().GetId());
    AssignConverted(row.GetField(u"StartDate"), AsDate(m_range.GetStartDate()));
    AssignConverted(row.GetField(u"EndDate"), AsDate(m_range.GetEndDate()));
    AssignConverted(row.GetField(u"SavedOn"), m_savedOn);
    row.GetField(u"ApprovalStatus").SetValue(static_cast<uint32_t>(m_approvalStatus));
    AssignConverted(row.GetField(u"SupervisorId"),
                    User().GetSupervisor(m_range.GetEndDate()).GetId());
    m_values.Write(m_database, row);
    if (!m_dirty)
        return;
    VBLTransaction action(m_database);
    if (IsNull()) {
        AssignConverted(row.GetField(u"UnitId"), User().GetUnitId());
        row.GetField(u"Paid").SetBit(0);
        row.GetField(u"ESignature").SetValue(u"");
        m_rows.Insert(1);
        action.Commit();
        m_id = row.GetField(u"Id");
    } else {
        m_rows.Update();
        action.Commit();
    }
    m_dirty = 0;
}

std::unique_ptr<VBLUserPartRead> VBLUserTimesheetPeriod::ReadSupervisorsAlong() {
    Load();
    return User().ReadPartAlong(VBLUserPartKind::Supervisors);
}

void VBLUserTimesheetPeriod::TakeRow() {
    if (IsNull())
        return;
    // The row is read as it is taken; a row gone is refused when it is first used.
    TakeAndReadSheetRow(m_rows, m_id);
    m_loaded = m_rows.GetRowCount() > 0;
    if (!m_loaded)
        return;
    m_rangeKnown = 1;
    ReadRow();
}

// --- VBLAutoUserTimesheetPeriod ---

VBLAutoUserTimesheetPeriod::VBLAutoUserTimesheetPeriod(const VBLUser& user)
    : VBLUserTimesheetPeriodSet(user.GetDatabase()), m_user(std::make_shared<VBLUser>(user)),
      m_definitions(user.GetDatabase(), VBLTimesheetPeriodDefinitionSet::SystemLevel) {}

VBLAutoUserTimesheetPeriod::~VBLAutoUserTimesheetPeriod() = default;

void VBLAutoUserTimesheetPeriod::Load() {
    if (m_loaded)
        return;
    VSQLRowSet rows(GetDatabase(), u"ReportPeriod");
    rows.Select(WhereEqual(u"UserId", m_user->GetId()));
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        AddHistoricalObject(VBLUserTimesheetPeriod(
            GetDatabase(), row.GetField(u"Id"),
            VBLDateRange(row.GetField(u"StartDate"), row.GetField(u"EndDate"))));
    }
    m_definitions = m_user->GetTimesheetPeriodDefinitionSet();
    m_loaded = 1;
}

VBLUserTimesheetPeriod VBLAutoUserTimesheetPeriod::GetUserTimesheetPeriod(const VSQLDatum& date) {
    Load();
    if (!IsDefinedAt(date))
        GetUserTimesheetPeriodSet(VBLDateRange(date, date));
    return ElementAt(GetHistoricalObject(date));
}

void VBLAutoUserTimesheetPeriod::Make(const VSQLDatum& start, const VSQLDatum& end) {
    AddHistoricalObject(VBLUserTimesheetPeriod(m_user, VBLDateRange(start, end)));
}

void VBLAutoUserTimesheetPeriod::GetUserTimesheetPeriodSet(const VBLDateRange& range) {
    const auto fail = [] {
        ThrowBLSoft(VBLErrorCode::NO_PERIOD_FOR_DATE, u"VBLAutoUserTimesheetPeriod",
                    u"GetUserTimesheetPeriodSet", u"Unable to generate timesheet period for date.");
    };
    const VBLDateRange user = m_user->GetDateRange();
    const VSQLDatum& rs = range.GetStartDate();
    const VSQLDatum& re = range.GetEndDate();
    if (!user.ContainsRange(range))
        fail();
    Load();
    const unsigned int count = m_definitions.GetCount();
    if (count == 0)
        fail();

    // A later Manual definition cuts the period running into its effective date.
    VSQLDatum cut;
    for (unsigned int i = 1; i < count; ++i)
        if (m_definitions.ElementAt(i).GetKind() == VBLTimesheetPeriodDefinition::Manual) {
            cut = m_definitions.ElementAt(i).GetEffectiveDate();
            break;
        }
    VSQLDatum m = m_definitions.ElementAt(0).GetEffectiveDate();
    if (CompareDates(rs, m) < 0)
        fail();

    unsigned int j = 0;
    const VBLTimesheetPeriodDefinition* definition = &m_definitions.ElementAt(0);
    bool cutPending = !cut.IsNull();
    unsigned int k = 0;
    while (CompareDates(m, re) <= 0) {
        while (j < count && CompareDates(m_definitions.ElementAt(j).GetEffectiveDate(), m) <= 0)
            definition = &m_definitions.ElementAt(j++);
        VSQLDatum l = definition->GetPeriodEndDate(m);
        if (cutPending && CompareDates(l, cut) > 0) {
            l = cut.PreviousDay();
            cutPending = false;
        }
        const VSQLDatum e = m;
        m = l.NextDay();
        if (CompareDates(l, user.GetStartDate()) < 0)
            continue;
        if (CompareDates(e, user.GetEndDate()) > 0)
            break;
        Fill(e, l, user, k);
    }
}

void VBLAutoUserTimesheetPeriod::Fill(VSQLDatum e, const VSQLDatum& l, const VBLDateRange& user,
                                      unsigned int& k) {
    const VSQLDatum& us = user.GetStartDate();
    const VSQLDatum& ue = user.GetEndDate();
    for (; k < GetCount(); ++k) {
        if (CompareDates(e, l) > 0)
            return;
        const VBLDateRange held = ElementAt(k).GetDateRange();
        const VSQLDatum& ps = held.GetStartDate();
        const VSQLDatum& pe = held.GetEndDate();
        if (CompareDates(pe, e) < 0)
            continue;
        if (CompareDates(e, ue) > 0)
            return;
        if (CompareDates(ps, l) > 0) {
            Make(e, l);
            // The made period sorts before the held one: k now points at it, so step past.
            ++k;
            return;
        }
        if (CompareDates(ps, e) > 0) {
            const VSQLDatum before = ps.PreviousDay();
            if (CompareDates(before, us) >= 0) {
                Make(e, before);
                ++k;
            }
        }
        e = pe.NextDay();
        if (CompareDates(e, l) > 0)
            return;
    }
    if (CompareDates(e, l) <= 0 && CompareDates(l, us) >= 0 && CompareDates(e, ue) <= 0)
        Make(e, l);
}
