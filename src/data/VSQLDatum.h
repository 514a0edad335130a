// The value of one field, parameter or condition operand.
//
// A datum knows its type (one of 17), whether it is null, whether null is allowed (the
// nullable flag) and whether its type may change when another value is assigned (the rigid
// flag). The type word holds the type code in bits 0-7, SQL_NULLABLE and SQL_RIGID. The length
// word is -1 for null, otherwise the byte length of the value (twice the character count for
// the text types).
//
// Storage. Ids, integers, elapsed times and bits live in the value word; REAL, NUMERIC,
// MONEY, dates, times and date-times live in a 16-byte block inside the datum, so no datum but
// a text one allocates. A text datum holds its characters in one block of its own (length and
// capacity as the string class reports them), or none while the text is empty; the texts of a
// fetched row may instead be borrowed from one block the row owns (BorrowedText), so that a
// fetched row costs one allocation for all its texts. Whatever changes a borrowed text's length
// or moves it out of its datum gives the datum a block of its own first. Copies never share
// storage.
//
// Assignment. operator= is the plain assignment: a non-rigid target takes the source's type,
// nullable flag, value and null state; a rigid target keeps its type and accepts only a
// compatible source (see VSQLDatum.cpp for the table), copying its null state as well, so a
// rigid target that is not nullable still becomes null from a null source. Assign converts
// between any two types (VSQLDatumConvert.cpp). The copy constructor makes a non-rigid copy;
// VSQLDatumRigidCopy makes one that keeps the source's type.
//
// Refusals are VSQLHardException (266 wrong view, 267 cannot assign, 269 null read,
// 270 incompatible types, 263 not allowed) or VSQLSoftException 204 (null not allowed); a
// refused operation leaves the target as it was. A type code outside 1-17 where a type is
// needed is a program error: Vantrel::Exception ERROR_NEVERHERE.
#pragma once

#include "base/StringT.h"
#include "data/VSQLException.h"
#include "data/sql_date.h"
#include "data/sql_numeric.h"

#include <cstdint>
#include <ctime>

class VTextProvider;
class VFormatProvider;

class VSQLSequence;
class VSQLReference;
class VSQLEnum;
class VSQLInt;
class VSQLNumeric;
class VSQLMoney;
class VSQLChar;
class VSQLVarchar;
class VSQLText;
class VSQLDate;
class VSQLDateMin;
class VSQLDateMax;
class VSQLTime;
class VSQLDateTime;
class VSQLBit;

// Type codes (the low byte of a type word).
enum VSQLType : int {
    TYPE_UNKNOWN = 0, // untyped
    TYPE_SEQUENCE = 1,
    TYPE_REFERENCE = 2,
    TYPE_ENUM = 3,
    TYPE_INT = 4,
    TYPE_REAL = 5,
    TYPE_NUMERIC = 6,
    TYPE_MONEY = 7,
    TYPE_CHAR = 8,
    TYPE_VARCHAR = 9,
    TYPE_TEXT = 10,
    TYPE_DATE = 11,
    TYPE_TIME = 12,
    TYPE_ELAPSEDTIME = 13,
    TYPE_DATETIME = 14,
    TYPE_BIT = 15,
    TYPE_DATE_MIN = 16,
    TYPE_DATE_MAX = 17,
};
constexpr int TYPE_LAST = TYPE_DATE_MAX;

// Flags of a type word.
constexpr int SQL_TYPE_MASK = 0xFF;
constexpr int SQL_NULLABLE = 0x100; // Null may make the datum null
constexpr int SQL_RIGID = 0x200;    // the type is fixed

// Whether a type word, its flags ignored, names one of the text types (char, varchar, text).
constexpr bool IsTextDatumType(int type) {
    type &= SQL_TYPE_MASK;
    return type >= TYPE_CHAR && type <= TYPE_TEXT;
}

class VSQLDatum {
public:
    // The datum's own storage as SetRaw takes it and GetRawValue gives it: the value for the
    // types held in the value word (1-4, 13; 15 in the low byte), otherwise the address of a
    // value of the type (a block type) or of a zero-terminated text (8-10).
    struct RawValue {
        uintptr_t bits = 0;
        static RawValue Word(uint32_t value) { return RawValue{value}; }
        static RawValue Pointer(const void* p) { return RawValue{reinterpret_cast<uintptr_t>(p)}; }
        const void* AsPointer() const { return reinterpret_cast<const void*>(bits); }
    };

