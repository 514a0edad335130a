// Handlers of the user, file and server concepts: a user with login and rate headers edited as
// one record, file lists and text files of the system's own folders, and one enabled server
// picked at random.
#include "base/VDirectoryIterator.h"
#include "base/VFile.h"
#include "base/VTsException.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLException.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTable.h"
#include "data/VSQLTransaction.h"
#include "data/catalogue/ConceptHandlers.h"
#include "data/catalogue/ConceptInputs.h"
#include "data/catalogue/FileConceptFolders.h"
#include "data/sql_date.h"

#include <algorithm>
#include <random>
#include <vector>

using Vantrel::String;

namespace ConceptHandlers {

namespace {

constexpr int kUserLoginView = 38;
constexpr int kDirectoryListing = 341;
constexpr int kServer = 345;

// A datum of a row set's field, converted to the field's type.
void Put(Row& row, const char16_t* field, const VSQLDatum& value) {
    VSQLDatum& target = row.GetField(field);
    if (value.IsNull())
        target.Null();
    else
        target.Assign(value);
}

void Copy(const Row& from, Row& to, std::initializer_list<const char16_t*> fields) {
    for (const char16_t* field : fields)
        Put(to, field, from.GetField(field));
}

const std::initializer_list<const char16_t*> kUserFields = {
    u"FirstName", u"LastName",   u"Email",       u"ExternalEmail", u"OfflineEmail", u"StartDate",
    u"EndDate",   u"ExternalId", u"Disabled",    u"Info1",         u"Info2",        u"Info3",
    u"Info4",     u"Info5",      u"HoursPerDay", u"LanguageId"};
const std::initializer_list<const char16_t*> kLoginFields = {
    u"LoginName",           u"Domain",
    u"AccountExpiry",       u"PasswordExpiry",
    u"ForcePasswordChange", u"DisablePasswordChange"};

void CopyLoginInfo(const Row& from, Row& login) {
    const char16_t* const info[][2] = {{u"LoginInfo1", u"Info1"},
                                       {u"LoginInfo2", u"Info2"},
                                       {u"LoginInfo3", u"Info3"},
                                       {u"LoginInfo4", u"Info4"},
                                       {u"LoginInfo5", u"Info5"}};
    for (const auto& [source, target] : info)
        Put(login, target, from.GetField(source));
}

// The stored form of a posted password: an empty one stays empty (no password).
String StoredPassword(const VSQLDatum& password) {
    const String text = password.IsNull() ? String() : password.Format();
    return text.IsEmpty() ? text : MakePasswordForm(text);
}

// The file error of a text file.
[[noreturn]] void ThrowFileError(const String& path) {
    throw VTsHardException(
        555,
        Vantrel::FormatString(
            u"File Error: The file '%s' does not exist, cannot be opened, or is corrupt.", path)
            .GetText());
}

VSQLDatum FileTime(int64_t seconds) {
    return VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(static_cast<time_t>(seconds)));
}

// Appends the sorted names of the image files in the folder of the html folder, from the first
// row on, at most rowCount (-1: all), into the field.
void ListImages(VSQLRowSet& rows, const char16_t* subfolder,
                std::initializer_list<const char16_t*> patterns, const char16_t* field,
                int firstRow, int rowCount) {
    const String html = GetFileConceptFolders().html;
    if (html.IsEmpty())
        return;
    const String folder = html + subfolder;
    std::vector<String> names;
    for (const char16_t* pattern : patterns) {
        VDirectoryIterator files;
        files.Open(folder.GetText(), pattern);
        VFile entry;
        for (bool more = files.First(entry); more; more = files.Next(entry))
            if (!entry.IsDirectory())
                names.push_back(entry.GetPath());
    }
    std::sort(names.begin(), names.end(),
              [](const String& a, const String& b) { return a.CompareIgnoringCase(b) < 0; });
    for (size_t i = static_cast<size_t>(std::max(firstRow, 0)); i < names.size(); ++i) {
        if (rowCount >= 0 && static_cast<int>(i) - firstRow >= rowCount)
            break;
        rows.AddRow()->GetField(field).SetValue(names[i]);
    }
}

} // namespace

// --- UserLogin ---

void SelectUserLogin(ISQLDatabase& database, VSQLRowSet& rows, const VSQLQuery* condition,
                     const VSQLSortOrder* order, int firstRow, int rowCount) {
    const VSQLTable* definition = rows.GetTable();
    VSQLRowSet view;
    view.SetTableByIndex(&database, kUserLoginView);
    view.CopySelectState(rows);
    view.Select(condition, order, firstRow, rowCount);
    rows.SetTable(&database, definition, 1);
    rows.CopySelectState(view);
    for (int r = 0; r < view.GetRowCount(); ++r) {
        Row& row = *rows.AddRow();
        for (int f = 0; f < row.GetFieldCount(); ++f)
            row.GetFieldAt(f) = view.GetRow(r).GetFieldAt(f);
        // No stored password form leaves the database through this concept.
        row.GetField(u"Password").SetValue(u"");
    }
}

