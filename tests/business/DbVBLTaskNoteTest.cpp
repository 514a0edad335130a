// A user's task note on both products: made, found again by its key and written back, each
// save one transaction that joins the caller's.
#include "base/VTsException.h"
#include "business/BusinessDbFixture.h"
#include "business/projects/VBLTaskNote.h"
#include "data/Row.h"
#include "data/VSQLTransaction.h"

#include <gtest/gtest.h>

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
        note.Fields().GetField(u"Subject").FromText(subject);
        note.Fields().GetField(u"Body").FromText(u"body");
    }

    const sql_datetime made{2026, 3, 16, 9, 30, 0};
};

TEST_P(DbVBLTaskNote, ANoteIsFoundByTaskUserAndMomentAndWrittenBack) {
    VBLTaskNote added(db);
    added.StartNew(Ref(3), made);
    added.Fields().GetField(u"TaskId") = Ref(101);
    Write(added, u"Kickoff");
    added.Save();
    EXPECT_EQ(1, Notes(u"TaskId = 101 AND UserId = 3 AND Subject = 'Kickoff'"));

    VBLTaskNote found(db);
    found.Find(Ref(101), Ref(3), At(made));
    EXPECT_EQ(u"Kickoff",
              std::u16string(found.Fields().GetField(u"Subject").ValueString().GetView()));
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
        added.Fields().GetField(u"TaskId") = Ref(101);
        Write(added, u"Kickoff");
        added.Save();
        // No commit: the outer scope rolls the note back.
    }
    EXPECT_EQ(0, Sql(u"SELECT COUNT(*) FROM TaskNote"));
}

INSTANTIATE_BUSINESS_DB(DbVBLTaskNote);
