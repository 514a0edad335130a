#include "data/VSQLDatum.h"

#include "data/DataTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using Vantrel::String;

namespace {

// A rigid null datum of the type (DATE_MIN and DATE_MAX made null explicitly).
VSQLDatum NullOf(int type) {
    VSQLDatum d = VSQLDatum::VSQLDatumOfType(type | SQL_RIGID | SQL_NULLABLE);
    d.Null();
    return d;
}

} // namespace

TEST(VSQLDatum, FreshDatums) {
    VSQLDatum plain;
    EXPECT_EQ(TYPE_UNKNOWN, plain.GetType());
    EXPECT_TRUE(plain.IsNull());
    EXPECT_TRUE(plain.IsNullable());
    EXPECT_FALSE(plain.IsRigid());
    EXPECT_EQ(0, plain.IsValid());

    for (int type = TYPE_SEQUENCE; type <= TYPE_DATE_MAX; ++type) {
        VSQLDatum d = VSQLDatum::VSQLDatumOfType(type);
        EXPECT_EQ(type, d.GetType());
        EXPECT_EQ(type != TYPE_DATE_MIN && type != TYPE_DATE_MAX, d.IsNull()) << type;
        EXPECT_FALSE(d.IsNullable());
        // A null datum has no length; the date bounds hold their date (8 bytes).
        EXPECT_EQ(d.IsNull() ? 0 : 8, d.GetLength()) << type;
    }
    VSQLDateMin from(SQL_NULLABLE);
    VSQLDateMax to(SQL_NULLABLE);
    EXPECT_FALSE(from.IsNull());
    EXPECT_EQ(0, from.ValueDate().Compare(sql_date(1899, 12, 31)));
    EXPECT_EQ(0, to.ValueDate().Compare(sql_date(2100, 1, 1)));
    EXPECT_TRUE(from.IsRigid());
    from.Null();
    to.Null();
    EXPECT_TRUE(from.IsNull());
    EXPECT_TRUE(to.IsNull());
    EXPECT_TRUE(VSQLDatum::MinDate() == VSQLDateMin());
    EXPECT_TRUE(VSQLDatum::MaxDate() == VSQLDateMax());
    EXPECT_FALSE(VSQLDatum::MinDate().IsNullable());
    EXPECT_TRUE(VSQLDatum::MinDate().IsRigid());

    VSQLDate plainDate(2004, 3, 5);
    EXPECT_FALSE(plainDate.IsRigid());
    EXPECT_FALSE(plainDate.IsNullable());
    EXPECT_EQ(0, plainDate.ValueDate().Compare(sql_date(2004, 3, 5)));

    EXPECT_THROW(VSQLDatum::VSQLDatumOfType(18), Vantrel::Exception);
}

TEST(VSQLDatum, TypeNamesAndIndex) {
    EXPECT_EQ(std::u16string(u"TYPE_SEQUENCE"), VSQLDatum::GetTypeName(1));
    EXPECT_EQ(std::u16string(u"TYPE_ELAPSEDTIME"), VSQLDatum::GetTypeName(13));
    EXPECT_EQ(std::u16string(u"TYPE_DATE_MAX"), VSQLDatum::GetTypeName(17));
    EXPECT_EQ(std::u16string(u"Unknown"), VSQLDatum::GetTypeName(0));
    EXPECT_EQ(std::u16string(u"Unknown"), VSQLDatum::GetTypeName(18));
    EXPECT_EQ(TYPE_DATE, VSQLDateMin().GetTypeIndex());
    EXPECT_EQ(TYPE_DATE, VSQLDateMax().GetTypeIndex());
    EXPECT_EQ(TYPE_TIME, VSQLTime().GetTypeIndex());
}

