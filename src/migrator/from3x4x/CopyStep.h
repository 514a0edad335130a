// One step of an old-release run: which table it copies, how, under which condition, and which
// of its columns are translated through which id map.
#pragma once

#include "migrator/from3x4x/VOldReleaseMigrator.h"

enum class StepIf {
    Always,
    SourceHas, // the source describes the condition's table
    Row12,     // a source of the first 4.0 build
    Favorites, // not a 3.1 or older source into a 3.2 or newer destination
    Roles32,   // a destination of 3.2 from a source of another release
};

enum class StepCopy {
    Special,         // the run's own operation for the step number
    Keyed,           // row by row, new keys recorded
    Bulk,            // page by page
    BulkTolerant,    // page by page, refused rows left out
    TreePasses,      // keyed, roots first, then the rest, by RootId and ParentId
    UnitPasses,      // keyed, roots first, then the rest, by Id, RootId and ParentId
    KeyedIfExported, // keyed when the source holds export status rows, else bulk
};

struct VCopyStep {
    int number;
    const char16_t* text; // the progress text; null for none
    StepIf condition;
    const char16_t* conditionTable;
    StepCopy copy;
    VOldReleaseMigrator::RowCallback callback;
    const char16_t* table;   // the same in source and destination
    const char16_t* fills;   // the id map a keyed copy fills
    const char16_t* columns; // "Column=Table" pairs, comma-separated; "?" if present, "!" first
                             // build only
};

// Puts the step's pairs into the column map.
void FillColumnMap(VOldReleaseMigrator& migrator, const VCopyStep& step, VStringIntMap& columns,
                   bool firstBuild);
// Runs the step's copy operation.
void CopyStepTable(VOldReleaseMigrator& migrator, const VCopyStep& step, VStringIntMap& columns,
                   bool exported);
