// One value of one timesheet field, before or after a change: the payload of the change
// recorders. Eleven kinds, told apart by the kind code; each holds its own copy of the value.
// Equals compares the kind and then the payload by the kind's rule.
#pragma once

#include "business/base/VBLDateRange.h"
#include "business/configuration/VBLUserDefinedFieldValue.h"
#include "business/timesheet/VBLTimesheetRowDefinition.h"

#include <memory>

class VBLTimesheetFieldValue {
public:
    enum Kind : int {
        NONE = 0,
        TASK = 1,
        CLIENT = 2,
        INT = 3,
        ROLE = 4,
        CLIENT_FILTER = 5,
        TIME_OFF = 6,
        USER_DEFINED = 7,
        DURATION = 8,
        TIME = 9,
        TEXT = 10,
    };

    static void* operator new(size_t size) { return AllocateBusinessObject(size); }
    static void operator delete(void* block) { FreeBusinessObject(block); }

    virtual ~VBLTimesheetFieldValue() = default;

    int GetKind() const { return m_kind; }
    // A value of the same kind with its own copy of the payload.
    virtual std::unique_ptr<VBLTimesheetFieldValue> Clone() const = 0;
    // Same kind and equal payloads (the base compares the kinds only).
    virtual bool Equals(const VBLTimesheetFieldValue& other) const {
        return m_kind == other.m_kind;
    }
    bool NotEquals(const VBLTimesheetFieldValue& other) const { return !Equals(other); }

protected:
    explicit VBLTimesheetFieldValue(int kind) : m_kind(kind) {}
    VBLTimesheetFieldValue(const VBLTimesheetFieldValue&) = default;

private:
    int m_kind;
};

// No value: the previous value of what a new row starts with.
class VBLTimesheetFieldValueNone : public VBLTimesheetFieldValue {
public:
    VBLTimesheetFieldValueNone() : VBLTimesheetFieldValue(NONE) {}
    std::unique_ptr<VBLTimesheetFieldValue> Clone() const override;
};

class VBLTimesheetFieldValueTask : public VBLTimesheetFieldValue {
public:
    explicit VBLTimesheetFieldValueTask(const VBLTask& task)
        : VBLTimesheetFieldValue(TASK), m_task(std::make_shared<const VBLTask>(task)) {}
    // A clone shares the task, which no value changes.
    std::unique_ptr<VBLTimesheetFieldValue> Clone() const override;
    // By Id: both null, or both set and equal.
    bool Equals(const VBLTimesheetFieldValue& other) const override;
    const VBLTask& GetTask() const { return *m_task; }

private:
    explicit VBLTimesheetFieldValueTask(std::shared_ptr<const VBLTask> task)
        : VBLTimesheetFieldValue(TASK), m_task(std::move(task)) {}

    std::shared_ptr<const VBLTask> m_task;
};

class VBLTimesheetFieldValueClient : public VBLTimesheetFieldValue {
public:
    explicit VBLTimesheetFieldValueClient(const VBLClient& client)
        : VBLTimesheetFieldValue(CLIENT), m_client(client) {}
    std::unique_ptr<VBLTimesheetFieldValue> Clone() const override;
    bool Equals(const VBLTimesheetFieldValue& other) const override;
    VBLClient GetClient() const { return m_client; }

private:
    VBLClient m_client;
};

// An integer: the billing rate type of a task line.
class VBLTimesheetFieldValueInt : public VBLTimesheetFieldValue {
public:
    explicit VBLTimesheetFieldValueInt(int value) : VBLTimesheetFieldValue(INT), m_value(value) {}
    std::unique_ptr<VBLTimesheetFieldValue> Clone() const override;
    bool Equals(const VBLTimesheetFieldValue& other) const override;
    int GetInt() const { return m_value; }

private:
    int m_value;
};