TEST(VSQLDatum, Lengths) {
    struct Case {
        VSQLDatum datum;
        int length;
    } cases[] = {
        {VSQLVarchar::VSQLVarcharFromValue(u"abc"), 6},
        {VSQLText::VSQLTextFromValue(u""), 0},
        {Sample(TYPE_TIME), 8},
        {Sample(TYPE_DATETIME), 16},
        {Sample(TYPE_BIT), 1},
        {Sample(TYPE_INT), 4},
        {Sample(TYPE_ELAPSEDTIME), 4},
        {Sample(TYPE_REAL), 8},
        {Sample(TYPE_MONEY), 8},
        {Sample(TYPE_DATE), 8},
        {VSQLDateMax(), 8},
        {VSQLInt(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.length, c.datum.GetLength()) << TypeName(c.datum.GetType());
}

TEST(VSQLDatum, NullHandling) {
    VSQLInt strict;
    VSQLInt loose(SQL_NULLABLE);
    strict = 5;
    EXPECT_TRUE(ThrowsCode<VSQLSoftException>([&] { strict.Null(); }, 204,
                                              u"VSQLDatum::Null: null value is not allowed"));
    EXPECT_EQ(5u, strict.Value());
    // Assignment copies the null state, even into a datum that does not allow null.
    strict = loose;
    EXPECT_TRUE(strict.IsNull());
    EXPECT_TRUE(
        ThrowsCode<VSQLHardException>([&] { strict.Value(); }, 269, u"VSQLDatum::Value: is null"));
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { NullOf(TYPE_DATE).ValueDate(); }, 269));
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { NullOf(TYPE_DATE).IsValid(); }, 269));
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { NullOf(TYPE_VARCHAR).ValueString(); }, 269));
    // Null keeps the storage: setting a value again works without re-typing.
    VSQLVarchar text(SQL_NULLABLE);
    text.SetValue(u"kept");
    text.Null();
    text.SetValue(u"again");
    EXPECT_EQ(u"again", text.ValueString());
}

TEST(VSQLDatum, TypedViews) {
    VSQLDatum sequence = Sample(TYPE_SEQUENCE);
    EXPECT_EQ(&sequence, static_cast<VSQLDatum*>(&sequence.VSQLReference()));
    EXPECT_EQ(&sequence, static_cast<VSQLDatum*>(&sequence.VSQLEnum()));
    VSQLDatum dateMax = Sample(TYPE_DATE_MAX);
    EXPECT_EQ(&dateMax, static_cast<VSQLDatum*>(&dateMax.VSQLDate()));
    EXPECT_EQ(&dateMax, static_cast<VSQLDatum*>(&dateMax.VSQLDateMin()));

    VSQLDatum integer = Sample(TYPE_INT);
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { integer.VSQLSequence(); }, 266,
                                              u"VSQLDatum::VSQLSequence: incorrect type"));
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { sequence.VSQLInt(); }, 266,
                                              u"VSQLDatum::VSQLInt: incorrect type"));
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { integer.VSQLDateMax(); }, 266,
                                              u"VSQLDatum::VSQLDateMax: incorrect type"));
    VSQLDatum money = Sample(TYPE_MONEY);
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { money.VSQLNumeric(); }, 266,
                                              u"VSQLDatum::VSQLNumeric: incorrect type"));
    VSQLDatum varchar = Sample(TYPE_VARCHAR);
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { varchar.VSQLText(); }, 266,
                                              u"VSQLDatum::VSQLText: incorrect type"));
    EXPECT_NO_THROW(varchar.VSQLVarchar());
}

