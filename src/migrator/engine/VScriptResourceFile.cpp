/*
 * Looks up a compiled-in script, writes its bytes unchanged to a new temporary file and keeps the
 * path and size until destruction, which deletes that file.
 */
#include "migrator/engine/VScriptResourceFile.h"

#include "base/Exception.h"
#include "platform/FileSystem.h"

#include <fstream>

VScriptResourceFile::VScriptResourceFile(VModuleHandle module, int id) {
    const VScriptResource* script = FindScriptResource(module, id);
    if (script == nullptr)
        throw Vantrel::Exception(Vantrel::ERROR_SYSTEM);
    const std::string path =
        Vantrel::Platform::CreateRandomTempFile(Vantrel::Platform::GetTempDirectory(), "MIG");
    if (path.empty())
        throw Vantrel::Exception(Vantrel::ERROR_SYSTEM);
    m_path = Vantrel::Utf8ToWide(path.c_str());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(script->text, static_cast<std::streamsize>(script->size));
    out.close();
    // Tested after close(), since buffered bytes may fail only when flushed. A constructor that
    // throws gets no destructor call, so the partial file is removed here.
    if (!out) {
        Vantrel::Platform::RemoveFile(path.c_str());
        m_path.Clear();
        throw Vantrel::Exception(Vantrel::ERROR_SYSTEM);
    }
    m_size = static_cast<int>(script->size);
}

VScriptResourceFile::~VScriptResourceFile() {
    if (!m_path.IsEmpty())
        Vantrel::Platform::RemoveFile(Vantrel::WideToUtf8(m_path).GetText());
    m_path.Clear();
}
