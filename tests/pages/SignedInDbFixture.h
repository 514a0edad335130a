// Fixtures of the database tests that run on a new company of either product: the rows a test
// adds, a started context, and (SignedInDbTest) a stand-in page worker signed in as a user.
#pragma once

#include "app/AppTestSupport.h"

#include <cstdint>
#include <memory>

class StartedDbTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (IsSkipped())
            return;
        AddRows();
        Start();
    }
    // The test's own rows, added before the context starts.
    virtual void AddRows() {}
};

// Host is a stand-in page worker constructed on (context, database, user Id).
template <class Host>
class SignedInDbTest : public StartedDbTest {
protected:
    void SetUp() override {
        StartedDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        host = std::make_unique<Host>(context.get(), db, userId);
    }
    void TearDown() override {
        host.reset();
        StartedDbTest::TearDown();
    }

    // Who the worker is signed in as; set it in the test's constructor.
    uint32_t userId = 3;
    std::unique_ptr<Host> host;
};
