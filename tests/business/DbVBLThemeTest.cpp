// Themes with their settings, e-mail notification templates with their contents, and the
// project order of expense sheets, on a live database.
#include "business/BusinessDbFixture.h"
#include "business/BusinessTestValues.h"
#include "business/base/VBLObjectException.h"
#include "business/configuration/VBLEmailNotificationTemplate.h"
#include "business/configuration/VBLTheme.h"
#include "business/people/VBLExpenseProjectOrder.h"

#include <vector>

// Checks that themes, notification templates and expense project orders are stored as set and that
// a change to one record leaves its neighbours alone. Tests write through one object and then
// check with a second object, a row count or StoredSettings. Some rows are inserted or altered by
// plain SQL, to set up records or to change them behind an object that has already read them. A
// new company already has a theme and templates of its own, so the tests filter those rows out or
// delete them first.
class DbVBLTheme : public BusinessDb {
protected:
    // The stored settings of the theme as "name=value;" in name order.
    std::u16string StoredSettings(const VSQLDatum& theme) {
        // Reads the table itself, so the text does not depend on what a theme object holds in
        // memory.
        VSQLRowSet rows(proxies[1].get(), u"ThemeSettings");
        rows.Select(WhereEqual(u"ThemeId", theme));
        // The expected texts list the settings in a fixed order, which the rows would not be sure
        // to have without the sort. A theme with no settings gives an empty text.
        rows.Sort(rows.GetFieldIndex(u"SettingName"));
        std::u16string text;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            text += Text(rows.GetRow(i).GetField(u"SettingName").Format()) + u"=" +
                    Text(rows.GetRow(i).GetField(u"SettingValue").Format()) + u";";
        return text;
    }
    // Stores a template under a chosen Id and returns that Id in the enum form that the template's
    // constructor is given. TimeOfDay is left out of the statement on purpose for the callers: it
    // reads back as null.
    VSQLDatum InsertTemplate(uint32_t id) {
        Sql(u"INSERT INTO EmailNotifyTmplt (Id, NotifyTypeName, Disabled, ReplyTo, "
            u"NotificationOffset, AttachOfflineTS, ReadOnly) VALUES (" +
            Decimal(id) + u", 'Timesheet rejected', 0, 'payroll@example.com', 2, 0, 0)");
        return VSQLEnum::VSQLEnumFromValue(id);
    }
};

TEST_P(DbVBLTheme, ThemesSaveTheirSettingsTogether) {
    VBLTheme theme(db);
    theme.SetName(u"Harbour");
    // The theme has no Id yet at this point, so its settings can reach the table only when Save
    // has stored the theme itself.
    theme.SetSetting(u"Background", u"#003366");
    theme.SetSetting(u"Font", u"serif");
    // Setting a name again replaces its value; only sans-serif is stored, and only once.
    theme.SetSetting(u"Font", u"sans-serif");
    theme.Save();
    ASSERT_FALSE(theme.IsNull());
    EXPECT_EQ(u"Background=#003366;Font=sans-serif;", StoredSettings(theme.GetId()));

    VBLTheme other(db);
    other.Save();
    ASSERT_FALSE(other.IsNull()) << "a new theme is stored by its first save";

    VBLTheme stored(db, theme.GetId());
    EXPECT_EQ(u"Harbour", Text(stored.GetName()));
    // Setting names are found whatever their case, and one that was never set reads as an empty
    // text.
    EXPECT_EQ(u"sans-serif", Text(stored.GetSetting(u"font")));
    EXPECT_EQ(u"", Text(stored.GetSetting(u"Logo")));
    Sql(u"UPDATE ThemeSettings SET SettingValue = 'changed elsewhere' WHERE SettingName = "
        u"'Background'");
    // This object read its settings before the SQL above changed Background. Its save writes back
    // the value it holds, so #003366 replaces 'changed elsewhere'.
    stored.SetSetting(u"Logo", u"anchor.png");
    stored.Save();
    EXPECT_EQ(u"Background=#003366;Font=sans-serif;Logo=anchor.png;", StoredSettings(theme.GetId()))
        << "every setting of the theme is written again";
    // Rewriting one theme's settings must not put rows under another theme.
    EXPECT_EQ(u"", StoredSettings(other.GetId()));

    VBLTheme copy(stored);
    VStringPairSet settings;
    copy.GetSettings(settings);
    EXPECT_EQ(u"anchor.png", Text(*settings.FindValue(u"Logo")));

    ExpectFailure<VBLObjectSoftException>(
        [&] { VBLTheme(db, Ref(other.GetId().Value() + 1)).GetName(); }, 600,
        u"VBLTheme::Load - Record does not exist.");
}

