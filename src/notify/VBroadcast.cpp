/*
 * Turns one message text into queued mail, one row for each recipient found. The group and unit
 * broadcasts page through their recipients, read each one's names from UserInfo and pass through
 * QueueAlternative, which fills the macros for that person. The table reminder instead checks the
 * table name and the condition before it reads a row, then queues single-part plain text with its
 * macros left as written. No state outlives a call: the charset is read at the start and handed
 * down, and the count belongs to the caller.
 */
#include "notify/VBroadcast.h"

#include "base/TextEncoding.h"
#include "base/VTsException.h"
#include "business/base/VBLClock.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/VSQLWhereParser.h"
#include "email/VMailStore.h"
#include "email/VMimeMessage.h"
#include "notify/VNotificationTypes.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <string_view>
#include <utility>
#include <vector>

using Vantrel::NarrowString;
using Vantrel::String;

namespace VBroadcast {

namespace {

// Recipients are read this many at a time, so a company-wide broadcast never holds the whole
// user list.
constexpr int pageSize = 64;

// The tables an administrator may mail the rows of: the users, the active users by unit and
// the timesheet periods reported missing or unapproved. None holds a secret, so the number of
// rows a condition matches tells nothing the administration pages do not show.
constexpr std::array<const char16_t*, 4> dataObjectTables = {
    u"UserInfo", u"ListActiveUsersEmailWithUnit", u"DO_TimesheetMissing",
    u"DO_TimesheetUnapproved"};

// Called once per queued message, so a long broadcast stamps each message with its own time rather
// than with the start of the run.
VSQLDatum SendOnNow() {
    // The mailer compares SendOn with the machine's clock.
    VSQLDatum datum = VSQLDatum::VSQLDatumOfType(TYPE_DATETIME);
    datum.SetFromTimeT(std::time(nullptr));
    return datum;
}

// Callers read it once and pass it on, so all parts of one broadcast carry the same charset label.
NarrowString Charset(ISQLDatabase& database) {
    String charset;
    database.GetContext()->GetSystemPreference(charset, u"Charset");
    return Vantrel::WideToAnsi(charset);
}

// Reads the text as an address list and keeps its first entry; further entries are ignored. A text
// that yields no entry gives an empty address instead of an error.
VMailAddress FirstAddress(const String& text) {
    VMailAddressList list;
    list.Parse(Vantrel::WideToAnsi(text));
    return list.GetCount() > 0 ? list.GetAddress(0) : VMailAddress();
}

// The recipient's names, for the macros of a broadcast text.
struct Names {
    // Both are trimmed by the callers. A recipient without a UserInfo row leaves both empty, and
    // the macros then disappear from the text.
    String first;
    String last;
};

// Needs at <= text.size(), because the subtraction is unsigned and would wrap otherwise; the
// caller passes the place after a "$", which is at most the end. Only the text's ASCII letters are
// raised to upper case, so name itself must be given in upper case.
bool NameAt(std::u16string_view text, size_t at, std::u16string_view name) {
    if (text.size() - at < name.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char16_t c = text[at + i];
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
        if (c != name[i])
            return false;
    }
    return true;
}

// The text with "$FIRSTNAME", "$LASTNAME" and "$NAME" (any case) replaced by the recipient's
// names, in one pass: a name that holds a macro stays as it is. html escapes the names.
String FillNames(const String& text, const Names& names, bool html) {
    const auto value = [html](const String& name) {
        return html ? Vantrel::EncodeTextW(name, Vantrel::TextKind::Html) : name;
    };
    // Without a first name the last name stands alone, so no comma trails behind it.
    const String full = names.first.IsEmpty() ? names.last : names.last + u", " + names.first;
    // No macro name is the beginning of another, so their order does not matter. There is no check
    // for a word end: "$NAMES" becomes the full name followed by "S".
    const std::pair<std::u16string_view, String> macros[] = {{u"FIRSTNAME", value(names.first)},
                                                             {u"LASTNAME", value(names.last)},
                                                             {u"NAME", value(full)}};
    const std::u16string_view source = text.GetView();
    String result;
    size_t from = 0;
    // from marks the first character not yet copied. In "Hi $name!" the "$" is at 3: "Hi " is
    // copied, the name appended, and at and from both move to 3 + 1 + 4 = 8, which leaves "!" for
    // the final copy.
    for (size_t at = source.find(u'$'); at != std::u16string_view::npos;
         at = source.find(u'$', at)) {
        const auto* match = std::find_if(std::begin(macros), std::end(macros), [&](const auto& m) {
            return NameAt(source, at + 1, m.first);
        });
        // A "$" that starts no macro is only stepped over; from stays behind, so the sign goes out
        // with the next copied piece. "$$NAME" therefore gives "$" and the name.
        if (match == std::end(macros)) {
            ++at;
            continue;
        }
        result += String(source.substr(from, at - from));
        result += match->second;
        at += 1 + match->first.size();
        from = at;
    }
    result += String(source.substr(from));
    return result;
}

// names: the recipient's, for the subject's macros; none leaves the subject as it is.
VMimeMessagePtr NewMessage(const Message& message, const VMailAddress& to,
                           const Names* names = nullptr) {
    VMimeMessagePtr mail = NewMimeMessage();
    mail->To().AddOrReplace(to);
    mail->SetFrom(FirstAddress(message.from));
    if (!message.replyTo.IsEmpty())
        mail->SetReplyTo(FirstAddress(message.replyTo));
    // The subject is plain text even when the message has an HTML body, so the names go in without
    // escaping.
    mail->SetSubject(names ? FillNames(message.subject, *names, false) : message.subject);
    return mail;
}

// The part is created inside the parent first and then filled through the reference, so nothing
// has to be added back afterwards.
void AddTextPart(VMimePart& parent, const NarrowString& charset, const char* type,
                 const String& text) {
    VMimePart& part = parent.GetPart(parent.AddPart());
    part.SetContentType(type);
    part.SetCharset(charset);
    part.SetBody(Vantrel::WideToUtf8(text));
}

// The multipart message of the group and unit broadcasts, its macros filled for the recipient,
// queued.
void QueueAlternative(ISQLDatabase& database, const Message& message, const VMailAddress& to,
                      const Names& names, const NarrowString& charset) {
    VMimeMessagePtr mail = NewMessage(message, to, &names);
    VMimePart& root = mail->GetRootPart();
    root.SetContentType("multipart/alternative");
    root.SetBody("This is a multipart MIME encoded message");
    // The order matters: in multipart/alternative the last part a mail reader can show is the
    // preferred one, so HTML must follow the plain text.
    if (message.plainBody)
        AddTextPart(root, charset, "text/plain", FillNames(*message.plainBody, names, false));
    if (message.htmlBody)
        AddTextPart(root, charset, "text/html", FillNames(*message.htmlBody, names, true));
    SaveMailMessage(String(u"OutgoingEmail"), mail, SendOnNow(), database);
}

VSQLDatum Today() {
    return VSQLDate::VSQLDateFromValue(VBLClock::Today());
}

// One unit's members (or every active user), then its sub-units.
void UnitMembers(ISQLDatabase& database, const std::optional<VSQLDatum>& unitId,
                 bool includeSubunits, int& count, const Message& message,
                 const NarrowString& charset, std::vector<uint32_t>& visited) {
    VSQLQuery condition;
    // A null unit needs IS NULL, since an SQL comparison with null matches no row. Without any
    // unit the condition stays unused and the select below gets no filter.
    if (unitId)
        condition = unitId->IsNull() ? WhereIsNull(u"UnitId") : WhereEqual(u"UnitId", *unitId);
    // Paging by offset needs a fixed order, or a row could appear on two pages or on none. UserId
    // alone would not settle it, as a user has one row per unit.
    VSQLSortOrder order;
    order.Add(VSQLSortField(String(u"UserId")));
    order.Add(VSQLSortField(String(u"UnitId")));
    const VSQLDatum today = Today();
    // Ends at the first empty page, not at a short one: 130 rows take four reads, of 64, 64, 2 and
    // 0 rows.
    for (int first = 0;; first += pageSize) {
        VSQLRowSet rows(&database, u"ListActiveUsersEmailWithUnit");
        rows.Select(unitId ? &condition : nullptr, &order, first, pageSize);
        if (rows.GetRowCount() == 0)
            break;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            const uint32_t userId = row.GetField(u"UserId").Value();
            // Asked before the user's row is read; a user who switched broadcasts off is not
            // counted either.
            if (!VNotificationTypes::IsNotificationEnabled(database, userId,
                                                           VNotificationTypes::Broadcast))
                continue;
            const String email = row.GetField(u"Email").ValueString().Trim();
            String name;
            Names names;
            VSQLRowSet users(&database, u"UserInfo");
            users.Select(WhereEqual(u"Id", VSQLReference::VSQLReferenceFromValue(userId)));
            // A missing UserInfo row does not stop the mail: it goes out without a display name
            // and with empty macros.
            if (users.GetRowCount() > 0) {
                const Row& user = users.GetRow(0);
                // The comparison is strict, so a user whose EndDate is today still gets the
                // message.
                if (today.Compare(user.GetField(u"EndDate")) > 0)
                    continue;
                name = user.GetField(u"FirstName").ValueString() + u" " +
                       user.GetField(u"LastName").ValueString();
                names = {user.GetField(u"FirstName").ValueString().Trim(),
                         user.GetField(u"LastName").ValueString().Trim()};
            }
            VMailAddress to = FirstAddress(email);
            // The recipient's whole text stays within 255 characters.
            const size_t room = email.GetLength() < 251 ? 251 - email.GetLength() : 0;
            // An address of 30 characters leaves 221 for the name; one of 251 or more leaves none,
            // where a bare subtraction would wrap around. Trimming after the cut also drops a
            // space left at its end.
            to.SetDisplay(String(name.GetView().substr(0, room)).Trim());
            QueueAlternative(database, message, to, names, charset);
            ++count;
        }
    }
    // Only a real unit has sub-units to follow; the whole company and the users without a unit are
    // complete at this point.
    if (!includeSubunits || !unitId || unitId->IsNull())
        return;
    // A unit listed as its own descendant is visited once.
    visited.push_back(unitId->Value());
    VSQLRowSet units(&database, u"Unit");
    units.Select(WhereEqual(u"ParentId", *unitId));
    for (int i = 0; i < units.GetRowCount(); ++i) {
        const VSQLDatum child = units.GetRow(i).GetField(u"Id");
        // The list is shared by the whole recursion, so a unit reached by two ways is mailed once
        // as well. If A lies under B and B under A, a start at A goes to B, finds A in the list
        // and stops.
        if (std::find(visited.begin(), visited.end(), child.Value()) == visited.end())
            UnitMembers(database, child, true, count, message, charset, visited);
    }
}

} // namespace

