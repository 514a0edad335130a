// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes.
#pragma once

#include "base/StringT.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempFolder {
public:
    // mkdtemp replaces the six X's in place with a unique ending and creates the folder, so it
    // needs the writable buffer of pattern. If that fails the test program stops at once.
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zqtestXXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_path = pattern + "/";
    }
    // Two objects with the same path would clash: the first to go would remove the folder still
    // used by the other.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        // Taking an error code keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    // The folder, ending with '/'.
    const std::string& Path() const { return m_path; }
    Vantrel::String WidePath() const { return Vantrel::Utf8ToWide(m_path.c_str()); }
    std::string PathOf(const std::string& name) const { return m_path + name; }
    Vantrel::String WidePathOf(const std::string& name) const {
        return Vantrel::Utf8ToWide(PathOf(name).c_str());
    }

    void Write(const std::string& name, const std::string& content) const {
        std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
        out << content;
    }
    // A file that cannot be opened reads as an empty string, so use Exists to tell it from an
    // empty file.
    std::string Read(const std::string& name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(PathOf(name)); }

private:
    std::string m_path;
};

// Wide text as UTF-8, for readable assertions.
inline std::string Utf8(const Vantrel::String& text) {
    return Vantrel::WideToUtf8(text).GetText();
}
