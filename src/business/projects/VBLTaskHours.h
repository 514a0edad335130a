// Actual hours booked on many tasks at once, as one timesheet save books them.
#pragma once

#include "data/ISQLDatabase.h"
#include "data/VSQLDatum.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <vector>

// What a timesheet save reads of a task it books on: its project (null for none) and the
// ancestors its hours roll up to.
struct VBLTaskPlace {
    VSQLDatum projectId;
    std::vector<uint32_t> ancestors;
};
// Task Id -> its place.
using VBLTaskPlaces = std::map<uint32_t, VBLTaskPlace>;

// The places of the tasks, read a batch at a time; a task whose row is gone is not in the
// answer. The reads given alongside go with the first batch, in one exchange where the
// database takes several (else before it).
VBLTaskPlaces ReadTaskPlaces(ISQLDatabase* database, const std::set<uint32_t>& taskIds,
                             std::span<const ISQLDatabase::TogetherSelect> alongside = {});

// The places of at most kMost tasks, as ReadTaskPlaces reads them, by a select that goes with
// other reads: Select runs with them (ISQLDatabase::SelectTogether), then Take gives the places.
class VBLTaskPlacesRead {
public:
    static constexpr size_t kMost = 100;
    VBLTaskPlacesRead(ISQLDatabase* database, const std::set<uint32_t>& taskIds);
    ~VBLTaskPlacesRead();
    VBLTaskPlacesRead(const VBLTaskPlacesRead&) = delete;
    VBLTaskPlacesRead& operator=(const VBLTaskPlacesRead&) = delete;
    ISQLDatabase::TogetherSelect Select();
    VBLTaskPlaces Take() const;

private:
    struct Rows;
    std::unique_ptr<Rows> m_rows;
};

// VBLTask::AddActualHours for many tasks at once (task Id -> hours, negative to take hours
// off), in one transaction: the task rows are read a batch at a time, and each task and
// ancestor row changes once, by the sum it takes, in the order of the Ids (so that saves
// touching the same tasks lock their rows in one order). A task whose row is gone is refused
// as AddActualHours refuses it. The tasks in `read` (read by ReadTaskPlaces in the same
// transaction) are not read again.
void AddActualHoursOfTasks(ISQLDatabase* database, const std::map<uint32_t, double>& hours,
                           const VBLTaskPlaces* read = nullptr);
