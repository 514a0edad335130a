// Statements on the Oracle data source: session set-up, execution, reading each datum type,
// error classification, the deadlock replay, column lists and procedure views.
#include "OracleFixture.h"

#include "data/VSQLDatum.h"
#include "data/sql_date.h"

#include <cstring>
#include <vector>

using OracleStandIn::Column;
using OracleStandIn::Failure;
using OracleStandIn::Narrow;
using OracleStandIn::Result;
using OracleStandIn::Value;
using Vantrel::String;

namespace {

// Parameter values as ExecuteProcView takes them: pointers the list does not own.
class DatumRefs : public VPointerArray {
public:
    ~DatumRefs() override { RemoveAll(); }
    void DestroyElement(void*) override {}
};

std::vector<std::string> Texts(const OracleStandIn::StandIn& oci) {
    std::vector<std::string> texts;
    for (const auto& e : oci.executions)
        texts.push_back(Narrow(e.text));
    return texts;
}

// Reads a text column into a buffer of that many bytes.
std::u16string ReadText(VDataSource::Stmt& s, int column, int bytes, int64_t& length) {
    std::vector<char16_t> buffer(static_cast<size_t>(bytes) / 2 + 1, u'?');
    s.GetData(column, TYPE_VARCHAR, buffer.data(), bytes, &length);
    return std::u16string(buffer.data());
}

TEST_F(OracleTest, FirstUseSetsTheDateFormatOncePerSessionAndTraceWhenAsked) {
    Connect(1);
    source->SetTrace(1);
    VDataSource::StmtPtr s = source->CreateStatement();
    s->Execute(String(u"UPDATE T SET A=1 WHERE 1=1"));
    s->CommitAndRelease();
    s->Execute(String(u"UPDATE T SET A=2 WHERE 1=1"));
    s->CommitAndRelease();
    EXPECT_EQ(Texts(oci), (std::vector<std::string>{
                              "ALTER SESSION SET TIMED_STATISTICS = TRUE",
                              "ALTER SESSION SET SQL_TRACE = TRUE",
                              "ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY/MM/DD HH24:MI:SS'",
                              "UPDATE T SET A=1 WHERE 1=1",
                              "UPDATE T SET A=2 WHERE 1=1",
                          }));
    // Each set-up statement commits twice; each unit of work once.
    EXPECT_EQ(oci.Count("OCITransCommit"), 3 * 2 + 2);
}

TEST_F(OracleTest, QueriesRunWithoutIterationsAndOtherStatementsOnce) {
    Connect(1);
    Result updated;
    updated.rowCount = 7;
    oci.Answer(u"UPDATE", updated);
    VDataSource::StmtPtr s = ReadyStatement();
    s->Execute(String(u"UPDATE T SET A=1 WHERE B=2"));
    EXPECT_EQ(s->GetRowCount(), 7);
    EXPECT_EQ(s->GetColumnCount(), 0);
    s->Execute(String(u"SELECT A FROM T WHERE 1=0"));
    ASSERT_EQ(oci.executions.size(), 2u);
    EXPECT_EQ(oci.executions[0].iterations, 1u);
    EXPECT_EQ(oci.executions[1].iterations, 0u);
    EXPECT_EQ(s->Fetch(), 0);
    EXPECT_EQ(s->CloseCursor(), 1);
    s->CloseResults();
    s->Cancel();
    s->SetScale(1, 2);
    EXPECT_TRUE(s->GetMessage().IsEmpty());
    s->CommitAndRelease();
}

TEST_F(OracleTest, ProductAnswers) {
    EXPECT_EQ(Text(String(source->GetName())), "OCI");
    EXPECT_EQ(source->GetDBMS(), DBMS_ORACLE);
    EXPECT_EQ(source->SupportsConcurrentTransactions(), 1);
    EXPECT_EQ(source->SupportsConcurrentReads(), 1);
    EXPECT_EQ(source->IsCaseSensitive(), 1);
    EXPECT_EQ(source->NeedsLob(4000), 0);
    EXPECT_EQ(source->NeedsLob(4001), 1);
    source->RepairCompact();
    EXPECT_TRUE(source->GetDialect().UsesUpper());
    EXPECT_TRUE(source->GetDialect().TimeNeedsDate());
    EXPECT_FALSE(source->GetDialect().DateNeedsTime());
    EXPECT_EQ(source->GetDialect().GetDateDelimiter(), u'\'');
    EXPECT_TRUE(source->GetDialect().GetTextPrefix().IsEmpty());
    String update;
    source->FormatUpdate(update, String(u"T"), String(u"A=1"), String(u"B=2"));
    EXPECT_EQ(Text(update), "UPDATE T SET A=1 WHERE B=2");

    Connect(1);
    VDataSource::StmtPtr s = source->CreateStatement();
    int64_t length = 0;
    int value = 0;
    try {
        s->Bind(1, TYPE_INT, &value, sizeof value, &length);
        ADD_FAILURE() << "Bind on OCI";
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(e.GetCode(), Vantrel::ERROR_NOTIMPLEMENTED);
    }
}

// A row with a value of every column type the data source reads.
class OracleFetchTest : public OracleTest {
protected:
    void SetUp() override {
        Result r;
        r.query = true;
        r.columns = {
            {OCI::SQLT_CHR, 100, u"NAME", 1},    // VARCHAR2(100): 200 bytes + 2
            {OCI::SQLT_AFC, 10, u"CODE", 2},     // NCHAR(5): 10 bytes as described
            {OCI::SQLT_NUM, 22, u"AMOUNT", 0},   // NUMBER
            {OCI::SQLT_DAT, 7, u"STAMP", 0},     // DATE
            {OCI::SQLT_CLOB, 4000, u"NOTES", 1}, // CLOB
            {OCI::SQLT_CHR, 10, u"EMPTY", 1},    // NULL in the row
            {OCI::SQLT_NUM, 22, u"NEGATIVE", 0}, // NUMBER
        };
        r.rows = {{Value::Str(std::u16string(100, u'x')), Value::Str(u"AB"), Value::Num(42.75),
                   Value::When(2024, 2, 29, 13, 5, 9), Value::Clob(u"0123456789"), Value::Nothing(),
                   Value::Num(-3.9)},
                  {Value::Str(u"second"), Value::Str(u"CD"), Value::Num(1),
                   Value::When(1999, 12, 31), Value::Clob(u"abcdef"), Value::Str(u"e"),
                   Value::Num(0)}};
        oci.Answer(u"SELECT * FROM Sample", r);
        Connect(1);
        s = ReadyStatement();
        s->Execute(String(u"SELECT * FROM Sample"));
        ASSERT_EQ(s->Fetch(), 1);
    }
    VDataSource::StmtPtr s;
};

TEST_F(OracleFetchTest, DescribesAndDefinesEachColumn) {
    EXPECT_EQ(s->GetColumnCount(), 7);
    EXPECT_EQ(oci.defineTypes,
              (std::vector<uint16_t>{OCI::SQLT_STR, OCI::SQLT_AFC, OCI::SQLT_FLT, OCI::SQLT_DAT,
                                     OCI::SQLT_CLOB, OCI::SQLT_STR, OCI::SQLT_FLT}));
    // Text columns are fetched as national UTF-16 with half their buffer as the maximum.
    EXPECT_EQ(oci.defineAttributes[OCI::OCI_ATTR_MAXDATA_SIZE],
              (std::vector<uint32_t>{101, 5, 11}));
    EXPECT_EQ(oci.defineAttributes[OCI::OCI_ATTR_CHARSET_FORM], (std::vector<uint32_t>{2, 2, 2}));
    EXPECT_EQ(oci.defineAttributes[OCI::OCI_ATTR_CHARSET_ID],
              (std::vector<uint32_t>{1000, 1000, 1000}));
    EXPECT_EQ(oci.Count("OCIDescriptorAlloc"), 1);
}

TEST_F(OracleFetchTest, NumbersForEachDatumType) {
    struct Case {
        int column;
        int type;
        int64_t length;
        double real;
        int64_t word;
    } cases[] = {
        {3, TYPE_INT, 4, 0, 42},        {3, TYPE_SEQUENCE, 4, 0, 42}, {3, TYPE_REFERENCE, 4, 0, 42},
        {7, TYPE_INT, 4, 0, -3},        {3, TYPE_BIT, 1, 0, 42},      {3, TYPE_REAL, 8, 42.75, 0},
        {3, TYPE_NUMERIC, 8, 42.75, 0}, {7, TYPE_MONEY, 8, -3.9, 0},
    };
    for (const Case& c : cases) {
        unsigned char buffer[16];
        std::memset(buffer, 0xAB, sizeof buffer);
        int64_t length = 0;
        s->GetData(c.column, c.type, buffer, sizeof buffer, &length);
        EXPECT_EQ(length, c.length) << c.column << " as " << c.type;
        if (c.length == 8) {
            double d;
            std::memcpy(&d, buffer, 8);
            EXPECT_DOUBLE_EQ(d, c.real);
        } else if (c.length == 4) {
            int32_t i;
            std::memcpy(&i, buffer, 4);
            EXPECT_EQ(i, c.word);
            EXPECT_EQ(buffer[4], 0); // the rest of the buffer was cleared
        } else {
            EXPECT_EQ(buffer[0], c.word);
            EXPECT_EQ(buffer[1], 0);
        }
    }
}

TEST_F(OracleFetchTest, DatesTimesAndDateTimes) {
    sql_date date;
    int64_t length = 0;
    for (int type : {TYPE_DATE, TYPE_DATE_MIN, TYPE_DATE_MAX}) {
        s->GetData(4, type, &date, sizeof date, &length);
        EXPECT_EQ(date, sql_date(2024, 2, 29));
        EXPECT_EQ(length, static_cast<int64_t>(sizeof(sql_date)));
    }
    sql_time time;
    s->GetData(4, TYPE_TIME, &time, sizeof time, &length);
    EXPECT_EQ(time, sql_time(13, 5, 9));
    sql_datetime stamp;
    s->GetData(4, TYPE_DATETIME, &stamp, sizeof stamp, &length);
    EXPECT_EQ(stamp.Year(), 2024);
    EXPECT_EQ(stamp.Day(), 29);
    EXPECT_EQ(stamp.hour, 13);
    EXPECT_EQ(stamp.second, 9);
    EXPECT_EQ(length, static_cast<int64_t>(sizeof(sql_datetime)));

    ASSERT_EQ(s->Fetch(), 1);
    s->GetData(4, TYPE_DATE, &date, sizeof date, &length);
    EXPECT_EQ(date, sql_date(1999, 12, 31));
    s->GetData(4, TYPE_TIME, &time, sizeof time, &length);
    EXPECT_EQ(time, sql_time(0, 0, 0));
}

TEST_F(OracleFetchTest, LongTextIsReadInPiecesFromTheSameRow) {
    int64_t length = 0;
    // 102 bytes: 100 for characters and 2 for the terminator.
    EXPECT_EQ(ReadText(*s, 1, 102, length), std::u16string(50, u'x'));
    EXPECT_EQ(length, 200);
    EXPECT_EQ(ReadText(*s, 1, 102, length), std::u16string(50, u'x'));
    EXPECT_EQ(length, 100);

    // Fixed-width text comes blank-padded to its buffer.
    EXPECT_EQ(ReadText(*s, 2, 64, length), u"AB   ");
    EXPECT_EQ(length, 10);

    ASSERT_EQ(s->Fetch(), 1);
    EXPECT_EQ(ReadText(*s, 1, 64, length), u"second");
    EXPECT_EQ(length, 12);
    EXPECT_EQ(ReadText(*s, 6, 64, length), u"e");
}

TEST_F(OracleFetchTest, LargeObjectsAreReadFromTheReadPosition) {
    int64_t length = 0;
    EXPECT_EQ(ReadText(*s, 5, 10, length), u"0123"); // room for 4 characters
    EXPECT_EQ(length, 20);
    EXPECT_EQ(ReadText(*s, 5, 10, length), u"4567");
    EXPECT_EQ(ReadText(*s, 5, 10, length), u"89");
    EXPECT_EQ(ReadText(*s, 5, 10, length), u""); // past the end: nothing asked for
    EXPECT_EQ(length, 20);
    ASSERT_EQ(oci.lobReads.size(), 3u);
    EXPECT_EQ(oci.lobReads[0], (std::array<uint32_t, 4>{4, 1, 8, 1000}));
    EXPECT_EQ(oci.lobReads[1], (std::array<uint32_t, 4>{4, 5, 8, 1000}));

    ASSERT_EQ(s->Fetch(), 1); // a new row starts at the beginning again
    EXPECT_EQ(ReadText(*s, 5, 64, length), u"abcdef");
    EXPECT_EQ(length, 12);
}

TEST_F(OracleFetchTest, NullUnsupportedAndOutOfRange) {
    char16_t buffer[8] = {u'z', u'z'};
    int64_t length = 0;
    s->GetData(6, TYPE_VARCHAR, buffer, sizeof buffer, &length);
    EXPECT_EQ(length, -1);
    EXPECT_EQ(buffer[0], 0);

    struct Case {
        int column;
        int type;
    } unsupported[] = {{3, TYPE_TEXT},    {3, TYPE_DATE}, {1, TYPE_INT},
                       {4, TYPE_VARCHAR}, {5, TYPE_INT},  {3, TYPE_ELAPSEDTIME}};
    for (const Case& c : unsupported) {
        Raised r = Catch([&] { s->GetData(c.column, c.type, buffer, sizeof buffer, &length); });
        EXPECT_EQ(r.code, 153) << c.column << " as " << c.type;
        EXPECT_EQ(r.message, "VOCIDataSource::Stmt::GetData: unsupported oci type");
    }
    for (int column : {0, 8}) {
        try {
            s->GetData(column, TYPE_VARCHAR, buffer, sizeof buffer, &length);
            ADD_FAILURE() << "column " << column;
        } catch (const Vantrel::Exception& e) {
            EXPECT_EQ(e.GetCode(), Vantrel::ERROR_OUTOFRANGE);
        }
    }
    ASSERT_EQ(s->Fetch(), 1);
    EXPECT_EQ(s->Fetch(), 0);
    s->CommitAndRelease();
}

TEST_F(OracleTest, ColumnOfAnUnreadableTypeFailsTheStatement) {
    Result raw;
    raw.query = true;
    raw.columns = {{23, 16, u"BYTES", 0}}; // RAW
    oci.Answer(u"SELECT BYTES", raw);
    Connect(1);
    VDataSource::StmtPtr s = ReadyStatement();
    Raised r = Catch([&] { s->Execute(String(u"SELECT BYTES FROM B")); });
    EXPECT_EQ(r.code, 159);
    EXPECT_EQ(r.message, "[Unhandled exception thrown from database driver] (possibly a crash in "
                         "the driver)\n - Statement follows:\n SELECT BYTES FROM B");
    s->Rollback();
    s->CommitAndRelease();
}

TEST_F(OracleTest, ErrorsAreClassifiedByTheirOracleNumber) {
    struct Case {
        std::u16string record;
        int code;
        bool soft;
    } cases[] = {
        {u"ORA-00001: unique constraint (X.PK) violated", 100, true},
        {u"ORA-02291: integrity constraint violated - parent key not found", 100, true},
        {u"ORA-00942: table or view does not exist", 150, false},
        {u"ORA-01012: not logged on", 158, false},
        {u"ORA-01041: internal error. hostdef extension doesn't exist", 158, false},
        {u"ORA-12571: TNS:packet writer failure", 158, false},
        {u"no number here", 150, false},
        {u"ORA-: nothing", 150, false},
    };
    Connect(1);
    for (const Case& c : cases) {
        VDataSource::StmtPtr s = ReadyStatement();
        oci.FailStatement(u"INSERT", OracleError(c.record));
        Raised r = Catch([&] { s->Execute(String(u"INSERT INTO T (A) VALUES (1)")); });
        EXPECT_EQ(r.code, c.code) << Narrow(c.record);
        EXPECT_EQ(r.soft, c.soft);
        EXPECT_EQ(r.message, "Error - " + Narrow(c.record) +
                                 "\n - Statement follows:\n INSERT INTO T (A) VALUES (1)");
        s->Rollback();
        s->CommitAndRelease();
    }
}

TEST_F(OracleTest, ReturnCodesWithoutErrorRecordsName) {
    struct Case {
        OCI::sword status;
        const char* text;
    } cases[] = {
        {99, "Error - OCI_NEED_DATA"},
        {-24200, "Error - OCI_CONTINUE"},
        {-3123, "Error - OCI_STILL_EXECUTE"},
        {-2, "Error - OCI_INVALID_HANDLE"},
        {-1, "Error -"},
        {7, "Error - OCI_UNKNOWN"},
    };
    Connect(1);
    VDataSource::StmtPtr s = ReadyStatement();
    for (const Case& c : cases) {
        oci.FailCall("OCIStmtPrepare", Failure{c.status, {}, 1});
        Raised r = Catch([&] { s->Execute(String(u"DELETE FROM T WHERE 1=0")); });
        EXPECT_EQ(r.code, 150);
        EXPECT_EQ(r.message, std::string("[OCI: Stmt: Cannot prepare statement] ") + c.text +
                                 "\n - Statement follows:\n DELETE FROM T WHERE 1=0");
    }
    // Each failing call names its step.
    oci.FailCall("OCIStmtFetch", OracleError(u"ORA-01002: fetch out of sequence"));
    EXPECT_EQ(Catch([&] { s->Fetch(); }).message,
              "[OCI: Stmt: Fetch: Cannot fetch] Error - ORA-01002: fetch out of sequence");
    oci.FailCall("OCIAttrGet", OracleError(u"ORA-24315: illegal attribute type"));
    EXPECT_EQ(Catch([&] { s->GetRowCount(); }).message,
              "[OCI: Stmt: RowCount: Cannot get OCI_ATTR_ROW_COUNT attribute] Error - ORA-24315: "
              "illegal attribute type");
    oci.FailCall("OCITransRollback", OracleError(u"ORA-01031: x"));
    EXPECT_EQ(Catch([&] { s->Rollback(); }).message,
              "[OCI: Session: Cannot rollback transaction] Error - ORA-01031: x");
    oci.FailCall("OCITransCommit", OracleError(u"ORA-01031: y"));
    EXPECT_EQ(Catch([&] { s->Commit(); }).message,
              "[OCI: Session: Cannot commit transaction] Error - ORA-01031: y");
    s->CommitAndRelease();
}

TEST_F(OracleTest, LostConnectionMarksEveryEntry) {
    Connect(3);
    VDataSource::StmtPtr s = ReadyStatement();
    oci.FailStatement(u"SELECT", OracleError(u"ORA-03113: end-of-file on communication channel"));
    EXPECT_EQ(Catch([&] { s->Execute(String(u"SELECT A FROM T")); }).code, 158);
    s->CommitAndRelease();
    oci.ClearRecords();
    // Each entry is probed with a rollback the next time it is lent, and only then: three
    // borrowers at once take all three, twice.
    for (int round = 0; round < 2; ++round) {
        std::vector<VDataSource::StmtPtr> held;
        for (int i = 0; i < 3; ++i) {
            held.push_back(source->CreateStatement());
            held.back()->GetColumnCount();
        }
        for (VDataSource::StmtPtr& t : held)
            t->CommitAndRelease();
    }
    EXPECT_EQ(oci.Count("OCITransRollback"), 3);
}

TEST_F(OracleTest, CommitAndReleaseGivesTheEntryBackEvenWhenTheCommitFails) {
    Connect(1);
    VDataSource::StmtPtr a = ReadyStatement();
    oci.FailCall("OCITransCommit", OracleError(u"ORA-02091: transaction rolled back"));
    Raised r = Catch([&] { a->CommitAndRelease(); });
    EXPECT_EQ(r.code, 150);
    EXPECT_FALSE(a->HoldsConnection());
    VDataSource::StmtPtr b = source->CreateStatement();
    b->Execute(String(u"UPDATE T SET A=1 WHERE 1=1")); // would wait forever without the entry
    b->CommitAndRelease();
    a->CommitAndRelease(); // holds nothing: does nothing
}

TEST_F(OracleTest, DestroyingAStatementRollsBackAndGivesTheEntryBack) {
    Connect(1);
    {
        VDataSource::StmtPtr s = ReadyStatement();
        s->Execute(String(u"UPDATE T SET A=1 WHERE 1=1"));
        s->Commit(); // keeps the connection
        EXPECT_TRUE(s->HoldsConnection());
        oci.FailCall("OCITransRollback", OracleError(u"ORA-03114: not connected"));
    } // the failing rollback is swallowed
    EXPECT_EQ(oci.Count("OCITransRollback"), 1);

    // The one connection is free again, and the abandoned work is not replayed on it.
    oci.ClearRecords();
    VDataSource::StmtPtr t = source->CreateStatement();
    oci.FailStatement(u"DELETE", OracleError(u"ORA-00060: deadlock detected"));
    t->Execute(String(u"DELETE FROM T WHERE 1=0"));
    EXPECT_EQ(Texts(oci),
              (std::vector<std::string>{"DELETE FROM T WHERE 1=0", "DELETE FROM T WHERE 1=0"}));
    t->CommitAndRelease();
}

// --- Deadlock replay ---

class OracleReplayTest : public OracleTest {
protected:
    void SetUp() override {
        Connect(1);
        s = ReadyStatement();
    }
    VDataSource::StmtPtr s;
    const std::u16string deadlock = u"ORA-00060: deadlock detected while waiting for resource";
};

TEST_F(OracleReplayTest, ReplaysTheTransactionWithoutItsEarlierSelects) {
    s->Execute(String(u"INSERT INTO T (A) VALUES (1)"));
    s->Execute(String(u"UPDATE T SET A=2 WHERE A=1"));
    s->Execute(String(u"SELECT A FROM T WHERE 1=1"));
    oci.FailStatement(u"SELECT B", OracleError(deadlock));
    s->Execute(String(u"SELECT B FROM T WHERE 1=1")); // returns normally
    EXPECT_EQ(Texts(oci), (std::vector<std::string>{
                              "INSERT INTO T (A) VALUES (1)",
                              "UPDATE T SET A=2 WHERE A=1",
                              "SELECT A FROM T WHERE 1=1",
                              "SELECT B FROM T WHERE 1=1",
                              "INSERT INTO T (A) VALUES (1)",
                              "UPDATE T SET A=2 WHERE A=1",
                              "SELECT B FROM T WHERE 1=1",
                          }));
    EXPECT_EQ(oci.Count("OCITransRollback"), 1);
    EXPECT_EQ(source->pauses, std::vector<unsigned int>{500});
    s->CommitAndRelease();
}

TEST_F(OracleReplayTest, WritesAfterReadsAreNotReplayed) {
    // The UPDATE may carry a value the SELECT read; after the rollback that value may be stale,
    // so the owner has to redo the whole unit of work.
    s->Execute(String(u"SELECT A FROM T WHERE 1=1"));
    s->Execute(String(u"INSERT INTO T (A) VALUES (1)"));
    oci.FailStatement(u"UPDATE", OracleError(deadlock));
    Raised r = Catch([&] { s->Execute(String(u"UPDATE T SET A=2 WHERE A=1")); });
    EXPECT_EQ(r.code, 101);
    EXPECT_TRUE(r.soft);
    EXPECT_EQ(r.message, "A database deadlock has occured, please retry your transaction\n"
                         " - Statement follows:\n UPDATE T SET A=2 WHERE A=1");
    EXPECT_EQ(oci.executions.size(), 3u); // nothing ran again
    EXPECT_EQ(oci.Count("OCITransRollback"), 1);
    EXPECT_TRUE(source->pauses.empty());
    s->CommitAndRelease();
}

TEST_F(OracleReplayTest, TheLastStatementRunsEvenWhenItIsASelect) {
    Result one;
    one.query = true;
    one.columns = {{OCI::SQLT_NUM, 22, u"A", 0}};
    one.rows = {{Value::Num(5)}};
    oci.Answer(u"SELECT A", one);
    s->Execute(String(u"UPDATE T SET A=5 WHERE 1=1"));
    oci.FailStatement(u"SELECT", OracleError(deadlock));
    s->Execute(String(u"SELECT A FROM T"));
    EXPECT_EQ(Texts(oci).back(), "SELECT A FROM T");
    EXPECT_EQ(s->GetColumnCount(), 1);
    ASSERT_EQ(s->Fetch(), 1); // the results are those of the replayed statement
    int32_t a = 0;
    int64_t length = 0;
    s->GetData(1, TYPE_INT, &a, sizeof a, &length);
    EXPECT_EQ(a, 5);
    s->CommitAndRelease();
}

TEST_F(OracleReplayTest, ThreeDeadlocksGiveUpAndTheLogStaysUntilTheWorkEnds) {
    s->Execute(String(u"INSERT INTO T (A) VALUES (1)"));
    oci.FailStatement(u"UPDATE", OracleError(deadlock, 4));
    Raised r = Catch([&] { s->Execute(String(u"UPDATE T SET A=2 WHERE A=1")); });
    EXPECT_EQ(r.code, 101);
    EXPECT_TRUE(r.soft);
    EXPECT_EQ(r.message, "A database deadlock has occured, please retry your transaction\n"
                         " - Statement follows:\n UPDATE T SET A=2 WHERE A=1");
    EXPECT_EQ(oci.Count("OCITransRollback"), 3);
    EXPECT_EQ(source->pauses.size(), 3u);

    // Rollback and Commit keep the log: a later deadlock replays all of it.
    s->Rollback();
    s->Commit();
    oci.ClearRecords();
    oci.ClearFailures();
    oci.FailStatement(u"DELETE", OracleError(deadlock));
    s->Execute(String(u"DELETE FROM T WHERE 1=0"));
    EXPECT_EQ(Texts(oci), (std::vector<std::string>{
                              "DELETE FROM T WHERE 1=0",
                              "INSERT INTO T (A) VALUES (1)",
                              "UPDATE T SET A=2 WHERE A=1",
                              "DELETE FROM T WHERE 1=0",
                          }));
    // CommitAndRelease empties it.
    s->CommitAndRelease();
    oci.ClearRecords();
    oci.FailStatement(u"DELETE", OracleError(deadlock));
    s->Execute(String(u"DELETE FROM T WHERE 1=0"));
    EXPECT_EQ(Texts(oci),
              (std::vector<std::string>{"DELETE FROM T WHERE 1=0", "DELETE FROM T WHERE 1=0"}));
    s->CommitAndRelease();
}

TEST_F(OracleReplayTest, OtherFailureDuringTheReplayIsReportedAsTheDeadlock) {
    s->Execute(String(u"INSERT INTO T (A) VALUES (1)"));
    oci.FailStatement(u"UPDATE", OracleError(deadlock));
    oci.FailStatement(u"INSERT", OracleError(u"ORA-00001: unique constraint violated"));
    Raised r = Catch([&] { s->Execute(String(u"UPDATE T SET A=2 WHERE A=1")); });
    EXPECT_EQ(r.code, 101);
    EXPECT_EQ(r.message, "A database deadlock has occured, please retry your transaction\n"
                         " - Statement follows:\n UPDATE T SET A=2 WHERE A=1");
    EXPECT_EQ(oci.Count("OCITransRollback"), 1);
    s->Rollback();
    s->CommitAndRelease();
}

TEST_F(OracleReplayTest, FailingRollbackStopsTheReplay) {
    oci.FailStatement(u"UPDATE", OracleError(deadlock));
    oci.FailCall("OCITransRollback",
                 OracleError(u"ORA-03113: end-of-file on communication channel"));
    Raised r = Catch([&] { s->Execute(String(u"UPDATE T SET A=2 WHERE A=1")); });
    EXPECT_EQ(r.code, 158);
    EXPECT_EQ(r.message, "[OCI: Session: Cannot rollback transaction] Error - ORA-03113: "
                         "end-of-file on communication channel\n - Statement follows:\n UPDATE T "
                         "SET A=2 WHERE A=1");
    s->CommitAndRelease();
}

// --- Column lists and procedure views ---

TEST_F(OracleTest, GetColumnsAppendsTheDescribedColumns) {
    Result employee;
    employee.query = true;
    employee.columns = {{OCI::SQLT_NUM, 22, u"ID", 0},
                        {OCI::SQLT_CHR, 30, u"NAME", 1},
                        {OCI::SQLT_DAT, 7, u"HIRED", 0},
                        {OCI::SQLT_CLOB, 4000, u"NOTES", 1}};
    oci.Answer(u"SELECT * FROM Employee", employee);
    Connect(1);
    VDSColumnList columns;
    VDSColumn* earlier = new VDSColumn;
    earlier->name = u"EARLIER";
    columns.Add(earlier);
    source->GetColumns(String(u"Employee"), columns);

    ASSERT_EQ(columns.GetCount(), 5u);
    struct Expected {
        const char* name;
        int type;
        int size;
    } expected[] = {{"EARLIER", 0, 0},
                    {"ID", TYPE_NUMERIC, 8},
                    {"NAME", TYPE_VARCHAR, 62},
                    {"HIRED", TYPE_DATE, 8},
                    {"NOTES", TYPE_TEXT, static_cast<int>(sizeof(void*))}};
    for (unsigned int i = 0; i < 5; ++i) {
        EXPECT_EQ(Text(columns.Get(i)->name), expected[i].name);
        EXPECT_EQ(columns.Get(i)->type, expected[i].type) << expected[i].name;
        EXPECT_EQ(columns.Get(i)->size, expected[i].size) << expected[i].name;
    }
    EXPECT_EQ(Texts(oci).back(), "SELECT * FROM Employee WHERE 0=1");

    // The entry went back: the one connection of the pool is free again.
    VDataSource::StmtPtr s = source->CreateStatement();
    s->Execute(String(u"UPDATE T SET A=1 WHERE 1=1"));
    s->CommitAndRelease();

    // A failure releases the entry as well.
    oci.FailStatement(u"SELECT * FROM Missing",
                      OracleError(u"ORA-00942: table or view does not exist"));
    Raised r = Catch([&] { source->GetColumns(String(u"Missing"), columns); });
    EXPECT_EQ(r.code, 150);
    s->Execute(String(u"UPDATE T SET A=1 WHERE 1=1"));
    s->CommitAndRelease();
}

class OracleProcViewTest : public OracleTest {
protected:
    void SetUp() override {
        Connect(1);
        s = ReadyStatement();
    }
    void OrderBy(const std::u16string& clause) {
        Result r;
        r.query = true;
        r.columns = {{OCI::SQLT_CHR, 2000, u"CLAUSE", 1}};
        r.rows = {{Value::Str(clause)}};
        oci.Answer(u"SELECT Clause FROM ProcViewOrderBys", r);
    }
    VDataSource::StmtPtr s;
};

TEST_F(OracleProcViewTest, ParametersGoIntoPackageVariablesAndTheClauseIsAppended) {
    OrderBy(u"ORDER BY Name");
    VSQLDatum id = VSQLDatum::VSQLDatumOfType(TYPE_INT);
    id.SetValue(int32_t(12));
    VSQLDatum name = VSQLDatum::VSQLDatumOfType(TYPE_VARCHAR);
    name.SetValue(u"O'Hara");
    DatumRefs refs;
    refs.Append(&id);
    refs.Append(&name);
    s->ExecuteProcView(String(u"vwOpen"), u"UserId\0UserName\0", refs);
    EXPECT_EQ(Texts(oci), (std::vector<std::string>{
                              "SELECT Clause FROM ProcViewOrderBys WHERE UPPER(ViewName) = "
                              "UPPER('vwOpen')",
                              "BEGIN ParamPkg.UserId:=12;ParamPkg.UserName:='O''Hara';END;",
                              "SELECT * FROM vwOpen ORDER BY Name",
                          }));
    s->CommitAndRelease();
}

TEST_F(OracleProcViewTest, WithoutParametersOrOrderRow) {
    DatumRefs none;
    s->ExecuteProcView(String(u"vwAll"), u"", none);
    EXPECT_EQ(Texts(oci), (std::vector<std::string>{
                              "SELECT Clause FROM ProcViewOrderBys WHERE UPPER(ViewName) = "
                              "UPPER('vwAll')",
                              "BEGIN END;",
                              "SELECT * FROM vwAll",
                          }));
    s->CommitAndRelease();
}

TEST_F(OracleProcViewTest, LongClauseIsReadInTwoPieces) {
    std::u16string clause = u"ORDER BY ";
    for (int i = 0; clause.size() < 150; ++i)
        clause += u"Column" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u", ";
    clause += u"Id";
    OrderBy(clause);
    DatumRefs none;
    s->ExecuteProcView(String(u"vwLong"), u"", none);
    EXPECT_EQ(Texts(oci).back(), "SELECT * FROM vwLong " + Narrow(clause));
    s->CommitAndRelease();
}

} // namespace
