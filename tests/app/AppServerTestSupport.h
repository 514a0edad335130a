// An application server configured from an ini text in a folder of its own, logging there,
// for the tests of the application server and its threads.
#pragma once

#include "app/VApplicationServer.h"
#include "base/TempFolder.h"
#include "base/VLogger.h"
#include "pages/host/VPageModuleTable.h"

#include <gtest/gtest.h>

#include <string>

// The page workers of these tests dispatch the server's page modules.
inline const bool pageModulesRegistered = (VPageModuleTable::Register(), true);

class TestApplicationServer : public VApplicationServer {
public:
    // sections: the ini file after its SERVICE section.
    explicit TestApplicationServer(const std::string& sections, const std::string& name = "zqtest")
        : VApplicationServer(0), m_log(folder.WidePathOf("server.log"), 0) {
        folder.Write("zqserver.ini", "[SERVICE]\nNAME=" + name + "\n" + sections);
        OpenIniFile();
        loaded = LoadConfiguration();
    }

    Vantrel::String GetProgramDirectory() override { return folder.WidePath(); }
    VServerLog* GetLog() override { return &m_log; }
    std::string LogText() const { return folder.Read("server.log"); }

    TempFolder folder;
    int loaded = 0;

private:
    VServerLog m_log;
};
