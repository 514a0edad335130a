// The Oracle data source over the stand-in client library, with the clock and the replay pause
// under the test's control.
#pragma once

#include "OracleStandIn.h"
#include "data/sources/VDSException.h"
#include "data/sources/VOCIDataSource.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class StandInSource : public VOCIDataSource {
public:
    StandInSource() : VOCIDataSource(OracleStandIn::StandIn::Table()) {}

    time_t now = 1000000;
    std::vector<unsigned int> pauses;

protected:
    time_t CurrentTime() override { return now; }
    void Pause(unsigned int milliseconds) override { pauses.push_back(milliseconds); }
};

// What a data-source exception carried.
struct Raised {
    bool raised = false;
    bool soft = false;
    int code = -1;
    std::string message;
};

inline std::string Text(const Vantrel::String& text) {
    return OracleStandIn::Narrow(std::u16string(text.GetText()));
}

inline Raised Catch(const std::function<void()>& action) {
    Raised r;
    try {
        action();
    } catch (const Vantrel::Database::VDSException& e) {
        r.raised = true;
        r.soft = e.IsSoft();
        r.code = e.GetCode();
        r.message = Text(e.GetMessage());
    }
    return r;
}

class OracleTest : public ::testing::Test {
protected:
    OracleStandIn::StandIn oci; // outlives the data source
    std::unique_ptr<StandInSource> source = std::make_unique<StandInSource>();

    void Connect(int poolSize = 1) {
        source->Connect(u"SERVICE=orcl;UID=scott;PWD=tiger", poolSize);
    }
    // Connected, with the first statement's session set-up already done.
    VDataSource::StmtPtr ReadyStatement() {
        VDataSource::StmtPtr statement = source->CreateStatement();
        statement->GetColumnCount(); // takes the connection and runs the set-up
        oci.ClearRecords();
        return statement;
    }
    static OracleStandIn::Failure OracleError(const std::u16string& text, int times = 1) {
        OracleStandIn::Failure f;
        f.records = {text};
        f.times = times;
        return f;
    }
};
