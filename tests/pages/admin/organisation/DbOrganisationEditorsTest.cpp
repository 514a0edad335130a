// The department, client, employee-type and user group modules on both products: numbered
// groups saved one record at a time, the first refusal reported, a value that does not parse
// stopping the walk, and user group sets with their groups, members and name clashes.
#include "pages/AdminModuleDbFixture.h"
#include "pages/records/VRecordEditing.h"

using Vantrel::String;
using Fields = std::vector<std::pair<std::u16string, std::u16string>>;

// Posts form fields to the modules that save organisation records, then checks three things: the
// page name the module answers, the error variables it leaves, and the rows in the database. An
// empty answer means there is no page to show instead, which holds for a plain save and also for a
// function the module ignores, so the row counts are what tell the two apart. Run takes a module
// by name and Delete calls a module function directly. Steps within a test build on the rows and
// ids of the steps before them, so their order matters.
class OrganisationEditorsTest : public AdminModuleDbTest {
protected:
    // The ids are fixed here because the tests name these users by number: user 3 is put into a
    // department to make it used, and 3, 4 and 5 become members of user groups.
    void AddRows() override {
        InsertUser(*database, u"3, 'Eve', 'Employee'");
        InsertUser(*database, u"4, 'Finn', 'Fitter'");
        InsertUser(*database, u"5, 'Gus', 'Gardener'");
    }
    // The shared delete of a list page's button.
    std::string Delete(Vantrel::String (*module)(IFormModuleHost&), const Fields& fields) {
        // The fields must be posted before the module runs, since the module gets only the host
        // and reads its request from there. Nothing here catches an exception, so a refused delete
        // reaches the calling test as a throw and not as a page name.
        admin->Post(fields);
        return FormModuleStandIn::Narrow(module(*admin));
    }
    // A client of the form's fields, with its default billing rate in the base currency.
    std::string AddClient(const char16_t* name, const char16_t* rate) {
        // No Client0.Id is posted, so the call adds a client and does not change one. The answer
        // of Run is handed back for the caller to check: an empty string when the client was
        // saved.
        return Run(u"updateclient", {{u"function", u"update"},
                                     {u"Client0.Name", name},
                                     {u"Client0.DefaultBillingRate.CurrencyId", u"1"},
                                     {u"Client0.DefaultBillingRate.Rate", rate}});
    }
    // Turns an id into text for a posted field or for a piece of SQL. The digits are plain ASCII,
    // so the conversion from UTF-8 loses nothing, and the result is a string of its own that
    // outlives the temporary it is made from.
    static std::u16string Text(long long number) {
        return Vantrel::Utf8ToWide(std::to_string(number).c_str()).GetText();
    }
};