    // --- Construction and lifetime ---
    // Untyped, not rigid, null.
    VSQLDatum();
    // A non-rigid copy: the source's type, nullable flag, value and null state.
    VSQLDatum(const VSQLDatum& other);
    // The same result as the copy, taking the source's storage; the source is left untyped
    // and null, its flags kept.
    VSQLDatum(VSQLDatum&& other) noexcept;
    // Inline: a row set's rows end with many datums, and most of them hold no block of their
    // own (a value, or a text borrowed from its row).
    ~VSQLDatum() {
        if (IsTextType() && m_value.text.chars != nullptr && TextOwned())
            FreeText();
    }
    // A datum of the whole type word (code and flags, taken unchanged), freshly typed: null,
    // except DATE_MIN and DATE_MAX, which hold their open bounds.
    static VSQLDatum VSQLDatumOfType(int typeWord);
    // A copy that keeps the source's type (rigid).
    static VSQLDatum VSQLDatumRigidCopy(const VSQLDatum& other);

    // The shared open bounds: a DATE_MIN holding 1899-12-31 and a DATE_MAX holding 2100-01-01.
    static const VSQLDatum& MinDate();
    static const VSQLDatum& MaxDate();

    // --- State ---
    bool IsNull() const { return m_length == -1; }
    // Untyped, or the nullable flag set.
    bool IsNullable() const { return GetType() == TYPE_UNKNOWN || (m_type & SQL_NULLABLE) != 0; }
    bool IsRigid() const { return (m_type & SQL_RIGID) != 0; }
    // Makes the datum null (the storage stays); VSQLSoftException 204 when not nullable.
    void Null();
    int GetType() const { return m_type & SQL_TYPE_MASK; }
    // The type code with DATE_MIN and DATE_MAX mapped to DATE, for per-type tables.
    int GetTypeIndex() const;
    // The whole type word (code and flags).
    int GetTypeWord() const { return m_type; }
    // Frees the value and types the datum afresh. A rigid typed datum accepts only a
    // compatible code (and keeps its own type word); otherwise VSQLHardException 270.
    void SetType(int typeWord);
    // This type is 1-3 and the other 1-3; this is DATE and the other DATE_MIN or DATE_MAX; or
    // both are equal. Not symmetric.
    bool IsCompatibleType(int typeCode) const;
    // 0 when untyped; for dates, times and date-times whether the value is a real one (269
    // when null); otherwise 1.
    int IsValid() const;
    // "TYPE_SEQUENCE" ... "TYPE_DATE_MAX"; "Unknown" for anything else.
    static const char16_t* GetTypeName(int typeCode);

    // --- Typed reading (VSQLHardException 269 "VSQLDatum::Value: is null" when null; the
    // type is not checked, so callers use the reader of the datum's type) ---
    // The 32-bit value of SEQUENCE, REFERENCE, ENUM, INT and ELAPSEDTIME.
    uint32_t Value() const;
    // The same read as a signed integer (INT).
    int32_t ValueInt() const { return static_cast<int32_t>(Value()); }
    double ValueReal() const;
    // NUMERIC and MONEY.
    sql_numeric ValueNumeric() const;
    // CHAR, VARCHAR and TEXT: a copy into the caller's string.
    void ValueString(Vantrel::String& out) const;
    Vantrel::String ValueString() const;
    // The text itself, valid while the datum holds it unchanged.
    Vantrel::String::View ValueView() const;
    // DATE, DATE_MIN and DATE_MAX.
    sql_date ValueDate() const;
    sql_time ValueTime() const;
    sql_datetime ValueDateTime() const;
    uint8_t ValueBit() const;

    // --- Typed views: this datum as its typed class, or VSQLHardException 266
    // "VSQLDatum::VSQLSequence: incorrect type" (and likewise). The id views accept 1-3, the
    // date views 11, 16 and 17, every other view only its own type. ---
    ::VSQLSequence& VSQLSequence();
    ::VSQLReference& VSQLReference();
    ::VSQLEnum& VSQLEnum();
    ::VSQLInt& VSQLInt();
    ::VSQLNumeric& VSQLNumeric();
    ::VSQLMoney& VSQLMoney();
    ::VSQLChar& VSQLChar();
    ::VSQLVarchar& VSQLVarchar();
    ::VSQLText& VSQLText();
    ::VSQLDate& VSQLDate();
    ::VSQLDateMin& VSQLDateMin();
    ::VSQLDateMax& VSQLDateMax();
    ::VSQLTime& VSQLTime();
    ::VSQLDateTime& VSQLDateTime();
    ::VSQLBit& VSQLBit();

