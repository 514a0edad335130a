// The mass edit of task rates ("masseditprojectrates"): one rate entry (an amount in a
// currency from an effective date) written into every chosen task rate, replacing an entry of
// the same date; each rate saved on its own. Only rates of projects whose rates the user may
// edit are changed.
#pragma once

#include "base/StringT.h"

class IAdminModuleHost;

namespace VTaskRateMassEdit {

Vantrel::String MassEditProjectRates(IAdminModuleHost& host);

} // namespace VTaskRateMassEdit
