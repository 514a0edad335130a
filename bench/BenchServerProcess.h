// The server program run by a benchmark in a process of its own: a folder with a copy of the
// program, a SQLite company list and company database, and an ini file; killed and its folder
// removed when the benchmark is done with it.
#pragma once

#include "data/catalogue/TableCatalogue.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace BenchServer {

namespace fs = std::filesystem;

// A loopback connection to the port, or -1 while nothing listens there.
inline int ConnectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class ServerProcess {
public:
    // name: the service name's start and the folder's; program: the server program to copy;
    // reception: further lines of the ini's reception section; prepare: writes what the
    // benchmark serves into the folder before the server starts.
    ServerProcess(const std::string& name, const std::string& program, int workers,
                  const std::string& reception = "",
                  const std::function<void(const fs::path&)>& prepare = {}) {
        std::string pattern = "/tmp/zqbench-" + name + ".XXXXXX";
        m_folder = ::mkdtemp(pattern.data());
        fs::copy_file(program, m_folder / "zqserver");
        if (prepare)
            prepare(m_folder);
        Sqlite("list.db", GetCreateTablesScript(SchemaDialect::SQLite, true));
        Sqlite("company.db", GetCreateTablesScript(SchemaDialect::SQLite, false));
        Sqlite("list.db", "INSERT INTO Company (CompanyKey, Driver, ConnectionString, Disabled) "
                          "VALUES ('127.0.0.1', 'SQLite3', 'DRIVER=SQLite3;Database=" +
                              (m_folder / "company.db").string() + "', 0);");
        m_port = FreePort();
        std::ofstream(m_folder / "zqserver.ini")
            << "[SERVICE]\nNAME=Zq" << name << ::getpid() << "\n[RECEPTION]\nPORT=" << m_port
            << "\nIPADDR=127.0.0.1\nALLOWHTTPCONNECT=1\nWORKERS=" << workers << "\n"
            << reception << "[DATABASE]\nDRIVER=SQLite3\nSERVER=localhost\nDBNAME="
            << (m_folder / "list.db").string() << "\n";
        m_pid = ::fork();
        if (m_pid == 0) {
            if (::chdir(m_folder.c_str()) != 0)
                ::_exit(127);
            std::string copy = (m_folder / "zqserver").string();
            char* argv[] = {copy.data(), nullptr};
            ::execv(copy.c_str(), argv);
            ::_exit(127);
        }
        for (int i = 0; i < 500 && !m_ready; ++i) {
            const int fd = ConnectLoopback(m_port);
            m_ready = fd >= 0;
            if (fd >= 0)
                ::close(fd);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    bool IsReady() const { return m_ready; }
    int GetPort() const { return m_port; }

private:
    void Sqlite(const char* database, const std::string& script) {
        const fs::path file = m_folder / "script.sql";
        std::ofstream(file) << script;
        const std::string command =
            "sqlite3 '" + (m_folder / database).string() + "' < '" + file.string() + "'";
        if (std::system(command.c_str()) != 0)
            std::abort();
    }
    static int FreePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
        return ntohs(address.sin_port);
    }

    fs::path m_folder;
    int m_port = 0;
    pid_t m_pid = -1;
    bool m_ready = false;
};

} // namespace BenchServer
