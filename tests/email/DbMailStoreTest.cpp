// Messages as rows of the outgoing and incoming mail tables and back, on both products: the
// envelope's text forms, the block tree, what each table keeps of dates, bodies a text
// column cannot hold, and the transaction that writes a message whole or not at all.
#include "base/Exception.h"
#include "business/CompanyContext.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLQuery.h"
#include "data/catalogue/InitialRows.h"
#include "email/VMailStore.h"

#include "email/MailTestText.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

using namespace Vantrel;

using mailtest::Bytes;
using mailtest::Narrow;
using mailtest::Utf8;

namespace {

constexpr const char16_t* kTables[] = {u"OutgoingEmail", u"IncomingEmail"};

class DbMailStore : public LiveDatabase {
protected:
    void SetUp() override {
        LiveDatabase::SetUp();
        if (!company)
            return;
        context = OpenCompanyContext(*company);
        mailDb = context->GetProxy(0);
    }
    void TearDown() override {
        context.reset();
        LiveDatabase::TearDown();
    }
    TestScripts CompanyScripts(SchemaDialect dialect) override {
        return {GetCreateTablesScript(dialect), GetCreateViewsScript(dialect),
                GetInitialRowsScript(dialect)};
    }

    long long Sql(const std::u16string& text) { return company->Kept().Exec(text); }

    void Save(const char16_t* table, const VMimeMessagePtr& message) {
        VSQLDatum sendOn = VSQLDatum::VSQLDatumOfType(TYPE_DATETIME);
        sendOn.SetDateTime(2026, 3, 16, 9, 30, 0);
        SaveMailMessage(String(table), message, sendOn, *mailDb);
    }
    // The message of the table's only row, with the row set that holds that row.
    VMimeMessagePtr LoadOnly(const char16_t* table) {
        rows = std::make_unique<VSQLRowSet>(mailDb, table);
        rows->Select(nullptr);
        EXPECT_EQ(rows->GetRowCount(), 1) << Utf8(table);
        return LoadMailMessage(rows->GetRow(0));
    }
    void SetCharset(const char16_t* charset) {
        context->SetSystemPreference(*mailDb, u"Charset", charset);
    }

    std::unique_ptr<VSystemContext> context;
    ISQLDatabase* mailDb = nullptr;
    std::unique_ptr<VSQLRowSet> rows;
};

// A message as the composers make one: a mixed root holding an alternative of plain text and
// HTML, then an attachment.
VMimeMessagePtr ComposedMessage() {
    VMimeMessagePtr message = NewMimeMessage();
    message->SetSubject(u"Überstunden — 週報 ✓");
    message->SetFrom(VMailAddress(u"Zoë Müller", "zoe@example.com"));
    message->SetReplyTo(VMailAddress(String(), "replies@example.com"));
    message->To().Add(VMailAddress(u"Ana Núñez", "ana@example.com"));
    message->To().Add(VMailAddress(String(), "bo@example.com"));
    message->CC().Add(VMailAddress(u"Chef", "chef@example.com"));
    message->BCC().Add(VMailAddress(String(), "audit@example.com"));
    message->BCC().Add(VMailAddress(String(), "archive@example.com"));
    message->SetDate(sql_datetime(2026, 3, 14, 17, 5, 9));

    VMimePart& root = message->GetRootPart();
    root.SetContentType("multipart/mixed");
    root.SetEncoding(MimeEncoding::SevenBit);
    root.SetBody("This is a multi-part message.");
    VMimePart& alternative = root.GetPart(root.AddPart());
    alternative.SetContentType("multipart/alternative");
    alternative.SetEncoding(MimeEncoding::SevenBit);
    VMimePart& plain = alternative.GetPart(alternative.AddPart());
    plain.SetContentType("text/plain");
    plain.SetBody(Bytes("Grüße,\r\nthe sheet is due. 🙂\r\n"));
    VMimePart& html = alternative.GetPart(alternative.AddPart());
    html.SetContentType("text/html");
    html.SetEncoding(MimeEncoding::None);
    html.SetBody(Bytes("<p>Grüße, <b>due</b></p>"));
    VMimePart& attachment = root.GetPart(root.AddPart());
    attachment.SetContentType("text/html");
    attachment.SetEncoding(MimeEncoding::Base64);
    attachment.SetFileName(u"Zeitnachweis März 週.html");
    attachment.SetBody(Bytes("<html>März</html>"));
    return message;
}

void ExpectAddress(const VMailAddress& address, const char16_t* display, const char* bare) {
    EXPECT_EQ(Utf8(address.GetDisplay()), Utf8(String(display)));
    EXPECT_EQ(Narrow(address.GetAddress()), bare);
}

struct PartShape {
    const char* contentType;
    int encoding;
    unsigned int children;
};

} // namespace

