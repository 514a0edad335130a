// One compiled-in script copied to a temporary file for the script runner; the file goes with
// the object.
#pragma once

#include "base/StringT.h"
#include "migrator/engine/MigratorTypes.h"

class VScriptResourceFile {
public:
    // A script the module does not hold, or a temporary file that cannot be written:
    // Vantrel::Exception ERROR_SYSTEM.
    VScriptResourceFile(VModuleHandle module, int id);
    VScriptResourceFile(const VScriptResourceFile&) = delete;
    VScriptResourceFile& operator=(const VScriptResourceFile&) = delete;
    ~VScriptResourceFile();

    const Vantrel::String& GetPath() const { return m_path; }
    int GetSize() const { return m_size; }

private:
    Vantrel::String m_path;
    int m_size = 0;
};
