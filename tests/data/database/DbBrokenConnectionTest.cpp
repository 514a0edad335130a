// A failure after which the driver no longer knows where its transaction stands: SQLite out of
// space (the engine may roll the whole transaction back by itself while its driver still holds
// it open), a PostgreSQL backend that went away in the middle of the work or at its commit. The
// work that met it fails whole, and nothing after it runs outside a transaction: the connection
// is made anew, and the next work commits, or rolls back, as one.
#include "DbFixture.h"

#include "base/VThread.h"
#include "data/VSQLTransaction.h"
#include "data/sources/VDSException.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

using Vantrel::String;
using namespace Vantrel::Database;

namespace {

// The first column of the one row the text answers, run on the statement.
long long ReadNumber(VDataSource::Stmt& statement, const char16_t* text) {
    statement.Execute(String(text));
    EXPECT_EQ(statement.Fetch(), 1) << Vantrel::WideToUtf8(String(text)).GetText();
    int32_t value = 0;
    int64_t length = 0;
    statement.GetData(1, TYPE_INT, &value, sizeof value, &length);
    statement.CloseResults();
    return value;
}

std::u16string Wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

bool Mentions(const String& text, const char16_t* part) {
    unsigned int at = 0;
    return text.ToLower().Find(part, at);
}

// A description long enough that its row needs pages the file does not have yet.
String LongDescription() {
    return String(std::u16string(200000, u'x').c_str());
}

} // namespace

class BrokenConnection : public LiveDatabase {
protected:
    // Rows of Role whose name starts with the text, as committed: read on a plain connection
    // of its own, beside the data layer.
    long long Roles(const char16_t* prefix) {
        return company->Kept().Exec(u"SELECT COUNT(*) FROM Role WHERE Name LIKE '" +
                                    std::u16string(prefix) + u"%'");
    }
    // What the database's server calls the connection the work runs on (PostgreSQL).
    long long Backend() { return ReadNumber(db->GetStatement(), u"SELECT pg_backend_pid()"); }

    // SQLite: the database may not grow past its present size on the connection the work runs
    // on, as on a file system with no space left: the engine answers what it answers then.
    void FillTheDisk() {
        VDataSource::Stmt& statement = db->GetStatement();
        const long long pages = ReadNumber(statement, u"PRAGMA page_count");
        const std::u16string limit = u"PRAGMA max_page_count = " + Wide(std::to_string(pages));
        statement.Execute(String(limit.c_str()));
        statement.CloseResults();
    }
    // PostgreSQL: the server ends the backend of the connection the work runs on (of this
    // test's own database only), and it is gone before the work goes on.
    long long KillTheBackend() {
        const long long pid = Backend();
        AdminConnection admin = TestDatabase::Admin();
        admin.Exec(u"SELECT pg_terminate_backend(" + Wide(std::to_string(pid)) + u")");
        for (int wait = 0; wait < 200; ++wait) {
            if (admin.Exec(u"SELECT COUNT(*) FROM pg_stat_activity WHERE pid = " +
                           Wide(std::to_string(pid))) == 0)
                break;
            Vantrel::SleepMilliseconds(10);
        }
        return pid;
    }