TEST_P(DbVBLTheme, AFailedThemeSaveWritesNoSettings) {
    // The index makes the database itself refuse a second Harbour, which gives the save below a
    // real failure to report as 601.
    Sql(u"CREATE UNIQUE INDEX ThemeName ON Themes (Name)");
    VBLTheme first(db);
    first.SetName(u"Harbour");
    first.Save();
    VBLTheme second(db);
    second.SetName(u"Harbour");
    second.SetSetting(u"Font", u"serif");
    ExpectFailure<VBLObjectSoftException>([&] { second.Save(); }, 601,
                                          u"VBLTheme::Save - Record already exists.");
    // The object still counts as new after the failure, so the next Save inserts it.
    EXPECT_TRUE(second.IsNull());
    // Only the new company's default theme (7) has settings.
    EXPECT_EQ(0, Sql(u"SELECT COUNT(*) FROM ThemeSettings WHERE ThemeId <> 7"));
    // The same object is saved again under a free name. Its Font setting was kept through the
    // failed save and is stored now.
    second.SetName(u"Meadow");
    second.Save();
    EXPECT_EQ(u"Font=serif;", StoredSettings(second.GetId()));
}

TEST_P(DbVBLTheme, NotificationTemplatesAndTheirContents) {
    // The test makes its own templates in place of a new company's.
    Sql(u"DELETE FROM EmailNotifyTmpltContent");
    Sql(u"DELETE FROM EmailNotifyTmplt");
    const VSQLDatum id = InsertTemplate(3);
    // Template 4 starts with the same values as 3 and is never changed, so its reply address later
    // shows whether saving 3 touched only its own row.
    InsertTemplate(4);
    VBLEmailNotificationTemplate notification(db, id);
    EXPECT_EQ(u"payroll@example.com", Text(notification.GetReplyTo()));
    EXPECT_EQ(2, notification.GetNotificationOffset().ValueInt());
    EXPECT_TRUE(notification.GetTimeOfDay().IsNull());
    EXPECT_FALSE(notification.IsDisabled());
    notification.SetDisabled(true);
    notification.SetAttachOfflineTS(true);
    notification.SetReplyTo(u"hr@example.com");
    notification.SetTimeOfDay(VSQLTime::VSQLTimeFromValue(sql_time(7, 30, 0)));
    // The offset may be negative, and the sign has to survive storing.
    notification.SetNotificationOffset(VSQLInt::VSQLIntFromValue(-1));
    notification.Save();

    VBLEmailNotificationTemplate stored(db, id);
    EXPECT_TRUE(stored.IsDisabled());
    EXPECT_TRUE(stored.GetAttachOfflineTS());
    EXPECT_EQ(u"hr@example.com", Text(stored.GetReplyTo()));
    EXPECT_EQ(0, stored.GetTimeOfDay().ValueTime().Compare(sql_time(7, 30, 0)));
    EXPECT_EQ(-1, stored.GetNotificationOffset().ValueInt());
    EXPECT_EQ(u"payroll@example.com",
              Text(VBLEmailNotificationTemplate(db, VSQLEnum::VSQLEnumFromValue(4)).GetReplyTo()));
    ExpectFailure<VBLObjectSoftException>(
        [&] { VBLEmailNotificationTemplate(db, VSQLEnum::VSQLEnumFromValue(9)).IsDisabled(); }, 600,
        u"VBLEmailNotificationTemplate::Load - Record does not exist.");

    // There is no content for this template and language yet. The object then starts with empty
    // texts and does not fail, unlike a template with an unknown Id.
    VBLEmailNotificationTemplateContent english(stored, Ref(1));
    EXPECT_EQ(u"", Text(english.GetSubject()));
    EXPECT_EQ(u"", Text(english.GetBody()));
    english.SetSubject(u"Your timesheet was rejected");
    english.SetBody(u"Please correct #Period#.");
    english.Save();
    EXPECT_EQ(1, CountRows(u"EmailNotifyTmpltContent"));

    // Opening the same pair again must find the stored row, so that saving updates it. An insert
    // instead would make the count below 3, not 2.
    VBLEmailNotificationTemplateContent again(stored, Ref(1));
    EXPECT_FALSE(again.IsNull()) << "the stored content is found";
    EXPECT_EQ(u"Please correct #Period#.", Text(again.GetBody()));
    again.SetSubject(u"Timesheet rejected");
    again.Save();
    // Contents are kept apart by the second key: the French object starts empty although the
    // template already has a content under 1.
    VBLEmailNotificationTemplateContent french(stored, Ref(2));
    EXPECT_EQ(u"", Text(french.GetSubject()));
    french.SetSubject(u"Feuille refusée");
    french.Save();
    EXPECT_EQ(2, CountRows(u"EmailNotifyTmpltContent"));
    EXPECT_EQ(u"Timesheet rejected",
              Text(VBLEmailNotificationTemplateContent(stored, Ref(1)).GetSubject()));
    EXPECT_EQ(u"Feuille refusée",
              Text(VBLEmailNotificationTemplateContent(stored, Ref(2)).GetSubject()));
}

