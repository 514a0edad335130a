// The mass update of tasks ("massupdatetask"): one form of changes applied to every task of
// an Id list, each task in a transaction of its own, as the mass update of projects does for
// projects. A new name is refused for a task whose siblings would then share it; the
// estimate roll-ups of the changed projects are recomputed once each, after the walk.
#pragma once

#include "base/StringT.h"

class IAdminModuleHost;

namespace VTaskMassUpdate {

Vantrel::String MassUpdateTask(IAdminModuleHost& host);

} // namespace VTaskMassUpdate