    // --- Setting values (each makes the datum non-null) ---
    // Stores a raw value into the storage of the datum's type without touching the length
    // word; for an untyped datum the datum becomes null.
    void SetRaw(RawValue raw);
    // SetRaw, then the length of the type.
    void SetValue(RawValue raw);
    // Typed setters; a setter that does not fit the datum's type is a program error
    // (ERROR_NEVERHERE). SEQUENCE, REFERENCE, ENUM, INT, ELAPSEDTIME (BIT: 0 or 1 of it).
    void SetValue(uint32_t value);
    void SetValue(int32_t value) { SetValue(static_cast<uint32_t>(value)); }
    // NUMERIC and MONEY.
    void SetValue(const sql_numeric& value);
    // CHAR, VARCHAR and TEXT (null = empty).
    void SetValue(const char16_t* text);
    void SetValue(const Vantrel::String& text);
    // DATE, DATE_MIN and DATE_MAX.
    void SetValue(const sql_date& date);
    void SetValue(const sql_time& time);
    void SetValue(const sql_datetime& datetime);
    void SetReal(double value);
    void SetDate(int year, int month, int day);
    // Fraction 0.
    void SetDateTime(int year, int month, int day, int hour, int minute, int second);
    // The local date and time of the moment (VSQLHardException 272 when it has none).
    void SetFromTimeT(time_t moment);
    void SetBit(uint8_t value);

    // --- Assignment ---
    // The plain assignment (see above); assigning a datum to itself does nothing.
    VSQLDatum& operator=(const VSQLDatum& other);
    // The same result as the plain assignment; a target that is not rigidly typed takes the
    // source's storage and leaves the source as the move constructor does.
    VSQLDatum& operator=(VSQLDatum&& other);
    VSQLDatum& AssignDatum(const VSQLDatum& other) { return *this = other; }
    // Numbers stored by the target's type; 267 for the types that take no such number.
    VSQLDatum& operator=(int32_t value);
    VSQLDatum& operator=(uint32_t value);
    VSQLDatum& operator=(double value);
    // Converts the source into this datum's type; format is the text side's format (parsing
    // a text source, or formatting a source into a text target), null for the default.
    void Assign(const VSQLDatum& source, const char16_t* format = nullptr);
    // Assign with the provider's format for the text side.
    void AssignWithProvider(const VSQLDatum& source, const VFormatProvider& provider);
    // Adds a number datum (INT, REAL, NUMERIC, MONEY); a null source adds nothing, a null
    // target takes the source's value.
    VSQLDatum& operator+=(const VSQLDatum& other);

    // --- Comparing ---
    // -1, 0, 1 on the stored values; nulls and the other's type are not looked at.
    int Compare(const VSQLDatum& other) const;
    // SEQUENCE and REFERENCE compare with each other, every other type only with its own
    // (VSQLHardException 270 otherwise); a null datum equals only a null datum.
    bool operator==(const VSQLDatum& other) const;
    bool operator!=(const VSQLDatum& other) const { return !(*this == other); }

    // --- Dates and times (269 when null) ---
    // Moves a DATE, DATE_MIN or DATE_MAX value in place.
    VSQLDatum& AddDays(int32_t n);
    // Rigid copies moved by n, 1, -1 and -n days.
    VSQLDatum PlusDays(int32_t n) const;
    VSQLDatum NextDay() const;
    VSQLDatum PreviousDay() const;
    VSQLDatum SubtractDays(int32_t n) const;
    int32_t DaysBetween(const VSQLDatum& other) const;
    // Moves a DATETIME value in place.
    VSQLDatum& AddSeconds(int64_t n);
    VSQLDatum PlusSeconds(int64_t n) const;
    // Seconds from the other date-time to this one.
    int64_t SecondsBetween(const VSQLDatum& other) const;
    bool IsValidDate() const;
    bool IsValidTime() const;
    bool IsValidDateTime() const;

