/*
 * Checks how a VSQLDatum takes values from plain numbers, from other datums and through +=. The
 * expected results depend on the target's type and on whether it is nullable or rigid. Sample
 * supplies a fixed non-null value per type, and ThrowsCode checks the exception class, the code
 * and, where given, the message. Several tests also read the target after a refusal, because a
 * failed assignment must leave its old value in place.
 */
#include "data/VSQLDatum.h"

#include "data/DataTestUtil.h"

#include <gtest/gtest.h>

#include <set>

using Vantrel::String;

namespace {

// Relies on the text types having neighbouring values; they fill rows 8 to 10 of the table in
// AssignMatrix.
bool IsText(int type) {
    return type >= TYPE_CHAR && type <= TYPE_TEXT;
}

} // namespace

// The number assignments by target type: what they store, and the 267 messages of the types
// that take no such number.
TEST(VSQLDatumConvert, NumberAssignments) {
    VSQLSequence id;
    id = -1;
    // The id is unsigned, so -1 keeps its bits and reads as the largest 32-bit number.
    EXPECT_EQ(0xFFFFFFFFu, id.Value());
    VSQLVarchar text;
    text = -1;
    EXPECT_EQ(u"-1", text.ValueString());
    // The same bits as -1, but the unsigned form is written as a positive number.
    text = 0xFFFFFFFFu;
    EXPECT_EQ(u"4294967295", text.ValueString());
    text = 2.5;
    // A double becomes text with eight decimals.
    EXPECT_EQ(u"2.50000000", text.ValueString());
    VSQLInt integer;
    integer = 0xFFFFFFFFu;
    EXPECT_EQ(-1, integer.ValueInt());
    VSQLReal real;
    real = -3;
    EXPECT_EQ(-3.0, real.ValueReal());
    real = 0xFFFFFFFFu;
    // Converted by value and not by bits; a double holds this number exactly.
    EXPECT_EQ(4294967295.0, real.ValueReal());
    VSQLMoney money;
    money = 7;
    EXPECT_EQ(7.0, money.ValueNumeric().Value());
    money = 2.005;
    // Money keeps the third decimal: storing does not round to cents.
    EXPECT_EQ(2.005, money.ValueNumeric().Value());
    VSQLBit bit;
    bit = 5;
    // Any non-zero number is stored as 1.
    EXPECT_EQ(1, bit.ValueBit());
    bit = 0;
    EXPECT_EQ(0, bit.ValueBit());
    // Zero is a value, not a null.
    EXPECT_FALSE(bit.IsNull());

    // The three date types share one text, "TYPE_DATE...", while the other types are named in
    // full.
    struct Refusal {
        int type;
        int form; // 0 int32, 1 uint32, 2 double
        const char16_t* message;
    } refusals[] = {
        {TYPE_DATE, 0, u"VSQLDatum::operator=(int32): cannot assign to TYPE_DATE..."},
        {TYPE_DATE_MIN, 1, u"VSQLDatum::operator=(uint32): cannot assign to TYPE_DATE..."},
        {TYPE_DATE_MAX, 2, u"VSQLDatum::operator=(double): cannot assign to TYPE_DATE..."},
        {TYPE_TIME, 0, u"VSQLDatum::operator=(int32): cannot assign to TYPE_TIME"},
        {TYPE_DATETIME, 1, u"VSQLDatum::operator=(uint32): cannot assign to TYPE_DATETIME"},
        {TYPE_SEQUENCE, 2, u"VSQLDatum::operator=(double): cannot assign to TYPE_SEQUENCE"},
        {TYPE_ENUM, 2, u"VSQLDatum::operator=(double): cannot assign to TYPE_ENUM"},
        {TYPE_INT, 2, u"VSQLDatum::operator=(double): cannot assign to TYPE_INT"},
        {TYPE_ELAPSEDTIME, 2, u"VSQLDatum::operator=(double): cannot assign to TYPE_ELAPSEDTIME"},
        {TYPE_BIT, 2, u"VSQLDatum::operator=(double): cannot assign to TYPE_BIT"},
    };
    for (const Refusal& r : refusals) {
        VSQLDatum d = Sample(r.type);
        // Taken beforehand to show that a refused assignment leaves the value unchanged.
        VSQLDatum before = VSQLDatum::VSQLDatumRigidCopy(d);
        EXPECT_TRUE(ThrowsCode<VSQLHardException>(
            [&] {
                // The type of the literal selects the operator: 1 is int32, 1u is uint32 and 1.0
                // is double.
                if (r.form == 0)
                    d = 1;
                else if (r.form == 1)
                    d = 1u;
                else
                    d = 1.0;
            },
            267, r.message))
            << TypeName(r.type);
        EXPECT_TRUE(d == before);
    }
    VSQLDatum untyped;
    EXPECT_THROW(untyped = 1, Vantrel::Exception);
}

