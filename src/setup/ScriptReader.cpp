#include "setup/ScriptReader.h"

#include "setup/InstallerVariables.h"

namespace {

constexpr int kLineBuffer = 10240;

} // namespace

VScriptReader::~VScriptReader() {
    Close();
}

bool VScriptReader::Open(const char* path) {
    Close();
    m_file = std::fopen(path, "rb");
    if (m_file == nullptr)
        return false;
    std::fseek(m_file, 0, SEEK_END);
    m_size = std::ftell(m_file);
    std::fseek(m_file, 0, SEEK_SET);
    return true;
}

void VScriptReader::Close() {
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

int64_t VScriptReader::Position() const {
    return m_file ? std::ftell(m_file) : m_size;
}

bool VScriptReader::IsTerminator(const std::string& line) {
    if (line.size() >= 2 && (line[0] == 'g' || line[0] == 'G') &&
        (line[1] == 'o' || line[1] == 'O'))
        return true;
    return !line.empty() && (line[0] == ';' || line[0] == '/');
}

bool VScriptReader::Next(Vantrel::String& statement) {
    if (m_file == nullptr)
        return false;
    std::string text;
    bool readAny = false;
    char buffer[kLineBuffer];
    while (std::fgets(buffer, sizeof buffer, m_file)) {
        readAny = true;
        const std::string line = TrimBlank(buffer);
        if (IsTerminator(line))
            break;
        text += line;
        text += '\n';
    }
    if (!readAny)
        return false;
    statement = Vantrel::AnsiToWide(TrimBlank(text).c_str());
    return true;
}