// Plain assignment into a rigid, non-null target: which sources it takes and with which codes
// it refuses the others. A refused assignment leaves the target unchanged.
TEST(VSQLDatum, RigidAssignmentTable) {
    struct Case {
        int target;
        VSQLDatum source;
        int code; // 0 = accepted
        const char16_t* message;
    } cases[] = {
        {TYPE_SEQUENCE, Sample(TYPE_SEQUENCE), 0, nullptr},
        {TYPE_SEQUENCE, Sample(TYPE_ENUM), 0, nullptr},
        {TYPE_SEQUENCE, Sample(TYPE_REFERENCE), 0, nullptr},
        {TYPE_SEQUENCE, NullOf(TYPE_REFERENCE), 269,
         u"VSQLDatum::operator=: cannot assign null to sequence"},
        {TYPE_SEQUENCE, NullOf(TYPE_ENUM), 0, nullptr},
        {TYPE_SEQUENCE, Sample(TYPE_INT), 270, u"VSQLDatum::operator=: types are not compatible"},
        {TYPE_REFERENCE, Sample(TYPE_SEQUENCE), 0, nullptr},
        {TYPE_REFERENCE, Sample(TYPE_ENUM), 0, nullptr},
        {TYPE_REFERENCE, NullOf(TYPE_REFERENCE), 0, nullptr},
        {TYPE_REFERENCE, Sample(TYPE_INT), 270, nullptr},
        {TYPE_ENUM, Sample(TYPE_INT), 0, nullptr},
        {TYPE_ENUM, Sample(TYPE_SEQUENCE), 0, nullptr},
        {TYPE_ENUM, Sample(TYPE_REFERENCE), 0, nullptr},
        {TYPE_ENUM, NullOf(TYPE_REFERENCE), 269,
         u"VSQLDatum::operator=: cannot assign null to enum"},
        {TYPE_ENUM, Sample(TYPE_ELAPSEDTIME), 270, nullptr},
        {TYPE_INT, Sample(TYPE_ENUM), 270, nullptr},
        {TYPE_INT, Sample(TYPE_INT), 0, nullptr},
        {TYPE_DATE, Sample(TYPE_DATE), 0, nullptr},
        {TYPE_DATE, Sample(TYPE_DATE_MIN), 0, nullptr},
        {TYPE_DATE, Sample(TYPE_DATE_MAX), 0, nullptr},
        {TYPE_DATE, VSQLDatum::MinDate(), 267,
         u"VSQLDatum::operator=: cannot assign past value to date"},
        {TYPE_DATE, VSQLDatum::MaxDate(), 267,
         u"VSQLDatum::operator=: cannot assign future value to date"},
        {TYPE_DATE, NullOf(TYPE_DATE_MIN), 0, nullptr}, // a null bound is not the bound
        {TYPE_DATE, Sample(TYPE_DATETIME), 270, nullptr},
        {TYPE_DATE_MIN, Sample(TYPE_DATE), 0, nullptr},
        {TYPE_DATE_MIN, Sample(TYPE_DATE_MAX), 0, nullptr},
        {TYPE_DATE_MIN, VSQLDatum::MinDate(), 0, nullptr},
        {TYPE_DATE_MIN, VSQLDatum::MaxDate(), 267,
         u"VSQLDatum::operator=: cannot assign future value to datemin"},
        {TYPE_DATE_MAX, Sample(TYPE_DATE_MIN), 0, nullptr},
        {TYPE_DATE_MAX, VSQLDatum::MaxDate(), 0, nullptr},
        {TYPE_DATE_MAX, VSQLDatum::MinDate(), 267,
         u"VSQLDatum::operator=: cannot assign past value to datemax"},
        {TYPE_DATE_MAX, Sample(TYPE_TIME), 270, nullptr},
        {TYPE_REAL, Sample(TYPE_NUMERIC), 270, nullptr},
        {TYPE_MONEY, Sample(TYPE_NUMERIC), 270, nullptr},
        {TYPE_CHAR, Sample(TYPE_VARCHAR), 270, nullptr},
        {TYPE_VARCHAR, Sample(TYPE_VARCHAR), 0, nullptr},
        {TYPE_TIME, Sample(TYPE_DATETIME), 270, nullptr},
        {TYPE_BIT, Sample(TYPE_INT), 270, nullptr},
        {TYPE_ELAPSEDTIME, Sample(TYPE_INT), 270, nullptr},
    };
    for (const Case& c : cases) {
        VSQLDatum target = VSQLDatum::VSQLDatumOfType(c.target | SQL_RIGID);
        if (c.target == TYPE_DATE || c.target == TYPE_DATE_MIN || c.target == TYPE_DATE_MAX)
            target.SetDate(2010, 10, 10);
        SCOPED_TRACE(TypeName(c.source.GetType()) + (c.source.IsNull() ? " (null)" : "") + " -> " +
                     TypeName(c.target));
        VSQLDatum before = VSQLDatum::VSQLDatumRigidCopy(target);
        if (c.code == 0) {
            ASSERT_NO_THROW(target = c.source);
            EXPECT_EQ(c.target, target.GetType());
            EXPECT_TRUE(target.IsRigid());
            EXPECT_EQ(c.source.IsNull(), target.IsNull());
            if (!c.source.IsNull()) {
                EXPECT_EQ(0, target.Compare(c.source));
            }
        } else {
            EXPECT_TRUE(
                ThrowsCode<VSQLHardException>([&] { target = c.source; }, c.code, c.message));
            EXPECT_EQ(c.target, target.GetType());
            EXPECT_TRUE(target == before);
        }
    }
}