// Which source types each target type converts from; every other pair is refused with 267.
// Text on either side goes through formatting or parsing and is covered with those.
TEST(VSQLDatumConvert, AssignMatrix) {
    // Indexed by target type, each set holding the accepted source types. Row 5, REAL, takes 4, 5,
    // 6, 13 and 15 but not 7, which is MONEY. The rows for text targets are empty only because the
    // loop skips them; the empty first row is checked and means that an untyped target refuses
    // each source tried.
    const std::set<int> accepted[TYPE_LAST + 1] = {
        {},                       // untyped target
        {1, 2, 3, 4},             // SEQUENCE
        {1, 2, 3, 4},             // REFERENCE
        {1, 2, 3, 4},             // ENUM
        {1, 2, 3, 4, 13, 14, 15}, // INT
        {4, 5, 6, 13, 15},        // REAL
        {4, 5, 6, 13, 15},        // NUMERIC
        {7},                      // MONEY
        {},                       // CHAR (every type, as text)
        {},                       // VARCHAR
        {},                       // TEXT
        {11, 14, 16, 17},         // DATE
        {12, 14},                 // TIME
        {4, 13, 14},              // ELAPSEDTIME
        {4, 11, 13, 14, 16, 17},  // DATETIME
        {4, 5, 6, 15},            // BIT
        {11, 14, 16, 17},         // DATE_MIN
        {11, 14, 16, 17},         // DATE_MAX
    };
    for (int target = TYPE_UNKNOWN; target <= TYPE_LAST; ++target) {
        if (IsText(target))
            continue;
        for (int from = TYPE_SEQUENCE; from <= TYPE_LAST; ++from) {
            if (IsText(from))
                continue;
            // Rigid, because a plain target may take over the source's type, and the type check
            // below would then fail.
            VSQLDatum datum = VSQLDatum::VSQLDatumOfType(target | SQL_RIGID);
            VSQLDatum source = Sample(from);
            SCOPED_TRACE(TypeName(from) + " -> " + TypeName(target));
            if (accepted[target].count(from)) {
                ASSERT_NO_THROW(datum.Assign(source));
                EXPECT_FALSE(datum.IsNull());
                EXPECT_EQ(target, datum.GetType());
            } else {
                // Built from the type names, so one pattern serves all the refused pairs.
                String message = Vantrel::FormatString(
                    u"VSQLDatum::Assign(VSQLDatum) Cannot assign %s to %s",
                    VSQLDatum::GetTypeName(from), VSQLDatum::GetTypeName(target));
                EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { datum.Assign(source); }, 267,
                                                          message.GetText()));
            }
        }
    }
    // One refusal is written out in full, since the loop takes its expected names from GetTypeName
    // itself.
    VSQLReal real;
    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [&] { real.Assign(VSQLMoney::VSQLMoneyFromValue(1.0)); }, 267,
        u"VSQLDatum::Assign(VSQLDatum) Cannot assign TYPE_MONEY to TYPE_REAL"));
}