    // The work after the failure: two roles saved as one, then two that are given up (the
    // second one fails), whose first must be seen by nobody, before or after. A connection
    // left committing each statement on its own would show it at once.
    void ExpectTheNextWorkWhole(const char16_t* prefix) {
        const std::u16string saved = std::u16string(prefix) + u" saved";
        {
            VSQLTransaction transaction(db);
            InsertRole(*db, (saved + u" 1").c_str());
            InsertRole(*db, (saved + u" 2").c_str());
            transaction.Commit();
        }
        EXPECT_EQ(Roles(saved.c_str()), 2);

        const std::u16string undone = std::u16string(prefix) + u" undone";
        auto addPreference = [this](const std::u16string& name) {
            VSQLRowSet preferences(db, u"SystemPreferences");
            Row& row = *preferences.AddRow();
            row.GetField(u"Name").SetValue(name.c_str());
            row.GetField(u"PreferenceValue").SetValue(u"1");
            preferences.Insert();
        };
        try {
            VSQLTransaction transaction(db);
            InsertRole(*db, (undone + u" 1").c_str());
            EXPECT_EQ(Roles(undone.c_str()), 0) << "a write of the work was committed alone";
            // The same key twice: the second is refused.
            addPreference(undone);
            addPreference(undone);
            transaction.Commit();
            ADD_FAILURE() << "a preference was saved twice under one name";
        } catch (const VException&) {
        }
        EXPECT_EQ(company->Kept().Exec(u"SELECT COUNT(*) FROM SystemPreferences WHERE Name = '" +
                                       undone + u"'"),
                  0);
        EXPECT_EQ(Roles(undone.c_str()), 0);
    }
};
INSTANTIATE_LIVE(BrokenConnection);

// The work meets the failure in its middle (SQLite, where the disk fills up) or at its commit
// (PostgreSQL, where the backend goes): none of it stays, the next work runs on a connection made
// anew, whole; and so does the one after it, on the same proxy.
TEST_P(BrokenConnection, AFailureThatLeavesTheTransactionUnknownCostsItsWorkWhole) {
    const bool sqlite = GetParam() == Product::SQLite;
    long long killed = 0;
    try {
        VSQLTransaction transaction(db);
        InsertRole(*db, u"full 1");
        InsertRole(*db, u"full 2");
        if (sqlite) {
            FillTheDisk();
            InsertRole(*db, u"full 3", LongDescription().GetText());
        } else {
            killed = KillTheBackend();
        }
        transaction.Commit();
        transaction.End();
        FAIL() << "the work was saved";
    } catch (const VDSException& failure) {
        if (sqlite) {
            EXPECT_TRUE(Mentions(failure.GetMessage(), u"full"))
                << Vantrel::WideToUtf8(failure.GetMessage()).GetText();
        } else {
            EXPECT_EQ(failure.GetCode(), DS_CONNECTION_LOST);
        }
    }
    EXPECT_EQ(Roles(u"full"), 0);

    // The connection the work broke is not lent again: the next work gets a new one, whose
    // size limit is the file system's again (SQLite) or whose backend is another (PostgreSQL).
    {
        VSQLTransaction transaction(db);
        InsertRole(*db, u"after 1", LongDescription().GetText());
        if (!sqlite) {
            EXPECT_NE(Backend(), killed);
        }
        transaction.Commit();
    }
    EXPECT_EQ(Roles(u"after"), 1);
    ExpectTheNextWorkWhole(u"next");
    ExpectTheNextWorkWhole(u"later");
}

// A failure that breaks the connection inside work that goes on (a caller that catches it):
// nothing more of that work runs, its commit fails, and none of it stays.
TEST_P(BrokenConnection, WorkThatGoesOnPastTheFailureCannotCommit) {
    const bool sqlite = GetParam() == Product::SQLite;
    try {
        VSQLTransaction transaction(db);
        InsertRole(*db, u"caught 1");
        try {
            if (sqlite) {
                FillTheDisk();
                InsertRole(*db, u"caught 2", LongDescription().GetText());
            } else {
                KillTheBackend();
                InsertRole(*db, u"caught 2");
            }
            ADD_FAILURE() << "the write went through";
        } catch (const VDSException&) {
        }
        // A small row that would fit the file: refused all the same.
        EXPECT_THROW(InsertRole(*db, u"caught 3"), VDSException);
        transaction.Commit();
        transaction.End();
        ADD_FAILURE() << "the work was committed";
    } catch (const VDSException&) {
    }
    EXPECT_EQ(Roles(u"caught"), 0);
    ExpectTheNextWorkWhole(u"next");
}