class VBLTimesheetFieldValueRole : public VBLTimesheetFieldValue {
public:
    explicit VBLTimesheetFieldValueRole(const VBLRole& role)
        : VBLTimesheetFieldValue(ROLE), m_role(role) {}
    std::unique_ptr<VBLTimesheetFieldValue> Clone() const override;
    bool Equals(const VBLTimesheetFieldValue& other) const override;
    VBLRole GetRole() const { return m_role; }

private:
    VBLRole m_role;
};

class VBLTimesheetFieldValueClientFilter : public VBLTimesheetFieldValue {
public:
    explicit VBLTimesheetFieldValueClientFilter(const VBLTimesheetClientFilter& filter)
        : VBLTimesheetFieldValue(CLIENT_FILTER), m_filter(filter) {}
    std::unique_ptr<VBLTimesheetFieldValue> Clone() const override;
    bool Equals(const VBLTimesheetFieldValue& other) const override;
    VBLTimesheetClientFilter GetClientFilter() const { return m_filter; }

private:
    VBLTimesheetClientFilter m_filter;
};

class VBLTimesheetFieldValueTimeOff : public VBLTimesheetFieldValue {
public:
    explicit VBLTimesheetFieldValueTimeOff(const VBLTimeOff& timeOff)
        : VBLTimesheetFieldValue(TIME_OFF), m_timeOff(timeOff) {}
    std::unique_ptr<VBLTimesheetFieldValue> Clone() const override;
    bool Equals(const VBLTimesheetFieldValue& other) const override;
    VBLTimeOff GetTimeOff() const { return m_timeOff; }

private:
    VBLTimeOff m_timeOff;
};

// Holds its own clone of the user-defined value, so that it never shares one with its source.
class VBLTimesheetFieldValueUserDefined : public VBLTimesheetFieldValue {
public:
    explicit VBLTimesheetFieldValueUserDefined(const VBLUserDefinedFieldValue& value)
        : VBLTimesheetFieldValue(USER_DEFINED), m_value(value.Clone()) {}
    std::unique_ptr<VBLTimesheetFieldValue> Clone() const override;
    bool Equals(const VBLTimesheetFieldValue& other) const override;
    const VBLUserDefinedFieldValue& GetUserDefinedValue() const { return *m_value; }

private:
    std::unique_ptr<VBLUserDefinedFieldValue> m_value;
};

class VBLTimesheetFieldValueDuration : public VBLTimesheetFieldValue {
public:
    explicit VBLTimesheetFieldValueDuration(const VBLDuration& duration)
        : VBLTimesheetFieldValue(DURATION), m_duration(duration) {}
    std::unique_ptr<VBLTimesheetFieldValue> Clone() const override;
    bool Equals(const VBLTimesheetFieldValue& other) const override;
    VBLDuration GetDuration() const { return m_duration; }

private:
    VBLDuration m_duration;
};

// A start or end time; the datum keeps its type. Datums of different types do not compare
// (the datum's own refusal).
class VBLTimesheetFieldValueTime : public VBLTimesheetFieldValue {
public:
    explicit VBLTimesheetFieldValueTime(const VSQLDatum& time)
        : VBLTimesheetFieldValue(TIME), m_time(time) {}
    std::unique_ptr<VBLTimesheetFieldValue> Clone() const override;
    bool Equals(const VBLTimesheetFieldValue& other) const override;
    VSQLDatum GetTime() const { return m_time; }

private:
    VSQLDatum m_time;
};

// A comment; texts compare by the string's case rule.
class VBLTimesheetFieldValueText : public VBLTimesheetFieldValue {
public:
    explicit VBLTimesheetFieldValueText(const Vantrel::String& text)
        : VBLTimesheetFieldValue(TEXT), m_text(text) {}
    std::unique_ptr<VBLTimesheetFieldValue> Clone() const override;
    bool Equals(const VBLTimesheetFieldValue& other) const override;
    Vantrel::String GetText() const { return m_text; }

private:
    Vantrel::String m_text;
};
