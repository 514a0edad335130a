// Task roll-ups: actual hours added up the tree (also by many threads at once), estimates
// rolled up in the base currency, closed counts following the closing and reopening of tasks.
#include "business/RefusalCheck.h"
#include "business/TaskDbFixture.h"
#include "business/projects/VBLTaskHours.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Books hours, sets estimates and closes tasks in small trees, then reads the columns of the tasks
// and their relatives back. Hours and closed flags reach the related rows with the call or save
// itself: booked hours travel up to the root, a closed flag travels down to the descendants.
// Estimates differ: in these cases their rolled-up columns stay as they were until UpdateRollUp is
// called on the root. One case books from several threads, held at a common start so that their
// additions compete for the same rows.
class DbVBLTaskRollUp : public TaskDb {};

TEST_P(DbVBLTaskRollUp, HoursGoToTheTaskAndTheRolledUpHoursOfEveryAncestor) {
    const uint32_t root = AddRoot(u"Harbour");
    const uint32_t build = AddTask(root, u"Build");
    const uint32_t walls = AddTask(build, u"Walls");
    VBLTask task(db, Ref(walls));
    task.AddActualHours(N(6.5));
    // A negative amount takes hours back: 6.5 - 1.5 leaves 5, in the object as well as in the row.
    task.AddActualHours(N(-1.5));
    EXPECT_EQ(5.0, task.GetActualHours().ValueNumeric().Value());
    EXPECT_EQ(5.0, task.GetActualHoursRolledUp().ValueNumeric().Value());
    EXPECT_EQ(5.0, Hours(walls, u"ActualHours"));
    EXPECT_EQ(5.0, Hours(walls, u"ActualHours_RU"));
    for (uint32_t above : {build, root}) {
        EXPECT_EQ(0.0, Hours(above, u"ActualHours"));
        EXPECT_EQ(5.0, Hours(above, u"ActualHours_RU"));
    }
    // Hours booked in the middle of the tree add to those from below: Build has 2 of its own and 5
    // from Walls, so 7 rolled up, and the root follows.
    VBLTask(db, Ref(build)).AddActualHours(N(2));
    EXPECT_EQ(2.0, Hours(build, u"ActualHours"));
    EXPECT_EQ(7.0, Hours(build, u"ActualHours_RU"));
    EXPECT_EQ(7.0, Hours(root, u"ActualHours_RU"));
}

TEST_P(DbVBLTaskRollUp, AddingHoursToAMissingTask) {
    // Nothing is read for zero hours.
    VBLTask(db, Ref(999)).AddActualHours(N(0));
    const uint32_t walls = AddTask(AddRoot(u"Harbour"), u"Walls");
    VBLTask task(db, Ref(walls));
    // Loaded before the row is deleted, so the object still holds a task that the table no longer
    // has; the booking itself has to notice that.
    task.LoadTask();
    Sql(u"DELETE FROM Task WHERE Id = " + Decimal(walls));
    ExpectRefused([&] { task.AddActualHours(N(3)); }, 602,
                  u"VBLTask::AddActualHours - Task does not exist.");
}

// The hours of many tasks at once: each task takes its own, each ancestor the sum of those
// below it, opposite amounts cancelling; a task that is gone refuses the whole call.
TEST_P(DbVBLTaskRollUp, HoursOfManyTasksAddUpOnceOnEachTaskAndAncestor) {
    const uint32_t root = AddRoot(u"Harbour");
    const uint32_t build = AddTask(root, u"Build");
    const uint32_t walls = AddTask(build, u"Walls");
    const uint32_t roof = AddTask(build, u"Roof");
    const uint32_t paint = AddTask(root, u"Paint");
    // Build rolls up 2 + 3 + 0.5 = 5.5, and the root adds Paint's -1 to that for 4.5.
    AddActualHoursOfTasks(db, {{walls, 2}, {roof, 3}, {build, 0.5}, {paint, -1}});
    // These two cancel out at Build, so Build and the root keep 5.5 and 4.5 while Walls and Roof
    // change.
    AddActualHoursOfTasks(db, {{walls, 1.25}, {roof, -1.25}});
    struct Expected {
        uint32_t task;
        double own;
        double rolledUp;
    };
    const Expected figures[] = {{walls, 3.25, 3.25},
                                {roof, 1.75, 1.75},
                                {build, 0.5, 5.5},
                                {paint, -1, -1},
                                {root, 0, 4.5}};
    for (const Expected& expected : figures) {
        EXPECT_EQ(expected.own, Hours(expected.task, u"ActualHours")) << expected.task;
        EXPECT_EQ(expected.rolledUp, Hours(expected.task, u"ActualHours_RU")) << expected.task;
    }

    // Walls exists and could take its hour, but the missing task 999 must keep that from being
    // stored: the figures below are those from before the call.
    EXPECT_THROW(AddActualHoursOfTasks(db, {{walls, 1}, {999, 2}}), VBLObjectSoftException);
    EXPECT_EQ(3.25, Hours(walls, u"ActualHours"));
    EXPECT_EQ(4.5, Hours(root, u"ActualHours_RU"));
}

