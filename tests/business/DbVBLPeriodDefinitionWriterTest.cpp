// The period definition rows on both products: a row is added once per key and written over
// by its key, and a delete list removes the rows it names by their keys, or nothing at all.
#include "business/BusinessDbFixture.h"
#include "business/organisation/VBLPeriodDefinitionWriter.h"
#include "data/Row.h"
#include "data/VFormatProvider.h"

#include <gtest/gtest.h>

using Vantrel::String;

class DbVBLPeriodDefinitionWriter : public BusinessDb {
protected:
    const VBLPeriodDefinitionTable& units = *VBLPeriodDefinitionWriter::FindTable(u"unitrptype");

    bool Write(bool add, const char16_t* unit, const char16_t* date, const char16_t* offset) {
        VBLPeriodDefinitionWriter writer(db);
        writer.StartNew(units);
        writer.Column(u"UnitId").FromText(unit);
        writer.Column(u"EffectiveDate").FromText(date);
        writer.Column(u"ReportPeriodTypeId").FromText(u"1");
        writer.Column(u"ReportPeriodOffset").FromText(offset);
        writer.Column(u"PeriodCorrectionType").FromText(u"0");
        return writer.Save(add);
    }
    bool Delete(const char16_t* list) {
        return VBLPeriodDefinitionWriter::Delete(db, units, String(list), formats);
    }
    long long Rows(const std::u16string& where) {
        return Sql(u"SELECT COUNT(*) FROM UnitRPType WHERE " + where);
    }

    const VFormatProvider formats;
};

TEST_P(DbVBLPeriodDefinitionWriter, ARowIsAddedOncePerKeyAndWrittenOverByItsKey) {
    EXPECT_EQ(nullptr, VBLPeriodDefinitionWriter::FindTable(u"UserInfo"));
    EXPECT_TRUE(Write(true, u"1", u"2026-03-01", u"2"));
    EXPECT_TRUE(Write(true, u"2", u"2026-03-01", u"3"));
    EXPECT_FALSE(Write(true, u"1", u"2026-03-01", u"5"));
    EXPECT_TRUE(Write(false, u"1", u"2026-03-01", u"4"));
    EXPECT_EQ(1, Rows(u"UnitId = 1 AND ReportPeriodOffset = 4"));
    EXPECT_EQ(1, Rows(u"UnitId = 2 AND ReportPeriodOffset = 3"));
    EXPECT_EQ(2, Rows(u"1 = 1"));
}

TEST_P(DbVBLPeriodDefinitionWriter, ADeleteListNamesRowsByTheirKeysOrDeletesNothing) {
    ASSERT_TRUE(Write(true, u"1", u"2026-03-01", u"2"));
    ASSERT_TRUE(Write(true, u"1", u"2026-04-01", u"2"));
    ASSERT_TRUE(Write(true, u"2", u"2026-03-01", u"2"));
    // Any condition that is not a key compared with a value spoils the whole list.
    for (const char16_t* list :
         {u"([UnitId]='1')|([ReportPeriodOffset]='2')", u"([UnitId]='1')|([UnitId]>'1')",
          u"([UnitId]='1')|([UnitId]=[UnitId])"}) {
        EXPECT_FALSE(Delete(list)) << Vantrel::WideToUtf8(list).GetText();
        EXPECT_EQ(3, Rows(u"1 = 1"));
    }
    EXPECT_TRUE(Delete(u"([UnitId]='1')&([EffectiveDate]='2026-03-01')|('2'=[UnitId])"));
    EXPECT_EQ(1, Rows(u"1 = 1"));
    EXPECT_EQ(1, Rows(u"UnitId = 1 AND EffectiveDate = '2026-04-01'"));
}

INSTANTIATE_BUSINESS_DB(DbVBLPeriodDefinitionWriter);