// Walks through numbered groups with gaps and in mixed order, moves and renames, and the different
// ways a group can fail. Each name used in a failing step is new to the table, so a count shows
// which request saved it.
TEST_P(OrganisationEditorsTest, DepartmentGroupsAreSavedInTheOrderTheyArePosted) {
    if (IsSkipped())
        return;
    // Groups 0 and 3, a new department under another new one.
    EXPECT_EQ(Run(u"updatedepartment", {{u"function", u"Update"},
                                        {u"Department3.Id", u""},
                                        {u"Department3.Name", u"Sales"},
                                        {u"Department3.Code", u"S"},
                                        {u"Department0.Id", u""},
                                        {u"Department0.Name", u"Support"},
                                        {u"Department0.DisabledSetting", u"0"},
                                        {u"nextpage", u"admin/departments"}}),
              "");
    // RootId 1 is the tree of the departments, as 2 is that of the clients, so the count also
    // proves that both rows landed in the right tree. The function was posted as "Update" here and
    // as "update" below: its letter case does not matter.
    EXPECT_EQ(Count(u"FROM Unit WHERE Name IN ('Sales', 'Support') AND RootId = 1"), 2);
    // The database gives out the ids, so they are read back by name before the next request can
    // refer to them.
    const long long sales = database->Exec(u"SELECT Id FROM Unit WHERE Name = 'Sales'");
    const long long support = database->Exec(u"SELECT Id FROM Unit WHERE Name = 'Support'");
    // An existing department moved under another and renamed; a new one beside it.
    EXPECT_EQ(Run(u"updatedepartment", {{u"function", u"update"},
                                        {u"Department0.Id", Text(support)},
                                        {u"Department0.ParentId", Text(sales)},
                                        {u"Department0.Name", u"Field support"},
                                        {u"Department1.Id", u""},
                                        {u"Department1.Name", u"Legal"}}),
              "");
    // Name and parent are tested in one condition on one row, so a rename without the move, or the
    // move without the rename, would count 0.
    EXPECT_EQ(Count(u"FROM Unit WHERE Name = 'Field support' AND ParentId = " + Text(sales)), 1);
    EXPECT_EQ(Count(u"FROM Unit WHERE Name = 'Legal'"), 1);
    // A value that does not parse stops the walk there: the groups before it stay saved.
    EXPECT_EQ(Run(u"updatedepartment", {{u"function", u"update"},
                                        {u"Department0.Name", u"Audit"},
                                        {u"Department1.Name", u"Tax"},
                                        {u"Department1.ParentId", u"north"},
                                        {u"Department2.Name", u"Payroll"}}),
              "current.vhtml");
    // A value that cannot be parsed gives this message and a field name with the "module:" prefix.
    // A record that is refused while its fields are applied gives "Error" and the bare field name,
    // as in the next step.
    EXPECT_EQ(Var("_error"), "Invalid entry in field.");
    EXPECT_EQ(Var("_errorfield"), "module:Department1.ParentId");
    // Group 2 comes after the bad value and was not reached, yet its typed text is still there for
    // the form to show again.
    EXPECT_EQ(Var("Department2.Name"), "Payroll");
    // One of the three names is stored: Audit, from group 0. Tax is missing although its own name
    // was fine, because the bad parent belongs to the same group, and Payroll is missing because
    // the walk had ended.
    EXPECT_EQ(Count(u"FROM Unit WHERE Name IN ('Audit', 'Tax', 'Payroll')"), 1);
    // A refused record is reported on the field being applied; the later ones are still
    // saved.
    EXPECT_EQ(Run(u"updatedepartment", {{u"function", u"update"},
                                        {u"Department1.Id", u"9999"},
                                        {u"Department1.Name", u"Ghost"},
                                        {u"Department2.Name", u"Payroll"},
                                        {u"errorpage", u"admin/department"}}),
              "admin/department");
    // The request named an errorpage, so that page is the answer in place of current.vhtml.
    EXPECT_EQ(Var("_error"), "Error");
    // The unknown id 9999 is not reported on the Id field itself; the refusal shows up when the
    // next field of the group, the name, is applied.
    EXPECT_EQ(Var("_errorfield"), "Department1.Name");
    // Payroll was not saved by the request before, so this one row must come from group 2 here,
    // after the refusal of group 1.
    EXPECT_EQ(Count(u"FROM Unit WHERE Name = 'Payroll'"), 1);
    // A department without a name is refused at its save, on no field.
    EXPECT_EQ(Run(u"updatedepartment", {{u"function", u"update"}, {u"Department0.Name", u""}}),
              "current.vhtml");
    EXPECT_EQ(Var("_error"), "Error");
    // Var answers "<unset>" for a variable that has no value. The field name of the refusal before
    // is gone too, so a request does not inherit the error of an earlier one.
    EXPECT_EQ(Var("_errorfield"), "<unset>");
    // Only "update" saves.
    EXPECT_EQ(Run(u"updatedepartment", {{u"function", u"add"}, {u"Department0.Name", u"X"}}), "");
    // With no function posted at all the answer is the same empty string as for a save, so only
    // the count below shows that nothing was written.
    EXPECT_EQ(Run(u"updatedepartment", {{u"Department0.Name", u"X"}}), "");
    EXPECT_EQ(Count(u"FROM Unit WHERE Name = 'X'"), 0);
}