TEST(VSQLDatum, PlainTargetTakesTheSourceType) {
    VSQLVarchar source(SQL_NULLABLE);
    source.SetValue(u"text");
    VSQLDatum plain;
    plain = source;
    EXPECT_EQ(TYPE_VARCHAR, plain.GetType());
    EXPECT_TRUE(plain.IsNullable());
    EXPECT_FALSE(plain.IsRigid());
    EXPECT_EQ(u"text", plain.ValueString());
    // Not rigid, so it changes type again.
    plain = Sample(TYPE_INT);
    EXPECT_EQ(TYPE_INT, plain.GetType());
    EXPECT_FALSE(plain.IsNullable());
    EXPECT_EQ(-5, plain.ValueInt());
    // The copy constructor gives the same non-rigid copy; the rigid copy keeps its type.
    VSQLDatum copy(source);
    EXPECT_FALSE(copy.IsRigid());
    VSQLDatum rigid = VSQLDatum::VSQLDatumRigidCopy(source);
    EXPECT_TRUE(rigid.IsRigid());
    EXPECT_THROW(rigid = Sample(TYPE_INT), VSQLHardException);
    // A rigid untyped datum takes the first type it is given and keeps it.
    VSQLDatum rigidUntyped = VSQLDatum::VSQLDatumOfType(SQL_RIGID);
    rigidUntyped = Sample(TYPE_MONEY);
    EXPECT_EQ(TYPE_MONEY, rigidUntyped.GetType());
    EXPECT_TRUE(rigidUntyped.IsRigid());
    EXPECT_THROW(rigidUntyped = Sample(TYPE_NUMERIC), VSQLHardException);
    // A copy of a typed datum stays rigid.
    VSQLInt typed = VSQLInt::VSQLIntFromValue(3);
    VSQLInt typedCopy(typed);
    EXPECT_TRUE(typedCopy.IsRigid());
    EXPECT_EQ(3, typedCopy.ValueInt());
    // Copies never share a text.
    VSQLDatum first = Sample(TYPE_TEXT);
    VSQLDatum second(first);
    second.AppendText(String(u"def"));
    EXPECT_EQ(u"abc", first.ValueString());
    EXPECT_EQ(u"abcdef", second.ValueString());
    first = first;
    EXPECT_EQ(u"abc", first.ValueString());
}

TEST(VSQLDatum, SetType) {
    VSQLDatum d;
    d = Sample(TYPE_INT);
    d.SetType(TYPE_VARCHAR | SQL_NULLABLE | SQL_RIGID);
    EXPECT_EQ(TYPE_VARCHAR, d.GetType());
    EXPECT_TRUE(d.IsNullable());
    EXPECT_FALSE(d.IsRigid()); // a non-rigid datum drops the rigid bit
    EXPECT_TRUE(d.IsNull());

    VSQLSequence id = VSQLSequence::VSQLSequenceFromValue(9);
    id.SetType(TYPE_REFERENCE | SQL_NULLABLE); // compatible: the type word stays
    EXPECT_EQ(TYPE_SEQUENCE, id.GetType());
    EXPECT_FALSE(id.IsNullable());
    EXPECT_TRUE(id.IsNull());
    id.SetValue(9u);
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { id.SetType(TYPE_INT); }, 270,
                                              u"VSQLDatum::SetType: attempt to change rigid type"));
    EXPECT_EQ(9u, id.Value()); // the refused change left the datum as it was

    VSQLDatum date = VSQLDatum::VSQLDatumOfType(TYPE_DATE | SQL_RIGID);
    date.SetType(TYPE_DATE_MIN);
    EXPECT_EQ(TYPE_DATE, date.GetType());
    VSQLDateMin min;
    min.SetDate(2004, 1, 1);
    min.SetType(TYPE_DATE_MIN);
    EXPECT_EQ(0, min.ValueDate().Compare(sql_date::MinimumDate())); // back at the bound
    EXPECT_FALSE(VSQLDateMin().IsCompatibleType(TYPE_DATE));
    EXPECT_TRUE(VSQLDate().IsCompatibleType(TYPE_DATE_MAX));
    EXPECT_TRUE(VSQLEnum().IsCompatibleType(TYPE_SEQUENCE));
    EXPECT_FALSE(VSQLEnum().IsCompatibleType(TYPE_INT));
}