// Eight timesheet saves book hours on one task at the same moment, each through its own
// connection; every addition counts.
TEST_P(DbVBLTaskRollUp, HoursFromEightThreadsAtOnceAddUpExactly) {
    const uint32_t root = AddRoot(u"Harbour");
    const uint32_t build = AddTask(root, u"Build");
    const uint32_t walls = AddTask(build, u"Walls");
    constexpr int threads = 8;
    constexpr int additions = 25;

    std::mutex mutex;
    std::condition_variable changed;
    int ready = 0;
    bool go = false;
    // One slot for each thread, so no lock is needed to write it; the slots are read only after
    // the threads are joined.
    std::vector<std::string> failures(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            ISQLDatabase* own = proxies[t].get();
            {
                std::unique_lock<std::mutex> lock(mutex);
                ++ready;
                // The main thread and the waiting workers share one condition variable, so all are
                // woken; a single wake-up could go to another worker and leave the main thread
                // asleep.
                changed.notify_all();
                changed.wait(lock, [&] { return go; });
            }
            try {
                for (int i = 0; i < additions; ++i) {
                    // A new object for each addition, so no thread carries figures over from its
                    // previous round.
                    VBLTask task(own, Ref(walls));
                    task.AddActualHours(N(1.25));
                }
            } catch (const VException& e) {
                failures[t] = Narrow(e.GetMessage());
            }
        });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return ready == threads; });
        // Set under the mutex, so that no worker can miss it between testing the flag and going to
        // sleep.
        go = true;
    }
    changed.notify_all();
    for (std::thread& worker : workers)
        worker.join();
    for (const std::string& failure : failures)
        EXPECT_EQ("", failure);

    // 8 * 25 * 1.25 = 250. The amount and its sums are exact in binary, so comparing doubles for
    // equality is sound here.
    const double total = threads * additions * 1.25;
    EXPECT_EQ(total, Hours(walls, u"ActualHours"));
    EXPECT_EQ(total, Hours(walls, u"ActualHours_RU"));
    EXPECT_EQ(total, Hours(build, u"ActualHours_RU"));
    EXPECT_EQ(total, Hours(root, u"ActualHours_RU"));
    EXPECT_EQ(0.0, Hours(build, u"ActualHours"));
}

TEST_P(DbVBLTaskRollUp, EstimatesRollUpInTheBaseCurrency) {
    const uint32_t root = AddRoot(u"Harbour");
    const uint32_t build = AddTask(root, u"Build");
    const uint32_t walls = AddTask(build, u"Walls");
    const uint32_t roof = AddTask(build, u"Roof");
    struct Estimate {
        uint32_t task;
        double hours;
        double cost;
        bool euros;
        double expenses;
    };
    for (const Estimate& e : std::vector<Estimate>{{root, 1, 10, false, 0},
                                                   {build, 10, 100, false, 5},
                                                   {walls, 5, 50, true, 1},
                                                   {roof, 7, 30, false, 2}}) {
        VBLTask task(db, Ref(e.task));
        task.SetEstimatedHours(N(e.hours));
        task.SetEstimatedCost(e.euros ? VBLMoney(*euro, M(e.cost)) : VBLMoney(db, M(e.cost)));
        task.SetEstimatedExpenses(VBLMoney(db, M(e.expenses)));
        task.Save();
    }
    // Build gets 10 + 5 + 7 = 22 hours, 100 + 100 + 30 = 230 in cost and 5 + 1 + 2 = 8 in
    // expenses; the root adds its own 1, 10 and 0.
    VBLTask(db, Ref(root)).UpdateRollUp();

    // Fifty euros are a hundred dollars.
    struct Expected {
        uint32_t task;
        double hours;
        double cost;
        double expenses;
    };
    for (const Expected& e : std::vector<Expected>{
             {walls, 5, 100, 1}, {roof, 7, 30, 2}, {build, 22, 230, 8}, {root, 23, 240, 8}}) {
        EXPECT_EQ(e.hours, Hours(e.task, u"EstimatedHours_RU")) << e.task;
        EXPECT_EQ(e.cost, Hours(e.task, u"EstimatedCost_RU")) << e.task;
        EXPECT_EQ(e.expenses, Hours(e.task, u"EstimatedExpenses_RU")) << e.task;
        // The rolled-up cost is in dollars even on Walls, whose own estimate is in euros.
        EXPECT_EQ(dollar->GetId().Value(), Column(e.task, u"EstimatedCostCurrencyId_RU").Value());
    }
    // An ordinary save leaves the roll-ups alone; a second roll-up finds them right.
    VBLTask task(db, Ref(build));
    task.SetEstimatedHours(N(11));
    task.Save();
    EXPECT_EQ(22.0, Hours(build, u"EstimatedHours_RU"));
    // Build now counts 11 + 5 + 7 = 23. The old 22 is replaced, not added to, and Walls stays at
    // 5.
    VBLTask(db, Ref(root)).UpdateRollUp();
    EXPECT_EQ(23.0, Hours(build, u"EstimatedHours_RU"));
    EXPECT_EQ(24.0, Hours(root, u"EstimatedHours_RU"));
    EXPECT_EQ(5.0, Hours(walls, u"EstimatedHours_RU"));
}

