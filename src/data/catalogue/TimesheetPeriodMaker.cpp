/*
 * Keeps the one registered maker behind a mutex, so registering and fetching may happen on
 * different threads; callers get a copy and run it unlocked.
 */
#include "data/catalogue/TimesheetPeriodMaker.h"

#include <mutex>

namespace ConceptHandlers {

namespace {

std::mutex g_mutex;
TimesheetPeriodMaker g_maker;

} // namespace

void SetTimesheetPeriodMaker(TimesheetPeriodMaker maker) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_maker = std::move(maker);
}

TimesheetPeriodMaker GetTimesheetPeriodMaker() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_maker;
}

} // namespace ConceptHandlers