void InsertUserLogin(ISQLDatabase& database, VSQLRowSet& rows, bool reload) {
    VSQLTransaction transaction(&database);
    for (int r = 0; r < rows.GetRowCount(); ++r) {
        Row& from = rows.GetRow(r);
        VSQLRowSet user(&database, u"UserInfo");
        Row& userRow = *user.AddRow();
        Copy(from, userRow, kUserFields);
        user.Insert(1);
        const VSQLDatum id = userRow.GetField(u"Id");

        VSQLRowSet login(&database, u"Login");
        Row& loginRow = *login.AddRow();
        Put(loginRow, u"UserId", id);
        Copy(from, loginRow, kLoginFields);
        loginRow.GetField(u"Password").SetValue(StoredPassword(from.GetField(u"Password")));
        CopyLoginInfo(from, loginRow);
        login.Insert();

        // Each rate header is a new one: its Id is the database's.
        for (const char16_t* table : {u"TaskRate", u"CostRate", u"PayrollRate"}) {
            VSQLRowSet rate(&database, table);
            rate.AddRow();
            rate.Insert();
        }
        if (reload)
            Put(from, u"Id", id);
    }
    transaction.Commit();
}

void UpdateUserLogin(ISQLDatabase& database, VSQLRowSet& rows) {
    VSQLTransaction transaction(&database);
    VSQLRowSet users(&database, u"UserInfo");
    VSQLRowSet logins(&database, u"Login");
    for (int r = 0; r < rows.GetRowCount(); ++r) {
        const Row& from = rows.GetRow(r);
        const VSQLDatum& id = from.GetField(u"Id");
        Row& userRow = *users.AddRow();
        Put(userRow, u"Id", id);
        Copy(from, userRow, kUserFields);

        VSQLRowSet stored(&database, u"Login");
        stored.Select(WhereEqual(u"UserId", id));
        Row& loginRow = *logins.AddRow();
        Put(loginRow, u"UserId", id);
        Copy(from, loginRow, kLoginFields);
        CopyLoginInfo(from, loginRow);
        // Rows are read without their password: an empty one keeps the stored form.
        String password = StoredPassword(from.GetField(u"Password"));
        if (password.IsEmpty() && stored.GetRowCount() > 0)
            password = stored.GetRow(0).GetField(u"Password").Format();
        loginRow.GetField(u"Password").SetValue(password);
    }
    // The rate headers keep what they hold: only their Ids come with the row.
    users.Update();
    logins.Update();
    transaction.Commit();
}

void DeleteUserLogin(ISQLDatabase& database, VSQLRowSet& rows) {
    VSQLTransaction transaction(&database);
    VSQLRowSet system(&database, u"SystemInformation");
    system.Select();
    const VSQLDatum today = VSQLDate::VSQLDateFromValue(sql_datetime::Now().Date());
    VSQLRowSet users(&database, u"UserInfo");
    VSQLRowSet logins(&database, u"Login");
    struct Rate {
        const char16_t* table;
        const char16_t* field;
        VSQLRowSet rows;
    };
    Rate rates[] = {{u"TaskRate", u"TaskRateId", VSQLRowSet(&database, u"TaskRate")},
                    {u"CostRate", u"CostRateId", VSQLRowSet(&database, u"CostRate")},
                    {u"PayrollRate", u"PayrollRateId", VSQLRowSet(&database, u"PayrollRate")}};
    for (int r = 0; r < rows.GetRowCount(); ++r) {
        const Row& from = rows.GetRow(r);
        const VSQLDatum& id = from.GetField(u"Id");
        if (system.GetRowCount() > 0) {
            const VSQLDatum& root = system.GetRow(0).GetField(u"RootUserId");
            if (!root.IsNull() && !id.IsNull() && root.Value() == id.Value())
                continue; // the root user stays
        }
        VSQLRowSet supervised(&database, u"UserHierarchy");
        if (supervised.Count(&static_cast<const VSQLQuery&>(WhereAnd(
                WhereEqual(u"SupervisorId", id), WhereAnd(WhereLessEqual(u"StartDate", today),
                                                          WhereGreaterEqual(u"EndDate", today))))) >
            0)
            throw VSQLSoftException(207, u"User is currently a Supervisor.");
        Put(*users.AddRow(), u"Id", id);
        Put(*logins.AddRow(), u"UserId", id);
        for (Rate& rate : rates)
            if (!from.GetField(rate.field).IsNull())
                Put(*rate.rows.AddRow(), u"Id", from.GetField(rate.field));
    }
    logins.Delete();
    users.Delete();
    for (Rate& rate : rates)
        rate.rows.Delete();
    transaction.Commit();
}

// --- Files ---