TEST(VSQLDatum, Equality) {
    VSQLDatum seq = VSQLSequence::VSQLSequenceFromValue(7);
    VSQLDatum ref = VSQLReference::VSQLReferenceFromValue(7);
    VSQLDatum en = VSQLEnum::VSQLEnumFromValue(7);
    EXPECT_TRUE(seq == ref);
    EXPECT_TRUE(ref == seq);
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { (void)(en == seq); }, 270,
                                              u"VSQLDatum::operator==: different types"));
    EXPECT_THROW((void)(seq == en), VSQLHardException);
    EXPECT_THROW((void)(Sample(TYPE_DATE) == Sample(TYPE_DATE_MIN)), VSQLHardException);
    EXPECT_THROW((void)(Sample(TYPE_INT) == Sample(TYPE_ELAPSEDTIME)), VSQLHardException);
    EXPECT_TRUE(VSQLDatum() == VSQLDatum());
    // Null equals only null.
    EXPECT_TRUE(NullOf(TYPE_INT) == NullOf(TYPE_INT));
    EXPECT_FALSE(NullOf(TYPE_INT) == Sample(TYPE_INT));
    EXPECT_TRUE(NullOf(TYPE_INT) != Sample(TYPE_INT));
    EXPECT_FALSE(Sample(TYPE_INT) == NullOf(TYPE_INT));
    // Texts ignore case unless one of them is case-sensitive.
    VSQLDatum upper = VSQLVarchar::VSQLVarcharFromValue(u"ABC");
    EXPECT_TRUE(upper == Sample(TYPE_VARCHAR));
    VSQLDatum exact = VSQLVarchar::VSQLVarcharFromValue(String(u"ABC", 1));
    EXPECT_TRUE(exact == upper); // the stored text takes the datum's own case flag (0)
    // Date-times: the fraction counts.
    sql_datetime a(2004, 3, 5, 1, 2, 3), b = a;
    b.fraction = 5;
    EXPECT_FALSE(VSQLDateTime::VSQLDateTimeFromValue(a) == VSQLDateTime::VSQLDateTimeFromValue(b));
    EXPECT_TRUE(VSQLMoney::VSQLMoneyFromValue(1.5) == VSQLMoney::VSQLMoneyFromValue(1.5));
    EXPECT_TRUE(VSQLBit::VSQLBitFromValue(true) != VSQLBit::VSQLBitFromValue(false));
}

TEST(VSQLDatum, Compare) {
    struct Case {
        VSQLDatum a, b;
        int result;
    } cases[] = {
        {VSQLSequence::VSQLSequenceFromValue(0xFFFFFFFF), VSQLSequence::VSQLSequenceFromValue(1),
         1}, // ids are unsigned
        {VSQLInt::VSQLIntFromValue(-1), VSQLInt::VSQLIntFromValue(1), -1},
        {VSQLInt::VSQLIntFromValue(4), VSQLInt::VSQLIntFromValue(4), 0},
        {Sample(TYPE_REAL), Sample(TYPE_REAL), 0},
        {VSQLMoney::VSQLMoneyFromValue(-2.5), VSQLMoney::VSQLMoneyFromValue(2.5), -1},
        {VSQLVarchar::VSQLVarcharFromValue(u"b"), VSQLVarchar::VSQLVarcharFromValue(u"A"), 1},
        {VSQLVarchar::VSQLVarcharFromValue(u"a"), VSQLVarchar::VSQLVarcharFromValue(u"A"), 0},
        {VSQLDate::VSQLDateFromValue({2004, 3, 5}), VSQLDate::VSQLDateFromValue({2004, 3, 6}), -1},
        {VSQLDateMin(), VSQLDateMin::VSQLDateMinFromValue({1900, 1, 1}), -1},
        {VSQLTime::VSQLTimeFromValue({10, 0, 0}), VSQLTime::VSQLTimeFromValue({9, 59, 59}), 1},
        {VSQLBit::VSQLBitFromValue(false), VSQLBit::VSQLBitFromValue(true), -1},
        {Sample(TYPE_DATETIME), Sample(TYPE_DATETIME), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.a.Compare(c.b)) << TypeName(c.a.GetType());
        EXPECT_EQ(-c.result, c.b.Compare(c.a)) << TypeName(c.a.GetType());
    }
    // A text is never read as another type's storage.
    EXPECT_THROW(Sample(TYPE_TEXT).Compare(Sample(TYPE_INT)), VSQLHardException);
    EXPECT_THROW(Sample(TYPE_INT).Compare(Sample(TYPE_CHAR)), VSQLHardException);
    EXPECT_THROW(VSQLDatum().Compare(VSQLDatum()), Vantrel::Exception);
}

