// Services, ports and machine settings. The server runs here as a foreground process that holds
// the single-instance lock named after its service; there is no service control manager, no
// MSDE instance and no Xitami window, and those actions answer as the machine has none.
#include "base/VIniFile.h"
#include "platform/InstanceLock.h"
#include "platform/ProcessControl.h"
#include "platform/ServiceControl.h"
#include "platform/Sockets.h"
#include "setup/MachineSettings.h"
#include "setup/ProductChoice.h"
#include "setup/SetupExports.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

using namespace Vantrel::Platform;

bool EndsWithIgnoringCase(const Vantrel::String& text, const char16_t* end) {
    const Vantrel::String tail(end);
    return text.GetLength() >= tail.GetLength() &&
           text.Right(tail.GetLength()).CompareIgnoringCase(tail) == 0;
}

bool StartsWithIgnoringCase(const Vantrel::String& text, const char16_t* start) {
    const Vantrel::String head(start);
    return text.GetLength() >= head.GetLength() &&
           text.Left(head.GetLength()).CompareIgnoringCase(head) == 0;
}

// The ini file of a folder or file path, split for the ini reader.
VIniFile IniOf(const Vantrel::String& path) {
    const std::filesystem::path file(Vantrel::WideToUtf8(path).GetText());
    const Vantrel::String folder = Vantrel::Utf8ToWide((file.parent_path().string() + "/").c_str());
    const Vantrel::String name = Vantrel::Utf8ToWide(file.filename().string().c_str());
    return VIniFile(name.GetText(), nullptr, folder.GetText());
}

bool LockIsFree(const std::string& name) {
    InstanceLock probe;
    if (probe.Acquire(name) != InstanceLockResult::Acquired)
        return false;
    probe.Release();
    return true;
}

} // namespace

int IsPortInUse(int port) {
    if (port <= 0 || port > 65535)
        return 0;
    const SocketHandle socket = CreateStreamSocket();
    if (socket == kInvalidSocket)
        return 0;
    uint32_t loopback = 0;
    ParseIPv4Address("127.0.0.1", &loopback);
    const bool accepted = ConnectSocket(socket, loopback, static_cast<uint16_t>(port));
    CloseSocket(socket);
    return accepted ? 1 : 0;
}

int FirstFreePort(int from, int to) {
    for (int port = from; port <= to; ++port)
        if (!IsPortInUse(port))
            return port;
    return to + 1;
}

Vantrel::String ServerIniPath(const Vantrel::String& given) {
    Vantrel::String path = given;
    if (path.ToLower().GetView().find(u"/zqserver.ini") == std::u16string_view::npos) {
        if (path.IsEmpty() || *path.LastChar() != u'/')
            path += u"/";
        path += u"zqserver.ini";
    }
    return path;
}

Vantrel::String ExtractFolder(const Vantrel::String& fileName) {
    Vantrel::String path = fileName.ReplaceAll(u"\\", u"/");
    if (EndsWithIgnoringCase(path, u".mdb")) {
        unsigned int cut = 0;
        for (unsigned int i = path.GetLength(); i > 0; --i) {
            if (path[i - 1] == u'/') {
                cut = i - 1;
                break;
            }
        }
        path = path.Left(cut);
    }
    if (!path.IsEmpty() && *path.LastChar() == u'/')
        path = path.Left(path.GetLength() - 1);
    return path;
}

ZQSETUP_ACTION StopZQServer(VInstallerBlock* block) {
    int result = 0;
    try {
        const VIniFile ini = IniOf(ServerIniPath(ReadVariable(block, "DLL_INIFILE")));
        const Vantrel::String name = ini.GetString(u"Service", u"Name", u"");
        if (name.Trim().IsEmpty()) {
            SettlingPause();
            return 0;
        }
        const std::string lockName = Vantrel::WideToUtf8(name).GetText();
        if (LockIsFree(lockName)) {
            SettlingPause();
            return 1;
        }
        const int pid = InstanceLock::HolderProcess(lockName);
        if (pid > 0 && AskProcessToStop(pid)) {
            // About 15 seconds for the server to end and free its lock.
            for (int wait = 0; wait < 150 && result == 0; ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (LockIsFree(lockName))
                    result = 1;
            }
        }
    } catch (...) {
        result = 0;
    }
    SettlingPause();
    return result;
}

