// Binding the client library, connection strings, building and closing the pool, and lost
// connections.
#include "OracleFixture.h"

#include "base/VDynamicLibrary.h"

#include <vector>

using OracleStandIn::Failure;
using OracleStandIn::Narrow;

namespace {

TEST(OracleLibrary, MissingOrIncompleteLibraryFailsEveryConnectWith152) {
    // No client library under that name; the C library is there but exports no OCI calls.
    for (const char16_t* name : {u"libzq-no-such-oci-client.so", u"libc.so.6"}) {
        VOCIDataSource source(name);
        for (int attempt = 0; attempt < 2; ++attempt) {
            Raised r = Catch([&] { source.Connect(u"SERVICE=orcl;UID=scott", 1); });
            EXPECT_TRUE(r.raised);
            EXPECT_FALSE(r.soft);
            EXPECT_EQ(r.code, 152);
            EXPECT_EQ(r.message, "Could not load OCI.DLL");
        }
        EXPECT_EQ(source.IsConnected(), 0);
        EXPECT_EQ(source.GetPoolSize(), 0);
    }
}

TEST(OracleLibrary, DefaultClientLibraryIsAbsentHere) {
    if (VDynamicLibrary(OCI_LIBRARY_NAME).IsLoaded())
        GTEST_SKIP() << "an Oracle client library is installed";
    VOCIDataSource source;
    Raised r = Catch([&] { source.ConnectServer(u"orcl", nullptr, u"scott", u"tiger", 2); });
    EXPECT_EQ(r.code, 152);
    EXPECT_EQ(r.message, "Could not load OCI.DLL");
}

TEST_F(OracleTest, ConnectionStringSettings) {
    struct Case {
        const char16_t* text;
        std::u16string service, user, password;
    } cases[] = {
        {u"SERVICE=orcl;UID=scott;PWD=tiger", u"orcl", u"scott", u"tiger"},
        {u"service = =orcl ;uid=scott", u"orcl ", u"scott", u""}, // no PWD: empty password
        {u"UID=a b;PWD=;SERVICE==x", u"x", u"a b", u""},
    };
    for (const Case& c : cases) {
        oci.ClearRecords();
        source->Connect(c.text, 1);
        ASSERT_EQ(oci.attachedServices.size(), 1u) << Narrow(c.text);
        EXPECT_EQ(Narrow(oci.attachedServices[0]), Narrow(c.service));
        EXPECT_EQ(Narrow(oci.userNames.at(0)), Narrow(c.user));
        EXPECT_EQ(Narrow(oci.passwords.at(0)), Narrow(c.password));
    }
}

TEST_F(OracleTest, ConnectionStringWithoutServiceOrUserLeavesThePoolAlone) {
    Connect(2);
    struct Case {
        const char16_t* text;
        const char* message;
    } cases[] = {
        {u"UID=scott;PWD=tiger", "VOCIDataSource::Connect: Service name not supplied"},
        {u"SERVICE=;UID=scott", "VOCIDataSource::Connect: Service name not supplied"},
        {u"SERVICE=orcl;PWD=tiger", "VOCIDataSource::Connect: Username not supplied"},
        {u"SERVICE=orcl;UID=", "VOCIDataSource::Connect: Username not supplied"},
    };
    for (const Case& c : cases) {
        oci.ClearRecords();
        Raised r = Catch([&] { source->Connect(c.text, 3); });
        EXPECT_EQ(r.code, 150) << Narrow(c.text);
        EXPECT_FALSE(r.soft);
        EXPECT_EQ(r.message, c.message);
        EXPECT_TRUE(oci.calls.empty());
        EXPECT_EQ(source->GetPoolSize(), 2);
        EXPECT_EQ(source->IsConnected(), 1);
    }
}

TEST_F(OracleTest, DriverAndServerFormsNameTheService) {
    source->ConnectDriver(u"ignored", u"ignored too", u"sales", u"u1", u"p1", 1);
    source->ConnectServer(u"hr", u"no catalog", u"u2", nullptr, 1);
    ASSERT_EQ(oci.attachedServices.size(), 2u);
    EXPECT_EQ(Narrow(oci.attachedServices[0]), "sales");
    EXPECT_EQ(Narrow(oci.attachedServices[1]), "hr");
    EXPECT_EQ(Narrow(oci.userNames[1]), "u2");
    EXPECT_EQ(Narrow(oci.passwords[1]), "");
}

TEST_F(OracleTest, PoolOfThreeConnectsEachEntryAndDisconnectFreesEveryHandle) {
    EXPECT_EQ(source->GetPoolSize(), 0);
    EXPECT_EQ(source->IsConnected(), 0);
    Connect(3);
    EXPECT_EQ(source->GetPoolSize(), 3);
    EXPECT_EQ(source->IsConnected(), 1);
    EXPECT_EQ(oci.envModes, (std::vector<uint32_t>{0x4000, 0x4000, 0x4000}));
    EXPECT_EQ(oci.Count("OCIServerAttach"), 3);
    EXPECT_EQ(oci.credentials, (std::vector<uint32_t>{1, 1, 1}));
    // Bound but never used.
    for (const char* unused : {"OCIInitialize", "OCIEnvInit", "OCIBindByPos", "OCIParamSet"})
        EXPECT_EQ(oci.Count(unused), 0) << unused;

    {
        // A statement that ran something holds a statement handle result with a LOB locator.
        OracleStandIn::Result lob;
        lob.query = true;
        lob.columns = {{OCI::SQLT_CLOB, 4000, u"NOTES", 1}};
        lob.rows = {{OracleStandIn::Value::Clob(u"x")}};
        oci.Answer(u"SELECT NOTES", lob);
        VDataSource::StmtPtr statement = source->CreateStatement();
        statement->Execute(Vantrel::String(u"SELECT NOTES FROM Memo"));
        statement->CommitAndRelease();
    }
    source->Disconnect();
    EXPECT_EQ(oci.Count("OCISessionEnd"), 3);
    EXPECT_EQ(oci.Count("OCIServerDetach"), 3);
    EXPECT_EQ(oci.LiveHandles(), 0u);
    EXPECT_EQ(source->GetPoolSize(), 0);
    EXPECT_EQ(source->IsConnected(), 0);
    source->Disconnect(); // nothing to do
}

TEST_F(OracleTest, ReconnectingReplacesThePoolAndTheDestructorTerminates) {
    Connect(2);
    Connect(1);
    EXPECT_EQ(oci.Count("OCIServerDetach"), 2);
    EXPECT_EQ(source->GetPoolSize(), 1);
    source.reset(); // no Disconnect: the destructor closes the pool
    EXPECT_EQ(oci.LiveHandles(), 0u);
    EXPECT_EQ(oci.terminated, 1);
}

TEST_F(OracleTest, TeardownFailuresAreSwallowed) {
    Connect(2);
    oci.FailCall("OCISessionEnd",
                 OracleError(u"ORA-03113: end-of-file on communication channel", -1));
    oci.FailCall("OCIServerDetach", OracleError(u"ORA-03114: not connected to ORACLE", -1));
    source->Disconnect();
    EXPECT_EQ(source->IsConnected(), 0);
    EXPECT_EQ(oci.LiveHandles(), 0u);
}

TEST_F(OracleTest, DisconnectRefusedWhileStatementsExist) {
    Connect(1);
    VDataSource::StmtPtr statement = source->CreateStatement();
    Raised r = Catch([&] { source->Disconnect(); });
    EXPECT_EQ(r.code, 156);
    EXPECT_EQ(r.message, "VOCIDataSource::Disconnect: statements in use");
    EXPECT_EQ(source->IsConnected(), 1);
    statement->Execute(Vantrel::String(u"UPDATE T SET A=1 WHERE 1=1"));
    statement->CommitAndRelease();
    statement.Release();
    source->Disconnect();
    EXPECT_EQ(source->IsConnected(), 0);
}

TEST_F(OracleTest, FailedConnectStepsCarryTheirContext) {
    struct Case {
        const char* call;
        Failure failure;
        int code;
        const char* message;
    } cases[] = {
        {"OCIEnvCreate", Failure{OCI::OCI_ERROR, {}, 1}, 150,
         "[OCI:Env: Cannot initialize environment] An unidentifiable error occurred in the OCI "
         "libraries."},
        {"OCIHandleAlloc", Failure{OCI::OCI_INVALID_HANDLE, {}, 1}, 150,
         "[OCI: Server: Cannot allocate error handle] Error - OCI_INVALID_HANDLE"},
        {"OCIServerAttach", Failure{OCI::OCI_ERROR, {u"ORA-12541: TNS:no listener", u"more"}, 1},
         150, "[OCI: Attach: Cannot attach server] Error - ORA-12541: TNS:no listener more"},
        {"OCISessionBegin", Failure{OCI::OCI_ERROR, {u"ORA-01017: invalid username"}, 1}, 150,
         "[OCI: Session: Cannot start session] Error - ORA-01017: invalid username"},
        {"OCISessionBegin",
         Failure{OCI::OCI_ERROR, {u"ORA-00028: your session has been killed"}, 1}, 158,
         "[OCI: Session: Cannot start session] Error - ORA-00028: your session has been "
         "killed"},
    };
    for (const Case& c : cases) {
        oci.ClearFailures();
        oci.FailCall(c.call, c.failure);
        Raised r = Catch([&] { Connect(2); });
        EXPECT_EQ(r.code, c.code) << c.call;
        EXPECT_FALSE(r.soft);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(source->IsConnected(), 0);
    }
    // The half-built pool goes with the next connect.
    oci.ClearFailures();
    Connect(1);
    EXPECT_EQ(source->IsConnected(), 1);
    source->Disconnect();
    EXPECT_EQ(oci.LiveHandles(), 0u);
}

// --- Lost connections ---

class OracleLostTest : public OracleTest {
protected:
    // Two statements hold the two entries when the server goes away under the first.
    void LoseConnection() {
        Connect(2);
        VDataSource::StmtPtr a = source->CreateStatement();
        VDataSource::StmtPtr b = source->CreateStatement();
        a->Execute(Vantrel::String(u"UPDATE T SET A=1 WHERE 1=1"));
        b->Execute(Vantrel::String(u"UPDATE T SET A=2 WHERE 1=1"));
        oci.FailStatement(u"UPDATE T SET A=3",
                          OracleError(u"ORA-03113: end-of-file on communication channel"));
        Raised r = Catch([&] { a->Execute(Vantrel::String(u"UPDATE T SET A=3 WHERE 1=1")); });
        EXPECT_EQ(r.code, 158);
        EXPECT_FALSE(r.soft);
        EXPECT_EQ(r.message, "Error - ORA-03113: end-of-file on communication channel\n"
                             " - Statement follows:\n UPDATE T SET A=3 WHERE 1=1");
        a->Rollback();
        a->CommitAndRelease();
        b->CommitAndRelease();
        oci.ClearRecords();
    }
    // Takes connections with new statements, all of them at once, and gives them back; what
    // each raised. The pool lends first the connection given back last.
    std::vector<Raised> Borrow(int together = 1) {
        std::vector<VDataSource::StmtPtr> held;
        std::vector<Raised> raised;
        for (int i = 0; i < together; ++i) {
            held.push_back(source->CreateStatement());
            raised.push_back(Catch([&] { held.back()->GetColumnCount(); }));
        }
        for (VDataSource::StmtPtr& s : held)
            s->CommitAndRelease();
        return raised;
    }
};

TEST_F(OracleLostTest, EntriesWhoseRollbackWorksAreKept) {
    LoseConnection();
    for (const Raised& r : Borrow(2))
        EXPECT_FALSE(r.raised);
    EXPECT_EQ(oci.Count("OCITransRollback"), 2); // one probe each, then never again
    EXPECT_EQ(oci.Count("OCIServerAttach"), 0);
    for (const Raised& r : Borrow(2))
        EXPECT_FALSE(r.raised);
    EXPECT_EQ(oci.Count("OCITransRollback"), 2);
}

TEST_F(OracleLostTest, FailedProbeReconnectsAndRedoesTheSessionSetUp) {
    LoseConnection();
    oci.FailCall("OCITransRollback", OracleError(u"ORA-03114: not connected to ORACLE", 1));
    EXPECT_FALSE(Borrow()[0].raised);
    EXPECT_EQ(oci.Count("OCIServerDetach"), 1);
    EXPECT_EQ(oci.Count("OCIServerAttach"), 1);
    EXPECT_EQ(oci.Count("OCISessionBegin"), 1);
    ASSERT_FALSE(oci.executions.empty());
    EXPECT_EQ(Narrow(oci.executions.back().text),
              "ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY/MM/DD HH24:MI:SS'");
}

TEST_F(OracleLostTest, ReconnectIsTriedAtMostOnceAMinute) {
    LoseConnection();
    oci.FailCall("OCITransRollback", OracleError(u"ORA-03114: not connected to ORACLE", -1));
    oci.FailCall("OCIServerAttach", OracleError(u"ORA-12541: TNS:no listener", 1));

    const Raised first = Borrow()[0]; // the reconnect fails with the attach's own error
    EXPECT_EQ(first.code, 150);
    EXPECT_EQ(first.message, "[OCI: Attach: Cannot attach server] Error - ORA-12541: TNS:no "
                             "listener");

    source->now += 59; // the other entry, and the first again, may not try yet
    for (const Raised& r : Borrow(2)) {
        EXPECT_EQ(r.code, 158);
        EXPECT_EQ(r.message, "The server has lost its connection to the database");
    }
    EXPECT_EQ(oci.Count("OCIServerAttach"), 1);

    source->now += 1; // a minute after the failed attempt
    EXPECT_FALSE(Borrow()[0].raised);
    EXPECT_EQ(oci.Count("OCIServerAttach"), 2);
    // The stamp was cleared: the other entry reconnects too.
    for (const Raised& r : Borrow(2))
        EXPECT_FALSE(r.raised);
    EXPECT_EQ(oci.Count("OCIServerAttach"), 3);

    source->Disconnect();
    EXPECT_EQ(oci.LiveHandles(), 0u);
}

TEST_F(OracleLostTest, ClockGoingBackClearsTheStamp) {
    LoseConnection();
    oci.FailCall("OCITransRollback", OracleError(u"ORA-03114: not connected to ORACLE", -1));
    oci.FailCall("OCIServerAttach", OracleError(u"ORA-12541: TNS:no listener", 1));
    EXPECT_EQ(Borrow()[0].code, 150);
    source->now -= 10;
    EXPECT_FALSE(Borrow()[0].raised);
}

} // namespace