TEST(VSQLDatumConvert, ConvertedValues) {
    VSQLDatum dt = Sample(TYPE_DATETIME); // 2004-03-05 13:05:09

    VSQLDate date;
    date.Assign(dt);
    EXPECT_EQ(0, date.ValueDate().Compare(sql_date(2004, 3, 5)));
    VSQLTime time;
    time.Assign(dt);
    EXPECT_EQ(0, time.ValueTime().Compare(sql_time(13, 5, 9)));
    VSQLDateTime midnight;
    // A date has no time of day, so the result is midnight.
    midnight.Assign(Sample(TYPE_DATE_MIN));
    EXPECT_EQ(0, midnight.ValueDateTime().Compare(sql_datetime(2004, 3, 5, 0, 0, 0)));

    // A date-time read as a time_t and back is the same local moment.
    VSQLInt seconds;
    seconds.Assign(dt);
    VSQLDateTime back;
    back.Assign(seconds);
    EXPECT_EQ(0, back.ValueDateTime().Compare(dt.ValueDateTime()));
    // The integer holds the time_t cut to 32 bits.
    EXPECT_EQ(static_cast<int32_t>(dt.ValueDateTime().ToTimeT()), seconds.ValueInt());

    VSQLSequence id;
    id.Assign(VSQLInt::VSQLIntFromValue(-1));
    EXPECT_EQ(0xFFFFFFFFu, id.Value());
    VSQLInt fromId;
    fromId.Assign(VSQLReference::VSQLReferenceFromValue(0xFFFFFFFE));
    // 0xFFFFFFFE is 2 below 2 to the power of 32, so as a signed number it is -2.
    EXPECT_EQ(-2, fromId.ValueInt());
    VSQLInt fromBit;
    fromBit.Assign(VSQLBit::VSQLBitFromValue(true));
    EXPECT_EQ(1, fromBit.ValueInt());

    VSQLNumeric numeric;
    numeric.Assign(Sample(TYPE_REAL));
    EXPECT_EQ(2.5, numeric.ValueNumeric().Value());
    VSQLReal real;
    real.Assign(Sample(TYPE_ELAPSEDTIME));
    // An elapsed time converts to its seconds: 3725 is 1 hour, 2 minutes and 5 seconds.
    EXPECT_EQ(3725.0, real.ValueReal());

    VSQLBit bit;
    bit.Assign(VSQLNumeric::VSQLNumericFromValue(0.0));
    EXPECT_EQ(0, bit.ValueBit());
    // Compared with zero as it stands; cutting -0.5 to a whole number first would give 0.
    bit.Assign(VSQLNumeric::VSQLNumericFromValue(-0.5));
    EXPECT_EQ(1, bit.ValueBit());
    bit.Assign(VSQLInt::VSQLIntFromValue(-7));
    EXPECT_EQ(1, bit.ValueBit());

    // A non-rigid target of a compatible plain conversion takes the source's type.
    VSQLDatum plainId = VSQLDatum::VSQLDatumOfType(TYPE_SEQUENCE);
    plainId.Assign(Sample(TYPE_REFERENCE));
    EXPECT_EQ(TYPE_REFERENCE, plainId.GetType());
}

TEST(VSQLDatumConvert, NullsAndOpenBounds) {
    // An empty text, not a null. What it means is up to the target: null for a nullable date, a
    // refusal for a strict one, the open bound for DATE_MIN and DATE_MAX.
    VSQLVarchar empty;
    empty.SetValue(u"");

    VSQLDate nullable(SQL_NULLABLE);
    nullable.SetDate(2004, 3, 5);
    nullable.Assign(empty);
    EXPECT_TRUE(nullable.IsNull());
    VSQLDate strict;
    strict.SetDate(2004, 3, 5);
    EXPECT_TRUE(ThrowsCode<VSQLSoftException>([&] { strict.Assign(empty); }, 204));
    // The refusal left the earlier date in place.
    EXPECT_EQ(0, strict.ValueDate().Compare(sql_date(2004, 3, 5)));
    VSQLDateMin from;
    from.SetDate(2004, 3, 5);
    from.Assign(empty);
    EXPECT_EQ(0, from.ValueDate().Compare(sql_date::MinimumDate()));
    VSQLDateMax to;
    to.SetDate(2004, 3, 5);
    to.Assign(empty);
    EXPECT_EQ(0, to.ValueDate().Compare(sql_date::MaximumDate()));

    // An open bound is no date: null for a DATE, the empty text for a text.
    VSQLDate bounded(SQL_NULLABLE);
    bounded.Assign(VSQLDatum::MinDate());
    EXPECT_TRUE(bounded.IsNull());
    bounded.Assign(VSQLDatum::MaxDate());
    EXPECT_TRUE(bounded.IsNull());
    // Not nullable, so the open bound has nothing to turn into and is refused like the empty text
    // above.
    VSQLDate noBound;
    EXPECT_TRUE(ThrowsCode<VSQLSoftException>([&] { noBound.Assign(VSQLDatum::MaxDate()); }, 204));
    VSQLVarchar text;
    text.Assign(VSQLDatum::MinDate());
    EXPECT_FALSE(text.IsNull());
    EXPECT_EQ(u"", text.ValueString());

    // A null DATE gives a non-nullable DATE_MIN / DATE_MAX its bound.
    VSQLDate nullDate(SQL_NULLABLE);
    VSQLDateMin lower;
    // Set to a real date first, so that the bound seen below must come from the assignment.
    lower.SetDate(2004, 1, 1);
    lower.Assign(nullDate);
    EXPECT_EQ(0, lower.ValueDate().Compare(sql_date::MinimumDate()));
    VSQLDateMax upper;
    upper.Assign(nullDate);
    EXPECT_EQ(0, upper.ValueDate().Compare(sql_date::MaximumDate()));

    // A null source makes a nullable or untyped target null.
    VSQLInt nullableInt(SQL_NULLABLE);
    nullableInt = 4;
    nullableInt.Assign(VSQLInt(SQL_NULLABLE));
    EXPECT_TRUE(nullableInt.IsNull());
    VSQLDatum untyped;
    untyped.Assign(VSQLMoney(SQL_NULLABLE));
    EXPECT_TRUE(untyped.IsNull());
    // Taking a null does not give the target a type, which is why the next assignment of a real
    // value is still refused.
    EXPECT_EQ(TYPE_UNKNOWN, untyped.GetType());
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { untyped.Assign(Sample(TYPE_INT)); }, 267,
                                              u"VSQLDatum::Assign(VSQLDatum) Cannot assign "
                                              u"TYPE_INT to Unknown"));
    // A value conversion from a null source into a target that refuses null: 269.
    VSQLInt strictInt;
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { strictInt.Assign(VSQLSequence(SQL_NULLABLE)); },
                                              269, u"VSQLDatum::Value: is null"));
    VSQLDate strictDate;
    EXPECT_TRUE(
        ThrowsCode<VSQLHardException>([&] { strictDate.Assign(VSQLDateTime(SQL_NULLABLE)); }, 269));
    // A text target of a null source holds the empty text.
    VSQLChar strictChar;
    strictChar.Assign(VSQLChar(SQL_NULLABLE));
    EXPECT_FALSE(strictChar.IsNull());
    EXPECT_EQ(u"", strictChar.ValueString());
    // Texts between text types are copied whole.
    VSQLText longText;
    // The spaces at both ends must survive.
    longText.Assign(VSQLVarchar::VSQLVarcharFromValue(u"  spaced  "));
    EXPECT_EQ(u"  spaced  ", longText.ValueString());
}