// A department's parent is a department: a client named as parent would carry it, with its
// users, into the client tree.
TEST_P(OrganisationEditorsTest, ADepartmentIsNeverMovedUnderAClient) {
    if (IsSkipped())
        return;
    ASSERT_EQ(AddClient(u"Acme", u"120"), "");
    ASSERT_EQ(Run(u"updatedepartment", {{u"function", u"update"}, {u"Department0.Name", u"Sales"}}),
              "");
    const long long acme = database->Exec(u"SELECT Id FROM Unit WHERE Name = 'Acme'");
    const long long sales = database->Exec(u"SELECT Id FROM Unit WHERE Name = 'Sales'");
    // Kept as a piece of SQL because it is used twice: alone, to prove where the department
    // starts, and after the refusal with a name added. A department posted without a parent hangs
    // directly under unit 1.
    const std::u16string before =
        u"FROM Unit WHERE Id = " + Text(sales) + u" AND ParentId = 1 AND RootId = 1";
    ASSERT_EQ(Count(before), 1);
    EXPECT_EQ(Run(u"updatedepartment", {{u"function", u"update"},
                                        {u"Department0.Id", Text(sales)},
                                        {u"Department0.ParentId", Text(acme)},
                                        {u"Department0.Name", u"Sales west"},
                                        {u"errorpage", u"admin/department"}}),
              "admin/department");
    EXPECT_EQ(Var("_error"), "Error");
    // The refusal is on the parent field, unlike an unknown id, which is reported on the field
    // applied after it.
    EXPECT_EQ(Var("_errorfield"), "Department0.ParentId");
    // The refused request also carried the name "Sales west". Finding the old parent, root and
    // name together shows that no part of the group was saved.
    EXPECT_EQ(Count(before + u" AND Name = 'Sales'"), 1);
    // A department as parent is taken.
    ASSERT_EQ(Run(u"updatedepartment", {{u"function", u"update"}, {u"Department0.Name", u"West"}}),
              "");
    const long long west = database->Exec(u"SELECT Id FROM Unit WHERE Name = 'West'");
    // No name is posted this time: an existing department can be moved by its id and new parent
    // alone. The name is only missed when a new department has none.
    EXPECT_EQ(Run(u"updatedepartment", {{u"function", u"update"},
                                        {u"Department0.Id", Text(sales)},
                                        {u"Department0.ParentId", Text(west)}}),
              "");
    // The parent has changed from 1 to West, but the root must stay 1, as the department is still
    // in the department tree.
    EXPECT_EQ(Count(u"FROM Unit WHERE Id = " + Text(sales) + u" AND ParentId = " + Text(west) +
                    u" AND RootId = 1"),
              1);
}