void SelectDirectoryListing(ISQLDatabase& database, VSQLRowSet& rows, const VSQLQuery* condition,
                            const VSQLSortOrder*, int, int) {
    rows.SetTableByIndex(&database, kDirectoryListing);
    if (!condition)
        return;
    const ConceptInputs inputs(rows, condition);
    String path = inputs.Text(u"Path");
    if (path.IsEmpty())
        return;
    const String pattern = inputs.Text(u"FileName");
    if (*path.LastChar() != u'/' && *path.LastChar() != u'\\')
        path = path + u"/";
    String folder;
    String root;
    // The pattern names entries of the folder only: with a separator it would walk another.
    unsigned int at = 0;
    if (pattern.FindOneOf(u"/\\", at) || !ResolveConfinedPath(path, folder, &root))
        throw VTsHardException(
            555, Vantrel::FormatString(u"File Error: The folder '%s' cannot be listed.", path)
                     .GetText());
    VDirectoryIterator files;
    files.Open(folder.GetText(), pattern.IsEmpty() ? nullptr : pattern.GetText());
    VFile entry;
    for (bool more = files.First(entry); more; more = files.Next(entry)) {
        // An entry whose link leads out of the folder is not shown: what it names is not the
        // folder's to tell. The folder's own entries "." and ".." are no links.
        const String& name = entry.GetPath();
        if (!name.Equals(String(u".")) && !name.Equals(String(u"..")) &&
            Vantrel::ResolveInsideFolder(root, folder + name).IsEmpty())
            continue;
        Row& row = *rows.AddRow();
        row.GetField(u"FileName").SetValue(entry.GetPath());
        row.GetField(u"Path").SetValue(path);
        row.GetField(u"Size").SetValue(static_cast<int32_t>(entry.GetSize()));
        row.GetField(u"IsDirectory").SetBit(entry.IsDirectory() ? 1 : 0);
        VFile file;
        file.SetPath(folder + entry.GetPath());
        row.GetField(u"CreationDate") = FileTime(file.GetCreationTime());
        row.GetField(u"LastModified") = FileTime(file.GetModifiedTime());
        row.GetField(u"LastAccessed") = FileTime(file.GetAccessTime());
    }
    rows.GetSelectState().SetTotal(rows.GetRowCount());
}

void SelectViewTextFile(ISQLDatabase&, VSQLRowSet& rows, const VSQLQuery* condition,
                        const VSQLSortOrder*, int, int) {
    rows.RemoveAllRows();
    const ConceptInputs inputs(rows, condition);
    const String path = inputs.Text(u"FileName");
    String resolved;
    if (!ResolveConfinedPath(path, resolved))
        ThrowFileError(path);
    VFile file;
    try {
        file.Open(resolved, VFile::modeRead);
    } catch (const VException&) {
        ThrowFileError(path);
    } catch (const Vantrel::Exception&) {
        ThrowFileError(path);
    }
    if (!file.IsOpen())
        ThrowFileError(path);
    constexpr unsigned int kBlock = 4096;
    char buffer[kBlock];
    for (;;) {
        const int64_t start = file.Tell();
        const unsigned int count = file.Read(buffer, kBlock);
        std::u16string block(buffer, buffer + count);
        // Each byte is one character of the block.
        for (unsigned int i = 0; i < count; ++i)
            block[i] = static_cast<unsigned char>(buffer[i]);
        if (count == kBlock) {
            const size_t newline = block.rfind(u'\n');
            if (newline == std::u16string::npos || newline == 0) {
                file.Close();
                ThrowFileError(path);
            }
            block.resize(newline);
            file.Seek(start + static_cast<int64_t>(newline));
        }
        rows.AddRow()->GetField(u"FileContents").SetValue(String(block.c_str()));
        if (count < kBlock)
            break;
    }
    file.Close();
}

void SelectHolidayIcons(ISQLDatabase&, VSQLRowSet& rows, const VSQLQuery*, const VSQLSortOrder*,
                        int firstRow, int rowCount) {
    ListImages(rows, u"common/icons/holidays/", {u"*.gif", u"*.jpg"}, u"IconName", firstRow,
               rowCount);
}

void SelectMenuLogos(ISQLDatabase&, VSQLRowSet& rows, const VSQLQuery*, const VSQLSortOrder*,
                     int firstRow, int rowCount) {
    ListImages(rows, u"common/logo/", {u"*.gif", u"*.jpg", u"*.png"}, u"LogoName", firstRow,
               rowCount);
}

// --- Servers ---

void SelectRandomServer(ISQLDatabase& database, VSQLRowSet& rows, const VSQLQuery*,
                        const VSQLSortOrder*, int, int) {
    rows.RemoveAllRows();
    VSQLRowSet servers;
    servers.SetTableByIndex(&database, kServer);
    servers.Select(WhereEqual(u"Disabled", VSQLBit::VSQLBitFromValue(false)));
    if (servers.GetRowCount() == 0)
        return;
    static thread_local std::mt19937 generator{std::random_device{}()};
    const int k = static_cast<int>(generator() % static_cast<unsigned int>(servers.GetRowCount()));
    const Row& server = servers.GetRow(k);
    Row& row = *rows.AddRow();
    Put(row, u"Address", server.GetField(u"IPAddress"));
    Put(row, u"Port", server.GetField(u"Port"));
    Put(row, u"Path", server.GetField(u"Path"));
}

} // namespace ConceptHandlers