TEST_P(DbMailStore, AComposedMessageComesBackFromEitherTable) {
    for (const char16_t* table : kTables) {
        SCOPED_TRACE(Utf8(table));
        const bool incoming = table == kTables[1];
        SetCharset(u"iso-8859-1");
        Save(table, ComposedMessage());
        // The charset comes from the preference in force when the message is read.
        SetCharset(u"utf-8");
        VMimeMessagePtr loaded = LoadOnly(table);

        EXPECT_EQ(Utf8(loaded->GetSubject()), "Überstunden — 週報 ✓");
        ExpectAddress(loaded->GetFrom(), u"Zoë Müller", "zoe@example.com");
        ExpectAddress(loaded->GetReplyTo(), u"", "replies@example.com");
        ASSERT_EQ(loaded->To().GetCount(), 2u);
        ExpectAddress(loaded->To().GetAddress(0), u"Ana Núñez", "ana@example.com");
        ExpectAddress(loaded->To().GetAddress(1), u"", "bo@example.com");
        ASSERT_EQ(loaded->CC().GetCount(), 1u);
        ExpectAddress(loaded->CC().GetAddress(0), u"Chef", "chef@example.com");
        ASSERT_EQ(loaded->BCC().GetCount(), 2u);
        EXPECT_EQ(Narrow(loaded->BCC().Format(NarrowString())),
                  "audit@example.com,archive@example.com");

        // A received message keeps its Date header; a queued one is sent with the time of
        // sending.
        EXPECT_EQ(loaded->HasDate(), incoming);
        if (incoming) {
            EXPECT_EQ(loaded->GetDate(), sql_datetime(2026, 3, 14, 17, 5, 9));
        }

        // The tree, in the order written; a part without a transfer encoding comes back
        // without one.
        VMimePart& root = loaded->GetRootPart();
        const PartShape shapes[] = {{"multipart/mixed", MimeEncoding::SevenBit, 2},
                                    {"multipart/alternative", MimeEncoding::SevenBit, 2},
                                    {"text/plain", MimeEncoding::QuotedPrintable, 0},
                                    {"text/html", MimeEncoding::None, 0},
                                    {"text/html", MimeEncoding::Base64, 0}};
        VMimePart* parts[] = {&root, &root.GetPart(0), &root.GetPart(0).GetPart(0),
                              &root.GetPart(0).GetPart(1), &root.GetPart(1)};
        for (size_t i = 0; i < std::size(parts); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Narrow(parts[i]->GetContentType()), shapes[i].contentType);
            EXPECT_EQ(parts[i]->GetEncoding(), shapes[i].encoding);
            EXPECT_EQ(parts[i]->GetChildCount(), shapes[i].children);
            EXPECT_EQ(Narrow(parts[i]->GetCharset()), "utf-8");
        }
        EXPECT_EQ(Narrow(root.GetBody()), "This is a multi-part message.");
        EXPECT_EQ(Narrow(parts[2]->GetBody()), "Grüße,\r\nthe sheet is due. 🙂\r\n");
        EXPECT_EQ(Narrow(parts[3]->GetBody()), "<p>Grüße, <b>due</b></p>");
        EXPECT_EQ(Narrow(parts[4]->GetBody()), "<html>März</html>");
        EXPECT_EQ(Utf8(parts[4]->GetFileName()), "Zeitnachweis März 週.html");
        EXPECT_TRUE(parts[2]->GetFileName().IsEmpty());
    }
}

