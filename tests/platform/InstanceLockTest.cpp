#include "platform/InstanceLock.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace Vantrel::Platform;

namespace {

// A name no other test run uses, and its lock file removed afterwards.
class InstanceLockTest : public testing::Test {
protected:
    void TearDown() override {
        for (const std::string& n : {name, name + "-other"})
            ::unlink(InstanceLock::LockFilePath(n).c_str());
    }
    std::string name = "zqlocktest-" + std::to_string(::getpid());
};

} // namespace

TEST_F(InstanceLockTest, OneHolderAtATime) {
    InstanceLock first, second, other;
    EXPECT_EQ(InstanceLockResult::Acquired, first.Acquire(name));
    EXPECT_TRUE(first.IsHeld());
    EXPECT_EQ(InstanceLockResult::AlreadyHeld, second.Acquire(name));
    EXPECT_FALSE(second.IsHeld());
    EXPECT_EQ(InstanceLockResult::Acquired, other.Acquire(name + "-other"));

    first.Release();
    EXPECT_FALSE(first.IsHeld());
    EXPECT_EQ(InstanceLockResult::Acquired, second.Acquire(name));
    {
        InstanceLock scoped;
        EXPECT_EQ(InstanceLockResult::AlreadyHeld, scoped.Acquire(name));
    }
    second.Release();
    {
        InstanceLock scoped;
        EXPECT_EQ(InstanceLockResult::Acquired, scoped.Acquire(name));
    } // the destructor releases
    EXPECT_EQ(InstanceLockResult::Acquired, first.Acquire(name));
}

TEST_F(InstanceLockTest, LockOfAProcessThatDiedIsFree) {
    int ready[2];
    ASSERT_EQ(0, ::pipe(ready));
    pid_t child = ::fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        InstanceLock lock;
        char result = lock.Acquire(name) == InstanceLockResult::Acquired ? 'y' : 'n';
        [[maybe_unused]] ssize_t n = ::write(ready[1], &result, 1);
        for (;;)
            ::pause(); // held until killed: never released
    }
    ::close(ready[1]);
    char result = 0;
    ASSERT_EQ(1, ::read(ready[0], &result, 1));
    ::close(ready[0]);
    EXPECT_EQ('y', result);

    InstanceLock lock;
    EXPECT_EQ(InstanceLockResult::AlreadyHeld, lock.Acquire(name));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_EQ(InstanceLockResult::Acquired, lock.Acquire(name));
}

TEST(InstanceLock, FileIsNamedAfterTheServiceInTheTemporaryFolder) {
    std::string folder = GetTempDirectory() + "/";
    EXPECT_EQ(folder + "zq-zqserver.lock", InstanceLock::LockFilePath("zqserver"));
    EXPECT_EQ(folder + "zq-Zq_Server-2.lock", InstanceLock::LockFilePath("Zq_Server-2"));
    // Separators, dots and other bytes cannot leave the folder or make two names meet.
    EXPECT_EQ(folder + "zq-%2E%2E%2F%2E%2E%2Fetc.lock", InstanceLock::LockFilePath("../../etc"));
    EXPECT_EQ(folder + "zq-a%20b%25.lock", InstanceLock::LockFilePath("a b%"));
    EXPECT_EQ(folder + "zq-%C3%A9.lock", InstanceLock::LockFilePath("\xC3\xA9"));
    EXPECT_NE(InstanceLock::LockFilePath("A"), InstanceLock::LockFilePath("a"));
}