// The list pages delete a department, a client and an employee type through the shared
// delete (the page road then shows the list); a department in use is kept.
TEST_P(OrganisationEditorsTest, DepartmentsClientsAndEmployeeTypesAreDeletedFromTheirLists) {
    if (IsSkipped())
        return;
    ASSERT_EQ(AddClient(u"Acme", u"120"), "");
    ASSERT_EQ(Run(u"updatedepartment", {{u"function", u"update"},
                                        {u"Department0.Name", u"Sales"},
                                        {u"Department1.Name", u"Used"}}),
              "");
    ASSERT_EQ(Run(u"updateemployeetype",
                  {{u"function", u"update"}, {u"EmployeeType0.Name", u"Contractor"}}),
              "");
    const long long used = database->Exec(u"SELECT Id FROM Unit WHERE Name = 'Used'");
    // User 3 becomes a member of this department, which is what makes it "in use" for the last
    // step. The row is written straight into the table, so the test does not depend on another
    // module to set it up.
    database->Exec(u"INSERT INTO UserUnit (UserId, UnitId) VALUES (3, " + Text(used) + u")");
    // A client and a department are both rows of Unit, so the same module and the same table name
    // delete either one.
    for (const char16_t* name : {u"Acme", u"Sales"}) {
        const long long id =
            database->Exec(u"SELECT Id FROM Unit WHERE Name = '" + std::u16string(name) + u"'");
        // The records to delete are given as a condition on the id, not as a bare number: for id 7
        // the field reads ([Id]='7').
        EXPECT_EQ(
            Delete(VRecordEditing::UpdateHierarchy, {{u"function", u"delete"},
                                                     {u"table", u"Unit"},
                                                     {u"deletelist", u"([Id]='" + Text(id) + u"')"},
                                                     {u"nextpage", u"admin/departments"}}),
            "");
        EXPECT_EQ(Count(u"FROM Unit WHERE Id = " + Text(id)), 0);
        // The unit's settings row must go together with the unit, or it would point at a unit that
        // no longer exists.
        EXPECT_EQ(Count(u"FROM TimesheetUnitConfig WHERE UnitId = " + Text(id)), 0);
    }
    const long long type = database->Exec(u"SELECT Id FROM EmployeeType WHERE Name = 'Contractor'");
    EXPECT_EQ(
        Delete(VRecordEditing::UpdateRecord, {{u"function", u"delete"},
                                              {u"table", u"EmployeeType"},
                                              {u"deletelist", u"([Id]='" + Text(type) + u"')"},
                                              {u"nextpage", u"admin/employeetypes"}}),
        "");
    EXPECT_EQ(Count(u"FROM EmployeeType WHERE Id = " + Text(type)), 0);
    // The refusal arrives as an exception because the module is called directly. The count after
    // it proves that the department was kept and not deleted before the throw.
    EXPECT_THROW(
        Delete(VRecordEditing::UpdateHierarchy, {{u"function", u"delete"},
                                                 {u"table", u"Unit"},
                                                 {u"deletelist", u"([Id]='" + Text(used) + u"')"}}),
        VSQLSoftException);
    EXPECT_EQ(Count(u"FROM Unit WHERE Id = " + Text(used)), 1);
}

// A name names one department, one client, one employee type, whatever its case; the blanks
// around a name are not kept. A client may have a department's name.
TEST_P(OrganisationEditorsTest, NamesAreUniqueWithoutRegardToCaseAndKeptWithoutBlanks) {
    if (IsSkipped())
        return;
    ASSERT_EQ(
        Run(u"updatedepartment", {{u"function", u"update"}, {u"Department0.Name", u"  Sales "}}),
        "");
    // The name was posted with two blanks before and one after; the exact comparison finds it only
    // if they were cut off before saving.
    EXPECT_EQ(Count(u"FROM Unit WHERE Name = 'Sales' AND RootId = 1"), 1);
    // Each row is a spelling that becomes a stored name once blanks and letter case are set aside.
    // The expected error field differs by module: a department clash is found at the save and
    // names no field, while an employee type clash names the field without its group number.
    const struct {
        const char16_t* module;
        const char16_t* field;
        const char16_t* name;
        const char* errorField;
    } refused[] = {
        {u"updatedepartment", u"Department0.Name", u"SALES", "<unset>"},
        {u"updatedepartment", u"Department0.Name", u" sales", "<unset>"},
        {u"updateemployeetype", u"EmployeeType0.Name", u"contractor ", "EmployeeType.Name"},
    };
    // The employee type must exist before the loop runs, or the third row of the table would be
    // saved as a new record and not refused.
    ASSERT_EQ(Run(u"updateemployeetype",
                  {{u"function", u"update"}, {u"EmployeeType0.Name", u"Contractor"}}),
              "");
    for (const auto& c : refused) {
        SCOPED_TRACE(Vantrel::WideToUtf8(c.name).GetText());
        EXPECT_EQ(Run(c.module, {{u"function", u"update"}, {c.field, c.name}}), "current.vhtml");
        EXPECT_EQ(Var("_error"), "Record already exists.");
        EXPECT_EQ(Var("_errorfield"), c.errorField);
    }
    // UPPER makes the count take in each spelling, so a wrongly saved "SALES" or "sales" would
    // raise it to 2.
    EXPECT_EQ(Count(u"FROM Unit WHERE UPPER(Name) = 'SALES'"), 1);
    EXPECT_EQ(Count(u"FROM EmployeeType WHERE UPPER(Name) = 'CONTRACTOR'"), 1);
    // A client of the same name, and a department renamed to its own name in another case.
    EXPECT_EQ(AddClient(u"Sales", u"1"), "");
    // Two rows now share the name, one in the department tree and one in the client tree: the name
    // is unique within its tree, not within the table.
    EXPECT_EQ(Count(u"FROM Unit WHERE Name = 'Sales'"), 2);
    // The root is needed here, since the name alone now matches the client as well.
    const long long sales =
        database->Exec(u"SELECT Id FROM Unit WHERE Name = 'Sales' AND RootId = 1");
    // The new name differs from the stored one only in case, so a clash check that did not leave
    // out the record being saved would refuse it against itself.
    EXPECT_EQ(Run(u"updatedepartment", {{u"function", u"update"},
                                        {u"Department0.Id", Text(sales)},
                                        {u"Department0.Name", u"SALES"}}),
              "");
    EXPECT_EQ(Count(u"FROM Unit WHERE Name = 'SALES' AND RootId = 1"), 1);
}

