// The library's process-wide state: one migration at a time, every call on the caller's thread.
#pragma once

#include "migrator/engine/MigratorTypes.h"
#include "migrator/engine/VMigrationContext.h"
#include "migrator/engine/VMigratorBase.h"

#include <cstdint>
#include <memory>

struct VMigratorState {
    VModuleHandle module = nullptr;
    VLogger* log = nullptr;
    bool ownsLog = false;
    std::unique_ptr<VMigrationContext> context;
    // The step that runs or ran last.
    std::unique_ptr<VMigratorBase> step;
    MigratorProgressCallback progress = nullptr;
    MigratorErrorCallback error = nullptr;
    // The running step's position in the run (all bits set before the first) and the number
    // of steps the run expects.
    uint32_t stepIndex = UINT32_MAX;
    uint32_t stepTotal = 0;
};

VMigratorState& MigratorState();

// What every step gets as its progress callback: the step's own (current, total) turned into
// one position out of 100000 for the whole run, passed to the caller's callback.
extern "C" void RelayProgress(const char16_t* text, int current, int total);
