#include "email/VMailStore.h"

#include "base/Base64.h"
#include "base/Exception.h"
#include "base/Utf8.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/ISQLRowDefinition.h"
#include "data/Row.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/VSQLTransaction.h"
#include "email/MimeHeaders.h"

#include <ctime>
#include <string_view>

using Vantrel::NarrowString;
using Vantrel::String;

namespace {

constexpr unsigned int kBase64LineLength = 76;

bool IsIncomingTable(const String& table) {
    return table.CompareIgnoringCase(String(u"IncomingEmail")) == 0;
}

const char16_t* BlockTableOf(bool incoming) {
    return incoming ? u"IncomingEmailBlock" : u"OutgoingEmailBlock";
}

const char16_t* MessageColumnOf(bool incoming) {
    return incoming ? u"IncomingEmailId" : u"OutgoingEmailId";
}

// The columns that must hold something: an empty text is kept as a single space.
String NonEmptyText(const NarrowString& text) {
    return text.IsEmpty() ? String(u" ") : Vantrel::AnsiToWide(text);
}

bool HasColumn(const Row& row, const char16_t* name) {
    return row.FindFieldIndex(name) >= 0;
}

// The column's datum, or null when the row has no such column or it holds null.
const VSQLDatum* ColumnValue(const Row& row, const char16_t* name) {
    const int index = row.FindFieldIndex(name);
    if (index < 0 || row.GetFieldAt(index).IsNull())
        return nullptr;
    return &row.GetFieldAt(index);
}

NarrowString ColumnNarrow(const VSQLDatum& datum) {
    return Vantrel::WideToAnsi(datum.ValueString());
}

// Whether the bytes come back unchanged from a text column: UTF-8 that survives the trip to
// wide text and back, without a zero byte (which no text column keeps).
bool KeepsAsText(const NarrowString& bytes) {
    for (unsigned int i = 0; i < bytes.GetLength(); ++i)
        if (bytes[i] == '\0')
            return false;
    return Vantrel::WideToUtf8(Vantrel::Utf8ToWide(bytes)) == bytes;
}

// Base64 in lines of 76 characters, each ended by CRLF.
NarrowString Base64Lines(const NarrowString& bytes) {
    const NarrowString encoded = Vantrel::Base64Encode(
        VBuffer(bytes.GetLength(), static_cast<const void*>(bytes.GetText())));
    NarrowString lines;
    for (unsigned int at = 0; at < encoded.GetLength(); at += kBase64LineLength) {
        lines.AppendString(encoded.Mid(at, kBase64LineLength));
        lines.AppendText("\r\n");
    }
    return lines;
}

String CurrentCharset(ISQLDatabase& database) {
    String charset;
    database.GetContext()->GetSystemPreference(charset, u"Charset");
    return charset;
}

// The text cut to the column's size in characters (code points, as the data layer counts
// them), never inside a character; an address list loses whole addresses where it can. A cut
// is recorded for the caller's log.
String FitColumn(const Row& row, const char16_t* column, const String& text, bool addresses,
                 std::vector<MailColumnCut>* cuts) {
    const ISQLRowDefinition* definition = row.GetRowSet().GetRowDefinition();
    const int index = definition ? definition->FindFieldIndex(column) : -1;
    if (index < 0)
        return text;
    const int type = definition->GetFieldType(index) & SQL_TYPE_MASK;
    const int size = definition->GetFieldSize(index);
    if ((type != TYPE_CHAR && type != TYPE_VARCHAR) || size <= 1)
        return text;
    const std::u16string_view view = text.GetView();
    size_t end = 0;
    int characters = 0;
    while (end < view.size() && characters < size) {
        const bool pair = view[end] >= 0xD800 && view[end] <= 0xDBFF && end + 1 < view.size() &&
                          view[end + 1] >= 0xDC00 && view[end + 1] <= 0xDFFF;
        end += pair ? 2 : 1;
        ++characters;
    }
    if (end >= view.size())
        return text;
    if (addresses) {
        // The last separator outside a quoted display name.
        size_t comma = 0;
        bool quoted = false;
        for (size_t i = 0; i <= end && i < view.size(); ++i) {
            if (view[i] == u'\\')
                ++i;
            else if (view[i] == u'"')
                quoted = !quoted;
            else if (view[i] == u',' && !quoted)
                comma = i;
        }
        if (comma > 0)
            end = comma;
    }
    if (cuts)
        cuts->push_back({String(column), static_cast<int>(Vantrel::Utf8::CodePoints(view)),
                         static_cast<int>(Vantrel::Utf8::CodePoints(view.substr(0, end)))});
    return String(view.substr(0, end));
}

VSQLDatum NullReference() {
    return VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
}

} // namespace