TEST_P(DbMailStore, TheRowsHoldTheTextFormsAndTheBlockTree) {
    for (const char16_t* table : kTables) {
        SCOPED_TRACE(Utf8(table));
        const std::u16string name(table);
        const std::u16string blocks = name + u"Block";
        const std::u16string messageColumn = name + u"Id";
        Save(table, ComposedMessage());

        VSQLRowSet envelope(mailDb, table);
        envelope.Select(nullptr);
        ASSERT_EQ(envelope.GetRowCount(), 1);
        Row& row = envelope.GetRow(0);
        EXPECT_EQ(Utf8(row.GetField(u"EmailTo").ValueString()),
                  "\"Ana Núñez\" <ana@example.com>,bo@example.com");
        EXPECT_EQ(Utf8(row.GetField(u"EmailFrom").ValueString()),
                  "\"Zoë Müller\" <zoe@example.com>");
        EXPECT_EQ(Utf8(row.GetField(u"EmailBCC").ValueString()),
                  "audit@example.com,archive@example.com");
        const bool incoming = name == u"IncomingEmail";
        // Only a received message keeps its date there; in the queue DateSent marks a message
        // that has gone, and a queued one has not.
        EXPECT_EQ(row.GetField(u"DateSent").IsNull(), !incoming);
        if (incoming) {
            EXPECT_FALSE(row.GetField(u"DateReceived").IsNull());
        } else {
            EXPECT_EQ(row.GetField(u"SendOn").ValueDateTime(), sql_datetime(2026, 3, 16, 9, 30, 0));
        }

        const long long root = Sql(u"SELECT Id FROM " + blocks + u" WHERE ParentId IS NULL");
        EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM " + blocks), 5);
        EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM " + blocks + u" WHERE ParentId IS NULL"), 1);
        EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM " + blocks + u" WHERE RootId = " +
                      std::u16string(u"(SELECT Id FROM ") + blocks + u" WHERE ParentId IS NULL)"),
                  5);
        EXPECT_EQ(Sql(u"SELECT MIN(Id) FROM " + blocks), root);
        // The part without a transfer encoding and the parts without a file name keep null.
        EXPECT_EQ(
            Sql(u"SELECT COUNT(*) FROM " + blocks + u" WHERE ContentTransferEncoding IS NULL"), 1);
        EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM " + blocks + u" WHERE FileName IS NULL"), 4);

        // Deleting the message by its Id takes its blocks with it.
        mailDb->DeleteWhere(table, WhereEqual(u"Id", row.GetField(u"Id")));
        EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM " + name), 0);
        EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM " + blocks), 0);
    }
}

TEST_P(DbMailStore, EmptyListsAndAddressesAreKeptAsABlankAndComeBackEmpty) {
    for (const char16_t* table : kTables) {
        SCOPED_TRACE(Utf8(table));
        VMimeMessagePtr message = NewMimeMessage();
        message->GetRootPart().SetBody("x");
        Save(table, message);
        const std::u16string name(table);
        EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM " + name +
                      u" WHERE EmailTo = ' ' AND EmailFrom = ' ' AND ReplyTo = ' ' AND EmailCC "
                      u"IS NULL AND EmailBCC IS NULL AND DateSent IS NULL"),
                  1);

        VMimeMessagePtr loaded = LoadOnly(table);
        EXPECT_EQ(loaded->To().GetCount(), 0u);
        EXPECT_EQ(loaded->CC().GetCount(), 0u);
        EXPECT_EQ(loaded->BCC().GetCount(), 0u);
        EXPECT_TRUE(loaded->GetFrom().GetAddress().IsEmpty());
        EXPECT_TRUE(loaded->GetReplyTo().GetAddress().IsEmpty());
        EXPECT_TRUE(loaded->GetSubject().IsEmpty());
        EXPECT_FALSE(loaded->HasDate());
        EXPECT_EQ(Narrow(loaded->GetRootPart().GetContentType()), "text/plain");
        EXPECT_EQ(loaded->GetRootPart().GetChildCount(), 0u);
    }
}

TEST_P(DbMailStore, AReceivedBodyThatIsNotUtf8ComesBackByteForByte) {
    // Latin-1 text sent as 8 bits, a stray byte inside quoted-printable, binary with a zero
    // byte, and a UTF-8 part that must stay exactly as it arrived.
    const std::string latin1 = "Gr\xFC\xDF"
                               "e aus K\xF6ln\r\n";
    const std::string binary("\x89PNG\r\n\x1A\n\0\0\xFF\xFE", 12);
    VMimeMessagePtr message = NewMimeMessage();
    message->SetSubject(u"ZVN-OTS: reply");
    VMimePart& root = message->GetRootPart();
    root.SetContentType("multipart/mixed");
    root.SetEncoding(MimeEncoding::None);
    struct {
        int encoding;
        std::string body;
        std::string content;
    } const cases[] = {
        {MimeEncoding::None, latin1, latin1},
        {MimeEncoding::SevenBit, binary, binary},
        {MimeEncoding::QuotedPrintable, "caf\xE9=3D=C3=A9", "caf\xE9=\xC3\xA9"},
        {MimeEncoding::QuotedPrintable, "caf=C3=A9 ok", "caf\xC3\xA9 ok"},
    };
    for (const auto& c : cases) {
        VMimePart& part = root.GetPart(root.AddPart());
        part.SetEncoding(c.encoding);
        part.SetBody(Bytes(c.body));
        ASSERT_EQ(Narrow(part.DecodeBody()), c.content);
    }
    Save(u"IncomingEmail", message);

    VMimeMessagePtr loaded = LoadOnly(u"IncomingEmail");
    VMimePart& back = loaded->GetRootPart();
    ASSERT_EQ(back.GetChildCount(), std::size(cases));
    for (unsigned int i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Narrow(back.GetPart(i).DecodeBody()), cases[i].content);
    }
    // What a text column keeps is stored as it arrived.
    EXPECT_EQ(back.GetPart(3).GetEncoding(), MimeEncoding::QuotedPrintable);
    EXPECT_EQ(Narrow(back.GetPart(3).GetBody()), "caf=C3=A9 ok");
}