    // --- Text (formatting and parsing; VSQLDatumFormat.cpp and VSQLDatumParse.cpp) ---
    // The text under the format (null = the type's default) with the default text provider.
    // A null datum gives the empty text.
    Vantrel::String Format(const char16_t* format = nullptr) const;
    // The text under the provider's format for the type, with the provider's texts.
    Vantrel::String FormatWithProvider(const VFormatProvider& provider) const;
    // Format with the default format.
    Vantrel::String ToString() const;
    // Parses the text into the datum (null format = the type's default), retrying other
    // formats; VSQLSoftException 202 when none fits. strict: numbers, amounts and elapsed
    // times allow only white space after the value.
    void FromText(const char16_t* text, const char16_t* format = nullptr, int strict = 0);
    void FromTextWithProvider(const char16_t* text, const VFormatProvider& provider,
                              int strict = 0);
    void FromTextWithFormatAndProvider(const char16_t* text, const char16_t* format,
                                       const VTextProvider& provider, int strict = 0);
    // One attempt under one format, no retries: VSQLParseException when the text does not fit.
    void ParseOnce(const char16_t* text, const char16_t* format, const VTextProvider& provider,
                   int strict);
    // FromText (text, null, 0).
    VSQLDatum& SetFromText(const char16_t* text);
    // Entry index of the type's built-in parse list; the empty text past the end.
    static const char16_t* GetDefaultParseFormat(int typeCode, int index);
    // Readers of the numeric directives; each advances text past what it read.
    static uint64_t Uint64FromString(char16_t letter, const char16_t*& text, uint64_t* scale,
                                     int strict, int skipCommas);
    static int64_t Int64FromString(char16_t letter, const char16_t*& text, int strict,
                                   int skipCommas);
    static double DoubleFromString(char16_t letter, const char16_t*& text, int strict);
    static int YESNOFromString(char16_t letter, const char16_t*& text);
    static Vantrel::String StringFromString(char16_t letter, const char16_t*& text);

    // --- Driver support: binding the datum's own storage to a statement ---
    // Where a driver reads or writes the value: the value word, the text's characters or the
    // value block.
    void* GetValueAddress();
    // The value as SetRaw takes it (0 for an untyped datum).
    RawValue GetRawValue() const;
    // Bytes of the value storage: 4, 1 (BIT), 6 (TIME), 16 (DATETIME), 8 (REAL, NUMERIC,
    // MONEY, dates), twice the text's capacity in characters.
    int BufferSize() const;
    // BufferSize, less the terminating character of a text.
    int DataSize() const;
    // Text types: a buffer of n characters (0 = FetchBufferChars) to write into.
    void PrepareBuffer(unsigned int n);
    // Characters of a text type's fetch buffer: 64 CHAR, 256 VARCHAR, 4096 TEXT.
    static unsigned int FetchBufferChars(int type);
    // After a driver wrote into the buffer: the text ends at its terminator.
    void ReleaseBuffer();
    // The length word, 0 when null.
    int GetLength() const { return m_length < 0 ? 0 : m_length; }
    // Sets the length word after a driver wrote the value: -1 (or any negative) for null.
    void SetLength(int length);
    // Appends to a CHAR, VARCHAR or TEXT value (a long text fetched in pieces).
    void AppendText(const Vantrel::String& text);
    // A non-null datum of the text type word holding the zero-terminated text, made at once
    // and not rigid: what copying a datum that a driver filled gives.
    static VSQLDatum VSQLDatumOfText(int typeWord, const char16_t* text);
    // Leaves the datum as its copy would be: not rigid, and a text cut at its first zero with
    // exact storage and the string's default flags.
    void SettleAsCopy();
    // A text datum made as a fetch leaves it: the type word's code (a text type) and nullable
    // flag, not rigid; null and empty like a freshly typed text when chars is null, otherwise
    // holding the count characters at chars (count + 1 with the terminator, which the caller
    // has written) without copying them: the owner of the characters keeps them while the
    // datum lives. Drivers make the texts of a row that owns one block for all of them so (see
    // Row).
    struct BorrowedText {
        int typeWord;
        char16_t* chars;
        uint32_t count;
    };
    explicit VSQLDatum(const BorrowedText& text);

protected:
    // A freshly typed datum of the whole type word.
    struct TypeWordTag {};
    VSQLDatum(TypeWordTag, int typeWord);
    // A rigid copy of the other (its type, nullable flag, value and null state).
    struct RigidCopyTag {};
    VSQLDatum(RigidCopyTag, const VSQLDatum& other);

private:
    // A rigid copy of the other moved by days and seconds (the returning date forms).
    struct MovedTag {};
    VSQLDatum(MovedTag, const VSQLDatum& other, int32_t days, int64_t seconds);