TEST_P(OrganisationEditorsTest, ClientsKeepTheirDefaultBillingRate) {
    if (IsSkipped())
        return;
    EXPECT_EQ(Run(u"updateclient", {{u"function", u"update"},
                                    {u"Client0.Name", u"Acme"},
                                    {u"Client0.DefaultBillingRate.CurrencyId", u"1"},
                                    {u"Client0.DefaultBillingRate.Rate", u"120"},
                                    {u"Client0.DefaultBillingRate.Description", u"Standard"},
                                    {u"addmore", u"1"},
                                    {u"morepage", u"admin/client"}}),
              "admin/client");
    // A client saved with addmore shows the next form empty.
    EXPECT_EQ(Var("Client0.Name"), "<unset>");
    // The rate is not stored on the unit. It is reached from the unit through its settings row to
    // the rate record, and from there to the entry with the hourly rate, so the joins also prove
    // that these links were made.
    EXPECT_EQ(Count(u"FROM Unit U JOIN TimesheetUnitConfig C ON C.UnitId = U.Id JOIN "
                    u"TaskRateEntry R ON R.TaskRateId = C.TaskRateId WHERE U.Name = 'Acme' AND "
                    u"R.HourlyRate = 120 AND U.RootId = 2"),
              1);
    const long long acme = database->Exec(u"SELECT Id FROM Unit WHERE Name = 'Acme'");
    // Blank means 0; letters stop the module on that field, with the form shown again.
    EXPECT_EQ(Run(u"updateclient", {{u"function", u"update"},
                                    {u"Client0.Id", Text(acme)},
                                    {u"Client0.DefaultBillingRate.Rate", u"  "}}),
              "");
    // The rate was 120 before, so finding 0 shows that the blank was saved as a value and not
    // passed over as a field left out.
    EXPECT_EQ(Count(u"FROM TimesheetUnitConfig C JOIN TaskRateEntry R ON R.TaskRateId = "
                    u"C.TaskRateId WHERE C.UnitId = " +
                    Text(acme) + u" AND R.HourlyRate = 0"),
              1);
    EXPECT_EQ(Run(u"updateclient", {{u"function", u"update"},
                                    {u"Client0.Id", Text(acme)},
                                    {u"Client0.DefaultBillingRate.Rate", u"lots"}}),
              "current.vhtml");
    EXPECT_EQ(Var("_errorfield"), "module:Client0.DefaultBillingRate.Rate");
    // The typed text is kept as it was, not replaced by the stored 0, so the form can show the
    // user what was wrong.
    EXPECT_EQ(Var("Client0.DefaultBillingRate.Rate"), "lots");
}

