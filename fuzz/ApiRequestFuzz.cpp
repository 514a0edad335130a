// The XML API's request readers on outside input. The first byte chooses:
//   even: the input is a request body answered by the API's door (the header, the dispatch and
//         every command's readers up to the database, which refuses every read here), in a
//         session that is logged in as root when the byte's second bit is set;
//   odd:  the input is a SearchParam element read with a field map of every kind of value and a
//         reference, and written as SQL for SQLite and PostgreSQL.
// Failures may only be the API's statuses (every answer is a whole document) and the readers'
// own exceptions; a search's values are bound, so its SQL text holds no quote.
#include "api/ApiEntry.h"
#include "api/ApiReferenceReaders.h"
#include "api/VApiHandler.h"
#include "api/VSearchFieldMap.h"
#include "api/VXmlStreamOutput.h"
#include "api/ZQAPIException.h"
#include "app/VUserContext.h"
#include "base/VXmlDocument.h"
#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/SQLCatalogEntry.h"
#include "data/VSQLDialect.h"
#include "data/VSQLTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// A database that has no tables: every read and write is refused; transactions begin and end.
class NoDatabase : public ISQLDatabase {
public:
    ISQLCatalog* GetCatalog() override { return nullptr; }
    const VSQLDialect& GetDialect() override { Refuse(); }
    VSQLManualFetch* CreateManualFetch(RowSet&, const VSQLQuery*, const VSQLSortOrder*) override {
        Refuse();
    }
    VSQLSelectState& SelectManual(RowSet&, const Vantrel::String&, int, int,
                                  std::span<const int>) override {
        Refuse();
    }
    void Select(RowSet&, const VSQLQuery*, const VSQLSortOrder*, int, int) override { Refuse(); }
    void SelectNext(RowSet&, RowSet&, int) override { Refuse(); }
    void Insert(RowSet&, int, int) override { Refuse(); }
    void Update(RowSet&) override { Refuse(); }
    void Delete(RowSet&) override { Refuse(); }
    void DeleteAll(const char16_t*) override { Refuse(); }
    void DeleteAll(int) override { Refuse(); }
    void DeleteAll(const VSQLTable&) override { Refuse(); }
    void DeleteWhere(const char16_t*, const VSQLQuery&) override { Refuse(); }
    void DeleteWhere(int, const VSQLQuery&) override { Refuse(); }
    void DeleteWhere(const VSQLTable&, const VSQLQuery&) override { Refuse(); }
    int Count(RowSet&, const VSQLQuery*) override { Refuse(); }
    int UpdateWhere(Row&, const VSQLQuery&) override { Refuse(); }
    bool Exists(const VSQLTable&, const VSQLQuery&) override { Refuse(); }
    void Lock() override {}
    void Unlock() override {}
    void BeginTransaction() override {}
    void EndTransaction(VSQLTransaction&) override {}
    int GetIndex() override { return 0; }
    int GetDBMS() override { return 0; }
    IDatabaseContext* GetContext() override { return nullptr; }
    IDatabaseApplication* GetApplication() override { return nullptr; }

private:
    [[noreturn]] static void Refuse() { throw Vantrel::Exception(Vantrel::ERROR_NOTIMPLEMENTED); }
};

// References resolve to 1 unless their key is "missing"; names assigned are kept.
class SearchContext : public VApiContext {
public:
    int GetApiVersion() override { return 7; }
    void SetAssignedId(const Vantrel::String&, int64_t) override {}
    int64_t GetAssignedId(const Vantrel::String& name) override {
        return name == u"known" ? 4 : -1;
    }
    void RecordAssignedId(const VSQLDatum&) override {}
    void ResolveReference(VSQLDatum& out, const Vantrel::String& text, const char16_t*,
                          const char16_t*, const char16_t*, const VSQLQuery*) override {
        if (text == u"missing")
            throw Vantrel::Zvn::Api::ZQAPIException(Vantrel::Zvn::Api::API_NOT_FOUND);
        out.SetValue(1u);
    }
    bool HasPermission(const Vantrel::String&, bool) override { return true; }
    VSQLDatum GetUserId() override { return VSQLReference::VSQLReferenceFromValue(1); }
    VSQLDatum GetClientRootId() override { return VSQLReference::VSQLReferenceFromValue(2); }
    VSQLDatum GetRootUserId() override { return VSQLReference::VSQLReferenceFromValue(1); }
};