TEST_P(DbMailStore, AMessageThatCannotBeStoredLeavesNoRowBehind) {
    // A queued body is the content itself: bytes a text column would change are refused,
    // after the envelope row and the root block were written.
    VMimeMessagePtr message = ComposedMessage();
    message->GetRootPart().GetPart(1).SetBody(Bytes(std::string("\xFF\xD8\xFF\0", 4)));
    try {
        Save(u"OutgoingEmail", message);
        ADD_FAILURE() << "no exception";
    } catch (const StringException& e) {
        EXPECT_EQ(e.GetCode(), 55);
    }
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM OutgoingEmail"), 0);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM OutgoingEmailBlock"), 0);
}

// A received reply with a CC list and a subject longer than their columns is stored all the
// same: the subject cut at a whole character, the list after its last whole address, and the
// cuts reported for the log.
TEST_P(DbMailStore, AValueLongerThanItsColumnIsCutAndReported) {
    VMimeMessagePtr message = ComposedMessage();
    // 254 characters, then a character outside the basic plane at the limit.
    std::u16string subject = u"Re: " + std::u16string(250, u's') + u"\U0001F4C5" + u"tail";
    message->SetSubject(String(subject.c_str()));
    for (int i = 0; i < 20; ++i)
        message->CC().Add(VMailAddress(String(FormatString(u"Lee, Person %02d", i).GetText()),
                                       FormatNarrowString("person%02d@example.com", i)));
    const std::string cc = Narrow(message->CC().Format(NarrowString()));
    ASSERT_GT(cc.size(), 700u);
    const std::vector<MailColumnCut> cuts = SaveMailMessage(
        String(u"IncomingEmail"), message, VSQLDatum::VSQLDatumOfType(TYPE_DATETIME), *mailDb);
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(Utf8(cuts[0].column.GetText()), "EmailCC");
    EXPECT_EQ(cuts[0].length, static_cast<int>(cc.size()));
    EXPECT_LE(cuts[0].kept, 512);
    EXPECT_EQ(Utf8(cuts[1].column.GetText()), "Subject");
    EXPECT_EQ(cuts[1].length, 259);
    EXPECT_EQ(cuts[1].kept, 255);

    VMimeMessagePtr loaded = LoadOnly(u"IncomingEmail");
    EXPECT_EQ(std::u16string(loaded->GetSubject().GetView()), subject.substr(0, 256));
    // Whole addresses, each with its whole display name.
    const std::string stored = Narrow(loaded->CC().Format(NarrowString()));
    EXPECT_EQ(cc.compare(0, stored.size(), stored), 0) << stored;
    EXPECT_EQ(cc[stored.size()], ',');
    EXPECT_GT(loaded->CC().GetCount(), 10u);
    EXPECT_LT(loaded->CC().GetCount(), 20u);
}

TEST_P(DbMailStore, AnAddressListLongerThanAShortColumnIsStored) {
    // Twenty recipients make a To list of over 400 characters.
    VMimeMessagePtr message = ComposedMessage();
    for (int i = 0; i < 20; ++i)
        message->To().Add(VMailAddress(String(), FormatNarrowString("person%02d@example.com", i)));
    Save(u"OutgoingEmail", message);
    VMimeMessagePtr loaded = LoadOnly(u"OutgoingEmail");
    EXPECT_EQ(Narrow(loaded->To().Format(NarrowString())),
              Narrow(message->To().Format(NarrowString())));
}

INSTANTIATE_LIVE(DbMailStore);
