/*
 * Copies and compares the old and new field values that the change recorders keep. Clone gives the
 * caller a separately owned value of the same concrete class, and Equals answers whether two
 * values seen through the base class mean the same. Each payload comparison first goes through
 * Same, which settles the kind and hands back the typed object, so a mismatch ends as false before
 * any payload is read. Tasks, clients and time-offs are then matched by Id, the other payloads by
 * their own equality operator.
 */
#include "business/timesheet/VBLTimesheetFieldValue.h"

namespace {

// The other value as this kind, or null when the kinds differ.
template <class Kind>
const Kind* Same(const VBLTimesheetFieldValue& self, const VBLTimesheetFieldValue& other) {
    // The unchecked cast holds because each class passes its own kind code to the base
    // constructor. A second class reusing a code would be cast to the wrong type here.
    return self.GetKind() == other.GetKind() ? static_cast<const Kind*>(&other) : nullptr;
}

} // namespace

std::unique_ptr<VBLTimesheetFieldValue> VBLTimesheetFieldValueNone::Clone() const {
    // With no payload to copy, a fresh object equals the original, and the base Equals, which
    // compares kinds only, is enough.
    return std::make_unique<VBLTimesheetFieldValueNone>();
}

std::unique_ptr<VBLTimesheetFieldValue> VBLTimesheetFieldValueTask::Clone() const {
    // The constructor taking the shared pointer is private, so std::make_unique cannot call it.
    // The public one would copy the whole task for each clone.
    return std::unique_ptr<VBLTimesheetFieldValue>(new VBLTimesheetFieldValueTask(m_task));
}
bool VBLTimesheetFieldValueTask::Equals(const VBLTimesheetFieldValue& other) const {
    const auto* same = Same<VBLTimesheetFieldValueTask>(*this, other);
    // Two task values with the same Id are equal even if other details of the tasks differ.
    return same && SameId(m_task->GetId(), same->m_task->GetId());
}

std::unique_ptr<VBLTimesheetFieldValue> VBLTimesheetFieldValueClient::Clone() const {
    return std::make_unique<VBLTimesheetFieldValueClient>(m_client);
}
bool VBLTimesheetFieldValueClient::Equals(const VBLTimesheetFieldValue& other) const {
    const auto* same = Same<VBLTimesheetFieldValueClient>(*this, other);
    return same && SameId(m_client.GetId(), same->m_client.GetId());
}

std::unique_ptr<VBLTimesheetFieldValue> VBLTimesheetFieldValueInt::Clone() const {
    return std::make_unique<VBLTimesheetFieldValueInt>(m_value);
}
bool VBLTimesheetFieldValueInt::Equals(const VBLTimesheetFieldValue& other) const {
    const auto* same = Same<VBLTimesheetFieldValueInt>(*this, other);
    return same && m_value == same->m_value;
}

std::unique_ptr<VBLTimesheetFieldValue> VBLTimesheetFieldValueRole::Clone() const {
    return std::make_unique<VBLTimesheetFieldValueRole>(m_role);
}
bool VBLTimesheetFieldValueRole::Equals(const VBLTimesheetFieldValue& other) const {
    const auto* same = Same<VBLTimesheetFieldValueRole>(*this, other);
    return same && m_role == same->m_role;
}

std::unique_ptr<VBLTimesheetFieldValue> VBLTimesheetFieldValueClientFilter::Clone() const {
    return std::make_unique<VBLTimesheetFieldValueClientFilter>(m_filter);
}
bool VBLTimesheetFieldValueClientFilter::Equals(const VBLTimesheetFieldValue& other) const {
    const auto* same = Same<VBLTimesheetFieldValueClientFilter>(*this, other);
    return same && m_filter == same->m_filter;
}

std::unique_ptr<VBLTimesheetFieldValue> VBLTimesheetFieldValueTimeOff::Clone() const {
    return std::make_unique<VBLTimesheetFieldValueTimeOff>(m_timeOff);
}
bool VBLTimesheetFieldValueTimeOff::Equals(const VBLTimesheetFieldValue& other) const {
    const auto* same = Same<VBLTimesheetFieldValueTimeOff>(*this, other);
    return same && SameId(m_timeOff.GetId(), same->m_timeOff.GetId());
}

std::unique_ptr<VBLTimesheetFieldValue> VBLTimesheetFieldValueUserDefined::Clone() const {
    // Passing the dereferenced value makes the constructor clone it, so the two objects do not own
    // the same payload.
    return std::make_unique<VBLTimesheetFieldValueUserDefined>(*m_value);
}
bool VBLTimesheetFieldValueUserDefined::Equals(const VBLTimesheetFieldValue& other) const {
    const auto* same = Same<VBLTimesheetFieldValueUserDefined>(*this, other);
    // Compares the values pointed to; comparing the pointers would make every clone differ from
    // its source.
    return same && *m_value == *same->m_value;
}

std::unique_ptr<VBLTimesheetFieldValue> VBLTimesheetFieldValueDuration::Clone() const {
    return std::make_unique<VBLTimesheetFieldValueDuration>(m_duration);
}
bool VBLTimesheetFieldValueDuration::Equals(const VBLTimesheetFieldValue& other) const {
    const auto* same = Same<VBLTimesheetFieldValueDuration>(*this, other);
    return same && m_duration == same->m_duration;
}

std::unique_ptr<VBLTimesheetFieldValue> VBLTimesheetFieldValueTime::Clone() const {
    return std::make_unique<VBLTimesheetFieldValueTime>(m_time);
}
bool VBLTimesheetFieldValueTime::Equals(const VBLTimesheetFieldValue& other) const {
    const auto* same = Same<VBLTimesheetFieldValueTime>(*this, other);
    return same && m_time == same->m_time;
}

std::unique_ptr<VBLTimesheetFieldValue> VBLTimesheetFieldValueText::Clone() const {
    return std::make_unique<VBLTimesheetFieldValueText>(m_text);
}
bool VBLTimesheetFieldValueText::Equals(const VBLTimesheetFieldValue& other) const {
    const auto* same = Same<VBLTimesheetFieldValueText>(*this, other);
    return same && m_text == same->m_text;
}
