// zqsetup-run: the installer host in a command line. Loads zqsetup from beside itself, builds a
// variable block from its arguments, calls one action, prints the variables the action wrote
// (NAME=VALUE, one a line) and exits with the action's return value.
//
//     zqsetup-run ACTION [NAME=VALUE ...]
//
// A value of "-" is read from a line of standard input instead, so that a password need not
// appear on a command line. A stop signal (Ctrl-C) asks a long action that offers a cancel
// (DLL_CANCELTEXT) to stop between its statements.
#include "base/StringT.h"
#include "base/VFile.h"
#include "platform/DynamicLibrary.h"
#include "platform/ProcessControl.h"
#include "setup/InstallerVariables.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kSlots = 128;
constexpr int kNameSize = 64;
constexpr int kValueSize = 4096;

std::string Slot(const std::vector<char>& slots, int index, int size) {
    const char* text = slots.data() + static_cast<size_t>(index) * size;
    return std::string(text, strnlen(text, size));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zqsetup-run ACTION [NAME=VALUE ...]\n"
                             "  a value of - is read from a line of standard input\n");
        return 64;
    }
    std::vector<char> names(static_cast<size_t>(kSlots) * kNameSize, '\0');
    std::vector<char> values(static_cast<size_t>(kSlots) * kValueSize, '\0');
    VInstallerBlock block{0, 0, kSlots - 1, kNameSize, kValueSize, 0, names.data(), values.data()};
    for (int i = 2; i < argc; ++i) {
        const char* equals = std::strchr(argv[i], '=');
        if (equals == nullptr || equals == argv[i]) {
            std::fprintf(stderr, "zqsetup-run: %s is not NAME=VALUE\n", argv[i]);
            return 64;
        }
        std::string value = equals + 1;
        if (value == "-")
            std::getline(std::cin, value);
        SetInstallerVariable(
            &block, std::string(argv[i], static_cast<size_t>(equals - argv[i])).c_str(), value);
    }
    const int given = static_cast<int>(block.count);
    std::vector<std::string> before;
    for (int i = 0; i < given; ++i)
        before.push_back(Slot(values, i, kValueSize));

    const std::string library =
        std::string(Vantrel::WideToUtf8(Vantrel::ProgramDirectory()).GetText()) + "libzqsetup.so";
    void* module = Vantrel::Platform::LoadDynamicLibrary(library.c_str());
    if (module == nullptr) {
        std::fprintf(stderr, "zqsetup-run: cannot load %s\n", library.c_str());
        return 69;
    }
    using Action = int (*)(VInstallerBlock*);
    auto action = reinterpret_cast<Action>(Vantrel::Platform::FindLibrarySymbol(module, argv[1]));
    if (action == nullptr) {
        std::fprintf(stderr, "zqsetup-run: no action %s\n", argv[1]);
        return 64;
    }
    // Only the variables go to the standard output: the actions' own progress lines (the
    // migration library prints a line a table) go to the standard error.
    const int saved = Vantrel::Platform::SendStandardOutputToError();
    const int result = action(&block);
    Vantrel::Platform::RestoreStandardOutput(saved);
    for (int i = 0; i < static_cast<int>(block.count); ++i) {
        const std::string value = Slot(values, i, kValueSize);
        if (i < given && value == before[i])
            continue;
        std::string name = Slot(names, i, kNameSize);
        if (name.size() >= 2 && name.front() == '%' && name.back() == '%')
            name = name.substr(1, name.size() - 2);
        std::printf("%s=%s\n", name.c_str(), value.c_str());
    }
    std::fflush(stdout);
    return result;
}
