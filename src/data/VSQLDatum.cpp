/*
 * Holds one database value whose type is chosen at run time: a type word with flags, a length
 * where -1 means null, and a storage block read according to the type. SetType frees the old value
 * and lets AllocValue prepare the new one; plain assignment adds SetRaw and the copied length. A
 * text points at the shared empty text, at borrowed characters or at its own block, and FreeText
 * deletes only the last. Filling a text from outside takes PrepareBuffer, GetValueAddress,
 * SetLength and ReleaseBuffer, in that order. The typed classes at the end add constructors and
 * builders.
 */
#include "data/VSQLDatum.h"

#include "base/AsciiText.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

using Vantrel::String;

namespace {

// The noreturn mark tells the compiler that SetType's refusing branch never reaches the later use
// of newWord.
[[noreturn]] void ThrowHard(uint16_t code, const char16_t* message) {
    throw VSQLHardException(code, message);
}

bool IsWordType(int type) {
    // The range test relies on the codes from SEQUENCE to INT being consecutive; a new code put
    // between them would count as a word type too.
    return (type >= TYPE_SEQUENCE && type <= TYPE_INT) || type == TYPE_ELAPSEDTIME;
}

bool IsIdType(int type) {
    return type >= TYPE_SEQUENCE && type <= TYPE_ENUM;
}

bool IsDateType(int type) {
    return type == TYPE_DATE || type == TYPE_DATE_MIN || type == TYPE_DATE_MAX;
}

bool IsNumericType(int type) {
    return type == TYPE_NUMERIC || type == TYPE_MONEY;
}

template <typename T>
int CompareValues(const T& a, const T& b) {
    // Uses only the less-than operator. Two reals of which one is NaN are neither less nor
    // greater, so they give 0 here, while operator== calls them different.
    return a < b ? -1 : b < a ? 1 : 0;
}

// The string class's comparison of two texts whose case flags are both clear: unsigned code
// values with A-Z folded to a-z, then the shorter first.
int CompareFolded(std::u16string_view a, std::u16string_view b) {
    const size_t n = std::min(a.size(), b.size());
    // "abc" against "ABD" passes two folded pairs, then finds c below d and gives -1. "Ab" against
    // "abc" has no differing pair, so the length decides, again -1.
    for (size_t i = 0; i < n; ++i) {
        unsigned int x = Vantrel::Ascii::Code(a[i]), y = Vantrel::Ascii::Code(b[i]);
        // Equal codes need no folding, so only differing characters pay for it.
        if (x != y) {
            x = Vantrel::Ascii::FoldedCode(a[i]);
            y = Vantrel::Ascii::FoldedCode(b[i]);
            if (x != y)
                return x < y ? -1 : 1;
        }
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// What every empty text points at until it gets storage of its own; never written.
char16_t sharedEmptyText[1] = {0};

// The header of a text's own block: the characters follow it.
struct alignas(8) TextBlock {
    uint32_t room; // characters the block holds
};

TextBlock* BlockOf(char16_t* chars) {
    // Valid only for characters that came from NewTextBlock. The shared empty text and borrowed
    // characters have no header in front of them, so each caller tests TextOwned first.
    return reinterpret_cast<TextBlock*>(chars) - 1;
}

char16_t* NewTextBlock(uint32_t room) {
    // The room counts the closing zero as well. A text of 5 characters asks for room 6, which
    // takes 8 bytes of header and 12 bytes of characters.
    auto* block = static_cast<TextBlock*>(
        ::operator new(sizeof(TextBlock) + size_t(room) * sizeof(char16_t)));
    block->room = room;
    return reinterpret_cast<char16_t*>(block + 1);
}

// Above this, lengths cannot be reported as a byte count in an int.
constexpr uint32_t maxTextChars = 0x3FFFFFFEu;

void CheckTextLength(uint64_t count) {
    // The largest text has 0x3FFFFFFE characters; with its closing zero that is 0x7FFFFFFE bytes,
    // which still fits an int. The count comes in as 64 bits so that the sum made by AppendChars
    // cannot wrap before the test.
    if (count > maxTextChars)
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
}

} // namespace

// --- Text storage ---

void VSQLDatum::InitText() {
    // The borrowed flag keeps FreeText from deleting the shared array, and the capacity of 1 is
    // its closing zero. Nothing is released here, so a datum that owns a block must go through
    // FreeText instead.
    m_value.text = TextStorage{sharedEmptyText, 0, 1 | TEXT_BORROWED};
}

void VSQLDatum::FreeText() {
    // Afterwards the datum is a usable empty text again, not one without storage; only FreeValue
    // goes on to clear the pointer.
    if (TextOwned())
        ::operator delete(BlockOf(Text().chars));
    InitText();
}

char16_t* VSQLDatum::AllocText(uint32_t count) {
    // Makes room for count characters plus the closing zero and sets the length at once, before
    // the caller has filled them. The old text is not carried over: it is lost with its block, or
    // left as stray content when the block is reused.
    CheckTextLength(count);
    TextStorage& text = Text();
    if (!TextOwned() || BlockOf(text.chars)->room < count + 1) {
        // The new block is obtained before the old one goes, so a failed allocation leaves the
        // current text intact.
        char16_t* chars = NewTextBlock(count + 1);
        FreeText();
        text.chars = chars;
    }
    text.length = count;
    // Written without the borrowed flag, which is what marks the block as owned.
    text.capacityWord = count + 1;
    text.chars[count] = 0;
    return text.chars;
}

void VSQLDatum::SetText(const char16_t* chars, uint32_t count) {
    TextStorage& text = Text();
    // An empty text gives its block back and returns to the shared array, so the source pointer
    // may be null when the count is 0.
    if (count == 0) {
        FreeText();
        return;
    }
    // The source may lie inside this datum's own block, for example when a text is set to its own
    // tail. Such a call gets a new block even if the old one has room, because the characters must
    // survive until they are copied.
    const bool ours =
        TextOwned() && chars >= text.chars && chars < text.chars + BlockOf(text.chars)->room;
    if (ours || !TextOwned() || BlockOf(text.chars)->room < count + 1) {
        // A new block, filled before the old one (which may hold the source) goes.
        CheckTextLength(count);
        char16_t* fresh = NewTextBlock(count + 1);
        std::memcpy(fresh, chars, size_t(count) * sizeof(char16_t));
        fresh[count] = 0;
        FreeText();
        text = TextStorage{fresh, count, count + 1};
        return;
    }
    // The source lies outside the block here, so the ranges cannot overlap. The capacity drops to
    // the exact size while the block keeps its larger room for later texts.
    std::memcpy(text.chars, chars, size_t(count) * sizeof(char16_t));
    text.chars[count] = 0;
    text.length = count;
    text.capacityWord = count + 1;
}

// Appends raise the capacity to the exact size, as the string class does with no grow step;
// the block grows geometrically so that a text read in many pieces is copied a few times.
void VSQLDatum::AppendChars(const char16_t* chars, uint32_t count) {
    if (chars == nullptr || count == 0)
        return;
    TextStorage& text = Text();
    // Added in 64 bits: two large 32-bit counts could otherwise wrap to a small total and pass the
    // length check.
    const uint64_t total = uint64_t(text.length) + count;
    CheckTextLength(total);
    if (!TextOwned() || BlockOf(text.chars)->room < total + 1) {
        // Half of the new total is added as spare room, up to the permitted maximum. Appending 5
        // characters to 10 gives a total of 15 and a block of 15 + 1 + 7 = 23 characters.
        const uint64_t room = std::min<uint64_t>(total + 1 + total / 2, maxTextChars + 1);
        char16_t* fresh = NewTextBlock(static_cast<uint32_t>(room));
        std::memcpy(fresh, text.chars, size_t(text.length) * sizeof(char16_t));
        // Copied before FreeText runs, as the appended characters may be part of the old block.
        std::memcpy(fresh + text.length, chars, size_t(count) * sizeof(char16_t));
        // Saved because FreeText resets the length to 0.
        const uint32_t length = text.length;
        FreeText();
        text.chars = fresh;
        text.length = length;
    } else {
        // The source may be this text itself, so a move that allows overlap is used. Appending
        // "abc" to itself within the block gives "abcabc".
        std::memmove(text.chars + text.length, chars, size_t(count) * sizeof(char16_t));
    }
    text.length = static_cast<uint32_t>(total);
    text.capacityWord = text.length + 1;
    text.chars[text.length] = 0;
}

VSQLDatum::VSQLDatum(const BorrowedText& text)
    : m_type(text.typeWord & (SQL_TYPE_MASK | SQL_NULLABLE)) {
    // Only the three text types can borrow. The rigid flag has already been masked out of the type
    // word, so a borrowing datum starts with a changeable type.
    if (!IsTextType())
        Vantrel::ThrowNeverHere();
    if (text.chars == nullptr) {
        InitText();
        return;
    }
    CheckTextLength(text.count);
    // No characters are copied: the owner must keep them alive while the datum refers to them. The
    // capacity of count + 1 takes for granted a closing zero behind the last character, and copies
    // made from this datum read up to it.
    m_value.text = TextStorage{text.chars, text.count, (text.count + 1) | TEXT_BORROWED};
    m_length = ValueLength();
}

// --- Construction and lifetime ---

VSQLDatum::VSQLDatum() = default;

// What the plain assignment gives an untyped datum, written out: row copies make many.
VSQLDatum::VSQLDatum(const VSQLDatum& other)
    : m_type(other.m_type & ~SQL_RIGID), m_length(other.m_length) {
    // The copy gets characters of its own even if the source borrows them, and it ends at the
    // first zero. The length was taken over as it stands, so a null stays null.
    if (IsTextType()) {
        InitText();
        SetText(other.Text().chars,
                static_cast<uint32_t>(std::char_traits<char16_t>::length(other.Text().chars)));
    } else
        std::memcpy(m_value.block, other.m_value.block, sizeof m_value.block);
}

VSQLDatum::VSQLDatum(VSQLDatum&& other) noexcept {
    // The new datum is not rigid whatever the source was. The source keeps its flags but loses its
    // type and value.
    TakeStorage(other, other.m_type & ~SQL_RIGID);
}

void VSQLDatum::TakeStorage(VSQLDatum& other, int typeWord) {
    // Three kinds of text arrive here. An owned block changes hands with the storage bytes, the
    // shared empty text can be pointed at by both, and only characters borrowed from elsewhere
    // need a real copy.
    if (other.IsTextType() && !other.TextOwned() && other.Text().chars != sharedEmptyText) {
        // Borrowed characters stay with their owner: this datum gets a copy of its own.
        m_type = typeWord;
        m_length = other.m_length;
        InitText();
        const uint32_t capacity = other.TextCapacity();
        char16_t* chars = AllocText(capacity - 1);
        // Copies the whole capacity, closing zero included, so characters behind an embedded zero
        // survive a move although the copy constructor drops them.
        std::memcpy(chars, other.Text().chars, size_t(capacity) * sizeof(char16_t));
        m_value.text.length = other.Text().length;
        other.InitText();
    } else {
        m_type = typeWord;
        m_length = other.m_length;
        std::memcpy(m_value.block, other.m_value.block, sizeof m_value.block);
    }
    // The source must forget its type and pointer, or both datums would free the same block. Only
    // the type bits go; the nullable and rigid flags stay.
    other.m_type &= ~SQL_TYPE_MASK;
    other.m_length = -1;
    std::memset(other.m_value.block, 0, sizeof other.m_value.block);
}

VSQLDatum::VSQLDatum(TypeWordTag, int typeWord) {
    typeWord &= SQL_TYPE_MASK | SQL_NULLABLE | SQL_RIGID;
    // Refused before any storage is set up.
    if ((typeWord & SQL_TYPE_MASK) > TYPE_LAST)
        Vantrel::ThrowNeverHere();
    // The type bits are left clear because AllocValue adds the code with an OR once the storage is
    // ready.
    m_type = typeWord & ~SQL_TYPE_MASK;
    AllocValue(typeWord & SQL_TYPE_MASK);
}

VSQLDatum::VSQLDatum(RigidCopyTag, const VSQLDatum& other) : m_type(SQL_RIGID) {
    *this = other;
}

// The copy is rigid and has the source's type. A zero amount skips its step together with that
// step's type check, so moving a value by 0 days works for any type, while a non-zero amount needs
// a date, or a DATETIME for seconds.
VSQLDatum::VSQLDatum(MovedTag, const VSQLDatum& other, int32_t days, int64_t seconds)
    : VSQLDatum(RigidCopyTag{}, other) {
    if (days != 0)
        AddDays(days);
    if (seconds != 0)
        AddSeconds(seconds);
}

VSQLDatum VSQLDatum::VSQLDatumOfType(int typeWord) {
    return VSQLDatum(TypeWordTag{}, typeWord);
}

VSQLDatum VSQLDatum::VSQLDatumRigidCopy(const VSQLDatum& other) {
    return VSQLDatum(RigidCopyTag{}, other);
}

// Function-local statics: built once on first use under the language's own guard, destroyed
// at exit.
const VSQLDatum& VSQLDatum::MinDate() {
    // The leading :: is needed because inside the class the plain name means the member function
    // that gives a typed view. With flags 0 the datum is not nullable, and AllocValue has already
    // given it the lowest date.
    static const ::VSQLDateMin minDate(0);
    return minDate;
}

const VSQLDatum& VSQLDatum::MaxDate() {
    static const ::VSQLDateMax maxDate(0);
    return maxDate;
}

void VSQLDatum::FreeValue() {
    // Only texts hold storage outside the datum. The null pointer marks it as gone, so a second
    // call does nothing. The type code is left alone, so the caller must set up a new value or
    // drop the datum.
    if (IsTextType() && m_value.text.chars != nullptr) {
        FreeText();
        m_value.text.chars = nullptr;
    }
}

// The datum is untyped (its flags kept) and without storage on entry; it takes the type code
// once the storage stands, so a failed allocation leaves a safe untyped datum.
void VSQLDatum::AllocValue(int code) {
    // A length of -1 makes the new value null, even in a datum without the nullable flag; only the
    // two date bounds below begin with a value.
    m_length = -1;
    std::memset(m_value.block, 0, sizeof m_value.block);
    switch (code) {
    case TYPE_UNKNOWN:
    case TYPE_SEQUENCE:
    case TYPE_REFERENCE:
    case TYPE_ENUM:
    case TYPE_INT:
    case TYPE_ELAPSEDTIME:
        m_value.word = 0;
        break;
    case TYPE_BIT:
        m_value.bit = 0;
        break;
    case TYPE_REAL:
        m_value.real = 0.0;
        break;
    case TYPE_NUMERIC:
    case TYPE_MONEY:
        new (&m_value.numeric) sql_numeric();
        break;
    case TYPE_CHAR:
    case TYPE_VARCHAR:
    case TYPE_TEXT:
        InitText();
        break;
    case TYPE_DATE:
        new (&m_value.date) sql_date();
        break;
    case TYPE_TIME:
        new (&m_value.time) sql_time();
        break;
    case TYPE_DATETIME:
        new (&m_value.datetime) sql_datetime();
        break;
    case TYPE_DATE_MIN:
        new (&m_value.date) sql_date(sql_date::MinimumDate());
        // A fresh DATE_MIN is not null: it starts at its open bound, the value that operator=
        // refuses to store in a rigid DATE.
        m_length = 8;
        break;
    case TYPE_DATE_MAX:
        new (&m_value.date) sql_date(sql_date::MaximumDate());
        m_length = 8;
        break;
    default:
        Vantrel::ThrowNeverHere();
    }
    // Added with an OR, so the old type bits must be clear by now; otherwise two codes would merge
    // into a third.
    m_type |= code;
}

int VSQLDatum::ValueLength() const {
    // Gives the length a non-null value of this type has, without looking at whether the datum is
    // null now. Setters use it to turn a null into a value, and an untyped datum stays at -1.
    switch (GetType()) {
    case TYPE_UNKNOWN:
        return -1;
    case TYPE_SEQUENCE:
    case TYPE_REFERENCE:
    case TYPE_ENUM:
    case TYPE_INT:
    case TYPE_ELAPSEDTIME:
        return 4;
    case TYPE_BIT:
        return 1;
    case TYPE_CHAR:
    case TYPE_VARCHAR:
    case TYPE_TEXT:
        // Counted in bytes without the closing zero: "abc" gives 6.
        return static_cast<int>(2 * Text().length);
    case TYPE_DATETIME:
        return 16;
    default: // REAL, NUMERIC, MONEY, the dates and TIME
        return 8;
    }
}

// --- State ---

void VSQLDatum::Null() {
    if (!IsNullable())
        throw VSQLSoftException(SQL_ERROR_NULL_NOT_ALLOWED,
                                u"VSQLDatum::Null: null value is not allowed");
    // Only the length changes. The stored value and a text's block remain, so Compare, which does
    // not look at the length, still sees the old value.
    m_length = -1;
}

int VSQLDatum::GetTypeIndex() const {
    int type = GetType();
    // The two bound types share DATE's index, the same folding that FormatIndex makes for the
    // format entries.
    return type == TYPE_DATE_MIN || type == TYPE_DATE_MAX ? TYPE_DATE : type;
}

void VSQLDatum::SetType(int typeWord) {
    typeWord &= SQL_TYPE_MASK | SQL_NULLABLE | SQL_RIGID;
    int code = typeWord & SQL_TYPE_MASK;
    if (code > TYPE_LAST)
        Vantrel::ThrowNeverHere();
    // A changeable datum takes the requested type and drops the rigid flag, a rigid untyped one
    // takes it and stays rigid, and a rigid typed one keeps its own type word and merely has its
    // value reset. A rigid SEQUENCE asked to become a REFERENCE is therefore still a SEQUENCE, now
    // null.
    int newWord;
    if (!IsRigid())
        newWord = typeWord & ~SQL_RIGID;
    else if (GetType() == TYPE_UNKNOWN)
        newWord = typeWord | SQL_RIGID;
    else if (IsCompatibleType(code))
        newWord = m_type;
    else
        // Checked before the value is freed, so a refused change leaves the datum as it was.
        ThrowHard(SQL_ERROR_INCOMPATIBLE, u"VSQLDatum::SetType: attempt to change rigid type");
    // Runs even when the type stays the same, so SetType also clears the value. The type bits must
    // be removed between the two steps for AllocValue's OR.
    FreeValue();
    m_type = newWord & ~SQL_TYPE_MASK;
    AllocValue(newWord & SQL_TYPE_MASK);
}

bool VSQLDatum::IsCompatibleType(int typeCode) const {
    int type = GetType();
    if (IsIdType(type) && IsIdType(typeCode))
        return true;
    // Works one way only: a rigid DATE tolerates a request for DATE_MIN, but a rigid DATE_MIN
    // refuses one for DATE. Assignment does not use this test and accepts more date pairs.
    if (type == TYPE_DATE && (typeCode == TYPE_DATE_MIN || typeCode == TYPE_DATE_MAX))
        return true;
    return type == typeCode;
}

int VSQLDatum::IsValid() const {
    switch (GetType()) {
    case TYPE_UNKNOWN:
        return 0;
    case TYPE_DATE:
    case TYPE_DATE_MIN:
    case TYPE_DATE_MAX:
        // A null date throws here instead of giving 0, since ValueDate checks for null first.
        // Types without a date or time part count as valid even when null.
        return ValueDate().IsValid() ? 1 : 0;
    case TYPE_TIME:
        return ValueTime().IsValid() ? 1 : 0;
    case TYPE_DATETIME:
        return ValueDateTime().IsValid() ? 1 : 0;
    default:
        return 1;
    }
}

const char16_t* VSQLDatum::GetTypeName(int typeCode) {
    static const char16_t* const names[] = {
        u"Unknown",   u"TYPE_SEQUENCE", u"TYPE_REFERENCE", u"TYPE_ENUM",        u"TYPE_INT",
        u"TYPE_REAL", u"TYPE_NUMERIC",  u"TYPE_MONEY",     u"TYPE_CHAR",        u"TYPE_VARCHAR",
        u"TYPE_TEXT", u"TYPE_DATE",     u"TYPE_TIME",      u"TYPE_ELAPSEDTIME", u"TYPE_DATETIME",
        u"TYPE_BIT",  u"TYPE_DATE_MIN", u"TYPE_DATE_MAX",
    };
    // The code is the index into the table, so the names must stay in the order of the type codes.
    // A code outside the range gives "Unknown" instead of an error.
    if (typeCode < 0 || typeCode > TYPE_LAST)
        return names[0];
    return names[typeCode];
}

// --- Typed reading ---

void VSQLDatum::CheckNotNull() const {
    // The typed readers below rely on this test alone. They do not compare the type, so a caller
    // must know it before choosing a reader.
    if (IsNull())
        ThrowHard(SQL_ERROR_IS_NULL, u"VSQLDatum::Value: is null");
}

uint32_t VSQLDatum::Value() const {
    CheckNotNull();
    return m_value.word;
}

double VSQLDatum::ValueReal() const {
    CheckNotNull();
    return m_value.real;
}

sql_numeric VSQLDatum::ValueNumeric() const {
    CheckNotNull();
    return m_value.numeric;
}

void VSQLDatum::ValueString(String& out) const {
    CheckNotNull();
    out.SetText(Text().length, Text().chars);
}

String VSQLDatum::ValueString() const {
    CheckNotNull();
    return Vantrel::StringFromChars(Text().length, Text().chars);
}

String::View VSQLDatum::ValueView() const {
    CheckNotNull();
    return TextView();
}

sql_date VSQLDatum::ValueDate() const {
    CheckNotNull();
    return m_value.date;
}

sql_time VSQLDatum::ValueTime() const {
    CheckNotNull();
    return m_value.time;
}

sql_datetime VSQLDatum::ValueDateTime() const {
    CheckNotNull();
    return m_value.datetime;
}

uint8_t VSQLDatum::ValueBit() const {
    CheckNotNull();
    return m_value.bit;
}

// --- Typed views ---

#define VSQL_DATUM_VIEW(Class, accepted)                                                           \
    ::Class& VSQLDatum::Class() {                                                                  \
        int type = GetType();                                                                      \
        if (!(accepted))                                                                           \
            ThrowHard(SQL_ERROR_WRONG_TYPE, u"VSQLDatum::" #Class ": incorrect type");             \
        return static_cast<::Class&>(*this);                                                       \
    }

// Each line defines a member that checks the type and returns this same datum as the typed class.
// Nothing is converted: VSQLEnum() on a SEQUENCE is accepted, and the datum remains a SEQUENCE.
// Since the cast only renames the object, the typed classes must add no data of their own.
VSQL_DATUM_VIEW(VSQLSequence, IsIdType(type))
VSQL_DATUM_VIEW(VSQLReference, IsIdType(type))
VSQL_DATUM_VIEW(VSQLEnum, IsIdType(type))
VSQL_DATUM_VIEW(VSQLInt, type == TYPE_INT)
VSQL_DATUM_VIEW(VSQLNumeric, type == TYPE_NUMERIC)
VSQL_DATUM_VIEW(VSQLMoney, type == TYPE_MONEY)
VSQL_DATUM_VIEW(VSQLChar, type == TYPE_CHAR)
VSQL_DATUM_VIEW(VSQLVarchar, type == TYPE_VARCHAR)
VSQL_DATUM_VIEW(VSQLText, type == TYPE_TEXT)
VSQL_DATUM_VIEW(VSQLDate, IsDateType(type))
VSQL_DATUM_VIEW(VSQLDateMin, IsDateType(type))
VSQL_DATUM_VIEW(VSQLDateMax, IsDateType(type))
VSQL_DATUM_VIEW(VSQLTime, type == TYPE_TIME)
VSQL_DATUM_VIEW(VSQLDateTime, type == TYPE_DATETIME)
VSQL_DATUM_VIEW(VSQLBit, type == TYPE_BIT)

#undef VSQL_DATUM_VIEW

// --- Setting values ---

void VSQLDatum::SetRaw(RawValue raw) {
    int type = GetType();
    const void* p = raw.AsPointer();
    // The block and text types read through the pointer: a null one is a program error.
    if (p == nullptr && type != TYPE_UNKNOWN && !IsWordType(type) && type != TYPE_BIT)
        Vantrel::ThrowNeverHere();
    // Stores the value but, outside the untyped case, leaves m_length alone. The caller has to set
    // it: SetValue computes it, while assignment copies the source's so that a null carries over.
    switch (type) {
    case TYPE_UNKNOWN:
        m_length = -1;
        break;
    case TYPE_SEQUENCE:
    case TYPE_REFERENCE:
    case TYPE_ENUM:
    case TYPE_INT:
    case TYPE_ELAPSEDTIME:
        m_value.word = static_cast<uint32_t>(raw.bits);
        break;
    case TYPE_BIT:
        // Keeps the low 8 bits as they are: 2 stays 2 and 256 becomes 0. The unsigned overload of
        // SetValue stores 1 for both.
        m_value.bit = static_cast<uint8_t>(raw.bits & 0xFF);
        break;
    case TYPE_REAL:
        std::memcpy(&m_value.real, p, sizeof(double));
        break;
    case TYPE_NUMERIC:
    case TYPE_MONEY:
        std::memcpy(static_cast<void*>(&m_value.numeric), p, sizeof(sql_numeric));
        break;
    case TYPE_CHAR:
    case TYPE_VARCHAR:
    case TYPE_TEXT:
        // The string class's rule: assigning a text its own characters changes nothing.
        if (p != Text().chars) {
            const auto* chars = static_cast<const char16_t*>(p);
            // The count comes from the first zero, so a raw text cannot carry embedded zeros.
            SetText(chars, static_cast<uint32_t>(std::char_traits<char16_t>::length(chars)));
        }
        break;
    case TYPE_DATE:
    case TYPE_DATE_MIN:
    case TYPE_DATE_MAX:
        std::memcpy(static_cast<void*>(&m_value.date), p, sizeof(sql_date));
        break;
    case TYPE_TIME:
        std::memcpy(static_cast<void*>(&m_value.time), p, sizeof(sql_time));
        break;
    case TYPE_DATETIME:
        std::memcpy(static_cast<void*>(&m_value.datetime), p, sizeof(sql_datetime));
        break;
    default:
        Vantrel::ThrowNeverHere();
    }
}

void VSQLDatum::SetValue(RawValue raw) {
    SetRaw(raw);
    // Computed after the value is in place, because a text's length depends on its characters.
    m_length = ValueLength();
}

void VSQLDatum::CheckSetter(bool fits) const {
    if (!fits)
        Vantrel::ThrowNeverHere();
}

void VSQLDatum::SetValue(uint32_t value) {
    int type = GetType();
    CheckSetter(IsWordType(type) || type == TYPE_BIT);
    if (type == TYPE_BIT) {
        // Any non-zero number becomes 1, so bits set this way compare equal to each other.
        m_value.bit = value != 0 ? 1 : 0;
        m_length = 1;
    } else {
        m_value.word = value;
        m_length = 4;
    }
}

void VSQLDatum::SetValue(const sql_numeric& value) {
    CheckSetter(IsNumericType(GetType()));
    m_value.numeric = value;
    m_length = 8;
}

void VSQLDatum::SetValue(const char16_t* text) {
    CheckSetter(IsTextType());
    // A null pointer gives an empty text with length 0, not a null datum. The datum's own
    // characters are left as they are, yet the length is still set, so a null text becomes a value
    // again.
    if (text == nullptr)
        SetText(nullptr, 0);
    else if (text != Text().chars)
        SetText(text, static_cast<uint32_t>(std::char_traits<char16_t>::length(text)));
    m_length = ValueLength();
}

void VSQLDatum::SetValue(const String& text) {
    CheckSetter(IsTextType());
    // Takes the length from the string instead of looking for a zero, so embedded zeros reach the
    // datum. They last until a copy or SettleAsCopy cuts the text at the first one.
    SetText(text.GetText(), text.GetLength());
    m_length = ValueLength();
}

void VSQLDatum::SetValue(const sql_date& date) {
    // DATE, DATE_MIN and DATE_MAX take any date here; the open bounds are tested only when a whole
    // datum is assigned.
    CheckSetter(IsDateType(GetType()));
    m_value.date = date;
    m_length = 8;
}

void VSQLDatum::SetValue(const sql_time& time) {
    CheckSetter(GetType() == TYPE_TIME);
    m_value.time = time;
    m_length = 8;
}

void VSQLDatum::SetValue(const sql_datetime& datetime) {
    CheckSetter(GetType() == TYPE_DATETIME);
    m_value.datetime = datetime;
    m_length = 16;
}

void VSQLDatum::SetReal(double value) {
    CheckSetter(GetType() == TYPE_REAL);
    m_value.real = value;
    m_length = 8;
}

void VSQLDatum::SetDate(int year, int month, int day) {
    SetValue(sql_date(year, month, day));
}

void VSQLDatum::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
    SetValue(sql_datetime(year, month, day, hour, minute, second));
}

void VSQLDatum::SetFromTimeT(time_t moment) {
    // Tested ahead of SetValue's own check so that a wrong type is refused before the moment is
    // converted.
    CheckSetter(GetType() == TYPE_DATETIME);
    SetValue(sql_datetime(moment));
}

void VSQLDatum::SetBit(uint8_t value) {
    CheckSetter(GetType() == TYPE_BIT);
    // Stored unchanged, and both comparisons look at the stored number: a bit set to 2 here
    // differs from one set to 1.
    m_value.bit = value;
    m_length = 1;
}

// --- Plain assignment ---
//
// A rigid typed target accepts:
//   SEQUENCE   SEQUENCE, ENUM; REFERENCE when not null (269 for a null one)
//   REFERENCE  SEQUENCE, REFERENCE, ENUM
//   ENUM       SEQUENCE, ENUM, INT; REFERENCE when not null (269 for a null one)
//   DATE       DATE; DATE_MIN / DATE_MAX not at their open bounds (267 at the bound)
//   DATE_MIN   DATE, DATE_MIN; DATE_MAX not at its bound (267)
//   DATE_MAX   DATE, DATE_MAX; DATE_MIN not at its bound (267)
//   other      its own type only
// and refuses everything else with 270.

VSQLDatum& VSQLDatum::operator=(const VSQLDatum& other) {
    // Without this test, SetType would free the very value that is about to be read.
    if (this == &other)
        return *this;
    // Only a rigid datum that already has a type filters its sources. All others take over the
    // source's type further down.
    if (IsRigid() && GetType() != TYPE_UNKNOWN) {
        int target = GetType();
        int source = other.GetType();
        bool accepted = source == target;
        switch (target) {
        case TYPE_SEQUENCE:
        case TYPE_ENUM:
            if (source == TYPE_REFERENCE) {
                // Tested ahead of the general rule because a null REFERENCE has an error of its
                // own. A null SEQUENCE or ENUM is accepted and makes the target null.
                if (other.IsNull())
                    ThrowHard(SQL_ERROR_IS_NULL,
                              target == TYPE_SEQUENCE
                                  ? u"VSQLDatum::operator=: cannot assign null to sequence"
                                  : u"VSQLDatum::operator=: cannot assign null to enum");
                accepted = true;
            }
            accepted = accepted || source == TYPE_SEQUENCE || source == TYPE_ENUM ||
                       (target == TYPE_ENUM && source == TYPE_INT);
            break;
        case TYPE_REFERENCE:
            accepted = IsIdType(source);
            break;
        case TYPE_DATE:
            if (source == TYPE_DATE_MIN) {
                // Both sides are DATE_MIN here, so operator== cannot refuse the pair. A null
                // DATE_MIN does not equal the bound and is accepted, which makes the target null.
                if (other == MinDate())
                    ThrowHard(SQL_ERROR_CANNOT_ASSIGN,
                              u"VSQLDatum::operator=: cannot assign past value to date");
                accepted = true;
            } else if (source == TYPE_DATE_MAX) {
                if (other == MaxDate())
                    ThrowHard(SQL_ERROR_CANNOT_ASSIGN,
                              u"VSQLDatum::operator=: cannot assign future value to date");
                accepted = true;
            }
            break;
        case TYPE_DATE_MIN:
            if (source == TYPE_DATE_MAX) {
                if (other == MaxDate())
                    ThrowHard(SQL_ERROR_CANNOT_ASSIGN,
                              u"VSQLDatum::operator=: cannot assign future value to datemin");
                accepted = true;
            }
            accepted = accepted || source == TYPE_DATE;
            break;
        case TYPE_DATE_MAX:
            if (source == TYPE_DATE_MIN) {
                if (other == MinDate())
                    ThrowHard(SQL_ERROR_CANNOT_ASSIGN,
                              u"VSQLDatum::operator=: cannot assign past value to datemax");
                accepted = true;
            }
            accepted = accepted || source == TYPE_DATE;
            break;
        default:
            break;
        }
        if (!accepted)
            ThrowHard(SQL_ERROR_INCOMPATIBLE, u"VSQLDatum::operator=: types are not compatible");
        // The value is read in the target's type, which works because accepted pairs store their
        // values alike. A REFERENCE holding 42 put into a rigid SEQUENCE stores the word 42 with
        // length 4, and the target's type word and flags do not change.
        SetRaw(other.GetRawValue());
        // Copied, not computed, so that -1 from a null source makes the target null too, without
        // the nullable test made by Null.
        m_length = other.m_length;
        return *this;
    }
    // Takes the source's type and nullable flag; whether the datum is rigid remains its own
    // matter. The old value is gone after this line, and SetRaw then fills the fresh storage.
    SetType(other.m_type);
    SetRaw(other.GetRawValue());
    m_length = other.m_length;
    return *this;
}

VSQLDatum& VSQLDatum::operator=(VSQLDatum&& other) {
    if (this == &other)
        return *this;
    // A rigid typed target checks and converts as the plain assignment does.
    if (IsRigid() && GetType() != TYPE_UNKNOWN)
        return *this = static_cast<const VSQLDatum&>(other);
    // As SetType: a rigid untyped target becomes rigid in the source's type.
    const int typeWord = IsRigid() ? other.m_type | SQL_RIGID : other.m_type & ~SQL_RIGID;
    // TakeStorage overwrites the storage bytes without freeing anything, so the old text block has
    // to go first.
    FreeValue();
    TakeStorage(other, typeWord);
    return *this;
}

// --- Comparing ---

int VSQLDatum::Compare(const VSQLDatum& other) const {
    // Null is not looked at: a null datum is ordered by whatever its storage holds, which for a
    // fresh null INT is 0. Callers that want nulls in a certain place must test for them before.
    int type = GetType();
    // The other's value is read as this datum's type. That is harmless for every pair but a
    // text against a non-text, whose storage is not a string.
    if (type != TYPE_UNKNOWN && IsTextType() != other.IsTextType())
        ThrowHard(SQL_ERROR_INCOMPATIBLE, u"VSQLDatum::Compare: different types");
    switch (type) {
    case TYPE_SEQUENCE:
    case TYPE_REFERENCE:
    case TYPE_ENUM:
    case TYPE_ELAPSEDTIME:
        // Compared without a sign, so the word 0xFFFFFFFF is the largest id.
        return CompareValues(m_value.word, other.m_value.word);
    case TYPE_INT:
        // The word is read with a sign: 0xFFFFFFFF is -1 and comes before 1.
        return CompareValues(static_cast<int32_t>(m_value.word),
                             static_cast<int32_t>(other.m_value.word));
    case TYPE_BIT:
        return CompareValues(m_value.bit, other.m_value.bit);
    case TYPE_REAL:
        return CompareValues(m_value.real, other.m_value.real);
    case TYPE_NUMERIC:
    case TYPE_MONEY:
        return m_value.numeric.Compare(other.m_value.numeric);
    case TYPE_CHAR:
    case TYPE_VARCHAR:
    case TYPE_TEXT:
        return CompareFolded(TextView(), other.TextView());
    case TYPE_DATE:
    case TYPE_DATE_MIN:
    case TYPE_DATE_MAX:
        return m_value.date.Compare(other.m_value.date);
    case TYPE_TIME:
        return m_value.time.Compare(other.m_value.time);
    case TYPE_DATETIME:
        return m_value.datetime.Compare(other.m_value.datetime);
    default:
        Vantrel::ThrowNeverHere();
    }
}

bool VSQLDatum::operator==(const VSQLDatum& other) const {
    int type = GetType();
    int otherType = other.GetType();
    // SEQUENCE and REFERENCE may be mixed, but an ENUM only meets an ENUM, and a DATE against a
    // DATE_MIN throws even for the same day. Assignment allows more pairs than this.
    bool comparable = type == TYPE_SEQUENCE || type == TYPE_REFERENCE
                          ? otherType == TYPE_SEQUENCE || otherType == TYPE_REFERENCE
                          : type == otherType;
    if (!comparable)
        ThrowHard(SQL_ERROR_INCOMPATIBLE, u"VSQLDatum::operator==: different types");
    if (type == TYPE_UNKNOWN)
        return true;
    // Two nulls are equal, and a null differs from any value. From here on both sides hold one.
    if (IsNull() || other.IsNull())
        return IsNull() && other.IsNull();
    switch (type) {
    case TYPE_SEQUENCE:
    case TYPE_REFERENCE:
    case TYPE_ENUM:
    case TYPE_INT:
    case TYPE_ELAPSEDTIME:
        return m_value.word == other.m_value.word;
    case TYPE_BIT:
        return m_value.bit == other.m_value.bit;
    case TYPE_REAL:
        return m_value.real == other.m_value.real;
    case TYPE_NUMERIC:
    case TYPE_MONEY:
        return m_value.numeric.Compare(other.m_value.numeric) == 0;
    case TYPE_CHAR:
    case TYPE_VARCHAR:
    case TYPE_TEXT:
        // Folding replaces one character by one, so texts of different lengths cannot be equal and
        // need no scan.
        return Text().length == other.Text().length &&
               CompareFolded(TextView(), other.TextView()) == 0;
    case TYPE_DATE:
    case TYPE_DATE_MIN:
    case TYPE_DATE_MAX:
        return m_value.date == other.m_value.date;
    case TYPE_TIME:
        return m_value.time == other.m_value.time;
    case TYPE_DATETIME:
        return m_value.datetime.Compare(other.m_value.datetime) == 0;
    default:
        Vantrel::ThrowNeverHere();
    }
}

// --- Dates and times ---

VSQLDatum& VSQLDatum::AddDays(int32_t n) {
    CheckSetter(IsDateType(GetType()));
    // A null date throws here, before anything has changed. The date is moved in a local copy and
    // stored through SetValue, so the type stays DATE, DATE_MIN or DATE_MAX.
    sql_date date = ValueDate();
    date.AddDays(n);
    SetValue(date);
    return *this;
}

VSQLDatum VSQLDatum::PlusDays(int32_t n) const {
    // The original is untouched. The result is built in place as a rigid datum, and becomes
    // changeable only when it is copied or moved into another one.
    return VSQLDatum(MovedTag{}, *this, n, 0);
}

VSQLDatum VSQLDatum::NextDay() const {
    return PlusDays(1);
}

VSQLDatum VSQLDatum::PreviousDay() const {
    return PlusDays(-1);
}

VSQLDatum VSQLDatum::SubtractDays(int32_t n) const {
    return PlusDays(-n);
}

int32_t VSQLDatum::DaysBetween(const VSQLDatum& other) const {
    // Both datums have to be non-null; either one being null throws.
    return ValueDate().DaysBetween(other.ValueDate());
}

VSQLDatum& VSQLDatum::AddSeconds(int64_t n) {
    // Only a DATETIME can be moved by seconds. A TIME is refused, as is a plain date.
    CheckSetter(GetType() == TYPE_DATETIME);
    sql_datetime datetime = ValueDateTime();
    datetime.AddSeconds(n);
    SetValue(datetime);
    return *this;
}

VSQLDatum VSQLDatum::PlusSeconds(int64_t n) const {
    return VSQLDatum(MovedTag{}, *this, 0, n);
}

int64_t VSQLDatum::SecondsBetween(const VSQLDatum& other) const {
    return ValueDateTime().SecondsBetween(other.ValueDateTime());
}

bool VSQLDatum::IsValidDate() const {
    return ValueDate().IsValid();
}

bool VSQLDatum::IsValidTime() const {
    return ValueTime().IsValid();
}

bool VSQLDatum::IsValidDateTime() const {
    return ValueDateTime().IsValid();
}

// --- Driver support ---

void* VSQLDatum::GetValueAddress() {
    // Gives outside code the place to write a value to. The address holds until the type changes
    // or the text gets another block, and writing there does not update the length.
    switch (GetType()) {
    case TYPE_UNKNOWN:
        return nullptr;
    case TYPE_SEQUENCE:
    case TYPE_REFERENCE:
    case TYPE_ENUM:
    case TYPE_INT:
    case TYPE_ELAPSEDTIME:
        return &m_value.word;
    case TYPE_BIT:
        return &m_value.bit;
    case TYPE_CHAR:
    case TYPE_VARCHAR:
    case TYPE_TEXT:
        // A caller may write up to the capacity: the shared empty text is never written.
        if (Text().chars == sharedEmptyText)
            AllocText(0);
        // The room behind this address is BufferSize bytes. For a text of unknown size,
        // PrepareBuffer has to come first, or there is only space for the present text.
        return Text().chars;
    default:
        return m_value.block;
    }
}

VSQLDatum::RawValue VSQLDatum::GetRawValue() const {
    // The counterpart of SetRaw, with the same split: words and bits travel in the result itself,
    // the rest as a pointer into this datum. Such a pointer must be used before the datum is
    // changed or destroyed.
    switch (GetType()) {
    case TYPE_UNKNOWN:
        return RawValue{};
    case TYPE_SEQUENCE:
    case TYPE_REFERENCE:
    case TYPE_ENUM:
    case TYPE_INT:
    case TYPE_ELAPSEDTIME:
        return RawValue::Word(m_value.word);
    case TYPE_BIT:
        return RawValue::Word(m_value.bit);
    case TYPE_CHAR:
    case TYPE_VARCHAR:
    case TYPE_TEXT:
        return RawValue::Pointer(Text().chars);
    default:
        return RawValue::Pointer(m_value.block);
    }
}

int VSQLDatum::BufferSize() const {
    switch (GetType()) {
    case TYPE_UNKNOWN:
        return 0;
    case TYPE_SEQUENCE:
    case TYPE_REFERENCE:
    case TYPE_ENUM:
    case TYPE_INT:
    case TYPE_ELAPSEDTIME:
        return 4;
    case TYPE_BIT:
        return 1;
    case TYPE_TIME:
        // The bytes of the time value itself; ValueLength reports 8 for the same type, so the two
        // numbers are not interchangeable.
        return 6;
    case TYPE_DATETIME:
        return 16;
    case TYPE_CHAR:
    case TYPE_VARCHAR:
    case TYPE_TEXT:
        // Includes the closing zero, unlike ValueLength. After PrepareBuffer(64) the capacity is
        // 65, so this gives 130 and DataSize 128.
        return static_cast<int>(2 * TextCapacity());
    default:
        return 8;
    }
}

int VSQLDatum::DataSize() const {
    // Takes off the 2 bytes of a text's closing zero; the other types have none.
    return IsTextType() ? BufferSize() - 2 : BufferSize();
}

void VSQLDatum::PrepareBuffer(unsigned int n) {
    int type = GetType();
    if (!IsTextDatumType(type))
        return;
    // Zero asks for the usual size of the type: 64, 256 or 4096 characters.
    const uint32_t count = n != 0 ? n : FetchBufferChars(type);
    // Zeroed so that ReleaseBuffer finds the end even if the writer adds no closing zero. The
    // earlier text is lost, but m_length is unchanged, so a null datum stays null until SetLength
    // says otherwise.
    std::memset(AllocText(count), 0, size_t(count) * sizeof(char16_t));
}

unsigned int VSQLDatum::FetchBufferChars(int type) {
    // Flags are masked out, so a full type word may be passed. Every code other than CHAR and
    // VARCHAR gets the largest size.
    type &= SQL_TYPE_MASK;
    return type == TYPE_CHAR ? 64 : type == TYPE_VARCHAR ? 256 : 4096;
}

void VSQLDatum::ReleaseBuffer() {
    if (!IsTextType())
        return;
    // The text ends at its first zero, within the capacity.
    TextStorage& text = Text();
    // The shared array must not be written, not even with a zero, and it has nothing to measure.
    if (text.chars != sharedEmptyText) {
        const uint32_t capacity = TextCapacity();
        // Closes the text at the end of its capacity, so the search for a zero on the next line
        // cannot run past the buffer.
        text.chars[capacity - 1] = 0;
        text.length = static_cast<uint32_t>(std::char_traits<char16_t>::length(text.chars));
        // The capacity shrinks to the text found, while the block itself keeps its room. The
        // borrowed flag is carried over so that characters owned elsewhere are not freed later.
        text.capacityWord = (text.length + 1) | (text.capacityWord & TEXT_BORROWED);
    }
    // A null set through SetLength must survive. With PrepareBuffer(64), five characters written
    // and SetLength(10), the result is length 5, capacity 6 and m_length 10; with SetLength(-1) it
    // stays null.
    if (!IsNull())
        m_length = ValueLength();
}

void VSQLDatum::SetLength(int length) {
    // Every negative length is stored as -1, the one value used for null: -4 becomes -1.
    m_length = length < 0 ? -1 : length;
}

void VSQLDatum::AppendText(const String& text) {
    CheckSetter(IsTextType());
    // Adding an empty string leaves the characters alone, but the next line still sets the length,
    // so a null text turns into an empty one.
    AppendChars(text.GetText(), text.GetLength());
    m_length = ValueLength();
}

VSQLDatum VSQLDatum::VSQLDatumOfText(int typeWord, const char16_t* text) {
    if (!IsTextDatumType(typeWord))
        Vantrel::ThrowNeverHere();
    VSQLDatum datum;
    // The text storage has to stand before the type word names a text type, because the text calls
    // and the destructor go by that type.
    datum.InitText();
    datum.m_type = typeWord & (SQL_TYPE_MASK | SQL_NULLABLE);
    // A null pointer leaves the empty text, and the length below becomes 0, so the result is a
    // value and not a null. The characters are copied, unlike with BorrowedText.
    if (text != nullptr)
        datum.SetText(text, static_cast<uint32_t>(std::char_traits<char16_t>::length(text)));
    datum.m_length = datum.ValueLength();
    return datum;
}

void VSQLDatum::SettleAsCopy() {
    // Brings a datum filled in place to the state a copy of it would have: exact capacity, text
    // ended at the first zero, and no rigid flag.
    if (IsTextType() && m_value.text.chars != nullptr) {
        const TextStorage& text = Text();
        const std::u16string_view view = TextView();
        // A text that is already exact is kept, which saves an allocation. Otherwise SetText sees
        // its own characters as the source and moves them to a new block.
        if (TextCapacity() != view.size() + 1 || view.find(u'\0') != std::u16string_view::npos) {
            const uint32_t length =
                static_cast<uint32_t>(std::char_traits<char16_t>::length(text.chars));
            SetText(text.chars, length);
        }
    }
    // Done for every type, not only for texts, just as the copy constructor drops the flag.
    m_type &= ~SQL_RIGID;
}

// --- Typed classes ---

VSQLSequence::VSQLSequence(int flags)
    : VSQLDatum(TypeWordTag{}, TYPE_SEQUENCE | SQL_RIGID | flags) {}

namespace {

// A typed datum of the given flags holding the value: the body of the ...FromValue builders.
template <class Typed, class Value>
Typed WithValue(int flags, const Value& value) {
    // The value's type selects the SetValue overload, and its check must accept the type code of
    // Typed, or the builder throws. SetValue also gives the datum its length, so the result is not
    // null.
    Typed datum(flags);
    datum.SetValue(value);
    return datum;
}

} // namespace

VSQLSequence VSQLSequence::VSQLSequenceFromValue(uint32_t id, int flags) {
    return WithValue<VSQLSequence>(flags, id);
}

VSQLReference::VSQLReference(int flags)
    : VSQLDatum(TypeWordTag{}, TYPE_REFERENCE | SQL_RIGID | flags) {}

VSQLReference VSQLReference::VSQLReferenceFromValue(uint32_t id, int flags) {
    return WithValue<VSQLReference>(flags, id);
}

VSQLReference VSQLReference::VSQLReferenceFromText(const char16_t* text, const char16_t* format,
                                                   int flags) {
    VSQLReference datum(flags);
    // A null or empty text skips the parser and leaves the reference null, even if the flags do
    // not make it nullable.
    if (text != nullptr && *text != 0)
        datum.FromText(text, format, 0);
    return datum;
}

VSQLEnum::VSQLEnum(int flags) : VSQLDatum(TypeWordTag{}, TYPE_ENUM | SQL_RIGID | flags) {}

VSQLEnum VSQLEnum::VSQLEnumFromValue(uint32_t code, int flags) {
    return WithValue<VSQLEnum>(flags, code);
}

VSQLInt::VSQLInt(int flags) : VSQLDatum(TypeWordTag{}, TYPE_INT | SQL_RIGID | flags) {}

VSQLInt VSQLInt::VSQLIntFromValue(int32_t value, int flags) {
    // The signed number is stored as an unsigned word: -1 becomes 0xFFFFFFFF, which Compare turns
    // back into -1 for this type.
    return WithValue<VSQLInt>(flags, value);
}

VSQLInt VSQLInt::VSQLIntFromText(const char16_t* text, const char16_t* format, int flags) {
    VSQLInt datum(flags);
    // As for references, no text means a null datum and not the number 0.
    if (text != nullptr && *text != 0)
        datum.FromText(text, format, 0);
    return datum;
}

VSQLReal::VSQLReal(int flags) : VSQLDatum(TypeWordTag{}, TYPE_REAL | SQL_RIGID | flags) {}

VSQLNumeric::VSQLNumeric(int flags) : VSQLDatum(TypeWordTag{}, TYPE_NUMERIC | SQL_RIGID | flags) {}

VSQLNumeric VSQLNumeric::VSQLNumericFromValue(sql_numeric value, int flags) {
    return WithValue<VSQLNumeric>(flags, value);
}

// Stores the same sql_numeric as VSQLNumeric, but under a code of its own: a rigid MONEY refuses a
// NUMERIC in an assignment, and operator== refuses the pair.
VSQLMoney::VSQLMoney(int flags) : VSQLDatum(TypeWordTag{}, TYPE_MONEY | SQL_RIGID | flags) {}

VSQLMoney VSQLMoney::VSQLMoneyFromValue(sql_numeric value, int flags) {
    return WithValue<VSQLMoney>(flags, value);
}

VSQLChar::VSQLChar(int flags) : VSQLDatum(TypeWordTag{}, TYPE_CHAR | SQL_RIGID | flags) {}

VSQLChar VSQLChar::VSQLCharFromValue(const String& text, int flags) {
    return WithValue<VSQLChar>(flags, text);
}

VSQLChar VSQLChar::VSQLCharFromValue(const char16_t* text, int flags) {
    return WithValue<VSQLChar>(flags, text);
}

VSQLChar VSQLChar::VSQLCharFromText(const char16_t* text, const char16_t* format, int flags) {
    VSQLChar datum(flags);
    // Unlike the reference and integer builders, this one hands every text to FromText, a null or
    // empty one included.
    datum.FromText(text, format, 0);
    return datum;
}

VSQLVarchar::VSQLVarchar(int flags) : VSQLDatum(TypeWordTag{}, TYPE_VARCHAR | SQL_RIGID | flags) {}

VSQLVarchar VSQLVarchar::VSQLVarcharFromValue(const String& text, int flags) {
    return WithValue<VSQLVarchar>(flags, text);
}

VSQLVarchar VSQLVarchar::VSQLVarcharFromValue(const char16_t* text, int flags) {
    return WithValue<VSQLVarchar>(flags, text);
}

VSQLText::VSQLText(int flags) : VSQLDatum(TypeWordTag{}, TYPE_TEXT | SQL_RIGID | flags) {}

VSQLText VSQLText::VSQLTextFromValue(const String& text, int flags) {
    return WithValue<VSQLText>(flags, text);
}

VSQLText VSQLText::VSQLTextFromValue(const char16_t* text, int flags) {
    return WithValue<VSQLText>(flags, text);
}

VSQLDate::VSQLDate(int flags) : VSQLDatum(TypeWordTag{}, TYPE_DATE | SQL_RIGID | flags) {}

// The only typed constructor here that sets no rigid flag, so a later assignment may change the
// type. The flags constructor takes a single int, so the number of arguments decides which one
// runs.
VSQLDate::VSQLDate(int year, int month, int day) : VSQLDatum(TypeWordTag{}, TYPE_DATE) {
    SetDate(year, month, day);
}

VSQLDate VSQLDate::VSQLDateFromValue(const sql_date& date, int flags) {
    return WithValue<VSQLDate>(flags, date);
}

// With no value given, the datum already holds the lowest date and is not null;
// VSQLDateMinFromValue replaces that date.
VSQLDateMin::VSQLDateMin(int flags) : VSQLDatum(TypeWordTag{}, TYPE_DATE_MIN | SQL_RIGID | flags) {}

VSQLDateMin VSQLDateMin::VSQLDateMinFromValue(const sql_date& date, int flags) {
    return WithValue<VSQLDateMin>(flags, date);
}

// Starts at the highest date in the same way, which is what MaxDate hands out.
VSQLDateMax::VSQLDateMax(int flags) : VSQLDatum(TypeWordTag{}, TYPE_DATE_MAX | SQL_RIGID | flags) {}

VSQLDateMax VSQLDateMax::VSQLDateMaxFromValue(const sql_date& date, int flags) {
    return WithValue<VSQLDateMax>(flags, date);
}

VSQLTime::VSQLTime(int flags) : VSQLDatum(TypeWordTag{}, TYPE_TIME | SQL_RIGID | flags) {}

VSQLTime VSQLTime::VSQLTimeFromValue(const sql_time& time, int flags) {
    return WithValue<VSQLTime>(flags, time);
}

VSQLDateTime::VSQLDateTime(int flags)
    : VSQLDatum(TypeWordTag{}, TYPE_DATETIME | SQL_RIGID | flags) {}

VSQLDateTime VSQLDateTime::VSQLDateTimeFromValue(const sql_datetime& datetime, int flags) {
    return WithValue<VSQLDateTime>(flags, datetime);
}

VSQLBit::VSQLBit(int flags) : VSQLDatum(TypeWordTag{}, TYPE_BIT | SQL_RIGID | flags) {}

VSQLBit VSQLBit::VSQLBitFromValue(bool value, int flags) {
    VSQLBit datum(flags);
    // SetBit stores its argument unchanged, so the bool is first turned into exactly 1 or 0.
    datum.SetBit(value ? 1 : 0);
    return datum;
}
