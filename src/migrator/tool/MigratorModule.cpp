// The shared library Migrator: the engine (the static library zq_migrator, linked whole) with
// its exports. Loading it records its compiled-in scripts as the module's.
#include "migrator/engine/MigratorState.h"

namespace {

const bool kLoaded = (MigratorState(), true);

} // namespace