void BroadcastToGroup(ISQLDatabase& database, const VSQLDatum& groupKey, const String& groupType,
                      int& count, const Message& message) {
    // Returns before anything is read, leaving count as it was.
    if (groupType.CompareIgnoringCase(String(u"supervisor")) != 0 || groupKey.IsNull())
        return;
    const NarrowString charset = Charset(database);
    const VSQLDatum today = Today();
    // The supervisor's key is bound as a value, never written into the statement.
    const VSQLQuery current = WhereAnd(
        WhereEqual(u"SupervisorId", VSQLReference::VSQLReferenceFromValue(groupKey.Value())),
        WhereAnd(WhereLessEqual(u"StartDate", today), WhereGreaterEqual(u"EndDate", today)));
    for (int first = 0;; first += pageSize) {
        VSQLRowSet staff(&database, u"UserHierarchy");
        staff.Select(current, nullptr, first, pageSize);
        if (staff.GetRowCount() == 0)
            break;
        for (int i = 0; i < staff.GetRowCount(); ++i) {
            VSQLRowSet users(&database, u"UserInfo");
            // A supervised user without a UserInfo row or with a null Email is passed over and not
            // counted.
            users.Select(WhereAnd(WhereEqual(u"Id", staff.GetRow(i).GetField(u"UserId")),
                                  WhereIsNotNull(u"Email")));
            if (users.GetRowCount() == 0)
                continue;
            const Row& user = users.GetRow(0);
            // The outer trim removes the joining space when one of the two names is missing.
            const String name = (user.GetField(u"FirstName").ValueString().Trim() + u" " +
                                 user.GetField(u"LastName").ValueString().Trim())
                                    .Trim();
            VMailAddress to(name,
                            Vantrel::WideToAnsi(user.GetField(u"Email").ValueString().Trim()));
            const Names names{user.GetField(u"FirstName").ValueString().Trim(),
                              user.GetField(u"LastName").ValueString().Trim()};
            QueueAlternative(database, message, to, names, charset);
            ++count;
        }
    }
}