    bool IsTextType() const { return IsTextDatumType(m_type); }
    // The assignment from a 32-bit whole number; form names the source in the refusal.
    template <class Number>
    VSQLDatum& AssignWholeNumber(Number value, const char16_t* form);
    void FreeValue();
    void AllocValue(int code);
    // The byte length of a non-null value of the datum's type.
    int ValueLength() const;
    void CheckNotNull() const;
    void CheckSetter(bool fits) const;
    // Takes the other's value, length and storage under the type word; the other is left
    // untyped and null (its flags kept). This datum holds no storage on entry.
    void TakeStorage(VSQLDatum& other, int typeWord);

    // A text's characters: its own block (a TextBlock header, then the characters), a borrowed
    // run of characters, or the shared empty text. Capacity counts characters, terminator
    // included, as the string class reports it; the top bit of capacityWord marks storage
    // this datum does not own.
    struct TextStorage {
        char16_t* chars;
        uint32_t length;
        uint32_t capacityWord;
    };
    static constexpr uint32_t TEXT_BORROWED = 0x80000000u;
    const TextStorage& Text() const { return m_value.text; }
    TextStorage& Text() { return m_value.text; }
    uint32_t TextCapacity() const { return m_value.text.capacityWord & ~TEXT_BORROWED; }
    bool TextOwned() const { return (m_value.text.capacityWord & TEXT_BORROWED) == 0; }
    void InitText();
    void FreeText();
    // Storage of its own for count + 1 characters (contents undefined but the terminator),
    // length count, capacity count + 1; keeps the present block when it is large enough.
    char16_t* AllocText(uint32_t count);
    // The text becomes exactly count characters (which may be this text's own).
    void SetText(const char16_t* chars, uint32_t count);
    void AppendChars(const char16_t* chars, uint32_t count);
    Vantrel::String::View TextView() const { return {Text().chars, Text().length}; }

    int m_type = 0;
    int m_length = -1;
    union Storage {
        Storage() : block{} {}
        uint32_t word;
        uint8_t bit;
        TextStorage text;
        double real;
        sql_numeric numeric;
        sql_date date;
        sql_time time;
        sql_datetime datetime;
        alignas(8) unsigned char block[16];
    } m_value;
};

// Typed classes: the same datum with its type fixed (rigid). Each (flags) constructor makes a
// null datum of the type with the flags (0 or SQL_NULLABLE) in its type word; the FromValue
// builders a non-null one holding the value. A copy of a typed datum stays rigid (a copy as
// a plain VSQLDatum does not); assignment is VSQLDatum's.
#define VSQL_TYPED_DATUM_COPY(Class)                                                               \
    Class(const Class& other) : VSQLDatum(RigidCopyTag{}, other) {}                                \
    Class& operator=(const Class& other) {                                                         \
        VSQLDatum::operator=(other);                                                               \
        return *this;                                                                              \
    }                                                                                              \
    using VSQLDatum::operator=
class VSQLSequence : public VSQLDatum {
public:
    explicit VSQLSequence(int flags = 0);
    static VSQLSequence VSQLSequenceFromValue(uint32_t id, int flags = 0);
    VSQL_TYPED_DATUM_COPY(VSQLSequence);
};

class VSQLReference : public VSQLDatum {
public:
    explicit VSQLReference(int flags = 0);
    static VSQLReference VSQLReferenceFromValue(uint32_t id, int flags = 0);
    // Parsed with FromText under the format (null = the default).
    static VSQLReference VSQLReferenceFromText(const char16_t* text,
                                               const char16_t* format = nullptr, int flags = 0);
    VSQL_TYPED_DATUM_COPY(VSQLReference);
};

class VSQLEnum : public VSQLDatum {
public:
    explicit VSQLEnum(int flags = 0);
    static VSQLEnum VSQLEnumFromValue(uint32_t code, int flags = 0);
    VSQL_TYPED_DATUM_COPY(VSQLEnum);
};

