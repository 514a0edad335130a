// A stand-in for the Oracle client library: an entry-point table whose calls record what they
// were asked and answer from a script (result rows, failures with Oracle error texts, a server
// that went away). Only one stand-in is active at a time; it is the one constructed last.
#pragma once

#include "data/sources/VOCIEntryPoints.h"

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace OracleStandIn {

// A described result column.
struct Column {
    uint16_t type = OCI::SQLT_CHR; // Oracle column type
    uint16_t size = 0;             // OCI_ATTR_DATA_SIZE
    std::u16string name;
    uint8_t form = OCI::SQLCS_IMPLICIT;
};

// One value of a result row.
struct Value {
    enum Kind { Null, Text, Number, Date, Lob } kind = Null;
    std::u16string text;
    double number = 0;
    std::array<uint8_t, 7> date{};

    static Value Nothing() { return Value(); }
    static Value Str(std::u16string t) {
        Value v;
        v.kind = Text;
        v.text = std::move(t);
        return v;
    }
    static Value Num(double n) {
        Value v;
        v.kind = Number;
        v.number = n;
        return v;
    }
    // The 7-byte Oracle form: century + 100, year of century + 100, month, day, hour + 1,
    // minute + 1, second + 1.
    static Value When(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        Value v;
        v.kind = Date;
        v.date = {static_cast<uint8_t>(y / 100 + 100),
                  static_cast<uint8_t>(y % 100 + 100),
                  static_cast<uint8_t>(mo),
                  static_cast<uint8_t>(d),
                  static_cast<uint8_t>(h + 1),
                  static_cast<uint8_t>(mi + 1),
                  static_cast<uint8_t>(s + 1)};
        return v;
    }
    static Value Clob(std::u16string t) {
        Value v;
        v.kind = Lob;
        v.text = std::move(t);
        return v;
    }
};

// What executing a statement answers.
struct Result {
    bool query = false;
    std::vector<Column> columns;
    std::vector<std::vector<Value>> rows;
    uint32_t rowCount = 0; // rows affected by a statement that is not a query
};

// A failing call: the return code and, for OCI_ERROR, the error records it leaves.
struct Failure {
    OCI::sword status = OCI::OCI_ERROR;
    std::vector<std::u16string> records;
    int times = 1; // how many calls fail; -1 for all of them
};

// One executed statement.
struct Execution {
    std::u16string text;
    uint32_t iterations = 0;
};

class StandIn {
public:
    StandIn();
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    // The entry points, every one bound to the active stand-in.
    static VOCIEntryPoints Table();

    // --- Script ---
    // Statements whose text begins with the prefix answer the result (the longest prefix
    // wins); others are plain statements, queries when they begin with "SELECT".
    void Answer(const std::u16string& prefix, const Result& result);
    // Executing statements that begin with the prefix fails.
    void FailStatement(const std::u16string& prefix, const Failure& failure);
    // The named entry point fails ("OCITransRollback", "OCIServerAttach" ...).
    void FailCall(const std::string& call, const Failure& failure);
    void ClearFailures();

    // --- Observation ---
    std::vector<std::string> calls;    // entry-point names in call order
    std::vector<Execution> executions; // statements executed
    std::vector<std::u16string> attachedServices;
    std::vector<std::u16string> userNames;
    std::vector<std::u16string> passwords;
    std::vector<uint32_t> envModes;
    std::vector<uint32_t> credentials;
    // Define attributes set: attribute number -> values, in order.
    std::map<uint32_t, std::vector<uint32_t>> defineAttributes;
    std::vector<uint16_t> defineTypes;
    // (amount, offset, buffer length, character set) of each LOB read.
    std::vector<std::array<uint32_t, 4>> lobReads;
    int terminated = 0;

    int Count(const std::string& call) const;
    std::vector<std::u16string> ExecutedTexts() const;
    // Handles and descriptors allocated and not freed yet.
    size_t LiveHandles() const { return m_live.size(); }
    void ClearRecords();

    // --- Entry points (called through the table) ---
    struct Handle;
    OCI::sword Call(const char* name, Handle* error);
    Handle* NewHandle(uint32_t type, Handle* parent);
    void FreeHandle(Handle* handle);
    bool IsLive(const void* handle) const {
        return m_live.count(static_cast<const Handle*>(handle));
    }
    const Result* FindResult(const std::u16string& text) const;
    Failure* FindStatementFailure(const std::u16string& text);
    void Fill(Handle& statement);

    std::recursive_mutex mutex;

private:
    std::map<std::u16string, Result> m_results;
    std::vector<std::pair<std::u16string, Failure>> m_statementFailures;
    std::map<std::string, Failure> m_callFailures;
    std::set<const Handle*> m_live;
};

// The active stand-in.
StandIn& Current();

// Text helpers for assertions.
std::string Narrow(const std::u16string& text);

} // namespace OracleStandIn
