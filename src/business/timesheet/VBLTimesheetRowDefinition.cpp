/*
 * Compares, copies and checks the values that say what a timesheet line is about. Tasks, clients
 * and time-off types are compared by Id through SameId, not by their other data. Constructors
 * refuse a task or time-off type without Id, and the conversions to a specific kind test the
 * stored row type before casting. Clone and the virtual operator= let a row copy its definition
 * through the base type. The utility at the end turns a line's client filter into the client to
 * bill, depending on the project's allocation method.
 */
#include "business/timesheet/VBLTimesheetRowDefinition.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/projects/VBLProject.h"

bool SameId(const VSQLDatum& a, const VSQLDatum& b) {
    // Nulls are settled first, so Value() is read only when both Ids are set: null and null match,
    // null and 7 do not, 7 and 7 do.
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    return a.Value() == b.Value();
}

// --- VBLTimesheetClientFilter ---

VBLTimesheetClientFilter::VBLTimesheetClientFilter(ISQLDatabase* database) : m_client(database) {}

bool VBLTimesheetClientFilter::operator==(const VBLTimesheetClientFilter& other) const {
    // The held client counts even when both flags are 1, which is why SetAnyClient has to reset
    // it.
    return m_flag == other.m_flag && SameId(m_client.GetId(), other.m_client.GetId());
}

void VBLTimesheetClientFilter::SetAnyClient() {
    m_flag = 1;
    // Puts the filter back into the state its constructor gives, keeping the database. If the
    // former client stayed, a filter switched from client 7 to any client would differ from a
    // newly made one, and the row would record a filter change between the two.
    m_client = VBLClient(m_client.GetDatabase());
}

void VBLTimesheetClientFilter::SetClient(const VBLClient& client) {
    m_flag = 0;
    m_client = client;
}

// --- VBLTimesheetRowDefinition ---

VBLTimesheetRowDefinition&
VBLTimesheetRowDefinition::operator=(const VBLTimesheetRowDefinition& other) {
    m_rowType = other.m_rowType;
    return *this;
}

bool VBLTimesheetRowDefinition::operator==(const VBLTimesheetRowDefinition& other) const {
    return m_rowType == other.m_rowType;
}

const VBLTimesheetTaskRowDefinition& VBLTimesheetRowDefinition::AsTaskRowDefinition() const {
    // static_cast tests nothing at run time, so the row type has to be checked before it.
    if (m_rowType.GetValue() != VBLTimesheetRowType::TASK)
        ThrowBLSoft(VBLErrorCode::WRONG_TYPE, u"VBLTimesheetRowDefinition",
                    u"VBLTimesheetTaskRowDefinition", u"Type is not TASK.");
    return static_cast<const VBLTimesheetTaskRowDefinition&>(*this);
}

const VBLTimesheetTimeOffRowDefinition& VBLTimesheetRowDefinition::AsTimeOffRowDefinition() const {
    if (m_rowType.GetValue() != VBLTimesheetRowType::TIME_OFF)
        ThrowBLSoft(VBLErrorCode::WRONG_TYPE, u"VBLTimesheetRowDefinition",
                    u"VBLTimesheetTimeOffRowDefinition", u"Type is not TIME_OFF.");
    return static_cast<const VBLTimesheetTimeOffRowDefinition&>(*this);
}

// --- VBLTimesheetTaskRowDefinition ---

namespace {

// Returns its argument so that the check can stand in the initializer list and run before the task
// is copied into the member.
const VBLTask& CheckedTask(const VBLTask& task) {
    if (task.IsNull())
        ThrowBLSoft(VBLErrorCode::NULL_OBJECT, u"VBLTimesheetTaskRowDefinition",
                    u"VBLTimesheetTaskRowDefinition", u"Task is null.");
    return task;
}

const VBLTimeOff& CheckedTimeOff(const VBLTimeOff& timeOff) {
    if (timeOff.IsNull())
        ThrowBLSoft(VBLErrorCode::NULL_OBJECT, u"VBLTimesheetTimeOffRowDefinition",
                    u"VBLTimesheetTimeOffRowDefinition", u"Time Off is null.");
    return timeOff;
}

} // namespace

VBLTimesheetTaskRowDefinition::VBLTimesheetTaskRowDefinition(
    const VBLTask& task, const VBLClient& client, const VBLRole& role, int billable,
    const VBLTimesheetClientFilter& clientFilter)
    : VBLTimesheetRowDefinition(VBLTimesheetRowType::TASK), m_task(CheckedTask(task)),
      m_client(client), m_role(role), m_billable(billable), m_clientFilter(clientFilter) {}

VBLTimesheetTaskRowDefinition::VBLTimesheetTaskRowDefinition(
    ISQLDatabase* database, const VSQLDatum& taskId, const VBLClient& client, const VBLRole& role,
    int billable, const VBLTimesheetClientFilter& clientFilter)
    : VBLTimesheetRowDefinition(VBLTimesheetRowType::TASK), m_task(database, taskId),
      m_client(client), m_role(role), m_billable(billable), m_clientFilter(clientFilter) {
    // Here the task exists only once m_task has been built, so the check follows in the body. A
    // throw still leaves no definition behind: the members already made are destroyed.
    CheckedTask(m_task);
}

