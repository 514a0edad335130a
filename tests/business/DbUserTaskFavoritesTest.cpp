// A user's favourite tasks: loaded latest first and cut to the "NumberOfTasks" preference,
// moved to the front when picked again, and written back with one second between entries.
#include "business/ApprovalDbFixture.h"
#include "business/timesheet/VBLUserTaskFavorites.h"

#include <string>
#include <vector>

class DbUserTaskFavorites : public ApprovalDb {
protected:
    void SetUp() override {
        ApprovalDb::SetUp();
        if (!company)
            return;
        user.emplace(MakeUser(u"Owner"));
    }
    std::u16string UserId() { return Decimal(user->GetIdValue()); }
    void Limit(const char16_t* value) {
        Sql(u"INSERT INTO UserPreferences (UserId, Name, PreferenceValue) VALUES (" + UserId() +
            u", 'NumberOfTasks', '" + value + u"')");
    }
    // A stored favourite of task Id on 1 March at the minute given.
    void Stored(int task, int minute) {
        Sql(u"INSERT INTO UserTaskFavorites (UserId, TaskId, SavedOn) VALUES (" + UserId() + u", " +
            Decimal(task) + u", '2026-03-01 10:" + (minute < 10 ? u"0" : u"") + Decimal(minute) +
            u":00')");
    }
    static std::vector<uint32_t> Ids(VBLUserTaskFavorites& favourites) {
        std::vector<uint32_t> ids;
        for (unsigned int i = 0; i < favourites.GetCount(); ++i)
            ids.push_back(favourites.GetObject(i).GetId().Value());
        return ids;
    }
    VBLTask Task(uint32_t id) { return VBLTask(db, Ref(id)); }
    // The stored favourites, oldest first, as "task@hh:mm:ss".
    std::vector<std::string> StoredRows() {
        VSQLRowSet rows(proxies[1].get(), u"UserTaskFavorites");
        const VSQLSortOrder bySaved =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"SavedOn")});
        rows.Select(WhereEqual(u"UserId", user->GetId()), &bySaved);
        std::vector<std::string> out;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const sql_datetime at = rows.GetRow(i).GetField(u"SavedOn").ValueDateTime();
            out.push_back(std::to_string(rows.GetRow(i).GetField(u"TaskId").Value()) + "@" +
                          std::to_string(at.hour) + ":" + std::to_string(at.minute) + ":" +
                          std::to_string(at.second));
        }
        return out;
    }
    std::optional<VBLUser> user;
};

TEST_P(DbUserTaskFavorites, LoadsTheLatestFirstCutToTheLimit) {
    for (int task = 1; task <= 8; ++task)
        Stored(task, task);
    Stored(9, 30); // the latest of all
    struct Case {
        const char16_t* limit; // null: no preference
        std::vector<uint32_t> ids;
    };
    const Case cases[] = {
        {nullptr, {}}, {u"5", {9, 8, 7, 6, 5}}, {u"-1", {9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {u"0", {}},    {u"2 tasks", {9, 8}},    {u"many", {}},
    };
    for (const Case& c : cases) {
        Sql(u"DELETE FROM UserPreferences");
        if (c.limit)
            Limit(c.limit);
        VBLUserTaskFavorites favourites(*user);
        EXPECT_EQ(Ids(favourites), c.ids) << (c.limit ? "with a limit" : "without a limit");
    }
}

TEST_P(DbUserTaskFavorites, PickingMovesToTheFrontAndDropsTheOldest) {
    Limit(u"3");
    Stored(1, 1);
    Stored(2, 2);
    Stored(3, 3);
    VBLUserTaskFavorites favourites(*user);
    ASSERT_EQ(Ids(favourites), (std::vector<uint32_t>{3, 2, 1}));
    favourites.AddTask(Task(1)); // third in a full list: moves, nothing dropped
    EXPECT_EQ(Ids(favourites), (std::vector<uint32_t>{1, 3, 2}));
    favourites.AddTask(Task(9)); // new in a full list: the last goes
    EXPECT_EQ(Ids(favourites), (std::vector<uint32_t>{9, 1, 3}));
    // A task without Id cannot be placed; the list stays.
    EXPECT_ANY_THROW(favourites.AddTask(VBLTask(db)));
    EXPECT_EQ(Ids(favourites), (std::vector<uint32_t>{9, 1, 3}));
    EXPECT_ANY_THROW(favourites.GetObject(3));
}

TEST_P(DbUserTaskFavorites, SavesOneSecondApartAndLoadsBackInOrder) {
    Limit(u"5");
    Stored(4, 1);
    clock.Set(sql_datetime(2026, 3, 16, 10, 0, 0));
    VBLUserTaskFavorites favourites(*user);
    favourites.AddTask(Task(7));
    favourites.AddTask(Task(5));
    favourites.Save();
    // The first of the list is the latest; the stored row of task 4 is replaced.
    EXPECT_EQ(StoredRows(), (std::vector<std::string>{"4@10:0:0", "7@10:0:1", "5@10:0:2"}));
    VBLUserTaskFavorites again(*user);
    EXPECT_EQ(Ids(again), (std::vector<uint32_t>{5, 7, 4}));

    // Without the preference the list is empty, and saving it clears the stored ones.
    Sql(u"DELETE FROM UserPreferences");
    VBLUserTaskFavorites none(*user);
    EXPECT_EQ(none.GetCount(), 0u);
    none.Save();
    EXPECT_TRUE(StoredRows().empty());
}

INSTANTIATE_BUSINESS_DB(DbUserTaskFavorites);
