// A company database for the expense tests: dollars as the base currency and euros beside
// them, seven tax codes, and helpers that read stored columns back through another slot.
#pragma once

#include "business/CurrencyDbFixture.h"
#include "business/expenses/VBLExpenseType.h"

#include <string>
#include <vector>

class ExpenseDb : public CurrencyDb {
protected:
    void SetUp() override {
        CurrencyDb::SetUp();
        if (IsSkipped())
            return;
        // A euro is worth two dollars all along.
        AddDollarAndEuro({{VSQLDatum::MinDate(), 0.5}});
        for (int n = 1; n <= 7; ++n)
            taxCodes.push_back(InsertTaxCode(u"Tax " + Decimal(n), u"$net*0.0" + Decimal(n)));
    }

    uint32_t InsertTaxCode(const std::u16string& name, const std::u16string& formula,
                           int disabled = 0) {
        Sql(u"INSERT INTO TaxCode (Name, Formula, Disabled) VALUES ('" + name + u"', '" + formula +
            u"', " + Decimal(disabled) + u")");
        return static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM TaxCode"));
    }

    // A column of a stored row, read through another slot.
    VSQLDatum Column(const char16_t* table, const VSQLDatum& id, const char16_t* column) {
        VSQLRowSet rows(proxies[1].get(), table);
        rows.Select(WhereEqual(u"Id", id));
        EXPECT_EQ(1, rows.GetRowCount()) << Narrow(table);
        return rows.GetRow(0).GetField(column);
    }
    std::u16string TextColumn(const char16_t* table, const VSQLDatum& id, const char16_t* column) {
        return Text(Column(table, id, column).Format().Trim());
    }

    // An entry of the tax-code set with the type's own formula.
    VBLExpenseTypeTaxCode Entry(uint32_t taxCode, const char16_t* formula) {
        return VBLExpenseTypeTaxCode(VBLTaxCode(db, Ref(taxCode)),
                                     VBLExpenseFormula(VBLExpenseFormula::TAX, formula));
    }

    std::vector<uint32_t> taxCodes; // seven tax codes, in ascending Id order
};
