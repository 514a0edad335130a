// The machine actions: ports (a held port is skipped), the server's ini file and its previous
// settings, paths, and the stop of a running server by its single-instance lock.
#include "platform/InstanceLock.h"
#include "platform/Sockets.h"
#include "setup/MachineSettings.h"
#include "setup/SetupExports.h"
#include "setup/SetupTestBlock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace Vantrel::Platform;

// Gives UTF-8 text that the checks can compare with plain literals.
std::string Text(const Vantrel::String& text) {
    return Vantrel::WideToUtf8(text).GetText();
}

// Listens on the port on loopback while it lives.
class HeldPort {
public:
    // Nothing is thrown when the port cannot be taken. The result is left in held, which the test
    // must check before relying on the port.
    explicit HeldPort(int port) : m_socket(CreateStreamSocket()) {
        uint32_t loopback = 0;
        ParseIPv4Address("127.0.0.1", &loopback);
        held = BindSocket(m_socket, loopback, static_cast<uint16_t>(port)) == 0 &&
               ListenSocket(m_socket, 4);
    }
    // Closing the socket gives the port back, so the object must outlive the checks that need the
    // port held.
    ~HeldPort() { CloseSocket(m_socket); }
    bool held = false;

private:
    SocketHandle m_socket;
};

} // namespace

// The test looks for a free port from 80 to 200, takes it, and then expects GetPorts to go past
// it: if 80 was free and is now held, DLL_WWWPORT must be 81 or more.
TEST(MachineActions, GetPortsSkipsAPortThatIsHeld) {
    const int first = FirstFreePort(80, 200);
    ASSERT_LE(first, 200);
    HeldPort held(first);
    ASSERT_TRUE(held.held);
    EXPECT_EQ(IsPortInUse(first), 1);
    TestBlock block;
    EXPECT_EQ(GetPorts(&block), 1);
    EXPECT_GT(std::stoi(block.Get("DLL_WWWPORT")), first);
    EXPECT_GE(std::stoi(block.Get("DLL_ZQPORT")), 12500);
    // A range whose ports are all held answers one past it.
    EXPECT_EQ(FirstFreePort(first, first), first + 1);
    // The fraction in the text is dropped, so "80.7" asks about port 80.
    block.Set("TEMPPORT", std::to_string(first) + ".7");
    EXPECT_EQ(IsTempPortUsed(&block), 1);
}

// A folder gets the ini file's name added without doubling a slash, while a path that already ends
// in that name, in either case, is kept as it is. ExtractFolder turns backslashes into slashes and
// cuts at the last one, so a bare file name gives an empty folder.
TEST(MachineActions, PathsOfTheIniFileAndOfADatabaseFile) {
    EXPECT_EQ(Text(ServerIniPath(u"/opt/orvane")), "/opt/orvane/zqserver.ini");
    EXPECT_EQ(Text(ServerIniPath(u"/opt/orvane/")), "/opt/orvane/zqserver.ini");
    EXPECT_EQ(Text(ServerIniPath(u"/opt/orvane/ZQSERVER.INI")), "/opt/orvane/ZQSERVER.INI");
    EXPECT_EQ(Text(ExtractFolder(u"C:\\data\\orvane\\Company.MDB")), "C:/data/orvane");
    EXPECT_EQ(Text(ExtractFolder(u"/srv/orvane/")), "/srv/orvane");
    EXPECT_EQ(Text(ExtractFolder(u"company.mdb")), "");
}

