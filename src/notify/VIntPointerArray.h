// An owning list of integers, one heap cell per element (grow step 32): the column types of
// the reminders' raw statements and the task lists of a task assignment change.
#pragma once

#include "base/VPointerArray.h"

using VIntPointerArray = VCellArray<int>;