TEST(VSQLDatum, DateArithmetic) {
    VSQLDate date = VSQLDate::VSQLDateFromValue({2004, 2, 28});
    VSQLDatum next = date.PlusDays(2);
    EXPECT_TRUE(next.IsRigid());
    EXPECT_EQ(TYPE_DATE, next.GetType());
    EXPECT_EQ(0, next.ValueDate().Compare(sql_date(2004, 3, 1)));
    EXPECT_EQ(0, date.ValueDate().Compare(sql_date(2004, 2, 28))); // unchanged
    EXPECT_EQ(0, date.NextDay().ValueDate().Compare(sql_date(2004, 2, 29)));
    EXPECT_EQ(0, date.PreviousDay().ValueDate().Compare(sql_date(2004, 2, 27)));
    EXPECT_EQ(0, date.SubtractDays(-3).ValueDate().Compare(sql_date(2004, 3, 2)));
    EXPECT_EQ(2, next.DaysBetween(date));
    date.AddDays(366);
    EXPECT_EQ(0, date.ValueDate().Compare(sql_date(2005, 2, 28)));
    EXPECT_EQ(TYPE_DATE_MAX, VSQLDateMax().PlusDays(-1).GetType());
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([] { NullOf(TYPE_DATE).AddDays(1); }, 269));
    EXPECT_TRUE(
        ThrowsCode<VSQLHardException>([&] { (void)date.DaysBetween(NullOf(TYPE_DATE)); }, 269));

    VSQLDateTime moment = VSQLDateTime::VSQLDateTimeFromValue({2004, 3, 1, 0, 0, 0});
    VSQLDatum earlier = moment.PlusSeconds(-61);
    EXPECT_EQ(0, earlier.ValueDateTime().Compare(sql_datetime(2004, 2, 29, 23, 58, 59)));
    EXPECT_EQ(61, moment.SecondsBetween(earlier));
    moment.AddSeconds(86400);
    EXPECT_EQ(0, moment.ValueDateTime().Compare(sql_datetime(2004, 3, 2, 0, 0, 0)));

    VSQLDatum invalid = VSQLDatum::VSQLDatumOfType(TYPE_DATE);
    invalid.SetDate(2005, 2, 29);
    EXPECT_EQ(0, invalid.IsValid());
    EXPECT_FALSE(invalid.IsValidDate());
    EXPECT_EQ(1, Sample(TYPE_DATE).IsValid());
    EXPECT_EQ(1, Sample(TYPE_INT).IsValid());
    VSQLTime late = VSQLTime::VSQLTimeFromValue({24, 0, 0});
    EXPECT_FALSE(late.IsValidTime());
}

TEST(VSQLDatum, DriverSupport) {
    struct Case {
        int type;
        int bufferSize;
    } sizes[] = {
        {TYPE_SEQUENCE, 4}, {TYPE_INT, 4},       {TYPE_ELAPSEDTIME, 4}, {TYPE_BIT, 1},
        {TYPE_REAL, 8},     {TYPE_MONEY, 8},     {TYPE_DATE, 8},        {TYPE_DATE_MAX, 8},
        {TYPE_TIME, 6},     {TYPE_DATETIME, 16},
    };
    for (const Case& c : sizes) {
        VSQLDatum d = VSQLDatum::VSQLDatumOfType(c.type);
        EXPECT_EQ(c.bufferSize, d.BufferSize()) << c.type;
        EXPECT_EQ(c.bufferSize, d.DataSize()) << c.type;
    }

    // A driver writes a date into the value block and reports its length.
    VSQLDatum date = VSQLDatum::VSQLDatumOfType(TYPE_DATE | SQL_NULLABLE);
    sql_date written(2004, 3, 5);
    std::memcpy(date.GetValueAddress(), &written, sizeof written);
    date.SetLength(6);
    EXPECT_EQ(0, date.ValueDate().Compare(written));
    date.SetLength(-1);
    EXPECT_TRUE(date.IsNull());

    // A driver fills a text buffer; a long text arrives in a second piece.
    VSQLDatum text = VSQLDatum::VSQLDatumOfType(TYPE_VARCHAR);
    text.PrepareBuffer(0);
    EXPECT_EQ(2 * 257, text.BufferSize());
    EXPECT_EQ(2 * 256, text.DataSize());
    std::memcpy(text.GetValueAddress(), u"hello", 6 * sizeof(char16_t));
    text.SetLength(10);
    text.ReleaseBuffer();
    EXPECT_EQ(u"hello", text.ValueString());
    text.AppendText(String(u" world"));
    EXPECT_EQ(u"hello world", text.ValueString());
    EXPECT_EQ(22, text.GetLength());
    VSQLDatum longText = VSQLDatum::VSQLDatumOfType(TYPE_TEXT);
    longText.PrepareBuffer(0);
    EXPECT_EQ(2 * 4096, longText.DataSize());

    // Raw values move between datums of the same type.
    for (int type = TYPE_SEQUENCE; type <= TYPE_DATE_MAX; ++type) {
        VSQLDatum source = Sample(type);
        VSQLDatum target = VSQLDatum::VSQLDatumOfType(type);
        target.SetValue(source.GetRawValue());
        EXPECT_TRUE(target == source) << type;
        EXPECT_EQ(source.GetLength(), target.GetLength()) << type;
    }
    VSQLDatum date2 = Sample(TYPE_DATE);
    EXPECT_THROW(date2.SetValue(VSQLDatum::RawValue{}), Vantrel::Exception);
    VSQLDatum untyped;
    EXPECT_EQ(0u, untyped.GetRawValue().bits);
    EXPECT_EQ(nullptr, untyped.GetValueAddress());
}

