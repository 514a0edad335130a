// The base of every unit of work of a migration run: the full migrators that copy a database
// and the update steps that change one in place. It carries what the run gives a step
// (context, scripts, log, callbacks, the switches of the last step), the step's progress and
// its two failure flags, and the services the steps share: running a SQL script statement by
// statement, renumbering the hierarchy columns of the tree tables, reporting a row that cannot
// be migrated and creating an empty destination.
#pragma once

#include "base/StringT.h"
#include "migrator/engine/MigratorTypes.h"

class ISQLDatabase;
class Row;
class VMigrationContext;
class VSQLDatum;

class VMigratorBase {
public:
    VMigratorBase(VModuleHandle module, VLogger* log);
    VMigratorBase(const VMigratorBase&) = delete;
    VMigratorBase& operator=(const VMigratorBase&) = delete;

    virtual void Run() = 0;
    virtual ~VMigratorBase();
    // The progress units the step will report.
    virtual int GetProgressTotal() = 0;
    // Reads the source before anything is written into the destination, and throws for a
    // source the step cannot move as it is.
    virtual void CheckSource() {}

    // Also clears both failure flags.
    void SetContext(VMigrationContext* context);
    void SetProgressCallback(MigratorProgressCallback callback) { m_progress = callback; }
    void SetErrorCallback(MigratorErrorCallback callback) { m_error = callback; }
    void EnableLanguagePackUpdate() { m_languagePackSwitch = 1; }
    void EnableIndexStatistics() { m_indexStatisticsSwitch = 1; }
    void EnableRecompile() { m_recompileSwitch = 1; }
    int GetFatalFlag() const { return m_fatal; }
    int GetErrorFlag() const { return m_error_flag; }
    VLogger* GetLog() const { return m_log; }

    // Clears flags and counters, sizes the work when progress is reported, runs; true when no
    // error was flagged. Exceptions of Run pass.
    bool Execute();
    // The progress callback, when set, with the text and the step's counters.
    void ReportProgress(const char16_t* text);
    // Runs the script file statement by statement (see the source for the statement rules).
    void RunScript(ISQLDatabase& database, const Vantrel::String& path, bool report,
                   bool skipDrops);
    // Rebuilds HierarchyLevel of every tree table the catalogue describes.
    void UpdateHierarchies(ISQLDatabase& database, bool track, int unitsPerRow, int digits);
    void UpdateHierarchy(ISQLDatabase& database, const char16_t* table, bool track, int unitsPerRow,
                         int digits);
    // Logs and reports the row, flags the error and throws VMigratorException with the message.
    [[noreturn]] void ReportDroppedRecord(const Vantrel::String& message, const Row& row);
    // The resource id of the version's create script for the destination's product;
    // VMigratorException when the version has none for it.
    int DestinationCreateScript(int version);
    // Runs the create script of the version on the destination.
    void CreateDestination(int version);
    // Drops from the destination every view and table that the create script of the version
    // makes, where it exists: what an interrupted migration left.
    void ClearDestination(int version);
    // The script file's text, found at the path, else in the program's folder, else in its
    // "scripts/" folder; size receives its length in bytes.
    static Vantrel::String ReadScriptFile(const Vantrel::String& path, int& size);

protected:
    void Progress(const char16_t* text) {
        if (m_progress)
            m_progress(text, m_current, m_total);
    }

    VMigrationContext* m_context = nullptr;
    VModuleHandle m_module;
    int m_error_flag = 0;
    int m_fatal = 0;
    int m_total = 0;
    int m_current = 0;
    MigratorProgressCallback m_progress = nullptr;
    MigratorErrorCallback m_error = nullptr;
    int m_languagePackSwitch = 0;
    int m_indexStatisticsSwitch = 0;
    int m_recompileSwitch = 0;
    VLogger* m_log;

private:
    // Numbers the children of a parent, page by page, recursively.
    void UpdateHierarchyChildren(ISQLDatabase& database, const char16_t* table,
                                 const VSQLDatum* parentId, const Vantrel::String& prefix,
                                 bool track, int unitsPerRow, const char16_t* format);
};

// Runs one statement that is expected to give no rows; exceptions pass.
void ExecuteStatement(ISQLDatabase& database, const Vantrel::String& text);
// Sets the columns of a new task row that its business object sets by default.
void SetNewTaskDefaults(Row& task);
// Whether a password or secret column's value must be kept out of logs and reports.
bool IsSecretColumn(const Vantrel::String& name);
