// A user's task note on both products: made, found again by its key and written back, each
// save one transaction that joins the caller's.
#include "base/VTsException.h"
#include "business/BusinessDbFixture.h"
#include "business/projects/VBLTaskNote.h"
#include "data/Row.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

class DbVBLTaskNote : public BusinessDb {
protected:
    static VSQLDatum Ref(uint32_t id) { return VSQLReference::VSQLReferenceFromValue(id); }
    static VSQLDatum At(const sql_datetime& moment) {
        VSQLDatum datum = VSQLDatum::VSQLDatumOfType(TYPE_DATETIME);
        datum.SetValue(moment);
        return datum;
    }
    long long Notes(const std::u16string& where) {
        return Sql(u"SELECT COUNT(*) FROM TaskNote WHERE " + where);
    }
    void Write(VBLTaskNote& note, const char16_t* subject) {
        note.Column(u"Subject").FromText(subject);
        note.Column(u"Body").FromText(u"body");
    }

    // "hh:mm:ss" of a moment of the test's day, 16 March 2026; "other day" else.
    static std::string Seconds(const VSQLDatum& moment) {
        const sql_datetime at = moment.ValueDateTime();
        if (at.Date() != sql_date(2026, 3, 16))
            return "other day";
        char text[32];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", at.Hour(), at.Minute(), at.Second());
        return text;
    }

    const sql_datetime made{2026, 3, 16, 9, 30, 0};
};

TEST_P(DbVBLTaskNote, ANoteIsFoundByTaskUserAndMomentAndWrittenBack) {
    VBLTaskNote added(db);
    added.StartNew(Ref(3), made);
    added.Column(u"TaskId") = Ref(101);
    Write(added, u"Kickoff");
    added.Save();
    EXPECT_EQ(1, Notes(u"TaskId = 101 AND UserId = 3 AND Subject = 'Kickoff'"));

    VBLTaskNote found(db);
    found.Find(Ref(101), Ref(3), At(made));
    EXPECT_EQ(u"Kickoff", std::u16string(found.Column(u"Subject").ValueString().GetView()));
    Write(found, u"Changed");
    found.Save();
    EXPECT_EQ(1, Notes(u"Subject = 'Changed'"));
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM TaskNote"));

    const VSQLDatum none = VSQLReference(SQL_NULLABLE);
    const struct {
        VSQLDatum task, user, at;
    } missing[] = {{Ref(101), Ref(4), At(made)},
                   {Ref(101), Ref(3), At(sql_datetime(2026, 3, 16, 9, 31, 0))},
                   {none, Ref(3), At(made)}};
    for (const auto& key : missing) {
        VBLTaskNote note(db);
        try {
            note.Find(key.task, key.user, key.at);
            ADD_FAILURE() << "found a note that is not there";
        } catch (const VTsHardException& error) {
            EXPECT_EQ(555, error.GetCode());
        }
    }
}

TEST_P(DbVBLTaskNote, ASaveJoinsTheCallersTransaction) {
    {
        VSQLTransaction outer(db);
        VBLTaskNote added(db);
        added.StartNew(Ref(3), made);
        added.Column(u"TaskId") = Ref(101);
        Write(added, u"Kickoff");
        added.Save();
        // No commit: the outer scope rolls the note back.
    }
    EXPECT_EQ(0, Sql(u"SELECT COUNT(*) FROM TaskNote"));
}

// The moment is part of a note's key: a note made in a second that a note of its user on its
// task already holds takes the next free second, so that none is lost and they keep their order.
TEST_P(DbVBLTaskNote, NotesMadeInOneSecondAreAllKeptInTheOrderTheyWereWritten) {
    const auto add = [&](uint32_t task, uint32_t user, const char16_t* subject) {
        VBLTaskNote note(db);
        note.StartNew(Ref(user), made);
        note.Column(u"TaskId") = Ref(task);
        Write(note, subject);
        note.Save();
    };
    // A second already taken a little later (a note made then) is stepped over too.
    Sql(u"INSERT INTO TaskNote (TaskId, UserId, NoteDate, Subject, Body) VALUES (101, 3, "
        u"'2026-03-16 09:30:02', 'Later', 'body')");
    for (const char16_t* subject : {u"First", u"Second", u"Third"})
        add(101, 3, subject);
    // Another user's note, and a note on another task, keep the moment.
    add(101, 4, u"Other user");
    add(102, 3, u"Other task");

    VSQLRowSet notes(db, u"TaskNote");
    notes.Select(WhereAnd(WhereEqual(u"TaskId", Ref(101)), WhereEqual(u"UserId", Ref(3))));
    std::map<std::string, std::u16string> bySecond;
    for (int i = 0; i < notes.GetRowCount(); ++i)
        bySecond[Seconds(notes.GetRow(i).GetField(u"NoteDate"))] =
            std::u16string(notes.GetRow(i).GetField(u"Subject").ValueString().GetView());
    const std::map<std::string, std::u16string> expected = {{"09:30:00", u"First"},
                                                            {"09:30:01", u"Second"},
                                                            {"09:30:02", u"Later"},
                                                            {"09:30:03", u"Third"}};
    EXPECT_EQ(bySecond, expected);
    EXPECT_EQ(1, Notes(u"TaskId = 101 AND UserId = 4 AND Subject = 'Other user'"));
    EXPECT_EQ(1, Notes(u"TaskId = 102 AND UserId = 3 AND Subject = 'Other task'"));

    // Each is found again by its own key.
    VBLTaskNote found(db);
    found.Find(Ref(101), Ref(3), At(sql_datetime(2026, 3, 16, 9, 30, 3)));
    EXPECT_EQ(u"Third", std::u16string(found.Column(u"Subject").ValueString().GetView()));
}

// Another writer's note of the same moment, not yet committed when this one looks: the insert
// waits for it, finds the second taken and takes the next.
TEST_P(DbVBLTaskNote, ANoteOfTheSameMomentFromAnotherWriterSendsASaveToTheNextSecond) {
    if (GetParam() != Product::PostgreSQL)
        GTEST_SKIP() << "a request waiting for a row is seen in PostgreSQL's activity only";
    ISQLDatabase* other = proxies[1].get();
    auto held = std::make_unique<VSQLTransaction>(other);
    VBLTaskNote theirs(other);
    theirs.StartNew(Ref(3), made);
    theirs.Column(u"TaskId") = Ref(101);
    Write(theirs, u"Theirs");
    theirs.Save();

    RunUntilItWaitsThenCommit(std::move(held), [&] {
        VBLTaskNote mine(db);
        mine.StartNew(Ref(3), made);
        mine.Column(u"TaskId") = Ref(101);
        Write(mine, u"Mine");
        mine.Save();
    });
    EXPECT_EQ(1, Notes(u"Subject = 'Theirs' AND NoteDate = '2026-03-16 09:30:00'"));
    EXPECT_EQ(1, Notes(u"Subject = 'Mine' AND NoteDate = '2026-03-16 09:30:01'"));
}

INSTANTIATE_BUSINESS_DB(DbVBLTaskNote);
