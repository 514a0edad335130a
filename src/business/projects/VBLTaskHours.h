// Actual hours booked on many tasks at once, as one timesheet save books them.
#pragma once

#include <cstdint>
#include <map>

class ISQLDatabase;

// VBLTask::AddActualHours for many tasks at once (task Id -> hours, negative to take hours
// off), in one transaction: the task rows are read a batch at a time, and each task and
// ancestor row changes once, by the sum it takes, in the order of the Ids (so that saves
// touching the same tasks lock their rows in one order). A task whose row is gone is refused
// as AddActualHours refuses it.
void AddActualHoursOfTasks(ISQLDatabase* database, const std::map<uint32_t, double>& hours);
