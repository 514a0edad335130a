// Two approvers acting on one sheet at the same moment, each through a connection of its own:
// the actions run one after the other, the later one sees what the earlier one left, and
// nothing is lost or written twice.
#include "business/ApprovalDbFixture.h"

#include <latch>
#include <thread>
#include <tuple>

class DbApprovalConcurrency : public ApprovalDb {
protected:
    struct Outcome {
        int code = 0; // 0: done
        std::u16string message;
    };

    // An owner and a path of two first nodes, one for A and one for B: both are asked at once.
    std::tuple<VBLUser, VBLUser, VBLUser, VSQLDatum> TwoFirstNodes() {
        const VBLUser owner = MakeUser(u"Owner");
        const VBLUser a = MakeUser(u"A");
        const VBLUser b = MakeUser(u"B");
        const VSQLDatum path = MakePath({{1, MakeType(VBLApproverType::NAMED_USER, u"A", &a)},
                                         {2, MakeType(VBLApproverType::NAMED_USER, u"B", &b)}},
                                        {});
        return {owner, a, b, path};
    }

    // Both act at once on their own sheet objects and connections (slots 2 and 3).
    std::pair<Outcome, Outcome> AtOnce(const VSQLDatum& sheetId, const VBLUser& owner,
                                       const char* first, const VBLUser& firstUser,
                                       const char* second, const VBLUser& secondUser) {
        std::latch ready(2);
        Outcome outcomes[2];
        auto act = [&](int slot, const char* action, const VBLUser& user, Outcome& outcome) {
            ISQLDatabase* mine = proxies[static_cast<size_t>(slot)].get();
            try {
                TestSheet sheet(mine, sheetId, VBLUser(mine, owner.GetId()));
                const VBLModifyingUser by{VBLUser(mine, user.GetId())};
                const VSQLDatum date = VSQLDateTime::VSQLDateTimeFromValue(VBLClock::Now());
                ready.arrive_and_wait();
                if (std::string(action) == "Approve")
                    sheet.Approve(by, date, u"");
                else
                    sheet.Reject(by, date, u"No");
            } catch (const VException& e) {
                outcome.code = e.GetCode();
                outcome.message = Text(e.GetMessage());
            }
        };
        std::thread one(act, 2, first, std::cref(firstUser), std::ref(outcomes[0]));
        std::thread two(act, 3, second, std::cref(secondUser), std::ref(outcomes[1]));
        one.join();
        two.join();
        return {outcomes[0], outcomes[1]};
    }
};

TEST_P(DbApprovalConcurrency, TwoRejectionsAtOnceOneWins) {
    const auto [owner, a, b, path] = TwoFirstNodes();
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        TestSheet sheet(db, MakePeriod(owner), owner);
        TestPath copy(db, path);
        sheet.Submit(As(owner), Now(), u"", copy);
        const auto [first, second] = AtOnce(sheet.GetSheetId(), owner, "Reject", a, "Reject", b);
        // Exactly one rejection stands; the other finds nothing waiting for its approver.
        EXPECT_EQ(630, first.code + second.code);
        EXPECT_EQ(u"VBLApprovableSheet::Reject- Not waiting for approver.",
                  first.code ? first.message : second.message);
        EXPECT_EQ(3, StoredStatus(sheet.GetSheetId()));
        EXPECT_EQ("1 3", Actions(sheet.GetSheetId()));
        EXPECT_EQ(0, Rows(u"TSApprovalRequest", u"ReportPeriodId", sheet.GetSheetId()));
    }
}

TEST_P(DbApprovalConcurrency, AnApprovalAndARejectionAtOnceStayConsistent) {
    const auto [owner, a, b, path] = TwoFirstNodes();
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        TestSheet sheet(db, MakePeriod(owner), owner);
        TestPath copy(db, path);
        sheet.Submit(As(owner), Now(), u"", copy);
        const auto [approval, rejection] =
            AtOnce(sheet.GetSheetId(), owner, "Approve", a, "Reject", b);
        EXPECT_EQ(0, rejection.code) << Narrow(Vantrel::String(rejection.message.c_str()));
        EXPECT_EQ(3, StoredStatus(sheet.GetSheetId()));
        // Either the approval came first and the rejection followed it, or the rejection
        // ended the cycle and the approval found nothing waiting.
        if (approval.code == 0) {
            EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM TSHistory WHERE Action = 2 AND "
                             u"ReportPeriodId = " +
                             Decimal(sheet.GetSheetId().Value())));
        } else {
            EXPECT_EQ(630, approval.code);
            EXPECT_EQ("1 3", Actions(sheet.GetSheetId()));
        }
        EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM TSHistory WHERE Action = 3 AND ReportPeriodId = " +
                         Decimal(sheet.GetSheetId().Value())));
        EXPECT_EQ(0, Rows(u"TSApprovalRequest", u"ReportPeriodId", sheet.GetSheetId()));
    }
}

INSTANTIATE_BUSINESS_DB(DbApprovalConcurrency);