TEST_P(DbVBLTheme, ExpenseProjectOrderOfOneSheet) {
    const auto insertExpense = [&] {
        Sql(u"INSERT INTO Expense (ApprovalStatus, UserId, ExpenseDate, Description, SavedOn, "
            u"Paid) VALUES (0, 5, '2026-03-16', 'Trip', '2026-03-16 09:30:00', 0)");
        return Ref(static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM Expense")));
    };
    // The two are initialised from left to right, so fair gets the highest expense Id. The missing
    // sheet at the end of the test relies on that.
    const VSQLDatum trip = insertExpense(), fair = insertExpense();
    VBLExpenseProjectOrder order(db, trip);
    // Each call stores its row straight away, with no Save to follow. Either reference may be
    // null.
    order.AddProject(Ref(40), Ref(7), 0);
    order.AddProject(Ref(41), NullRef(), 1);
    order.AddProject(NullRef(), Ref(8), 2);
    // The other sheet gets the same project and values, so a Clear that selected by anything but
    // the sheet would remove this row too.
    VBLExpenseProjectOrder(db, fair).AddProject(Ref(40), Ref(7), 0);
    VSQLQuery ofTrip = WhereEqual(u"ExpenseId", trip);
    EXPECT_EQ(3, CountRows(u"ExpenseUserPreferences", &ofTrip));

    order.Clear();
    EXPECT_EQ(0, CountRows(u"ExpenseUserPreferences", &ofTrip));
    EXPECT_EQ(1, CountRows(u"ExpenseUserPreferences"));

    // An unknown sheet, here the Id after the newest expense, and a null one are both refused by
    // the constructor, before anything could be added.
    for (const VSQLDatum& missing : {VSQLDatum(Ref(fair.Value() + 1)), VSQLDatum(NullRef())})
        ExpectFailure<VBLObjectHardException>([&] { VBLExpenseProjectOrder(db, missing); }, 650,
                                              u"In VBLExpenseProjectOrder::VBLExpenseProjectOrder");
}

INSTANTIATE_BUSINESS_DB(DbVBLTheme);
