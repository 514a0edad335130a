#include "notify/VReminderTable.h"

#include <map>
#include <mutex>

namespace {

std::mutex& TableMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<int, VReminder>& Table() {
    static std::map<int, VReminder> table;
    return table;
}

} // namespace

const std::vector<int>& VReminderTable::BatchOrder() {
    // Employees first, then the task-assignment notices, then the approvers.
    static const std::vector<int> order = {1, 2, 21, 20, 4, 6, 7, 5, 11, 12};
    return order;
}

void VReminderTable::Register(int templateId, VReminder reminder) {
    std::lock_guard<std::mutex> lock(TableMutex());
    if (reminder)
        Table()[templateId] = std::move(reminder);
    else
        Table().erase(templateId);
}

const VReminder* VReminderTable::Find(int templateId) {
    // Registered at start-up, before any batch runs: the entry stays where it is.
    std::lock_guard<std::mutex> lock(TableMutex());
    const auto found = Table().find(templateId);
    return found == Table().end() ? nullptr : &found->second;
}