TEST(MachineActions, PreviousIniValues) {
    TemporaryFolder folder;
    folder.Write("zqserver.ini", "[SERVICE]\nNAME=Orvane Test\n[RECEPTION]\nPORT=8085\n"
                                 "ALLOWHTTPCONNECT=1\n");
    TestBlock block;
    block.Set("MAINDIR", folder.path.string()).Set("COMPONENTS", "AbBC");
    EXPECT_EQ(GetPreviousIniValues(&block), 1);
    EXPECT_EQ(block.Get("SERVER_NAME"), "Orvane Test");
    EXPECT_EQ(block.Get("DLL_WWWPORT"), "8085");
    // Both b and B leave their places and a single B comes last: AbBC becomes ACB. The second file
    // below gives AC.
    EXPECT_EQ(block.Get("COMPONENTS"), "ACB");

    // This name is not carried over, and a port missing from the file is answered as one space
    // rather than an empty text. MAINDIR works with a trailing slash too.
    folder.Write("zqserver.ini", "[SERVICE]\nNAME=Orvane on SQL Server\n");
    TestBlock defaults;
    defaults.Set("MAINDIR", folder.path.string() + "/").Set("COMPONENTS", "AbBC");
    EXPECT_EQ(GetPreviousIniValues(&defaults), 1);
    EXPECT_EQ(defaults.Get("SERVER_NAME"), "");
    EXPECT_EQ(defaults.Get("DLL_ZQPORT"), " ");
    EXPECT_EQ(defaults.Get("COMPONENTS"), "AC");
}

// A forked child plays the server by holding the lock under the name in the ini file. StopZQServer
// has to get from the ini file to the name, and from the name to the process that holds the lock.
TEST(MachineActions, StopZQServerStopsTheLockHolderWithItsStopSignal) {
    TemporaryFolder folder;
    // The process id keeps the lock name apart from that of another test run on the same machine.
    const std::string name = "Orvane setup test " + std::to_string(getpid());
    folder.Write("zqserver.ini", "[SERVICE]\nNAME=" + name + "\n");
    TestBlock block;
    block.Set("DLL_INIFILE", folder.path.string());
    // No server holds the lock: nothing to stop.
    EXPECT_EQ(StopZQServer(&block), 1);

    // The child reports through this pipe once it has tried the lock. Without that wait
    // StopZQServer could run first, find no holder and still answer 1, and waitpid would then wait
    // for a child that nobody stops.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t server = fork();
    if (server == 0) {
        InstanceLock lock;
        const bool held = lock.Acquire(name) == InstanceLockResult::Acquired;
        const char byte = held ? '1' : '0';
        (void)!write(ready[1], &byte, 1);
        // The child must never return into the test runner, so it sleeps here until a signal ends
        // it.
        for (;;)
            pause();
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, '1');
    EXPECT_EQ(InstanceLock::HolderProcess(name), server);
    EXPECT_EQ(StopZQServer(&block), 1);
    int status = 0;
    ASSERT_EQ(waitpid(server, &status, 0), server);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    close(ready[0]);
    close(ready[1]);

    // A name of blanks alone is a failure, unlike a proper name whose lock nobody holds, which
    // answers 1.
    folder.Write("zqserver.ini", "[SERVICE]\nNAME=  \n");
    EXPECT_EQ(StopZQServer(&block), 0);
}

TEST(MachineActions, WhatThisMachineDoesNotHaveAnswersAsNotAvailable) {
    TestBlock block;
    // With no service named the action answers 1; once a name is set it answers 0.
    EXPECT_EQ(RemoveService(&block), 1);
    block.Set("DLL_SERVICENAME", "Orvane");
    EXPECT_EQ(RemoveService(&block), 0);
    EXPECT_EQ(IsVantrelMSDEInstalled(&block), 0);
    EXPECT_EQ(StartVantrelMSDE(&block), 0);
    EXPECT_EQ(ManipTrustedZone(&block), 0);
    EXPECT_EQ(SampleDbShouldEnableNext(&block), 0);
    EXPECT_EQ(HideWizard(&block), 1);
    EXPECT_EQ(GetThisComputerName(&block), 1);
    EXPECT_FALSE(block.Get("DLL_COMPNAME").empty());
    EXPECT_LE(block.Get("DLL_COMPNAME").size(), 15u);
}
