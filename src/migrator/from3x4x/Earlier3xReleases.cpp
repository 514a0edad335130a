#include "data/VSQLDatum.h"
#include "migrator/from3x4x/ReleaseCatalogues.h"

#include <deque>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// A table or column of the 3.3 description that arrived with a later release than the one
// described: releases before `since` lack it.
struct Arrival {
    int since;
    const char16_t* table;
    const char16_t* column; // null: the whole table
};

// What the updates up to 3.3 brought. Tax codes and payment methods came with 4.1 and the end
// dates of rate entries and exchange rates with 4.5; the 3.3 description carries them for the
// sources that hold them.
constexpr Arrival kArrivals[] = {
    {11, u"TaskRateEntry", u"EndDate"},
    {11, u"ExchangeRate", u"EndDate"},
    // The preferences of a sheet are known by their three references alone (a bulk copy): a
    // key column the probe selects would refuse a release that had none.
    {11, u"TimesheetUserPreferences", u"Id"},
    {11, u"ExpenseEntry", u"PaymentMethodId"},
    {11, u"ExpenseEntry", u"TaxCodeId1"},
    {11, u"ExpenseEntry", u"TaxCodeId2"},
    {11, u"ExpenseEntry", u"TaxCodeId3"},
    {11, u"ExpenseEntry", u"TaxCodeId4"},
    {11, u"ExpenseEntry", u"TaxCodeId5"},
    {11, u"ExpenseEntry", u"TaxAmount1"},
    {11, u"ExpenseEntry", u"TaxAmount2"},
    {11, u"ExpenseEntry", u"TaxAmount3"},
    {11, u"ExpenseEntry", u"TaxAmount4"},
    {11, u"ExpenseEntry", u"TaxAmount5"},
    {11, u"ExpenseType", u"TaxCodeId1"},
    {11, u"ExpenseType", u"TaxCodeId2"},
    {11, u"ExpenseType", u"TaxCodeId3"},
    {11, u"ExpenseType", u"TaxCodeId4"},
    {11, u"ExpenseType", u"TaxCodeId5"},
    // The 3.2c update copies the supervisor links into the dated table.
    {9, u"UserHierarchy", nullptr},
    {8, u"UserUnitMap", nullptr},
    {8, u"Task", u"EstimatedExpensesCurrencyId"},
    {8, u"TaskTmplt", u"EstimatedExpensesCurrencyId"},
    // A 3.1 company holds its system information in the SystemInfo tables.
    {7, u"SystemInformation", nullptr},
    {7, u"SubstituteUsers", nullptr},
    {7, u"Server", nullptr},
};

constexpr int32_t kReference = TYPE_REFERENCE;

VSQLFieldEntry Reference(const char16_t* name, int32_t key, int32_t nullable) {
    return {0, name, name, key, kReference, nullable, 1};
}

// A table or column that a release before 3.3 had and the 3.3 description does not: held by
// the releases from `first` to `last`.
struct Former {
    int first;
    int last;
    const char16_t* table;
    bool newTable;
    std::vector<VSQLFieldEntry> fields;
};

const std::vector<Former>& FormerColumns() {
    static const std::vector<Former> kFormer = {
        // The expense line's one approver, split in two by the 3.3b update.
        {4, 9, u"ExpenseEntry", false, {Reference(u"ApproverId", 0, 1)}},
        {10,
         10,
         u"ExpenseEntry",
         false,
         {Reference(u"ClientApproverId", 0, 1), Reference(u"TaskApproverId", 0, 1)}},
        // The supervisor links before the 3.2c update, so spelled.
        {4,
         8,
         u"UserHiearchy",
         true,
         {Reference(u"UserId", 1, 0), Reference(u"SupervisorId", 1, 0)}},
        // Not read; described so that the version probe can select it.
        {7,
         10,
         u"ActionDependencyMap",
         true,
         {Reference(u"ActionId", 1, 0), Reference(u"DependentActionId", 1, 0)}},
    };
    return kFormer;
}

bool Lacks(int version, std::u16string_view table, const char16_t* column) {
    for (const Arrival& arrival : kArrivals) {
        if (version >= arrival.since || table != arrival.table)
            continue;
        if (arrival.column == nullptr ||
            (column != nullptr && std::u16string_view(column) == arrival.column))
            return true;
    }
    return false;
}

struct Described {
    std::deque<std::vector<VSQLFieldEntry>> fields;
    std::vector<VSQLCatalogEntry> entries;
    VSQLCatalogRoot root{};
};

void AddFormer(int version, std::u16string_view table, std::vector<VSQLFieldEntry>& fields) {
    for (const Former& former : FormerColumns())
        if (!former.newTable && version >= former.first && version <= former.last &&
            table == former.table)
            fields.insert(fields.end(), former.fields.begin(), former.fields.end());
}

std::unique_ptr<Described> Describe(int version) {
    auto described = std::make_unique<Described>();
    auto add = [&](VSQLCatalogEntry entry, std::vector<VSQLFieldEntry> fields) {
        for (size_t i = 0; i < fields.size(); ++i)
            fields[i].id = static_cast<int32_t>(i);
        fields.push_back(VSQLFieldEntry{-1, nullptr, nullptr, 0, 0, 0, 0});
        described->fields.push_back(std::move(fields));
        entry.id = static_cast<int32_t>(described->entries.size());
        entry.fields = described->fields.back().data();
        described->entries.push_back(entry);
    };
    for (const VSQLCatalogEntry* entry = g_release3xCatalogue.entries; entry->id != -1; ++entry) {
        const std::u16string_view table(entry->name);
        if (Lacks(version, table, nullptr))
            continue;
        std::vector<VSQLFieldEntry> fields;
        for (const VSQLFieldEntry* field = entry->fields; field && field->id != -1; ++field)
            if (!Lacks(version, table, field->column))
                fields.push_back(*field);
        AddFormer(version, table, fields);
        add(*entry, std::move(fields));
    }
    for (const Former& former : FormerColumns()) {
        if (!former.newTable || version < former.first || version > former.last)
            continue;
        VSQLCatalogEntry entry{};
        entry.kind = SQL_KIND_TABLE;
        entry.name = former.table;
        entry.sourceName = former.table;
        entry.dependents = nullptr;
        add(entry, former.fields);
    }
    VSQLCatalogEntry end{};
    end.id = -1;
    described->entries.push_back(end);
    described->root = {described->entries.data(),
                       static_cast<int32_t>(described->entries.size() - 1)};
    return described;
}

} // namespace

const VSQLCatalogRoot* GetEarlier3xCatalogue(int version) {
    if (version < kFirst3xVersion || version >= kRelease33Version)
        return nullptr;
    static const std::unique_ptr<Described> kDescribed[] = {
        Describe(4), Describe(5), Describe(6), Describe(7), Describe(8), Describe(9), Describe(10),
    };
    return &kDescribed[version - kFirst3xVersion]->root;
}