TEST_P(OrganisationEditorsTest, EmployeeTypesReportOnlyTheFirstRefusal) {
    if (IsSkipped())
        return;
    // Group 1 names a sixth information field, group 2 a record that does not exist; groups
    // 0 and 3 are saved.
    EXPECT_EQ(Run(u"updateemployeetype", {{u"function", u"update"},
                                          {u"EmployeeType0.Name", u"Staff"},
                                          {u"EmployeeType0.Description", u"Salaried"},
                                          {u"EmployeeType1.Name", u"Casual"},
                                          {u"EmployeeType1.Info6", u"x"},
                                          {u"EmployeeType2.Id", u"9999"},
                                          {u"EmployeeType3.Name", u"Intern"}}),
              "current.vhtml");
    EXPECT_EQ(Var("_error"), "Error");
    // Groups 1 and 2 are both refused. The field reported is the one of group 1; the later refusal
    // of the unknown id in group 2 does not overwrite it.
    EXPECT_EQ(Var("_errorfield"), "EmployeeType1.Info6");
    // Intern comes after both refused groups, so its row shows that the walk went on. Only a value
    // that fails to parse ends it.
    EXPECT_EQ(Count(u"FROM EmployeeType WHERE Name IN ('Staff', 'Intern')"), 2);
    // The name of group 1 was acceptable and came before the bad field, yet the record is not
    // saved in part.
    EXPECT_EQ(Count(u"FROM EmployeeType WHERE Name = 'Casual'"), 0);
    EXPECT_EQ(Count(u"FROM EmployeeType WHERE Description = 'Salaried'"), 1);
    // A required field left blank saves nothing.
    EXPECT_EQ(
        Run(u"updateemployeetype", {{u"function", u"update"}, {u"*EmployeeType0.Name", u" "}}),
        "current.vhtml");
    // The star in front of the field name marks it as required, and a single blank counts as not
    // entered.
    EXPECT_EQ(Var("_error"), "All required fields have not been entered.");
}