VBLTimesheetTaskRowDefinition&
VBLTimesheetTaskRowDefinition::operator=(const VBLTimesheetTaskRowDefinition& other) {
    // The cast selects the overload that takes the base type, which does the copying. Without it
    // the call would match this same operator and recurse without end.
    operator=(static_cast<const VBLTimesheetRowDefinition&>(other));
    return *this;
}

std::unique_ptr<VBLTimesheetRowDefinition> VBLTimesheetTaskRowDefinition::Clone() const {
    // Goes through the class's own copy constructor, so a caller holding only a base pointer still
    // gets the task, client, role, rate type and filter. VBLTimesheetRow relies on this to leave a
    // shared definition unchanged.
    return std::make_unique<VBLTimesheetTaskRowDefinition>(*this);
}

VBLTimesheetRowDefinition&
VBLTimesheetTaskRowDefinition::operator=(const VBLTimesheetRowDefinition& other) {
    if (this == &other)
        return *this;
    VBLTimesheetRowDefinition::operator=(other);
    if (other.GetRowType().GetValue() == VBLTimesheetRowType::TASK) {
        const auto& task = static_cast<const VBLTimesheetTaskRowDefinition&>(other);
        m_task = task.m_task;
        m_client = task.m_client;
        m_role = task.m_role;
        m_billable = task.m_billable;
        m_clientFilter = task.m_clientFilter;
    }
    return *this;
}

bool VBLTimesheetTaskRowDefinition::operator==(const VBLTimesheetRowDefinition& other) const {
    // Has to come first, because the cast below relies on equal row types. After it, one differing
    // part is enough: two lines on the same task and client with rate types 1 and 2 are not equal.
    if (!VBLTimesheetRowDefinition::operator==(other))
        return false;
    const auto& task = static_cast<const VBLTimesheetTaskRowDefinition&>(other);
    return SameId(m_task.GetId(), task.m_task.GetId()) &&
           SameId(m_client.GetId(), task.m_client.GetId()) && m_role == task.m_role &&
           m_billable == task.m_billable && m_clientFilter == task.m_clientFilter;
}

// --- VBLTimesheetTimeOffRowDefinition ---

VBLTimesheetTimeOffRowDefinition::VBLTimesheetTimeOffRowDefinition(const VBLTimeOff& timeOff)
    : VBLTimesheetRowDefinition(VBLTimesheetRowType::TIME_OFF), m_timeOff(CheckedTimeOff(timeOff)) {
}

VBLTimesheetTimeOffRowDefinition&
VBLTimesheetTimeOffRowDefinition::operator=(const VBLTimesheetTimeOffRowDefinition& other) {
    // As in the task definition, the cast reaches the overload that copies instead of calling this
    // operator again.
    operator=(static_cast<const VBLTimesheetRowDefinition&>(other));
    return *this;
}

std::unique_ptr<VBLTimesheetRowDefinition> VBLTimesheetTimeOffRowDefinition::Clone() const {
    return std::make_unique<VBLTimesheetTimeOffRowDefinition>(*this);
}

VBLTimesheetRowDefinition&
VBLTimesheetTimeOffRowDefinition::operator=(const VBLTimesheetRowDefinition& other) {
    if (this == &other)
        return *this;
    VBLTimesheetRowDefinition::operator=(other);
    if (other.GetRowType().GetValue() == VBLTimesheetRowType::TIME_OFF)
        m_timeOff = static_cast<const VBLTimesheetTimeOffRowDefinition&>(other).m_timeOff;
    return *this;
}

bool VBLTimesheetTimeOffRowDefinition::operator==(const VBLTimesheetRowDefinition& other) const {
    // && stops when the row types differ, so the cast on the right is then not evaluated.
    return VBLTimesheetRowDefinition::operator==(other) &&
           SameId(m_timeOff.GetId(),
                  static_cast<const VBLTimesheetTimeOffRowDefinition&>(other).m_timeOff.GetId());
}

// --- VBLTimesheetTaskRowDefinitionUtil ---

VBLClient VBLTimesheetTaskRowDefinitionUtil::GetClientFromTimesheetClientFilter(
    const VBLTimesheetClientFilter& filter, VBLProject& project) {
    const VBLClient client = filter.GetClient();
    // For other methods the filter's choice is ignored: the result is a client made from the
    // database alone, even when the filter names one. With method 2, flag 0 and client 7 give
    // client 7, while flag 1 gives 644.
    if (project.GetClientBillingAllocationMethod() != COST_ALLOCATION_BUCKET)
        return VBLClient(client.GetDatabase());
    // Flag 0 alone does not prove that a client was named, since SetClient also accepts one
    // without Id; hence the second test.
    if (filter.GetFlag() == 1 || client.IsNull())
        ThrowBLSoft(VBLErrorCode::CLIENT_REQUIRED, u"VBLTimesheetTaskRowDefinitionUtil",
                    u"GetClientFromTimesheetClientFilter", u"Client must be specified.");
    return client;
}
