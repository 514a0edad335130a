// The ordered field list that a row set reads and writes through: a whole table (VSQLTable),
// a partial selection with aggregates (VSQLRowDefinition) or a join (VSQLJoinRowDefinition).
//
// Fields are addressed by position, 0 to count - 1. The type word carries the datum type in
// its low byte and SQL_NULLABLE (0x100) when the field may be null. Lookups by name ignore
// case. GetFieldIndex fails with VSQLHardException 255 where FindFieldIndex answers -1.
#pragma once

#include "base/StringT.h"

// Aggregate codes of a selected field.
enum VSQLAggregate : int {
    AGGREGATE_NONE = 0,
    AGGREGATE_SUM = 1,
    AGGREGATE_AVG = 2,
    AGGREGATE_MIN = 3,
    AGGREGATE_MAX = 4,
    AGGREGATE_COUNT = 5,
};

class ISQLRowDefinition {
public:
    virtual ~ISQLRowDefinition();

    virtual int GetFieldCount() const = 0;
    virtual void GetFieldName(Vantrel::String& name, int position) const = 0;
    virtual void GetColumnName(Vantrel::String& column, int position) const = 0;
    // "<table's database name>.<column>".
    virtual void GetQualifiedName(Vantrel::String& name, int position) const = 0;
    // The position of the named field; VSQLHardException 255 when there is none.
    virtual int GetFieldIndex(const char16_t* name) const = 0;
    // The position of the named field, or -1.
    virtual int FindFieldIndex(const char16_t* name) const = 0;
    virtual int GetFieldType(int position) const = 0;
    virtual int GetFieldSize(int position) const = 0;
    virtual bool IsPrimary(int position) const = 0;
    virtual bool HasAggregates() const = 0;
    virtual bool IsAggregate(int position) const = 0;
    // The aggregate code of the field (AGGREGATE_NONE for a plain field).
    virtual int GetAggregate(int position) const = 0;
    // The GROUP BY text: the plain expressions of the fields without an aggregate, joined by
    // ",", when the definition has aggregates; empty otherwise.
    virtual const Vantrel::String& GetGroupByList() const = 0;
    // The select list: the expressions of all fields joined by ",".
    virtual const Vantrel::String& GetSelectList() const = 0;
    // The field's expression in a select list: its column (the qualified name in a join),
    // under its aggregate ("SUM(Hours)") unless plain is set.
    virtual void GetSelectExpression(Vantrel::String& expression, int position,
                                     bool plain) const = 0;

    // Convenience forms returning the text.
    Vantrel::String FieldName(int position) const;
    Vantrel::String ColumnName(int position) const;
    Vantrel::String QualifiedName(int position) const;
    Vantrel::String SelectExpression(int position, bool plain) const;

    // Whether two names are equal ignoring the case of the ASCII letters (null counts as
    // empty): the rule of every lookup by name in the data layer.
    static bool NamesEqual(const char16_t* a, const char16_t* b);
};