TEST(VSQLDatum, TypedSettersCheckTheType) {
    VSQLDatum integer = Sample(TYPE_INT);
    EXPECT_THROW(integer.SetValue(sql_date(2004, 1, 1)), Vantrel::Exception);
    EXPECT_THROW(integer.SetReal(1.0), Vantrel::Exception);
    EXPECT_THROW(integer.SetValue(u"text"), Vantrel::Exception);
    EXPECT_EQ(-5, integer.ValueInt());
    VSQLBit bit;
    bit.SetValue(5u);
    EXPECT_EQ(1, bit.ValueBit());
}

// Moving gives what copying gives (type word, value and null state) and leaves the source
// untyped and null; a rigid typed target still checks the source as the plain assignment does.
TEST(VSQLDatum, MovesGiveWhatCopiesGive) {
    std::vector<VSQLDatum> sources;
    for (int type = TYPE_SEQUENCE; type <= TYPE_LAST; ++type)
        sources.push_back(Sample(type, SQL_NULLABLE));
    sources.push_back(VSQLText::VSQLTextFromValue(u"a text long enough to own a block"));
    sources.push_back(NullOf(TYPE_VARCHAR));
    sources.push_back(NullOf(TYPE_DATE_MAX));
    sources.push_back(VSQLDatum());
    for (const VSQLDatum& source : sources) {
        SCOPED_TRACE(TypeName(source.GetType()));
        const VSQLDatum copied(source);
        VSQLDatum moving(source);
        const VSQLDatum moved(std::move(moving));
        EXPECT_EQ(copied.GetTypeWord(), moved.GetTypeWord());
        EXPECT_EQ(copied.IsNull(), moved.IsNull());
        EXPECT_EQ(copied.GetLength(), moved.GetLength());
        if (!copied.IsNull() && copied.GetType() != TYPE_UNKNOWN) {
            EXPECT_TRUE(copied == moved);
        }
        EXPECT_EQ(TYPE_UNKNOWN, moving.GetType());
        EXPECT_TRUE(moving.IsNull());

        // Into a plain target, a rigid untyped one, and a rigid typed one of another type.
        VSQLDatum plain = VSQLDatum::VSQLDatumOfType(TYPE_TEXT | SQL_NULLABLE);
        VSQLDatum from(source);
        plain = std::move(from);
        EXPECT_EQ(copied.GetTypeWord(), plain.GetTypeWord());
        EXPECT_EQ(copied.GetLength(), plain.GetLength());
        EXPECT_EQ(TYPE_UNKNOWN, from.GetType());

        VSQLDatum rigidUntyped = VSQLDatum::VSQLDatumOfType(SQL_RIGID);
        VSQLDatum again(source);
        rigidUntyped = std::move(again);
        EXPECT_EQ(copied.GetTypeWord() | SQL_RIGID, rigidUntyped.GetTypeWord());

        if (source.GetType() != TYPE_BIT && source.GetType() != TYPE_UNKNOWN) {
            VSQLBit bit = VSQLBit::VSQLBitFromValue(true);
            VSQLDatum refused(source);
            EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { bit = std::move(refused); },
                                                      SQL_ERROR_INCOMPATIBLE));
            EXPECT_EQ(1, bit.ValueBit());
            EXPECT_EQ(copied.GetTypeWord(), refused.GetTypeWord()); // nothing was taken
        }
    }

    // A row of datums grows by moving them.
    std::vector<VSQLDatum> row;
    for (int i = 0; i < 100; ++i)
        row.push_back(VSQLText::VSQLTextFromValue(String(i, 10)));
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(String(i, 10) == row[static_cast<size_t>(i)].ValueString());
}

