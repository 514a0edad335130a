// The time-off accrual as the daily work of a database runs it.
#pragma once

#include "app/VMidnightWork.h"

class VTimeOffAccrualRun : public ITimeOffAccrual {
public:
    void Accrue(int threadIndex, IApplicationServer& server, ISQLDatabase& database) override;
};
