// The "_System." template values and functions of the company-database contexts.
#include "app/IApplicationServer.h"
#include "app/VServerSystemContext.h"
#include "base/VFile.h"
#include "business/people/VBLLoginStore.h"
#include "data/VFormatProvider.h"
#include "data/database/VSQLDatabase.h"
#include "data/sources/VDataSource.h"
#include "data/sql_date.h"

#include <chrono>
#include <string>

using Vantrel::String;

namespace {

// The lengths are kept by hand beside their texts: "_System." has 8 characters and "Preference."
// has 11. Names are cut at these offsets, so a prefix and its length have to change together.
constexpr const char16_t* systemPrefix = u"_System.";
constexpr unsigned int systemPrefixLength = 8;
constexpr const char16_t* preferencePrefix = u"Preference.";
constexpr unsigned int preferencePrefixLength = 11;

// The rest of the name after "_System.", or false when it does not begin so.
bool SystemName(const String& name, String& rest) {
    // CompareN gives 0 for a match, so any other result refuses the name.
    if (name.GetLength() < systemPrefixLength || name.CompareN(systemPrefix, systemPrefixLength))
        return false;
    // The bare name "_System." passes with an empty rest, which matches no value in GetValue and
    // is refused there.
    rest = name.MidToEnd(systemPrefixLength);
    return true;
}

// A null id becomes empty text, so a page shows nothing instead of a made-up number.
String IdText(const VSQLDatum& id) {
    return id.IsNull() ? String() : String(id.Value(), 10);
}

// Today's date, the current time of day, or both, as the local clock says.
VSQLDatum Moment(int type) {
    VSQLDatum now = VSQLDatum::VSQLDatumOfType(type);
    // The clock is read once and the wanted part is taken from that reading. Any type other than
    // TYPE_DATE and TYPE_TIME gets both parts.
    const sql_datetime moment = sql_datetime::Now();
    if (type == TYPE_DATE)
        now.SetValue(static_cast<const sql_date&>(moment));
    else if (type == TYPE_TIME)
        now.SetValue(moment.Time());
    else
        now.SetValue(moment);
    return now;
}

// Milliseconds since the system started, as a 32-bit counter.
uint32_t TickCount() {
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the count starts again at 0 after 4,294,967,296 ms, about
    // 49.7 days.
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Whether a path from a template may be read below the static page folder: not empty, not
// absolute, no drive letter, and no ".." step that would climb out of it.
bool IsStaticPathAllowed(const String& path) {
    // The empty test has to come first, because the tests after it read characters of the path.
    if (path.IsEmpty() || path[0] == u'\\' || path[0] == u'/' || path[1] == u':')
        return false;
    // Walks the steps between separators. In "a/../b" the first step ends at 1 and the next runs
    // from 2 to 4 and is "..", so the path is refused although it would stay inside. "a/b..c"
    // passes, since only a whole step of two dots counts.
    unsigned int start = 0;
    for (;;) {
        // Set to the length beforehand, so that the last step, which has no separator after it,
        // ends with the path.
        unsigned int end = path.GetLength();
        path.FindOneOf(u"/\\", end, start);
        if (path.Mid(start, end - start) == u"..")
            return false;
        if (end >= path.GetLength())
            return true;
        start = end + 1;
    }
}

// The whole file as text; false when it cannot be opened or read whole.
bool ReadWholeFile(const String& path, String& text) {
    try {
        VFile file(path, VFile::modeRead);
        const int64_t size = file.GetSize();
        // The upper bound keeps the size within what the unsigned int count of Read can carry.
        if (size < 0 || size > 0x7FFFFFFF)
            return false;
        std::string bytes(static_cast<size_t>(size), '\0');
        // An empty file skips the read and succeeds with empty text. Fewer bytes than the size
        // count as a failure, and text is then left as it was.
        if (size > 0 && file.Read(bytes.data(), static_cast<unsigned int>(size)) !=
                            static_cast<unsigned int>(size))
            return false;
        text = Vantrel::Utf8ToWide(std::string_view(bytes));
        return true;
    } catch (const Vantrel::Exception&) {
        return false;
    }
}

} // namespace

// Appends to out and never replaces what is there. True means that the name is known, even if it
// adds nothing.
bool VSystemContext::GetValue(int owner, const String& name, String& out,
                              const VFormatProvider& formats) {
    String rest;
    if (!SystemName(name, rest))
        return false;
    // May be null. The counts below then give 0 and the folder paths give empty text.
    IApplicationServer* server = GetServer();

    // The length has to be greater, not equal: "_System.Preference." with no name after it is no
    // preference and ends as an unknown value.
    if (rest.GetLength() > preferencePrefixLength &&
        !rest.CompareN(preferencePrefix, preferencePrefixLength)) {
        out += GetSystemPreference(RequireProxy(owner),
                                   rest.MidToEnd(preferencePrefixLength).GetText());
        return true;
    }
    if (rest == u"ProductName") {
        out += u"Orvane";
    } else if (rest == u"ProductVersion") {
        out += u"6.7";
    } else if (rest == u"Date") {
        out += Moment(TYPE_DATE).FormatWithProvider(formats);
    } else if (rest == u"MinDate") {
        out += VSQLDatum::MinDate().Format(formats.GetFormat(TYPE_DATE));
    } else if (rest == u"MaxDate") {
        out += VSQLDatum::MaxDate().Format(formats.GetFormat(TYPE_DATE));
    } else if (rest == u"DateTime") {
        out += Moment(TYPE_DATETIME).FormatWithProvider(formats);
    } else if (rest == u"Time") {
        out += Moment(TYPE_TIME).FormatWithProvider(formats);
    } else if (rest == u"SavePassword") {
        out += GetSystemPreference(RequireProxy(owner), u"SaveUserIdAndPassword");
    } else if (rest == u"SetupPending") {
        // "1" until the first-run setup has given the super-user a password.
        const VSQLDatum rootId = GetRootUserId(owner);
        out += VBLLoginStore::SetupPending(&RequireProxy(owner),
                                           VSQLReference::VSQLReferenceFromValue(rootId.Value()))
                   ? u"1"
                   : u"0";
    } else if (rest == u"RootId" || rest == u"RootUserId") {
        out += IdText(GetRootUserId(0));
    } else if (rest == u"DepartmentRootId") {
        out += IdText(GetDepartmentRootId(0));
    } else if (rest == u"ClientRootId") {
        out += IdText(GetClientRootId(0));
    } else if (rest == u"DefaultLanguageId") {
        out += IdText(GetDefaultLanguageId(0));
    } else if (rest == u"BuildVersion") {
        // A literal of its own, apart from the "6.7" of ProductVersion, so a new version number
        // has to be entered in both places.
        out += u"6.7.0.8";
    } else if (rest == u"BuildDate") {
        VSQLDatum date = VSQLDatum::VSQLDatumOfType(TYPE_DATE);
        date.SetDate(2007, 3, 20);
        out += date.FormatWithProvider(formats);
    } else if (rest == u"LoggedInUsersCount") {
        // The flag separates the two session counts: true here for logged-in users, false for
        // TotalSessionCount.
        out += String(server ? server->CountSessions(true) : 0ul, 10);
    } else if (rest == u"windows") {
        out += u"1";
    } else if (rest == u"windowsnt") {
        out += VNetApiLibrary::IsWindowsNT() ? u"1" : u"0";
    } else if (rest == u"ntdomain") {
        out += VNetApiLibrary::GetWorkstationDomain();
    } else if (rest == u"tickcount") {
        out += String(TickCount(), 10);
    } else if (rest == u"TotalSessionCount") {
        out += String(server ? server->CountSessions(false) : 0ul, 10);
    } else if (rest == u"DbPoolWaitIndicator") {
        // The database and its data source can each be missing, and either case gives 0.
        VSQLDatabase* database = GetSQLDatabase();
        VDataSource* source = database ? database->GetDataSource() : nullptr;
        out += String(source ? source->GetWaitIndicator() : 0u, 10);
    } else if (rest == u"RequestsInQueue") {
        out += String(server ? server->CountQueuedRequests() : 0u, 10);
    } else if (rest == u"TemplatesPath") {
        out += server ? server->GetFileTemplatesFolder() : String();
    } else if (rest == u"HtmlPath") {
        out += server ? server->GetHtmlFolder() : String();
    } else if (rest == u"ThemeValues") {
        // Only the style being written for a theme has them (WriteStyleFile).
    } else {
        // Nothing has been appended at this point. VServerSystemContext::GetValue depends on this
        // false to go on to its own names.
        return false;
    }
    return true;
}

// Only "_System.Preference." names with something after the prefix can be set. A name such as
// "_System.Date" gives false and changes nothing.
bool VSystemContext::SetValue(int owner, const String& name, const String& value) {
    String rest;
    if (!SystemName(name, rest) || rest.GetLength() <= preferencePrefixLength ||
        rest.CompareN(preferencePrefix, preferencePrefixLength))
        return false;
    SetSystemPreference(RequireProxy(owner), rest.MidToEnd(preferencePrefixLength).GetText(),
                        value.GetText());
    return true;
}

// Puts a static script or style file into the page. The first argument is the path without its
// extension: cssfile with "styles/default" reads "styles/default.css" under the static page
// folder. Every failure returns false before out is touched.
bool VSystemContext::CallModule(int, const String& name, const VStringArray& arguments,
                                String& out) {
    const bool script = name == u"jsfile";
    const bool style = name == u"cssfile";
    const bool styleToScript = name == u"cssfiletojs";
    if ((!script && !style && !styleToScript) || arguments.GetCount() == 0 || !GetServer())
        return false;
    const String& path = *arguments.Get(0);
    if (!IsStaticPathAllowed(path))
        return false;
    // A link out of the static page folder is not followed: the file is read only where the
    // folder's own files are.
    const String& folder = GetServer()->GetHtmlFolder();
    // Folder and path are joined without a separator, so the folder has to end with one, as
    // IsStaticPathAllowed refuses a path that begins with one. An empty result means that the file
    // may not be read.
    const String file =
        Vantrel::ResolveInsideFolder(folder, folder + path + (script ? u".js" : u".css"));
    String text;
    if (file.IsEmpty() || !ReadWholeFile(file, text))
        return false;
    // For cssfiletojs the style goes into a script string in single quotes. An apostrophe becomes
    // \' and line breaks are dropped, so the lines "a{" and "}" become "a{}".
    if (styleToScript) {
        String line;
        for (unsigned int i = 0; i < text.GetLength(); ++i) {
            const char16_t c = text[i];
            if (c == u'\'')
                line += u"\\'";
            else if (c != u'\n' && c != u'\r')
                line += c;
        }
        text = line;
    }
    out += text;
    return true;
}

bool VServerSystemContext::GetValue(int owner, const String& name, String& out,
                                    const VFormatProvider& formats) {
    // The common names come first, so a name known there is never looked up below.
    if (VSystemContext::GetValue(owner, name, out, formats))
        return true;
    String rest;
    // The name is cut again because the base method keeps its own cut name to itself. Without a
    // server there is nothing to ask, and the value counts as unknown.
    if (!SystemName(name, rest) || !GetServer())
        return false;
    if (rest == u"IsClustered")
        out += String(GetServer()->IsClustered(), 10);
    else if (rest == u"IsProfiling")
        out += String(GetServer()->IsProfiling(), 10);
    else
        return false;
    return true;
}