// A real file system that fills up under a save and gets its space back (a small in-memory file
// system, made by the test; skipped where the system refuses to mount one): every save fails
// whole while it is full, and the next one after the space came back is saved, whole, on the
// same database object with no restart.
class FullFileSystem : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "zq_full_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=8m,mode=0700") != 0) {
            const int error = errno;
            std::filesystem::remove(folder);
            folder.clear();
            GTEST_SKIP() << "no file system of its own for the test: " << std::strerror(error);
        }
        const std::filesystem::path file = folder / "company.db";
        MakeSqliteFile(file, {GetCreateTablesScript(SchemaDialect::SQLite)});
        connection = SqliteConnectionString(file);
        database.Open(u"", connection.GetText(), SLOTS);
        database.AttachCatalogue(GetTableCatalogue()->entries);
        database.CheckSchema();
        for (int i = 0; i < SLOTS; ++i)
            proxies.push_back(
                std::make_unique<VSQLDatabaseProxy>(&database, readers, &lock, i, SLOTS));
    }
    void TearDown() override {
        proxies.clear();
        database.Close();
        if (folder.empty())
            return;
        ::umount2(folder.c_str(), MNT_DETACH);
        std::filesystem::remove(folder);
    }

    // Writes a file until the file system has no space left.
    void Fill() {
        const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(65536, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }
    void Free() { std::filesystem::remove(folder / "filler"); }

    long long Roles(const char16_t* prefix) {
        AdminConnection direct(connection);
        return direct.Exec(u"SELECT COUNT(*) FROM Role WHERE Name LIKE '" + std::u16string(prefix) +
                           u"%'");
    }
    // A save of three roles with long descriptions, as one; false when it failed.
    bool Save(VSQLDatabaseProxy& proxy, const std::u16string& prefix) {
        try {
            VSQLTransaction transaction(&proxy);
            for (int i = 1; i <= 3; ++i) {
                VSQLRowSet roles(&proxy, u"Role");
                Row& row = *roles.AddRow();
                row.GetField(u"Name").SetValue((prefix + u" " + Wide(std::to_string(i))).c_str());
                row.GetField(u"Description").SetValue(LongDescription().GetText());
                row.GetField(u"Disabled").SetValue(0u);
                roles.Insert(1);
            }
            transaction.Commit();
            transaction.End();
            return true;
        } catch (const VDSException&) {
            return false;
        }
    }

    static constexpr int SLOTS = 4;
    std::filesystem::path folder;
    Vantrel::String connection;
    VSQLDatabase database;
    VMutex readers[SLOTS];
    VMutex lock;
    std::vector<std::unique_ptr<VSQLDatabaseProxy>> proxies;
};

TEST_F(FullFileSystem, SavesFailWholeWhileItIsFullAndSucceedOnceItHasSpace) {
    ASSERT_TRUE(Save(*proxies[0], u"before"));
    Fill();
    // Every save while it is full, on each of the pool's connections in turn.
    for (int attempt = 0; attempt < 6; ++attempt)
        EXPECT_FALSE(Save(*proxies[static_cast<size_t>(attempt) % SLOTS], u"full"));
    EXPECT_EQ(Roles(u"full"), 0);
    Free();
    EXPECT_TRUE(Save(*proxies[0], u"after"));
    EXPECT_TRUE(Save(*proxies[1], u"later"));
    EXPECT_EQ(Roles(u"before"), 3);
    EXPECT_EQ(Roles(u"full"), 0);
    EXPECT_EQ(Roles(u"after"), 3);
    EXPECT_EQ(Roles(u"later"), 3);

    // And a save given up halfway leaves nothing: the connection is inside a transaction.
    try {
        VSQLTransaction transaction(proxies[0].get());
        VSQLRowSet roles(proxies[0].get(), u"Role");
        Row& row = *roles.AddRow();
        row.GetField(u"Name").SetValue(u"undone");
        row.GetField(u"Description").SetValue(u"");
        row.GetField(u"Disabled").SetValue(0u);
        roles.Insert(1);
        EXPECT_EQ(Roles(u"undone"), 0);
        throw Vantrel::Exception(Vantrel::ERROR_ASSERT);
    } catch (const Vantrel::Exception&) {
    }
    EXPECT_EQ(Roles(u"undone"), 0);
}
