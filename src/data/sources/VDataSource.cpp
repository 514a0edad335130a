/*
 * Supplies the defaults a driver inherits: plain SQL frames, refusals for optional statement
 * features, and no large-object handling. The frames paste their arguments in as they are, so
 * quoting and escaping must be done beforehand.
 */
#include "data/sources/VDataSource.h"

#include "data/sources/VDSException.h"

using Vantrel::String;

VDataSource::~VDataSource() = default;

VDataSource::Stmt::~Stmt() = default;

// ExecuteKept forwards here by default, so it raises the same error unless a driver overrides
// either one.
void VDataSource::Stmt::ExecuteWithValues(const String&, const VPointerArray&) {
    throw Vantrel::Database::VDSHardException(Vantrel::Database::DS_CAPABILITY,
                                              u"The data source does not bind parameters", u"");
}

void VDataSource::Stmt::ExecuteSelectsTogether(std::span<const SelectText>) {
    throw Vantrel::Database::VDSHardException(Vantrel::Database::DS_CAPABILITY,
                                              u"The data source runs one select at a time", u"");
}

// The WHERE is always written, here and in the select, update and delete frames, so the condition
// must not be empty.
void VDataSource::FormatCount(String& out, const String& table, const String& where) {
    out.Printf(u"SELECT COUNT(*) FROM %s WHERE %s", table, where);
}

void VDataSource::FormatSelect(String& out, const String& table, const String& fields,
                               const String& where, int distinct) {
    // Fields "A", table "T", where "A=1" and a non-zero distinct give "SELECT DISTINCT A FROM T
    // WHERE A=1".
    out.Printf(distinct ? u"SELECT DISTINCT %s FROM %s WHERE %s" : u"SELECT %s FROM %s WHERE %s",
               fields, table, where);
}

void VDataSource::FormatInsert(String& out, const String& table, const String& fields,
                               const String& values) {
    out.Printf(u"INSERT INTO %s (%s) VALUES (%s)", table, fields, values);
}

void VDataSource::FormatUpdate(String& out, const String& table, const String& assignments,
                               const String& where) {
    out.Printf(u"UPDATE %s SET %s WHERE %s", table, assignments, where);
}

void VDataSource::FormatDelete(String& out, const String& table, const String& where) {
    out.Printf(u"DELETE FROM %s WHERE %s", table, where);
}

void VDataSource::WriteLob(const String&, const String&, const VStringArray&, const VStringArray&,
                           const String&, VStringArray&) {}

// A driver that answers non-zero must override WriteLob too, whose default yields no statements.
int VDataSource::NeedsLob(int) {
    return 0;
}
