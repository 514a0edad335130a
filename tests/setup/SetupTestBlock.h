// A variable block as an installer host holds one, for calling actions in the tests.
#pragma once

#include "setup/InstallerVariables.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class TestBlock {
public:
    explicit TestBlock(int slots = 32, int nameSize = 32, int valueSize = 1024)
        : m_names(static_cast<size_t>(slots) * nameSize, '\0'),
          m_values(static_cast<size_t>(slots) * valueSize, '\0') {
        block = {0, 0, slots - 1, nameSize, valueSize, 0, m_names.data(), m_values.data()};
    }
    TestBlock& Set(const char* name, const std::string& value) {
        SetInstallerVariable(&block, name, value);
        return *this;
    }
    std::string Get(const char* name) const { return GetInstallerVariable(&block, name); }
    VInstallerBlock* operator&() { return &block; }

    VInstallerBlock block;

private:
    std::vector<char> m_names;
    std::vector<char> m_values;
};

// A folder of the test's own, removed with the object.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zq_setup_XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TemporaryFolder() { std::filesystem::remove_all(path); }
    void Write(const char* name, const std::string& text) const {
        std::ofstream(path / name) << text;
    }
    std::filesystem::path path;
};
