// The installer actions make a company's SQLite database through the command-line host as an
// installer would, under the common umask that lets every account read what is made: the file and
// the journals beside it while an action writes are readable and writable by their owner alone.
#include "base/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The permission bits of the file, or -1 when it is not there.
int ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
}

// The host's command line run under umask 022.
std::string Host(const std::string& arguments) {
    return "umask 022; exec " + std::string(ZQSETUP_RUN) + " " + arguments;
}

int RunHost(const std::string& arguments) {
    const int status = std::system((Host(arguments) + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(DbSqliteFileModes, TheActionsMakeTheDatabaseAndItsJournalsForTheirOwnerAlone) {
    TempFolder folder;
    const std::string company = folder.PathOf("company.db");
    ASSERT_EQ(RunHost("CreateAccessDb DLL_DBNAME='" + company + "'"), 1);
    EXPECT_EQ(ModeOf(company), 0600);

    // A script run on a file that is not there yet makes it as well.
    folder.Write("small.sql", "CREATE TABLE Small (Id int)\n;\n");
    const std::string other = folder.PathOf("other.db");
    ASSERT_EQ(RunHost("RunSQLScript DBTYPE=SQLITE DLL_DBNAME='" + other + "' DLL_SCRIPT='" +
                      folder.PathOf("small.sql") + "'"),
              1);
    EXPECT_EQ(ModeOf(other), 0600);

    // A long script on the database kept in write-ahead-log mode (as the server keeps it): the
    // host is held still in the middle of it, while its connection has the log and its index
    // open beside the file.
    ASSERT_EQ(
        std::system(("sqlite3 '" + company + "' 'PRAGMA journal_mode=WAL;' >/dev/null").c_str()),
        0);
    ASSERT_EQ(ModeOf(company + "-wal"), -1);
    std::string text = "CREATE TABLE Rows (Id int)\n;\n";
    for (int i = 0; i < 3000; ++i)
        text += "INSERT INTO Rows VALUES (" + std::to_string(i) + ")\n;\n";
    folder.Write("long.sql", text);
    int errors[2];
    ASSERT_EQ(::pipe(errors), 0);
    const pid_t host = ::fork();
    if (host == 0) {
        ::dup2(errors[1], 2);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        const std::string command =
            Host("RunSQLScript DBTYPE=SQLITE DLL_DBNAME='" + company + "' DLL_SCRIPT='" +
                 folder.PathOf("long.sql") + "' DLL_WANTPROG=1");
        ::execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(errors[1]);
    // Progress past the first statements: "[  5%] ...".
    std::string progress;
    char c = 0;
    while (::read(errors[0], &c, 1) == 1) {
        progress += c;
        const size_t end = progress.rfind("%]");
        if (end != std::string::npos && end >= 4 && std::stoi(progress.substr(end - 3, 3)) >= 5)
            break;
    }
    ASSERT_EQ(::kill(host, SIGSTOP), 0);
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_EQ(ModeOf(company + suffix), 0600) << suffix << "\n" << progress;
    ::kill(host, SIGCONT);
    while (::read(errors[0], &c, 1) == 1) {
    }
    ::close(errors[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(host, &status, 0), host);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(ModeOf(company), 0600);
}