std::vector<MailColumnCut> SaveMailMessage(const String& tableName, const VMimeMessagePtr& message,
                                           const VSQLDatum& sendOn, ISQLDatabase& database) {
    const VMimeMessage& mail = *message;
    const bool incoming = IsIncomingTable(tableName);
    std::vector<MailColumnCut> cuts;

    VSQLRowSet rows(&database, tableName.GetText());
    Row& row = *rows.AddRow();
    const auto fit = [&](const char16_t* column, const String& text, bool addresses) {
        row.GetField(column).SetValue(FitColumn(row, column, text, addresses, &cuts));
    };
    fit(u"EmailTo", NonEmptyText(mail.To().Format(NarrowString())), true);
    fit(u"EmailFrom", NonEmptyText(mail.GetFrom().Format(NarrowString())), false);
    const NarrowString cc = mail.CC().Format(NarrowString());
    if (!cc.IsEmpty())
        fit(u"EmailCC", Vantrel::AnsiToWide(cc), true);
    const NarrowString bcc = mail.BCC().Format(NarrowString());
    if (!bcc.IsEmpty())
        fit(u"EmailBCC", Vantrel::AnsiToWide(bcc), true);
    fit(u"ReplyTo", NonEmptyText(mail.GetReplyTo().Format(NarrowString())), false);
    fit(u"Subject", mail.GetSubject(), false);
    // DateSent of a received message is its Date header. In the outgoing queue the column
    // means the message has gone: a queued message stays unsent whatever date it carries
    // (the sender writes the time of sending when the date is not set).
    if (incoming && mail.HasDate())
        row.GetField(u"DateSent").SetValue(mail.GetDate());
    if (HasColumn(row, u"DateReceived"))
        row.GetField(u"DateReceived").SetFromTimeT(std::time(nullptr));
    if (HasColumn(row, u"SendOn"))
        row.GetField(u"SendOn") = sendOn;

    if (mail.GetPartCount() == 0)
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);

    VSQLTransaction transaction(&database);
    rows.Insert(1);
    const VSQLDatum id = rows.GetRow(0).GetField(u"Id");
    SaveMailBlock(database, String(BlockTableOf(incoming)), mail.GetRootPart(), id, NullReference(),
                  NullReference());
    transaction.Commit();
    return cuts;
}

void SaveMailBlock(ISQLDatabase& database, const String& blockTable, const VMimePart& part,
                   const VSQLDatum& messageId, const VSQLDatum& rootId, const VSQLDatum& parentId) {
    const bool incoming = blockTable.CompareIgnoringCase(String(u"IncomingEmailBlock")) == 0;
    VSQLRowSet rows(&database, blockTable.GetText());
    Row& row = *rows.AddRow();
    row.GetField(MessageColumnOf(incoming)) = messageId;
    row.GetField(u"RootId") = rootId;
    row.GetField(u"ParentId") = parentId;
    row.GetField(u"ContentType").SetValue(Vantrel::AnsiToWide(part.GetContentType()));

    int encoding = part.GetEncoding();
    NarrowString body = part.GetBody();
    if (!KeepsAsText(body)) {
        // A received part keeps its transfer encoding in the body, so one that a text column
        // would change (8-bit text in another charset, binary bytes) is encoded again as
        // base64: its content comes back byte for byte. An outgoing body is the content
        // itself and has no such second form.
        if (!incoming)
            throw Vantrel::StringException(55);
        body = Base64Lines(part.DecodeBody());
        encoding = MimeEncoding::Base64;
    }
    if (encoding != MimeEncoding::None)
        row.GetField(u"ContentTransferEncoding")
            .SetValue(Vantrel::AnsiToWide(Vantrel::Email::GetEncodingName(encoding)));
    row.GetField(u"Body").SetValue(Vantrel::Utf8ToWide(body));
    if (!part.GetFileName().IsEmpty())
        row.GetField(u"FileName").SetValue(part.GetFileName());
    rows.Insert(1);

    const VSQLDatum id = rows.GetRow(0).GetField(u"Id");
    VSQLDatum root = rootId;
    if (root.IsNull()) {
        root = id;
        VSQLFieldList columns;
        columns.AddField(u"Id");
        columns.AddField(u"RootId");
        VSQLRowSet self(&database, blockTable.GetText(), columns);
        Row& update = *self.AddRow();
        update.GetField(u"Id") = id;
        update.GetField(u"RootId") = id;
        database.UpdateWhere(update, WhereEqual(u"Id", id));
    }
    for (unsigned int i = 0; i < part.GetChildCount(); ++i)
        SaveMailBlock(database, blockTable, part.GetPart(i), messageId, root, id);
}