VSQLFieldEntry fields[] = {
    {0, u"Id", u"Id", 1, TYPE_SEQUENCE, 0, 1},
    {1, u"Name", u"Name", 0, TYPE_VARCHAR, 1, 50},
    {2, u"Day", u"Day", 0, TYPE_DATE, 1, 1},
    {3, u"Stamp", u"Stamp", 0, TYPE_DATETIME, 1, 1},
    {4, u"Hours", u"Hours", 0, TYPE_REAL, 1, 1},
    {5, u"Flag", u"Flag", 0, TYPE_BIT, 1, 1},
    {6, u"Amount", u"Amount", 0, TYPE_MONEY, 1, 1},
    {7, u"UserId", u"UserId", 0, TYPE_REFERENCE, 1, 1},
    {-1, nullptr, nullptr, 0, 0, 0, 0},
};

class OneTable : public ISQLCatalog {
public:
    OneTable() : m_table(this) {
        m_entry.id = 0;
        m_entry.kind = SQL_KIND_VIEW;
        m_entry.name = u"Things";
        m_entry.sourceName = u"Things";
        m_entry.fields = fields;
        m_table.SetDefinition(&m_entry);
    }
    unsigned int TableCount() const override { return 1; }
    const VSQLTable* GetTable(const char16_t*) const override { return &m_table; }
    VSQLTable* GetTable(const char16_t*) override { return &m_table; }
    const VSQLTable* GetTable(int) const override { return &m_table; }
    VSQLTable* GetTable(int) override { return &m_table; }
    void GetTableName(Vantrel::String& name, int) const override { name = u"Things"; }
    int TableIndex(const VSQLTable*) const override { return 0; }
    int FindTable(const char16_t*) const override { return 0; }
    int FindTableIfAny(const char16_t*) const override { return 0; }
    const VSQLTable& Table() const { return m_table; }

private:
    VSQLCatalogEntry m_entry{};
    VSQLTable m_table;
};

class Pointers : public VPointerArray {
public:
    ~Pointers() override { RemoveAll(); }
    void DestroyElement(void*) override {}
};

void AnswerBody(std::string_view body, bool loggedIn) {
    static NoDatabase database;
    VUserContext session(nullptr, u"0123456789ABCDEF0123456789ABCDEF", nullptr);
    if (loggedIn) {
        session.SetLoggedIn(1);
        session.SetRootUser(1);
        session.SetUserId(1);
    }
    VApiRequestContext context;
    context.session = &session;
    context.database = &database;
    context.productName = u"Orvane";
    context.productVersion = u"6.7.0.8";
    VXmlStreamOutput output;
    try {
        ProcessApiRequestBody(context, Vantrel::String(u"/zq.exe?Fuzz"), body, &output);
    } catch (const Vantrel::Exception&) {
        // Only a request in rollback mode lets its own failures pass: none here.
        std::abort();
    }
    const std::string& answer = output.Finish();
    // Always one whole document.
    VXmlDocument parsed;
    parsed.LoadFromText(Vantrel::Utf8ToWide(answer).GetText());
}

void ReadSearch(std::string_view body) {
    VXmlCallbackDocument document;
    try {
        document.LoadFromText(Vantrel::Utf8ToWide(body).GetText());
    } catch (const VXMLException&) {
        return;
    }
    document.Reset();
    if (!document.FindNextElement(nullptr))
        return;
    SearchContext context;
    document.AttachContext(&context);
    VSearchFieldMap map;
    map.Add(u"Name", TYPE_VARCHAR, nullptr, u"Name");
    map.Add(u"Day", TYPE_DATE, nullptr, u"Day");
    map.Add(u"Stamp", TYPE_DATETIME, nullptr, u"Stamp");
    map.Add(u"Hours", TYPE_REAL, nullptr, u"Hours");
    map.Add(u"Flag", TYPE_BIT, nullptr, u"Flag");
    map.Add(u"Amount", TYPE_MONEY, nullptr, u"Amount");
    map.Add(u"UserId", TYPE_REFERENCE, &ReadUserRef, u"UserRef");
    map.Add(u"Id", TYPE_REFERENCE, nullptr, u"Id", 1);
    VSQLQuery condition;
    try {
        BuildSearchCondition(condition, VApiContextRef{nullptr, &context}, document, map,
                             Vantrel::String(u"and"));
    } catch (const Vantrel::Zvn::Api::ZQAPIException&) {
        return;
    }
    static const OneTable catalog;
    for (int product : {DBMS_SQLITE, DBMS_POSTGRESQL}) {
        const VSQLProductDialect dialect = VSQLProductDialect::ForProduct(product);
        Pointers values;
        const Vantrel::String text =
            dialect.WhereText(&catalog, condition, catalog.Table(), &values);
        unsigned int quote = 0;
        if (text.Find(u'\'', quote))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0)
        AnswerBody(body, (data[0] & 2) != 0);
    else
        ReadSearch(body);
    return 0;
}