TEST_P(DbVBLTaskRollUp, ANullEstimateEndsTheRollUpWithNothingWritten) {
    const uint32_t root = AddRoot(u"Harbour");
    const uint32_t walls = AddTask(root, u"Walls");
    const uint32_t roof = AddTask(root, u"Roof");
    VBLTask task(db, Ref(walls));
    task.SetEstimatedHours(N(5));
    task.Save();
    // Written by SQL directly, past the task object, to put a null among the estimates to be
    // summed.
    Sql(u"UPDATE Task SET EstimatedHours = NULL WHERE Id = " + Decimal(roof));
    EXPECT_ANY_THROW(VBLTask(db, Ref(root)).UpdateRollUp());
    // Walls has a good estimate of 5, but its rolled-up column must still hold the 0 from before
    // the failed call.
    EXPECT_EQ(0.0, Hours(walls, u"EstimatedHours_RU"));
}

TEST_P(DbVBLTaskRollUp, ClosedCountsFollowClosingAndReopening) {
    const uint32_t root = AddRoot(u"Harbour");
    const uint32_t a = AddTask(root, u"A");
    const uint32_t b = AddTask(a, u"B");
    const uint32_t c = AddTask(b, u"C");
    // A task's ClosedCount is the number of closed tasks on the way from the root down to it,
    // itself included. The order here is root, A, B, C.
    const auto counts = [&] {
        return std::vector<int>{Int(root, u"ClosedCount"), Int(a, u"ClosedCount"),
                                Int(b, u"ClosedCount"), Int(c, u"ClosedCount")};
    };
    const auto close = [&](uint32_t id, bool closed) {
        VBLTask task(db, Ref(id));
        task.SetClosed(closed);
        task.Save();
    };
    close(a, true);
    EXPECT_EQ((std::vector<int>{0, 1, 1, 1}), counts());
    // C now counts A and itself, hence 2; nothing lies below it, so no other count moves.
    close(c, true);
    EXPECT_EQ((std::vector<int>{0, 1, 1, 2}), counts());
    EXPECT_TRUE(VBLTask(db, Ref(a)).IsClosed());
    // B is open itself but lies below the closed A, which is what tells IsClosed and
    // IsEffectivelyClosed apart.
    EXPECT_FALSE(VBLTask(db, Ref(b)).IsClosed());
    EXPECT_TRUE(VBLTask(db, Ref(b)).IsEffectivelyClosed());
    EXPECT_TRUE(VBLTask(db, Ref(c)).IsClosed());

    // A flag set and set back before the save changes no count, either way round.
    for (uint32_t id : {b, a}) {
        VBLTask task(db, Ref(id));
        const bool was = task.IsClosed();
        task.SetClosed(!was);
        task.SetClosed(was);
        // A real change, so that the save has something to write although the flag ends as it
        // began.
        task.SetDescription(u"touched");
        task.Save();
        EXPECT_EQ((std::vector<int>{0, 1, 1, 2}), counts()) << id;
    }

    // A new task below a closed one starts with its parent's count.
    const uint32_t d = AddTask(b, u"D");
    EXPECT_EQ(1, Int(d, u"ClosedCount"));

    // Reopening A takes one off A and its descendants, D included; C keeps 1 because it is closed
    // itself.
    close(a, false);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 1}), counts());
    EXPECT_EQ(0, Int(d, u"ClosedCount"));
    // Closing the root adds one to the whole tree, so C is back at 2, now for the root and itself.
    close(root, true);
    EXPECT_EQ((std::vector<int>{1, 1, 1, 2}), counts());
    EXPECT_TRUE(VBLTask(db, Ref(root)).IsClosed());

    VBLTask fresh(db);
    ExpectRefused([&] { fresh.UpdateClosedCount(); }, 602,
                  u"VBLTask::UpdateClosedCount - Object is null.");
}

INSTANTIATE_BUSINESS_DB(DbVBLTaskRollUp);