// Starts the recursion with an empty list of visited units and with the charset that all levels
// use.
void BroadcastToUnit(ISQLDatabase& database, const std::optional<VSQLDatum>& unitId,
                     bool includeSubunits, int& count, const Message& message) {
    std::vector<uint32_t> visited;
    UnitMembers(database, unitId, includeSubunits, count, message, Charset(database), visited);
}

void RemindFromDataObject(ISQLDatabase& database, const VFormatProvider& formats,
                          const String& table, const String& condition, const String& addressField,
                          int& count, const Message& message) {
    const char16_t* name = nullptr;
    // name ends up pointing at the program's own spelling from the list; the caller's text is only
    // compared and never reaches the row set.
    for (const char16_t* known : dataObjectTables)
        if (table.CompareIgnoringCase(String(known)) == 0)
            name = known;
    if (!name)
        throw VTsHardException(555, u"Table not available for reminders.");
    VSQLRowSet rows(&database, name);
    // A request's condition names only the table's own fields, and must be read whole: text
    // left over would otherwise widen the mailing silently.
    VSQLWhereParser parser(VSQLWhereScope::ForRowSet(rows), formats, VSQLWhereTrust::Request);
    std::u16string_view unread;
    const VSQLQuery where = parser.Parse(condition.GetText(), unread);
    if (!unread.empty())
        throw VTsHardException(555, u"The condition could not be read.");
    rows.Select(where);
    if (rows.GetRowCount() == 0) {
        count = 0;
        return;
    }
    // Looked up once for all rows, and only when at least one row matched.
    const int position = rows.GetFieldIndex(addressField.GetText());
    const NarrowString charset = Charset(database);
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const String address = rows.GetRow(i).GetFieldAt(position).ValueString();
        if (address.Trim().IsEmpty())
            continue;
        // Counted before the body is checked, so a call without a plain body reports how many rows
        // have an address and queues nothing.
        ++count;
        if (!message.plainBody)
            continue;
        // No names are passed, because a row need not belong to a user; macros in the subject stay
        // as they are.
        VMimeMessagePtr mail = NewMessage(message, FirstAddress(address));
        VMimePart& root = mail->GetRootPart();
        root.SetContentType("text/plain");
        root.SetCharset(charset);
        root.SetBody(Vantrel::WideToUtf8(*message.plainBody));
        SaveMailMessage(String(u"OutgoingEmail"), mail, SendOnNow(), database);
    }
}

} // namespace VBroadcast