TEST_P(OrganisationEditorsTest, AUserGroupSetIsSavedWithItsGroupsAndMembersAtOnce) {
    if (IsSkipped())
        return;
    // Counts tell the module how many numbered blocks follow: two groups, and two added users
    // within group 0. Neither group exists yet: group 0 leaves its id out and group 1 posts the
    // text "null", and both are taken as new.
    EXPECT_EQ(Run(u"usergroups", {{u"module:function", u"update"},
                                  {u"module:usergroupset.dirty", u"1"},
                                  {u"module:usergroupset.name", u"Regions"},
                                  {u"module:usergroupset.enabled", u"1"},
                                  {u"module:usergroup.count", u"2"},
                                  {u"module:usergroup0.dirty", u"1"},
                                  {u"module:usergroup0.name", u"North"},
                                  {u"module:usergroup0.enabled", u"1"},
                                  {u"module:usergroup0.addeduser.count", u"2"},
                                  {u"module:usergroup0.addeduser0", u"3"},
                                  {u"module:usergroup0.addeduser1", u"5"},
                                  {u"module:usergroup1.id", u"null"},
                                  {u"module:usergroup1.dirty", u"1"},
                                  {u"module:usergroup1.name", u"South"},
                                  {u"module:usergroup1.enabled", u"0"}}),
              "");
    EXPECT_EQ(Var("_error"), "<unset>");
    const long long set = database->Exec(u"SELECT Id FROM UserGroupSet WHERE Name = 'Regions'");
    EXPECT_EQ(Count(u"FROM UserGroup WHERE UserGroupSetId = " + Text(set)), 2);
    EXPECT_EQ(Count(u"FROM UserGroup WHERE Name = 'South' AND Enabled = 0"), 1);
    const long long north = database->Exec(u"SELECT Id FROM UserGroup WHERE Name = 'North'");
    const long long south = database->Exec(u"SELECT Id FROM UserGroup WHERE Name = 'South'");
    EXPECT_EQ(Count(u"FROM UserUserGroup WHERE UserGroupId = " + Text(north)), 2);

    // Removals come before additions: user 5 removed and added stays; a block that is not
    // dirty still changes its members.
    EXPECT_EQ(Run(u"usergroups", {{u"module:function", u"UPDATE"},
                                  {u"module:usergroupset.id", Text(set)},
                                  {u"module:usergroup.count", u"1"},
                                  {u"module:usergroup0.id", Text(north)},
                                  {u"module:usergroup0.dirty", u"0"},
                                  {u"module:usergroup0.removeduser.count", u"2"},
                                  {u"module:usergroup0.removeduser0", u"3"},
                                  {u"module:usergroup0.removeduser1", u"5"},
                                  {u"module:usergroup0.addeduser.count", u"2"},
                                  {u"module:usergroup0.addeduser0", u"5"},
                                  {u"module:usergroup0.addeduser1", u"4"}}),
              "");
    // The group starts with users 3 and 5. Removing 3 and 5 leaves it empty, and adding 5 and 4
    // gives 4 and 5. With the additions first, user 5 would be taken out at the end and only 4
    // would be left.
    EXPECT_EQ(
        Count(u"FROM UserUserGroup WHERE UserGroupId = " + Text(north) + u" AND UserId IN (4, 5)"),
        2);
    // The count without a user condition shows that user 3 is really gone; the one above would not
    // notice an extra member.
    EXPECT_EQ(Count(u"FROM UserUserGroup WHERE UserGroupId = " + Text(north)), 2);

    // Groups may swap names in one request.
    EXPECT_EQ(Run(u"usergroups", {{u"module:function", u"update"},
                                  {u"module:usergroupset.id", Text(set)},
                                  {u"module:usergroup.count", u"2"},
                                  {u"module:usergroup0.id", Text(north)},
                                  {u"module:usergroup0.dirty", u"1"},
                                  {u"module:usergroup0.name", u"South"},
                                  {u"module:usergroup0.enabled", u"1"},
                                  {u"module:usergroup1.id", Text(south)},
                                  {u"module:usergroup1.dirty", u"1"},
                                  {u"module:usergroup1.name", u"North"},
                                  {u"module:usergroup1.enabled", u"1"}}),
              "");
    // Saving the first group alone would give two groups named South for a moment, so a check of
    // each name against the stored rows, one group at a time, would refuse a swap that ends
    // without a clash.
    EXPECT_EQ(Count(u"FROM UserGroup WHERE Name = 'South' AND Id = " + Text(north)), 1);

    // A deleted group goes with its members; another function does nothing.
    EXPECT_EQ(Run(u"usergroups", {{u"module:function", u"update"},
                                  {u"module:usergroupset.id", Text(set)},
                                  {u"module:usergroupset.deletedgroup.count", u"1"},
                                  {u"module:usergroupset.deletedgroup0", Text(south)}}),
              "");
    EXPECT_EQ(Count(u"FROM UserGroup WHERE UserGroupSetId = " + Text(set)), 1);
    EXPECT_EQ(Run(u"usergroups", {{u"module:function", u"delete"},
                                  {u"module:usergroupset.id", Text(set)},
                                  {u"module:usergroupset.deletedgroup.count", u"1"},
                                  {u"module:usergroupset.deletedgroup0", Text(north)}}),
              "");
    // The id posted for deletion is that of the one group left, so the count would be 0 if
    // "delete" had been acted on.
    EXPECT_EQ(Count(u"FROM UserGroup WHERE UserGroupSetId = " + Text(set)), 1);
}

