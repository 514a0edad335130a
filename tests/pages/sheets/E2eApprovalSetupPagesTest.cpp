// The approval set-up pages through the server program on both products: approver types and
// approval paths listed, added, edited and deleted from the configuration menu, a path of two
// levels shown again level by level, forms posted back as a browser shows them, a path given
// to a user from the user page, and the deletes the catalogue refuses.
#include "pages/E2eCompanyPages.h"

#include <regex>

using namespace e2e;

namespace {

// Substring search over the raw body, so callers must write the text exactly as the page has it,
// entities, attribute order and spacing included.
bool Has(const Response& page, const std::string& text) {
    return page.body.find(text) != std::string::npos;
}

// Turns the five entities back into plain characters, so that a value read from markup is what a
// browser would post.
std::string HtmlDecoded(std::string text) {
    // The ampersand comes last on purpose: "&amp;lt;" must become the text "&lt;". Decoded first,
    // it would leave a new "&lt;" for a later entry to turn into "<".
    static const std::pair<const char*, const char*> entities[] = {
        {"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    // Each search resumes one past the replaced character, so a character just produced is not
    // read again: "&amp;amp;" yields "&amp;" and stops there.
    for (const auto& [entity, plain] : entities)
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::string(entity).size(), plain);
    return text;
}

// Percent-encodes every byte except letters, digits, dot, underscore and hyphen. A space becomes
// %20 and a colon %3A, so "module:function" is sent as "module%3Afunction".
std::string UrlEncoded(const std::string& text) {
    std::string out;
    // The bytes are taken as unsigned because std::isalnum is undefined for negative values, which
    // a plain char can hold for non-ASCII text.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '.' || c == '_' || c == '-')
            out += static_cast<char>(c);
        else {
            // Room for the percent sign, two hex digits and the terminating null.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// Reads one quoted attribute, already decoded. A missing attribute and an empty one both give an
// empty string. The leading whitespace in the pattern keeps "value" from matching inside a longer
// name such as "data-value".
std::string Attribute(const std::string& tag, const std::string& name) {
    std::smatch found;
    const std::regex attribute("\\s" + name + "=\"([^\"]*)\"");
    return std::regex_search(tag, found, attribute) ? HtmlDecoded(found[1].str()) : std::string();
}

// For attributes that may stand without a value: the name must be followed by a space, the closing
// bracket or an equals sign, so both "checked>" and "checked=" count.
bool HasAttribute(const std::string& tag, const std::string& name) {
    return std::regex_search(tag, std::regex("\\s" + name + "[\\s>=]"));
}

// The body a browser posts from the page's form for the module, left as shown: its inputs,
// ticked boxes and chosen options, without the form token (the sender adds it) and buttons.
std::string FormAsShown(const Response& page, const std::string& module) {
    const std::string& html = page.body;
    const size_t marker = html.find("name=\"module\" value=\"" + module + "\"");
    // With no such form the result is a readable message instead of a field list, so a check on
    // the body fails and prints which module was looked for.
    if (marker == std::string::npos)
        return "<no form for " + module + ">";
    // The module field sits inside its form, so the nearest opening tag before it and the first
    // closing tag after it enclose exactly that form, even with several forms on the page.
    const size_t start = html.rfind("<form", marker);
    const size_t end = html.find("</form>", marker);
    const std::string form = html.substr(start, end - start);
    std::string body;
    // Appends one encoded pair, in the order the page has the controls. Repeated names are kept,
    // so a hidden 0 followed by a ticked box sends both values. Controls without a name are
    // dropped, as a browser does.
    auto add = [&](const std::string& name, const std::string& value) {
        if (name.empty() || name == "formtoken")
            return;
        body += (body.empty() ? "" : "&") + UrlEncoded(name) + "=" + UrlEncoded(value);
    };
    // A select is matched as a whole, options included. The lazy [\s\S]*? crosses line breaks and
    // stops at the first closing tag, so two neighbouring selects are not taken as one.
    const std::regex control("<input[^>]*>|<select[^>]*>[\\s\\S]*?</select>");
    for (auto it = std::sregex_iterator(form.begin(), form.end(), control);
         it != std::sregex_iterator(); ++it) {
        const std::string tag = it->str();
        if (tag.rfind("<select", 0) == 0) {
            // Only the opening tag is searched for the name, so nothing inside the options can be
            // mistaken for it.
            const std::string open = tag.substr(0, tag.find('>') + 1);
            std::smatch option;
            std::string value;
            // The option marked selected wins; otherwise the first one with a value counts, as in
            // a browser's drop-down. With neither, the field is sent empty. A page that forgets to
            // mark the stored choice therefore posts a different value, which the tests then find
            // in the database.
            if (std::regex_search(tag, option, std::regex("<option value=\"([^\"]*)\" selected")))
                value = option[1].str();
            else if (std::regex_search(tag, option, std::regex("<option value=\"([^\"]*)\"")))
                value = option[1].str();
            add(Attribute(open, "name"), HtmlDecoded(value));
            continue;
        }
        const std::string type = Attribute(tag, "type");
        // An unticked box sends nothing at all. Any 0 for it has to come from a separate hidden
        // input of the same name.
        if ((type == "checkbox" || type == "radio") && !HasAttribute(tag, "checked"))
            continue;
        add(Attribute(tag, "name"), Attribute(tag, "value"));
    }
    return body;
}

} // namespace

// Adds database look-ups to the page fixture, so the tests can compare what a page says with what
// was stored. The tests run once for each product given as the parameter.
class E2eApprovalSetupPages : public E2eCompanyPages {
protected:
    // Takes everything after the select list, starting with FROM. The same tail can serve another
    // SELECT, as PathRows does.
    long long Count(const std::string& from) { return Db().Exec(Wide("SELECT COUNT(*) " + from)); }
    // The path's rows as "node>to:type" in node order.
    std::string PathRows(long long pathId) {
        // Tries each pair of nodes from 1 to 9, so paths used with it must stay within nine nodes.
        // Every entry ends in a space, which the expected strings must include.
        std::string rows;
        for (long long node = 1; node <= 9; ++node)
            for (long long to = 1; to <= 9; ++to) {
                const std::string where =
                    " FROM ApprovalPathNodes WHERE ApprovalPathId = " + std::to_string(pathId) +
                    " AND NodeId = " + std::to_string(node) +
                    " AND ToNodeId = " + std::to_string(to);
                // The type is read only when exactly one row matches. A duplicated row is left out
                // of the text, so the comparison fails instead of hiding it.
                if (Count(where) == 1)
                    rows += std::to_string(node) + ">" + std::to_string(to) + ":" +
                            std::to_string(Db().Exec(Wide("SELECT ApproverTypeId" + where))) + " ";
            }
        return rows;
    }
};

TEST_P(E2eApprovalSetupPages, ApproverTypesAreListedAddedEditedAndDeleted) {
    SignInAsAdministrator();
    const Response menu = Get("nextpage=admin%2Fmenu");
    EXPECT_TRUE(Has(menu, "nextpage=admin/approvertypes")) << menu.body;
    EXPECT_TRUE(Has(menu, "nextpage=admin/approvalpaths")) << menu.body;

    const Response list = Get("nextpage=admin%2Fapprovertypes");
    EXPECT_TRUE(Has(list, ">Supervisor</a>")) << list.body;
    // The apostrophe may arrive as an entity or as itself; both look the same to a reader.
    EXPECT_TRUE(Has(list, "The sheet owner&#39;s supervisor") ||
                Has(list, "The sheet owner's supervisor"))
        << list.body;
    EXPECT_FALSE(Has(list, "#html:") || Has(list, "#fn:")) << list.body;

    // The supervisor's form shows what the type grants and saves unchanged as it is shown.
    const Response supervisor = Get("nextpage=admin%2Fapprovertype&id=4");
    EXPECT_TRUE(Has(supervisor, "id=\"atapprovetask\" name=\"module:ApproverType.ApproveTask\" "
                                "value=\"1\" checked"))
        << supervisor.body;
    EXPECT_FALSE(Has(supervisor, "id=\"atedittask\" name=\"module:ApproverType.EditTask\" "
                                 "value=\"1\" checked"))
        << supervisor.body;
    // The whole row, including the permissions that are off, is one condition used before and
    // after the save. A box wrongly ticked or lost on the form changes a column and drops the
    // count to 0.
    const std::string before = "FROM ApproverType WHERE Id = 4 AND Name = 'Supervisor' AND "
                               "ApproverRole = 3 AND OverridePermissions = 1 AND ApproveTask = 1 "
                               "AND ApproveTimeOff = 1 AND ApproveExpense = 1 AND "
                               "ApproveTimeOffRequest = 1 AND ViewTaskProgress = 1 AND "
                               "EditTask = 0 AND AllowBlankRejectComment = 0 AND Disabled = 0";
    // Stops the test here if the row starts out different, since the later count would then prove
    // nothing about the save.
    ASSERT_EQ(Count(before), 1);
    const Response saved = Send(FormAsShown(supervisor, "approvertypes"));
    EXPECT_TRUE(Has(saved, ">Supervisor</a>")) << saved.body;
    EXPECT_EQ(Count(before), 1);

    // A type for one named user who approves expenses only.
    const Response added = Send(
        "module=approvertypes&module%3Afunction=add&nextpage=admin%2Fapprovertypes&errorpage=admin%"
        "2Fapprovertype&module%3AApproverType.Name=Finance&module%3AApproverType.Description=Pays&"
        "module%3AApproverType.Disabled=0&module%3AApproverType.ApproverRole=4&"
        "module%3AApproverType.UserId=3&module%3AApproverType.OverridePermissions=0&"
        "module%3AApproverType.OverridePermissions=1&module%3AApproverType.ApproveTask=0&"
        "module%3AApproverType.ApproveExpense=0&module%3AApproverType.ApproveExpense=1&"
        "module%3AApproverType.EditExpense=0&module%3AApproverType.ViewAllExpense=0&"
        "module%3AApproverType.ApproveTimeOffRequest=0&"
        "module%3AApproverType.AllowBlankRejectComment=0");
    EXPECT_TRUE(Has(added, ">Finance</a>")) << added.body;
    EXPECT_TRUE(Has(added, "One named user: Olga Owner")) << added.body;
    EXPECT_EQ(Count("FROM ApproverType WHERE Name = 'Finance' AND ApproverRole = 4 AND UserId = 3 "
                    "AND OverridePermissions = 1 AND ApproveExpense = 1 AND ApproveTask = 0"),
              1);
    const std::string id =
        std::to_string(Db().Exec(u"SELECT Id FROM ApproverType WHERE Name = 'Finance'"));
    // The drop-down puts the last name first, "Owner, Olga", while the list above shows "Olga
    // Owner".
    const Response shown = Get("nextpage=admin%2Fapprovertype&id=" + id);
    EXPECT_TRUE(Has(shown, "<option value=\"3\" selected>Owner, Olga</option>")) << shown.body;

    // Deleted from the list's button; the system type offers none.
    EXPECT_FALSE(Has(list, "aria-label=\"Delete System\"")) << list.body;
    // Decoded, deletelist is a condition on the key: for id 12 it reads ([Id]='12').
    const Response deleted =
        Send("module=updaterecord&function=delete&table=ApproverType&nextpage=admin%"
             "2Fapprovertypes&errorpage=admin%2Fapprovertypes&deletelist=%28%5BId%5D%3D%27" +
             id + "%27%29");
    EXPECT_FALSE(Has(deleted, ">Finance</a>")) << deleted.body;
    EXPECT_EQ(Count("FROM ApproverType WHERE Name = 'Finance'"), 0);
}

// One long story in which each step uses what the last one left: the path is added, resaved,
// widened, refused a new name, given to a user, protected from deletion and at last deleted.
// Moving a step changes what the later ones find.
TEST_P(E2eApprovalSetupPages, APathOfTwoLevelsIsShownAgainAndGivenToAUser) {
    SignInAsAdministrator();
    const Response empty = Get("nextpage=timesheets%2Fapprovalpath");
    EXPECT_FALSE(Has(empty, "#html:") || Has(empty, "#fn:") || Has(empty, "#zq")) << empty.body;
    // Supervisor first, then the project leader; the third row stays empty.
    const Response added =
        Send("module=updatetsapprpath&function=add&nextpage=admin%2Fapprovalpaths&errorpage="
             "timesheets%2Fapprovalpath&%2AApprovalPath.Name=Two+levels&approverCount=3&"
             "ApprovalPath.Rows=3&Approval.Sequence0=1&Approver.Type0=4&Approval.Sequence1=2&"
             "Approver.Type1=2&Approval.Sequence2=3&Approver.Type2=");
    EXPECT_TRUE(Has(added, ">Two levels</a>")) << added.body;
    EXPECT_TRUE(Has(added, "1. Supervisor; 2. Project Leader")) << added.body;
    const long long path =
        Db().Exec(u"SELECT Id FROM ApprovalPath WHERE Name = 'Two levels' AND Type = 0");
    ASSERT_GT(path, 0);
    // Node 1 holds type 4 and leads to node 2; node 2 holds type 2 and, being last, points to
    // itself. The empty third row left no node.
    EXPECT_EQ(PathRows(path), "1>2:4 2>2:2 ");

    // The edit form shows the levels and the types; posted back unchanged, nothing changes.
    const Response shown = Get("nextpage=timesheets%2Fapprovalpath&id=" + std::to_string(path));
    EXPECT_TRUE(Has(shown, "name=\"Approval.Sequence0\" value=\"1\"")) << shown.body;
    EXPECT_TRUE(Has(shown, "name=\"Approval.Sequence1\" value=\"2\"")) << shown.body;
    // Only two levels are stored, so this is the spare row, offered with the next free number.
    EXPECT_TRUE(Has(shown, "name=\"Approval.Sequence2\" value=\"3\"")) << shown.body;
    const std::string body = FormAsShown(shown, "updatetsapprpath");
    // The trailing ampersand makes the match exact: a type of 40 would not pass for 4.
    EXPECT_NE(body.find("Approver.Type0=4&"), std::string::npos) << body;
    EXPECT_NE(body.find("Approver.Type1=2&"), std::string::npos) << body;
    EXPECT_NE(body.find("function=edit"), std::string::npos) << body;
    const Response resaved = Send(body);
    EXPECT_TRUE(Has(resaved, ">Two levels</a>")) << resaved.body;
    EXPECT_EQ(PathRows(path), "1>2:4 2>2:2 ");
    // The new path and the one that was there before: the save edited the path and did not add a
    // copy.
    EXPECT_EQ(Count("FROM ApprovalPath WHERE Type = 0"), 2);

    // A second approver beside the supervisor on level 1: both precede the project leader.
    const Response widened =
        Send("module=updatetsapprpath&function=edit&ApprovalPathId=" + std::to_string(path) +
             "&ApprovalPath.Id=" + std::to_string(path) +
             "&nextpage=admin%2Fapprovalpaths&errorpage=timesheets%2Fapprovalpath&"
             "%2AApprovalPath.Name=Two+levels&approverCount=3&ApprovalPath.Rows=3&"
             "Approval.Sequence0=1&Approver.Type0=4&Approval.Sequence1=1&Approver.Type1=3&"
             "Approval.Sequence2=2&Approver.Type2=2");
    // Nodes are numbered by approver, not by level. The two approvers of level 1 are nodes 1 and
    // 2, and both lead to node 3, the approver of level 2, which points to itself.
    EXPECT_EQ(PathRows(path), "1>3:4 2>3:3 3>3:2 ");
    // The form must turn nodes back into levels: the three rows read 1, 1 and 2, not the node
    // numbers 1, 2 and 3.
    const Response again = Get("nextpage=timesheets%2Fapprovalpath&id=" + std::to_string(path));
    EXPECT_TRUE(Has(again, "name=\"Approval.Sequence1\" value=\"1\"")) << again.body;
    EXPECT_TRUE(Has(again, "name=\"Approval.Sequence2\" value=\"2\"")) << again.body;

    // A refused name shows the rows as posted.
    const Response refused =
        Send("module=updatetsapprpath&function=edit&ApprovalPathId=" + std::to_string(path) +
             "&ApprovalPath.Id=" + std::to_string(path) +
             "&nextpage=admin%2Fapprovalpaths&errorpage=timesheets%2Fapprovalpath&"
             "%2AApprovalPath.Name=Default&approverCount=1&ApprovalPath.Rows=1&"
             "Approval.Sequence0=5&Approver.Type0=3");
    EXPECT_TRUE(Has(refused, "Record already exists.")) << refused.body;
    // Level 5 was never stored for this path, so it can only have come from the refused post.
    EXPECT_TRUE(Has(refused, "name=\"Approval.Sequence0\" value=\"5\"")) << refused.body;
    EXPECT_TRUE(Has(refused, "value=\"Default\"")) << refused.body;

    // The user page offers the path and sets it for a new user; the user's form, saved as it
    // is shown, keeps it.
    if (GetParam() == Product::PostgreSQL)
        Db().Exec(u"ALTER TABLE UserInfo ALTER COLUMN Id RESTART WITH 100");
    const Response form = Get("nextpage=admin%2Fuser");
    EXPECT_TRUE(Has(form, ">Two levels</option>")) << form.body;
    EXPECT_TRUE(Has(form, "<option value=\"1\" selected>Default</option>")) << form.body;
    // A new user's form starts empty, so what a person types is all the field holds.
    EXPECT_FALSE(Has(form, "#html:")) << form.body;
    // In the field names %2A stands for an asterisk and %24 for a dollar sign. One role field is
    // left empty and the other names role 2, so the user should end up with a single role.
    const Response given =
        Send("module=updateuser&function=add&nextpage=admin%2Fusers&errorpage=admin%2Fuser&"
             "UserLogin.FirstName=Nora&%2AUserLogin.LastName=New&%2AUserLogin.LoginName=nora&"
             "%24UserLogin.Password=Nora-Pass-1&UserRole.RoleId=&UserRole.RoleId2=2&"
             "TimesheetUserConfig.TsApprPathId=" +
             std::to_string(path) +
             "&TimesheetUserConfig.ExpApprPathId=2&"
             "TimesheetUserConfig.TimeOffReqApprPathId=3");
    const std::string nora =
        std::to_string(Db().Exec(u"SELECT UserId FROM Login WHERE LoginName = 'nora'"));
    // All three path columns are tested in one condition, which is used again after the user's
    // form is resaved.
    const std::string followed = "FROM TimesheetUserConfig WHERE UserId = " + nora +
                                 " AND TsApprPathId = " + std::to_string(path) +
                                 " AND ExpApprPathId = 2 AND TimeOffReqApprPathId = 3";
    EXPECT_EQ(Count(followed), 1) << given.body;
    const Response user = Get("nextpage=admin%2Fuser&id=" + nora);
    EXPECT_TRUE(
        Has(user, "<option value=\"" + std::to_string(path) + "\" selected>Two levels</option>"))
        << user.body;
    // If the page did not mark the user's path as selected, FormAsShown would send the first
    // option instead and the count below could fall to 0.
    const Response userSaved = Send(FormAsShown(user, "updateuser"));
    EXPECT_EQ(Count(followed), 1) << userSaved.body;
    // The supervisor list offers the other users, each under his own name.
    const Response supervisors = Get("nextpage=admin%2Fsupervisors&userid=" + nora);
    EXPECT_TRUE(Has(supervisors, "<option value=\"3\">Owner, Olga</option>")) << supervisors.body;
    // The form ticks only the roles the user holds, so saving it grants nothing.
    EXPECT_EQ(Count("FROM UserRole WHERE UserId = " + nora), 1);
    // The count above rules out extra roles; this one shows that the single role is the one given.
    EXPECT_EQ(Count("FROM UserRole WHERE RoleId = 2 AND UserId = " + nora), 1);
    // The same for a role's actions.
    const Response role = Get("nextpage=admin%2Frole&id=2");
    size_t ticked = 0;
    // Counts the controls whose tag ends in a quoted value and then checked. The total must equal
    // the stored permissions, so a ticked control of another kind on this page would upset it.
    for (size_t at = role.body.find("\" checked>"); at != std::string::npos;
         at = role.body.find("\" checked>", at + 1))
        ++ticked;
    EXPECT_EQ(static_cast<long long>(ticked), Count("FROM RolePermission WHERE RoleId = 2"))
        << role.body;

    // A path a user follows, and the default paths, stay.
    for (const std::string& id : {std::to_string(path), std::string("1"), std::string("3")}) {
        // Nora follows the new path, so it is refused for being in use. Either message is accepted
        // for each id, and the row count then shows that the path really stayed.
        const Response refusedDelete =
            Send("module=updaterecord&function=delete&table=ApprovalPath&nextpage=admin%"
                 "2Fapprovalpaths&errorpage=admin%2Fapprovalpaths&deletelist=%28%5BId%5D%3D%27" +
                 id + "%27%29");
        EXPECT_TRUE(Has(refusedDelete, "Approval path is being used by users.") ||
                    Has(refusedDelete, "Cannot delete default approval path."))
            << id << refusedDelete.body;
        EXPECT_EQ(Count("FROM ApprovalPath WHERE Id = " + id), 1) << id;
    }
    // Once the user follows the default again, the path goes with its rows.
    Send("module=updateuser&function=edit&UserLogin.Id=" + nora +
         "&nextpage=admin%2Fusers&errorpage=admin%2Fuser&%2AUserLogin.LastName=New&"
         "%2AUserLogin.LoginName=nora&UserLogin.Disabled=0&TimesheetUserConfig.TsApprPathId=1");
    // This works only after the edit above has moved Nora to path 1; before that, the same request
    // was refused.
    const Response deleted =
        Send("module=updaterecord&function=delete&table=ApprovalPath&nextpage=admin%"
             "2Fapprovalpaths&errorpage=admin%2Fapprovalpaths&deletelist=%28%5BId%5D%3D%27" +
             std::to_string(path) + "%27%29");
    EXPECT_FALSE(Has(deleted, "Two levels")) << deleted.body;
    // The path's nodes must go along with it, or rows would remain that belong to no path.
    EXPECT_EQ(Count("FROM ApprovalPathNodes WHERE ApprovalPathId = " + std::to_string(path)), 0);
}

// Runs both tests on each product, with ProductName supplying the suffix of the test names.
// GetParam returns the product of the current run.
INSTANTIATE_TEST_SUITE_P(Products, E2eApprovalSetupPages,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
