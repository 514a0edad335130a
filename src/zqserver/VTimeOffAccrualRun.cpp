/*
 * Runs a database's time-off accrual through the business code, which needs neither thread nor
 * server.
 */
#include "zqserver/VTimeOffAccrualRun.h"

#include "business/timeoff/VBLTimeOffAccrual.h"

void VTimeOffAccrualRun::Accrue(int, IApplicationServer&, ISQLDatabase& database) {
    VBLTimeOffAccrual::AccrueTimeOff(&database);
}