// Texts borrowed from a block another object owns read, compare, copy and take writes as texts
// of their own; whatever changes one's length or takes it out of its datum leaves the block
// and its neighbours alone.
TEST(VSQLDatum, BorrowedTextsBehaveAsOwnedOnes) {
    char16_t block[] = u"Ann\0Lee";
    const std::u16string before(block, std::size(block));
    const auto borrowed = [&](unsigned int offset, unsigned int count) {
        return VSQLDatum(
            VSQLDatum::BorrowedText{TYPE_VARCHAR | SQL_NULLABLE, block + offset, count});
    };
    const VSQLDatum owned = VSQLVarchar::VSQLVarcharFromValue(u"ann", SQL_NULLABLE);
    VSQLDatum first = borrowed(0, 3);
    EXPECT_EQ(u"Ann", first.ValueString());
    EXPECT_EQ(6, first.GetLength());
    EXPECT_EQ(owned.BufferSize(), first.BufferSize());
    EXPECT_TRUE(first == owned); // case is ignored, as for any text
    EXPECT_EQ(0, first.Compare(owned));
    EXPECT_EQ(1, borrowed(4, 3).Compare(owned));

    // Changes that keep to the text's room are made in place; the others move it out.
    struct Case {
        const char* name;
        std::function<void(VSQLDatum&)> change;
        std::u16string expected;
    } cases[] = {
        {"longer value", [](VSQLDatum& d) { d.SetValue(u"Annabel"); }, u"Annabel"},
        {"append", [](VSQLDatum& d) { d.AppendText(String(u"ie")); }, u"Annie"},
        {"fresh buffer",
         [](VSQLDatum& d) {
             d.PrepareBuffer(2);
             d.ReleaseBuffer();
         },
         u""},
        {"assigned datum", [](VSQLDatum& d) { d = VSQLText::VSQLTextFromValue(u"Bo"); }, u"Bo"},
        {"null", [](VSQLDatum& d) { d.Null(); }, u"Ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VSQLDatum d = borrowed(0, 3);
        c.change(d);
        EXPECT_EQ(c.expected,
                  std::u16string(static_cast<const char16_t*>(d.GetRawValue().AsPointer())));
        EXPECT_EQ(before, std::u16string(block, std::size(block)));
    }
    // A driver writes through the address within the capacity: the borrowed run changes.
    VSQLDatum written = borrowed(4, 3);
    std::memcpy(written.GetValueAddress(), u"Al", 3 * sizeof(char16_t));
    written.ReleaseBuffer();
    EXPECT_EQ(u"Al", written.ValueString());
    EXPECT_EQ(4, written.GetLength());
    EXPECT_EQ(u"Ann", first.ValueString());

    // Copies and moves own their characters: the block may go.
    VSQLDatum copy(first);
    VSQLDatum moved(std::move(first));
    std::vector<VSQLDatum> grown;
    grown.push_back(borrowed(0, 3));
    grown.reserve(64);
    std::fill(std::begin(block), std::end(block), u'#');
    EXPECT_EQ(u"Ann", copy.ValueString());
    EXPECT_EQ(u"Ann", moved.ValueString());
    EXPECT_EQ(owned.BufferSize(), moved.BufferSize());
    EXPECT_EQ(u"Ann", grown[0].ValueString());

    // Empty texts share nothing a driver could write to.
    VSQLDatum a = VSQLDatum::VSQLDatumOfType(TYPE_CHAR);
    VSQLDatum b = VSQLDatum::VSQLDatumOfType(TYPE_CHAR);
    EXPECT_NE(a.GetValueAddress(), b.GetValueAddress());
    EXPECT_EQ(2, a.BufferSize());
}

// A fetch makes its texts at once: typed as a freshly typed text of the type word without the
// rigid flag (as a copy is), borrowing the characters, or null like the fresh one.
TEST(VSQLDatum, TextsMadeAtOnceMatchBorrowedAndFreshOnes) {
    char16_t block[] = u"Ann";
    for (int typeWord : {int(TYPE_CHAR), TYPE_VARCHAR | SQL_NULLABLE, TYPE_TEXT | SQL_RIGID}) {
        SCOPED_TRACE(typeWord);
        const VSQLDatum owned = VSQLDatum::VSQLDatumOfText(typeWord & ~SQL_RIGID, u"Ann");
        const VSQLDatum made(VSQLDatum::BorrowedText{typeWord, block, 3});
        EXPECT_EQ(owned.GetTypeWord(), made.GetTypeWord());
        EXPECT_EQ(u"Ann", made.ValueString());
        EXPECT_EQ(6, made.GetLength());
        EXPECT_EQ(owned.BufferSize(), made.BufferSize());
        EXPECT_EQ(static_cast<const void*>(block), made.GetRawValue().AsPointer());

        const VSQLDatum fresh = VSQLDatum::VSQLDatumOfType(typeWord & ~SQL_RIGID);
        const VSQLDatum null(VSQLDatum::BorrowedText{typeWord, nullptr, 0});
        EXPECT_TRUE(null.IsNull());
        EXPECT_EQ(fresh.GetTypeWord(), null.GetTypeWord());
        EXPECT_EQ(u"",
                  std::u16string(static_cast<const char16_t*>(null.GetRawValue().AsPointer())));
        EXPECT_EQ(fresh.BufferSize(), null.BufferSize());
    }
    EXPECT_ANY_THROW(VSQLDatum(VSQLDatum::BorrowedText{TYPE_INT, block, 3}));
}