class VSQLInt : public VSQLDatum {
public:
    explicit VSQLInt(int flags = 0);
    static VSQLInt VSQLIntFromValue(int32_t value, int flags = 0);
    static VSQLInt VSQLIntFromText(const char16_t* text, const char16_t* format = nullptr,
                                   int flags = 0);
    VSQL_TYPED_DATUM_COPY(VSQLInt);
};

class VSQLReal : public VSQLDatum {
public:
    explicit VSQLReal(int flags = 0);
    VSQL_TYPED_DATUM_COPY(VSQLReal);
};

class VSQLNumeric : public VSQLDatum {
public:
    explicit VSQLNumeric(int flags = 0);
    static VSQLNumeric VSQLNumericFromValue(sql_numeric value, int flags = 0);
    VSQL_TYPED_DATUM_COPY(VSQLNumeric);
};

class VSQLMoney : public VSQLDatum {
public:
    explicit VSQLMoney(int flags = 0);
    static VSQLMoney VSQLMoneyFromValue(sql_numeric value, int flags = 0);
    VSQL_TYPED_DATUM_COPY(VSQLMoney);
};

class VSQLChar : public VSQLDatum {
public:
    explicit VSQLChar(int flags = 0);
    static VSQLChar VSQLCharFromValue(const Vantrel::String& text, int flags = 0);
    static VSQLChar VSQLCharFromValue(const char16_t* text, int flags = 0);
    static VSQLChar VSQLCharFromText(const char16_t* text, const char16_t* format = nullptr,
                                     int flags = 0);
    VSQL_TYPED_DATUM_COPY(VSQLChar);
};

class VSQLVarchar : public VSQLDatum {
public:
    explicit VSQLVarchar(int flags = 0);
    static VSQLVarchar VSQLVarcharFromValue(const Vantrel::String& text, int flags = 0);
    static VSQLVarchar VSQLVarcharFromValue(const char16_t* text, int flags = 0);
    VSQL_TYPED_DATUM_COPY(VSQLVarchar);
};

class VSQLText : public VSQLDatum {
public:
    explicit VSQLText(int flags = 0);
    static VSQLText VSQLTextFromValue(const Vantrel::String& text, int flags = 0);
    static VSQLText VSQLTextFromValue(const char16_t* text, int flags = 0);
    VSQL_TYPED_DATUM_COPY(VSQLText);
};

class VSQLDate : public VSQLDatum {
public:
    explicit VSQLDate(int flags = 0);
    // A DATE holding the date, neither rigid nor nullable.
    VSQLDate(int year, int month, int day);
    static VSQLDate VSQLDateFromValue(const sql_date& date, int flags = 0);
    VSQL_TYPED_DATUM_COPY(VSQLDate);
};

// A DATE_MIN starts at its open bound 1899-12-31, so it is never null until Null is called.
class VSQLDateMin : public VSQLDatum {
public:
    explicit VSQLDateMin(int flags = 0);
    static VSQLDateMin VSQLDateMinFromValue(const sql_date& date, int flags = 0);
    VSQL_TYPED_DATUM_COPY(VSQLDateMin);
};

// A DATE_MAX starts at its open bound 2100-01-01.
class VSQLDateMax : public VSQLDatum {
public:
    explicit VSQLDateMax(int flags = 0);
    static VSQLDateMax VSQLDateMaxFromValue(const sql_date& date, int flags = 0);
    VSQL_TYPED_DATUM_COPY(VSQLDateMax);
};

class VSQLTime : public VSQLDatum {
public:
    explicit VSQLTime(int flags = 0);
    static VSQLTime VSQLTimeFromValue(const sql_time& time, int flags = 0);
    VSQL_TYPED_DATUM_COPY(VSQLTime);
};

class VSQLDateTime : public VSQLDatum {
public:
    explicit VSQLDateTime(int flags = 0);
    static VSQLDateTime VSQLDateTimeFromValue(const sql_datetime& datetime, int flags = 0);
    VSQL_TYPED_DATUM_COPY(VSQLDateTime);
};

class VSQLBit : public VSQLDatum {
public:
    explicit VSQLBit(int flags = 0);
    static VSQLBit VSQLBitFromValue(bool value, int flags = 0);
    VSQL_TYPED_DATUM_COPY(VSQLBit);
};

#undef VSQL_TYPED_DATUM_COPY