TEST(VSQLDatumConvert, RunningSum) {
    VSQLInt total;
    total = 5;
    // Adding a null leaves the sum as it is.
    total += VSQLInt(SQL_NULLABLE);
    EXPECT_EQ(5, total.ValueInt());
    VSQLInt empty(SQL_NULLABLE);
    // A null total acts as zero: it becomes 2 and is no longer null.
    empty += VSQLInt::VSQLIntFromValue(2);
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(2, empty.ValueInt());
    total += VSQLInt::VSQLIntFromValue(-7);
    EXPECT_EQ(-2, total.ValueInt());
    VSQLInt wrap = VSQLInt::VSQLIntFromValue(0x7FFFFFFF);
    wrap += VSQLInt::VSQLIntFromValue(1);
    EXPECT_EQ(INT32_MIN, wrap.ValueInt()); // 32-bit wrap
    // Both sides must have the same type; += does not convert.
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { total += Sample(TYPE_REAL); }, 270,
                                              u"VSQLDatum::operator+=: different types"));

    VSQLMoney money = VSQLMoney::VSQLMoneyFromValue(0.1);
    money += VSQLMoney::VSQLMoneyFromValue(0.2);
    // 0.1 and 0.2 have no exact binary form, so their sum is compared with a tolerance.
    EXPECT_DOUBLE_EQ(0.3, money.ValueNumeric().Value());
    int carry;
    EXPECT_EQ(30u, money.ValueNumeric().FractionDigits(2, carry)); // shows as 0.30
    VSQLReal real;
    real.SetReal(1.25);
    real += Sample(TYPE_REAL);
    // 1.25 + 2.5 is exact in binary, so plain equality works here.
    EXPECT_EQ(3.75, real.ValueReal());

    VSQLDate date = VSQLDate::VSQLDateFromValue({2004, 1, 1});
    // Equal types are not enough: dates cannot be summed, and this has a code of its own, apart
    // from the 270 for mixed types.
    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [&] {
            date += VSQLDate::VSQLDateFromValue({2004, 1, 2});
        },
        263, u"VSQLDatum::operator+=: this operation is not allowed for this datum"));
    EXPECT_EQ(0, date.ValueDate().Compare(sql_date(2004, 1, 1)));
}