VMimeMessagePtr LoadMailMessage(Row& row) {
    String table;
    row.GetRowSet().GetTableName(table);
    const bool incoming = IsIncomingTable(table);
    ISQLDatabase* database = row.GetRowSet().GetDatabase();

    VMimeMessagePtr message = NewMimeMessage();
    VMimeMessage& mail = *message;
    if (const VSQLDatum* to = ColumnValue(row, u"EmailTo"))
        mail.To().Parse(ColumnNarrow(*to));
    if (const VSQLDatum* cc = ColumnValue(row, u"EmailCC"))
        mail.CC().Parse(ColumnNarrow(*cc));
    if (const VSQLDatum* bcc = ColumnValue(row, u"EmailBCC"))
        mail.BCC().Parse(ColumnNarrow(*bcc));
    if (const VSQLDatum* from = ColumnValue(row, u"EmailFrom")) {
        VMailAddress address;
        address.Parse(ColumnNarrow(*from));
        mail.SetFrom(address);
    }
    if (const VSQLDatum* replyTo = ColumnValue(row, u"ReplyTo")) {
        VMailAddress address;
        address.Parse(ColumnNarrow(*replyTo));
        mail.SetReplyTo(address);
    }
    if (const VSQLDatum* subject = ColumnValue(row, u"Subject"))
        mail.SetSubject(subject->ValueString());
    if (const VSQLDatum* date = ColumnValue(row, u"DateSent"))
        mail.SetDate(date->ValueDateTime());

    VSQLRowSet blocks(database, BlockTableOf(incoming));
    blocks.Select(WhereAnd(WhereEqual(MessageColumnOf(incoming), row.GetField(u"Id")),
                           WhereIsNull(u"ParentId")),
                  nullptr, 0, 1);
    if (blocks.GetRowCount() > 0)
        LoadMailBlock(blocks.GetRow(0), mail.GetRootPart());
    return message;
}

void LoadMailBlock(Row& row, VMimePart& part) {
    if (const VSQLDatum* type = ColumnValue(row, u"ContentType"))
        part.SetContentType(ColumnNarrow(*type));
    // No stored encoding is a part stored without one, not the default of a new part.
    const VSQLDatum* encoding = ColumnValue(row, u"ContentTransferEncoding");
    part.SetEncoding(encoding ? Vantrel::Email::GetEncodingIndex(ColumnNarrow(*encoding))
                              : MimeEncoding::None);
    if (const VSQLDatum* body = ColumnValue(row, u"Body"))
        part.SetBody(Vantrel::WideToUtf8(body->ValueString()));
    if (const VSQLDatum* fileName = ColumnValue(row, u"FileName"))
        part.SetFileName(fileName->ValueString());
    ISQLDatabase& database = *row.GetRowSet().GetDatabase();
    part.SetCharset(Vantrel::WideToAnsi(CurrentCharset(database)));

    String table;
    row.GetRowSet().GetTableName(table);
    // Ascending Id is the order in which the children were written.
    VSQLRowSet children(&database, table.GetText());
    const VSQLSortOrder byId = VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"Id")});
    children.Select(WhereEqual(u"ParentId", row.GetField(u"Id")), &byId);
    for (int i = 0; i < children.GetRowCount(); ++i) {
        VMimePart& child = part.GetPart(part.AddPart());
        LoadMailBlock(children.GetRow(i), child);
    }
}