// Two sets are made first: Regions with the groups North and South, and Teams without groups. Each
// clash then starts from this same state, which holds only because the refused requests change
// nothing.
TEST_P(OrganisationEditorsTest, NameClashesRollTheWholeRequestBack) {
    if (IsSkipped())
        return;
    Run(u"usergroups", {{u"module:function", u"update"},
                        {u"module:usergroupset.dirty", u"1"},
                        {u"module:usergroupset.name", u"Regions"},
                        {u"module:usergroupset.enabled", u"1"},
                        {u"module:usergroup.count", u"2"},
                        {u"module:usergroup0.dirty", u"1"},
                        {u"module:usergroup0.name", u"North"},
                        {u"module:usergroup0.enabled", u"1"},
                        {u"module:usergroup1.dirty", u"1"},
                        {u"module:usergroup1.name", u"South"},
                        {u"module:usergroup1.enabled", u"1"}});
    Run(u"usergroups", {{u"module:function", u"update"},
                        {u"module:usergroupset.dirty", u"1"},
                        {u"module:usergroupset.name", u"Teams"},
                        {u"module:usergroupset.enabled", u"1"}});
    const long long teams = database->Exec(u"SELECT Id FROM UserGroupSet WHERE Name = 'Teams'");
    const long long regions = database->Exec(u"SELECT Id FROM UserGroupSet WHERE Name = 'Regions'");
    const long long south = database->Exec(u"SELECT Id FROM UserGroup WHERE Name = 'South'");
    // Each entry holds just the fields that make the clash and the exact message expected, which
    // repeats the name as it was typed. The function and the error page are the same for both and
    // are added in the loop.
    const struct {
        Fields fields;
        std::string error;
    } clashes[] = {
        // A set renamed to another set's name, letter case ignored.
        {{{u"module:usergroupset.id", Text(teams)},
          {u"module:usergroupset.dirty", u"1"},
          {u"module:usergroupset.name", u"REGIONS"},
          {u"module:usergroupset.enabled", u"1"}},
         "There is already a User Group Set with the name 'REGIONS'."},
        // A group renamed to a sibling's name: the set's rename goes back too.
        {{{u"module:usergroupset.id", Text(regions)},
          {u"module:usergroupset.dirty", u"1"},
          {u"module:usergroupset.name", u"Areas"},
          {u"module:usergroupset.enabled", u"1"},
          {u"module:usergroup.count", u"1"},
          {u"module:usergroup0.id", Text(south)},
          {u"module:usergroup0.dirty", u"1"},
          {u"module:usergroup0.name", u"North"},
          {u"module:usergroup0.enabled", u"1"}},
         "There is already a User Group with the name 'North'."},
    };
    for (const auto& clash : clashes) {
        // A copy is changed, because the table entries are const and the common fields still have
        // to be added.
        Fields fields = clash.fields;
        fields.insert(fields.begin(), {u"module:function", u"update"});
        fields.push_back({u"errorpage", u"admin/usergroups"});
        EXPECT_EQ(Run(u"usergroups", fields), "admin/usergroups") << clash.error;
        EXPECT_EQ(Var("_error"), clash.error);
        EXPECT_EQ(Var("_errorfield"), "<unset>");
    }
    // The second clash renamed Regions to Areas before its group was refused. Both old names are
    // still found, so that rename was undone; had it stayed, the count would be 1.
    EXPECT_EQ(Count(u"FROM UserGroupSet WHERE Name IN ('Regions', 'Teams')"), 2);
    EXPECT_EQ(Count(u"FROM UserGroup WHERE Name = 'South'"), 1);
    // The same group name in another set is no clash.
    EXPECT_EQ(Run(u"usergroups", {{u"module:function", u"update"},
                                  {u"module:usergroupset.id", Text(teams)},
                                  {u"module:usergroup.count", u"1"},
                                  {u"module:usergroup0.dirty", u"1"},
                                  {u"module:usergroup0.name", u"North"},
                                  {u"module:usergroup0.enabled", u"1"}}),
              "");
    // One North is in Regions and one in Teams, so group names are compared within their own set.
    EXPECT_EQ(Count(u"FROM UserGroup WHERE Name = 'North'"), 2);
}

// The tests above are parameterized, so they run only through an instantiation, which gives each
// of them the product to work on.
INSTANTIATE_PRODUCTS(OrganisationEditorsTest);