ZQSETUP_ACTION RemoveService(VInstallerBlock* block) {
    int result = 0;
    try {
        if (ReadVariable(block, "DLL_SERVICENAME").IsEmpty())
            result = 1;
        else
            result = GetSystemServiceManager().IsAvailable() ? 1 : 0;
    } catch (...) {
        result = 0;
    }
    SettlingPause();
    return result;
}

ZQSETUP_ACTION AddSQLServerDependency(VInstallerBlock*) {
    // There is no SQL Server service to depend on.
    SettlingPause();
    return 0;
}

ZQSETUP_ACTION StopXitami(VInstallerBlock*) {
    SettlingPause();
    return 1;
}

ZQSETUP_ACTION IsVantrelMSDEInstalled(VInstallerBlock*) {
    return 0;
}

ZQSETUP_ACTION StartVantrelMSDE(VInstallerBlock*) {
    return 0;
}

ZQSETUP_ACTION GetPorts(VInstallerBlock* block) {
    WriteVariable(block, "DLL_WWWPORT", Vantrel::String(FirstFreePort(80, 200), 10));
    WriteVariable(block, "DLL_ZQPORT", Vantrel::String(FirstFreePort(12500, 12600), 10));
    SettlingPause();
    return 1;
}

ZQSETUP_ACTION IsTempPortUsed(VInstallerBlock* block) {
    const std::string text = GetInstallerVariable(block, "TEMPPORT");
    const int result = IsPortInUse(static_cast<int>(std::atof(text.c_str())));
    SettlingPause();
    return result;
}

ZQSETUP_ACTION FileCopy(VInstallerBlock* block) {
    int result = 0;
    try {
        std::error_code error;
        const std::string from = Vantrel::WideToUtf8(ReadVariable(block, "DLL_SFILE")).GetText();
        const std::string to = Vantrel::WideToUtf8(ReadVariable(block, "DLL_DFILE")).GetText();
        result = !from.empty() && !to.empty() &&
                         std::filesystem::copy_file(
                             from, to, std::filesystem::copy_options::overwrite_existing, error)
                     ? 1
                     : 0;
    } catch (...) {
        result = 0;
    }
    SettlingPause();
    return result;
}

ZQSETUP_ACTION ExtractPath(VInstallerBlock* block) {
    WriteVariable(block, "DLL_RETURN", ExtractFolder(ReadVariable(block, "DLL_FILENAME")));
    SettlingPause();
    return 1;
}

ZQSETUP_ACTION GetPreviousIniValues(VInstallerBlock* block) {
    try {
        const std::string folder = GetInstallerVariable(block, "MAINDIR");
        if (folder.empty())
            return 1;
        Vantrel::String path = Vantrel::AnsiToWide(folder.c_str());
        if (*path.LastChar() != u'/' && *path.LastChar() != u'\\')
            path += u"/";
        path += u"zqserver.ini";
        if (!std::filesystem::exists(Vantrel::WideToUtf8(path).GetText()))
            return 1;
        const VIniFile ini = IniOf(path);
        // A missing key reads as one blank, an empty value as nothing.
        Vantrel::String name = ini.GetString(u"Service", u"name", u"\x01");
        if (name == u"\x01")
            name = u" ";
        if (name.IsEmpty())
            return 1;
        const bool isDefault =
            StartsWithIgnoringCase(name, u"Orvane ") &&
            (EndsWithIgnoringCase(name, u" Access") || EndsWithIgnoringCase(name, u" Oracle") ||
             EndsWithIgnoringCase(name, u" SQL Server"));
        if (!isDefault)
            WriteVariable(block, "SERVER_NAME", name);
        const unsigned int allow = ini.GetInt(u"reception", u"allowhttpconnect", 0);
        Vantrel::String port = ini.GetString(u"reception", u"port", u"\x01");
        if (port == u"\x01")
            port = u" ";
        WriteVariable(block, allow ? "DLL_WWWPORT" : "DLL_ZQPORT", port);
        std::string components;
        for (char c : GetInstallerVariable(block, "COMPONENTS"))
            if (c != 'B' && c != 'b')
                components += c;
        if (allow)
            components += 'B';
        SetInstallerVariable(block, "COMPONENTS", components);
    } catch (...) {
    }
    return 1;
}

ZQSETUP_ACTION GetThisComputerName(VInstallerBlock* block) {
    SetInstallerVariable(block, "DLL_COMPNAME", GetComputerName().substr(0, 15));
    return 1;
}
