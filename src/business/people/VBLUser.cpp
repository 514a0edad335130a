/*
 * Keeps a user as one UserInfo row and a set of parts, such as login, rates and roles, each made
 * when first asked for. ReadRow brings the row into the members, the setters change the members
 * and mark the user dirty, and WriteRow carries them back. Save runs in one transaction and writes
 * the row before the parts, which need its Id. Assignment, CreateCopy and CaptureState all have to
 * treat the row and the parts together, or the two would drift apart.
 */
#include "business/people/VBLUser.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "business/people/VBLPassword.h"
#include "business/people/VBLUserLogin.h"
#include "business/people/VBLUserPreferences.h"
#include "data/DatumValues.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"

#include <cstdlib>
#include <initializer_list>
#include <string>

namespace {

const VBLObjectDescription userDescription{u"VBLUser", u"UserInfo", u"Cannot delete a null User.",
                                           false};

// The loaders LoadAll runs, in order (the user information comes first).
const VBLUserPartKind loadOrder[] = {
    VBLUserPartKind::Login,
    VBLUserPartKind::TimesheetConfiguration,
    VBLUserPartKind::Supervisors,
    VBLUserPartKind::Units,
    VBLUserPartKind::EmployeeTypes,
    VBLUserPartKind::TaskRate,
    VBLUserPartKind::CostRate,
    VBLUserPartKind::PayrollRate,
    VBLUserPartKind::OvertimeRules,
    VBLUserPartKind::Roles,
    VBLUserPartKind::TimeOffAllowances,
    VBLUserPartKind::Calendar,
    VBLUserPartKind::TimesheetRules,
};

// The savers Save runs after the user information, in order: every later one writes the Id
// the user information gave a new user.
const VBLUserPartKind saveOrder[] = {
    VBLUserPartKind::Login,
    VBLUserPartKind::TimesheetConfiguration,
    VBLUserPartKind::Supervisors,
    VBLUserPartKind::Units,
    VBLUserPartKind::EmployeeTypes,
    VBLUserPartKind::OvertimeRules,
    VBLUserPartKind::TaskRate,
    VBLUserPartKind::CostRate,
    VBLUserPartKind::PayrollRate,
    VBLUserPartKind::Roles,
    VBLUserPartKind::NotificationSettings,
    VBLUserPartKind::TimeOffAllowances,
    VBLUserPartKind::Calendar,
    VBLUserPartKind::UserGroups,
    VBLUserPartKind::TimesheetRules,
};

// A null that still has the nullable reference type, so that the members holding it keep one type
// whether set or not.
VSQLDatum NullReference() {
    return VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
}

bool EqualNoCase(const Vantrel::String& a, const Vantrel::String& b) {
    return a.ToUpper().Compare(b.ToUpper()) == 0;
}

} // namespace

// A null Id is what marks a user without a row; such a user has no part rows to read either.
bool VBLUserPart::IsUserNew(const VBLUser& user) {
    return user.IsNull();
}

// Runs the caller's read in either case. When the part has a read of its own to offer, both go in
// one exchange, and Finish may follow only after it, since the results are not there before.
// Otherwise the part loads in the ordinary way and the caller's read goes alone.
void VBLUserPart::LoadWith(VBLUser& user, const ISQLDatabase::TogetherSelect& alongside) {
    const std::unique_ptr<VBLUserPartRead> own = ReadAlong(user);
    if (!own) {
        Load(user);
        user.GetDatabase()->SelectTogether({&alongside, 1});
        return;
    }
    const ISQLDatabase::TogetherSelect reads[] = {own->Select(), alongside};
    user.GetDatabase()->SelectTogether(reads);
    own->Finish();
}

std::unique_ptr<VBLUserPartRead> VBLUserPart::ReadAlong(VBLUser& user) {
    // Null tells the caller that there is nothing to send along, because the part is loaded
    // already or the user is new.
    return m_loaded || IsUserNew(user) ? nullptr : MakeRead(user);
}

// The caller takes over the read: it has to run its Select and then call Finish, as LoadWith does.
// Null also covers a kind for which there is no part.
std::unique_ptr<VBLUserPartRead> VBLUser::ReadPartAlong(VBLUserPartKind kind) {
    VBLUserPart* part = Slot(kind);
    return part ? part->ReadAlong(*this) : nullptr;
}

// m_startNew makes Slot call StartNew on each part it makes for this user.
VBLUser::VBLUser(ISQLDatabase* database)
    : VBLObject(userDescription, database), m_modifierId(NullReference()),
      m_languageId(NullReference()), m_startNew(true) {}

VBLUser::VBLUser(ISQLDatabase* database, const VSQLDatum& id)
    : VBLObject(userDescription, database, id), m_modifierId(NullReference()),
      m_languageId(NullReference()) {}

// The members get a valid empty state first, because the assignment works on a fully built object.
VBLUser::VBLUser(const VBLUser& other)
    : VBLObject(userDescription, other.GetDatabase()), m_modifierId(NullReference()),
      m_languageId(NullReference()) {
    *this = other;
}

VBLUser& VBLUser::operator=(const VBLUser& other) {
    if (this == &other)
        return *this;
    VBLObject::operator=(other);
    m_modifierId = other.m_modifierId;
    // The user information as the source last read or wrote it, not as set since.
    ClearInformation();
    // A source that is not loaded leaves this user with cleared information. The cast is there
    // because GetRow is not const.
    if (other.IsLoaded())
        ReadRow(const_cast<VBLUser&>(other).GetRow());
    CopyParts(other);
    return *this;
}

VBLUser::~VBLUser() = default;

// Makes the part on first use, which is why a const method changes the arrays. m_made is kept
// apart from the pointer because MakeUserPart may return null for a kind, and that answer must be
// remembered too. The part is made but not loaded; LoadPart does both.
VBLUserPart* VBLUser::Slot(VBLUserPartKind kind) const {
    const auto k = static_cast<size_t>(kind);
    if (!m_made[k]) {
        m_parts[k] = MakeUserPart(kind, GetDatabase());
        m_made[k] = true;
        if (m_startNew && m_parts[k])
            m_parts[k]->StartNew();
    }
    return m_parts[k].get();
}

void VBLUser::MakeParts() {
    for (size_t k = 0; k < m_parts.size(); ++k)
        Slot(static_cast<VBLUserPartKind>(k));
}

// Where both users have a part, the value is assigned into the existing object, so pointers to it
// stay valid. Where this user has none, it gets a clone; where the source has none, this user's
// part is destroyed and pointers to it dangle.
void VBLUser::CopyParts(const VBLUser& other) {
    for (size_t k = 0; k < m_parts.size(); ++k) {
        // A part the source never made is a fresh one: this user makes its own when asked.
        if (!other.m_made[k] || !other.m_parts[k])
            m_parts[k].reset();
        else if (m_parts[k])
            m_parts[k]->AssignFrom(*other.m_parts[k]);
        else
            m_parts[k] = other.m_parts[k]->Clone();
        // Copied along with the part, so that a kind the source found to have no part is not asked
        // for again, while one it never made is made here on demand.
        m_made[k] = other.m_made[k];
    }
    m_startNew = other.m_startNew;
}

// Replaces and destroys any part held before. Setting the flag keeps Slot from making another over
// it; StartNew is not called for a part given this way.
void VBLUser::SetPart(VBLUserPartKind kind, std::unique_ptr<VBLUserPart> part) {
    m_parts[static_cast<size_t>(kind)] = std::move(part);
    m_made[static_cast<size_t>(kind)] = true;
}

// Compares identity, not content: two users with the same Id are equal even when one has unsaved
// changes. Two null users are equal, and a null one differs from any stored one.
bool VBLUser::operator==(const VBLUser& other) const {
    if (IsNull() || other.IsNull())
        return IsNull() && other.IsNull();
    return GetIdValue() == other.GetIdValue();
}

VBLUserPart* VBLUser::LoadPart(VBLUserPartKind kind) {
    VBLUserPart* part = Slot(kind);
    if (part)
        part->Load(*this);
    return part;
}

// Notification settings and user groups are not in loadOrder, so a caller that needs them loads
// them separately, as CreateCopy does.
void VBLUser::LoadAll() {
    Load();
    for (VBLUserPartKind kind : loadOrder)
        LoadPart(kind);
}

// Checks what has been loaded and skips the rest, so saving a user whose login was not read does
// not force a read of it. Slot may make the login part here but does not load it. The cast relies
// on the Login slot holding a VBLUserLoginPart.
void VBLUser::Validate() {
    if (IsLoaded() && m_lastName.IsEmpty())
        Fail(VBLErrorCode::NAME_MISSING, u"Validate", u"Last Name is not defined.");
    const VBLUserPart* login = Slot(VBLUserPartKind::Login);
    if (login && login->IsLoaded() &&
        static_cast<const VBLUserLoginPart*>(login)->loginName.IsEmpty())
        Fail(VBLErrorCode::LOGIN_NAME_MISSING, u"Validate", u"Login Name is not defined.");
}

void VBLUser::Save() {
    VBLTransaction action(GetDatabase());
    VBLTransaction::Record(*this);
    // A new user is loaded in full first, so that Validate has a last name and a login to look at
    // instead of skipping them as not loaded.
    if (IsNull())
        LoadAll();
    Validate();
    // Must be reset before the base class saves, because SaveParts may run inside that call and
    // sets the flag. Resetting it later would write the parts twice.
    m_partsSaved = false;
    VBLObject::Save();
    // The user information writes the other parts when it wrote its row; otherwise they are
    // written here.
    if (!m_partsSaved)
        SaveParts();
    action.Commit();
}

// The flag is set before the parts are written, so that Save does not start them again after the
// user information has done so.
void VBLUser::SaveParts() {
    m_partsSaved = true;
    for (VBLUserPartKind kind : saveOrder)
        if (VBLUserPart* part = Slot(kind))
            part->Save(*this);
}

// Loads everything before copying, because a copy has no Id under which a missing part could be
// read later. Making all slots first also means the copy inherits a settled slot for each kind and
// does not have to make its own.
std::shared_ptr<VBLUser> VBLUser::CreateCopy() {
    LoadAll();
    LoadPart(VBLUserPartKind::NotificationSettings);
    LoadPart(VBLUserPartKind::UserGroups);
    // A new user (null Id, its row to be inserted) with everything of this one but the Id.
    MakeParts();
    auto copy = std::make_shared<VBLUser>(GetDatabase());
    copy->Load();
    Row& target = copy->GetRow();
    const Row& source = GetRow();
    // The Id field is recognised by its address and skipped, so the copy keeps its null Id and
    // counts as new. The loop pairs fields by position, which works because both rows come from
    // the same table.
    const VSQLDatum* key = &target.GetField(u"Id");
    for (int f = 0; f < target.GetFieldCount(); ++f)
        if (&target.GetFieldAt(f) != key)
            target.GetFieldAt(f) = source.GetFieldAt(f);
    // The row was filled behind the back of the members, so they are read again from it.
    copy->ReadRow(target);
    copy->m_modifierId = m_modifierId;
    copy->CopyParts(*this);
    for (auto& part : copy->m_parts)
        if (part) {
            // The copied parts describe rows of the source user; marked new and changed, they are
            // due to be written for the copy under the Id it receives.
            part->MakeNew();
            part->MarkChanged();
        }
    copy->MarkDirty();
    return copy;
}

// Returns a function that puts the user back as it is now. It holds clones, so later changes to
// the live parts do not reach them. It also captures this, so the user must outlive it.
std::function<void()> VBLUser::CaptureState() {
    std::function<void()> base = VBLObject::CaptureState();
    // Shared, because std::function needs a copyable closure and the array of unique pointers is
    // not copyable.
    auto parts = std::make_shared<Parts>();
    for (size_t k = 0; k < m_parts.size(); ++k)
        if (m_parts[k])
            (*parts)[k] = m_parts[k]->Clone();
    const auto made = m_made;
    const bool startNew = m_startNew;
    return [this, base, parts, made, startNew] {
        base();
        // The clones are moved out, so the function can restore the user once. Parts made since
        // the capture are dropped, and pointers to the earlier parts are no longer valid.
        for (size_t k = 0; k < m_parts.size(); ++k)
            m_parts[k] = std::move((*parts)[k]);
        m_made = made;
        m_startNew = startNew;
    };
}

// --- User information ---

namespace {

const char16_t hoursMessage[] = u"VBLUser - Invalid Hours Per Day";

// Both bounds are allowed: 1 and 24 pass, 0.5 and 24.5 do not. A value that is not a number fails
// both comparisons and is refused as well.
bool ValidHoursPerDay(double hours) {
    return hours >= 1 && hours <= 24;
}

// The system preference DefaultHoursPerDay, which a new user starts with. A missing
// preference or one that is no number of hours of a day is refused rather than stored.
double DefaultHoursPerDay(ISQLDatabase* database) {
    VSQLRowSet rows(database, u"SystemPreferences");
    rows.Select(WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(u"DefaultHoursPerDay")), nullptr, 0,
                1);
    if (rows.GetRowCount() == 0)
        throw VBLObjectSoftException(VBLErrorCode::OUT_OF_RANGE, hoursMessage);
    const std::string text =
        Vantrel::WideToUtf8(rows.GetRow(0).GetField(u"PreferenceValue").Format()).GetText();
    char* end = nullptr;
    const double hours = std::strtod(text.c_str(), &end);
    // When no number is found, strtod leaves end at the start of the text. Text after a number is
    // ignored, so "8 hours" gives 8.
    if (end == text.c_str() || !ValidHoursPerDay(hours))
        throw VBLObjectSoftException(VBLErrorCode::OUT_OF_RANGE, hoursMessage);
    return hours;
}

// The hours of a user stored without them: the company's default day, or none when the
// company has no valid default.
double CompanyHoursPerDay(ISQLDatabase* database) {
    // Reading an existing user must not fail over a bad preference, so this one error becomes 0, a
    // value SetHoursPerDay would refuse. Other errors, such as those of the database, pass
    // through.
    try {
        return DefaultHoursPerDay(database);
    } catch (const VBLObjectSoftException&) {
        return 0;
    }
}

// Brings an Id of whatever datum type to the one nullable reference type that the members hold.
VSQLDatum ReferenceOrNull(const VSQLDatum& id) {
    return id.IsNull() ? NullReference()
                       : VSQLReference::VSQLReferenceFromValue(id.Value(), SQL_NULLABLE);
}

} // namespace

void VBLUser::ClearInformation() {
    m_firstName = Vantrel::String();
    m_lastName = Vantrel::String();
    m_email = Vantrel::String();
    m_externalEmail = Vantrel::String();
    m_offlineEmail = Vantrel::String();
    m_externalId = Vantrel::String();
    m_dateRange = VBLDateRange();
    m_disabled = false;
    m_hoursPerDay = 0;
    m_languageId = NullReference();
    m_values = VBLUserDefinedFieldValues(UDF_USER, u"VBLUser");
}

// Gives a new row an open date range, the default language and the default day. A missing or
// invalid DefaultHoursPerDay throws here, so no new user can be started until the preference is
// right.
void VBLUser::SetDefaults(Row& row) {
    VBLObject::SetDefaults(row);
    row.GetField(u"StartDate") = VSQLDatum::MinDate();
    row.GetField(u"EndDate") = VSQLDatum::MaxDate();
    row.GetField(u"LanguageId").Assign(GetDatabase()->GetContext()->GetDefaultLanguageId());
    row.GetField(u"HoursPerDay").SetValue(sql_numeric(DefaultHoursPerDay(GetDatabase())));
    // A new user writes its user information.
    MarkDirty();
}

// Replaces every information member, so changes not yet written are lost; SetInformation therefore
// loads before it changes anything. Null columns get a plain value: empty text, an open end of the
// date range, not disabled.
void VBLUser::ReadRow(const Row& row) {
    m_firstName = TextOrEmpty(row.GetField(u"FirstName"));
    m_lastName = TextOrEmpty(row.GetField(u"LastName"));
    m_email = TextOrEmpty(row.GetField(u"Email"));
    m_externalEmail = TextOrEmpty(row.GetField(u"ExternalEmail"));
    m_offlineEmail = TextOrEmpty(row.GetField(u"OfflineEmail"));
    m_externalId = TextOrEmpty(row.GetField(u"ExternalId"));
    const VSQLDatum& start = row.GetField(u"StartDate");
    const VSQLDatum& end = row.GetField(u"EndDate");
    m_dateRange.AssignDates(start.IsNull() ? VSQLDatum::MinDate() : start,
                            end.IsNull() ? VSQLDatum::MaxDate() : end);
    const VSQLDatum& disabled = row.GetField(u"Disabled");
    m_disabled = !disabled.IsNull() && disabled.ValueBit() != 0;
    const VSQLDatum& hours = row.GetField(u"HoursPerDay");
    m_hoursPerDay =
        hours.IsNull() ? CompanyHoursPerDay(GetDatabase()) : hours.ValueNumeric().Value();
    m_languageId = ReferenceOrNull(row.GetField(u"LanguageId"));
    // The values are made from the row's Info columns when first used.
    m_values = VBLUserDefinedFieldValues(UDF_USER, u"VBLUser");
}

void VBLUser::WriteRow(Row& row) {
    row.GetField(u"FirstName").SetValue(m_firstName.GetText());
    row.GetField(u"LastName").SetValue(m_lastName.GetText());
    row.GetField(u"Email").SetValue(m_email.GetText());
    row.GetField(u"ExternalEmail").SetValue(m_externalEmail.GetText());
    // An empty offline address is stored as null, whereas the other text columns take the empty
    // text as it is. ReadRow gives empty text for both.
    if (m_offlineEmail.IsEmpty())
        row.GetField(u"OfflineEmail").Null();
    else
        row.GetField(u"OfflineEmail").SetValue(m_offlineEmail.GetText());
    row.GetField(u"ExternalId").SetValue(m_externalId.GetText());
    row.GetField(u"StartDate").Assign(m_dateRange.GetStartDate());
    row.GetField(u"EndDate").Assign(m_dateRange.GetEndDate());
    row.GetField(u"Disabled").SetBit(m_disabled ? 1 : 0);
    row.GetField(u"HoursPerDay").SetValue(sql_numeric(m_hoursPerDay));
    if (m_languageId.IsNull())
        row.GetField(u"LanguageId").SetValue(0u);
    else
        row.GetField(u"LanguageId").SetValue(m_languageId.Value());
    m_values.Write(GetDatabase(), row);
}

// Loads on first use and returns a copy, as the other information getters do, so the setters are
// the way to change a value.
Vantrel::String VBLUser::GetFirstName() {
    Load();
    return m_firstName;
}

Vantrel::String VBLUser::GetLastName() {
    Load();
    return m_lastName;
}

Vantrel::String VBLUser::GetEmail() {
    Load();
    return m_email;
}

Vantrel::String VBLUser::GetExternalEmail() {
    Load();
    return m_externalEmail;
}

Vantrel::String VBLUser::GetOfflineEmail() {
    Load();
    return m_offlineEmail;
}

Vantrel::String VBLUser::GetExternalId() {
    Load();
    return m_externalId;
}

VBLDateRange VBLUser::GetDateRange() {
    Load();
    return m_dateRange;
}

bool VBLUser::IsDisabled() {
    Load();
    return m_disabled;
}

double VBLUser::GetHoursPerDay() {
    Load();
    return m_hoursPerDay;
}

VSQLDatum VBLUser::GetLanguageId() {
    Load();
    return m_languageId;
}

VBLUserDefinedFieldValue& VBLUser::GetUserDefinedFieldValue(unsigned int index) {
    // Tested before GetRow, so that a bad index fails without touching the row.
    if (index >= VBLUserDefinedField::GetFieldCount(UDF_USER))
        Fail(VBLErrorCode::OUT_OF_RANGE, u"GetUserDefinedFieldValue", u"Invalid index.");
    return m_values.Get(GetDatabase(), GetRow(), index);
}

// The load has to come first: one that ran after the change would overwrite it through ReadRow. If
// it throws, nothing has changed. The user is marked dirty even when the new value equals the old
// one.
void VBLUser::SetInformation(const std::function<void()>& change) {
    Load();
    change();
    MarkDirty();
}

void VBLUser::SetFirstName(const Vantrel::String& name) {
    SetInformation([&] { m_firstName = name; });
}

// Refuses an empty name at once. Validate still checks it, because a new user begins with an empty
// last name that no setter has seen.
void VBLUser::SetLastName(const Vantrel::String& name) {
    if (name.IsEmpty())
        Fail(VBLErrorCode::EMPTY_TEXT, u"SetLastName", u"Last name cannot be empty.");
    SetInformation([&] { m_lastName = name; });
}

void VBLUser::SetEmail(const Vantrel::String& email) {
    SetInformation([&] { m_email = email; });
}

void VBLUser::SetExternalEmail(const Vantrel::String& email) {
    SetInformation([&] { m_externalEmail = email; });
}

void VBLUser::SetOfflineEmail(const Vantrel::String& email) {
    SetInformation([&] { m_offlineEmail = email; });
}

void VBLUser::SetExternalId(const Vantrel::String& id) {
    SetInformation([&] { m_externalId = id; });
}

void VBLUser::SetDateRange(const VBLDateRange& range) {
    SetInformation([&] { m_dateRange = range; });
}

void VBLUser::SetDisabled(bool disabled) {
    SetInformation([&] { m_disabled = disabled; });
}

// Throws the soft exception that DefaultHoursPerDay also throws, so a caller handles a bad value
// and a bad preference alike.
void VBLUser::SetHoursPerDay(double hours) {
    if (!ValidHoursPerDay(hours))
        throw VBLObjectSoftException(VBLErrorCode::OUT_OF_RANGE, hoursMessage);
    SetInformation([&] { m_hoursPerDay = hours; });
}

void VBLUser::SetLanguageId(const VSQLDatum& languageId) {
    SetInformation([&] { m_languageId = ReferenceOrNull(languageId); });
}

void VBLUser::SetUserDefinedFieldValue(unsigned int index, const VBLUserDefinedFieldValue& value) {
    if (index >= VBLUserDefinedField::GetFieldCount(UDF_USER))
        Fail(VBLErrorCode::OUT_OF_RANGE, u"SetUserDefinedFieldValue", u"Invalid index.");
    Row& row = GetRow();
    // A field that is switched off refuses new values; the test comes before Set, so the stored
    // value stays as it was.
    if (!VBLUserDefinedField::GetNewUserDefinedField(GetDatabase(), UDF_USER, index)->GetEnabled())
        Fail(VBLErrorCode::DISABLED, u"SetUserDefinedFieldValue", u"Object disabled.");
    m_values.Set(GetDatabase(), row, index, value);
    MarkDirty();
}

// Asks in three steps: the user's own preference, the system preference, then a fixed format. A
// new user has no Id to look up and skips the first. A preference row of the user decides even
// when its value is empty, while an empty system value falls through to the fixed format.
Vantrel::String VBLUser::GetDateFormat() {
    if (!IsNull()) {
        VSQLRowSet rows(GetDatabase(), u"UserPreferences");
        rows.Select(WhereAnd(WhereEqual(u"UserId", GetId()),
                             WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(u"DateFormat"))),
                    nullptr, 0, 1);
        if (rows.GetRowCount() > 0)
            return rows.GetRow(0).GetField(u"PreferenceValue").Format();
    }
    Vantrel::String format;
    GetDatabase()->GetContext()->GetSystemPreference(format, u"UserPrefs.DateFormat");
    return format.IsEmpty() ? Vantrel::String(u"%B %#d, %Y") : format;
}

// The day number is appended in decimal, so day 3 reads "Timesheet.DayOfWeekHoliday3". A missing
// or blank value and "0" mean a working day; "1" means a holiday.
bool IsDayOfWeekHoliday(VBLPreferenceSource& preferences, const VSQLDatum& date) {
    const Vantrel::String name = Vantrel::String(u"Timesheet.DayOfWeekHoliday") +
                                 Vantrel::String(date.ValueDate().DayOfWeek(), 10);
    const Vantrel::String value = preferences.GetPreference(name).Trim();
    return !value.IsEmpty() && value.ToInt() != 0;
}

// --- Login ---

VBLUserLoginPart& VBLUser::Login() {
    return GetPart<VBLUserLoginPart>(VBLUserPartKind::Login);
}

Vantrel::String VBLUser::GetLoginName() {
    return Login().loginName;
}

// Holds the whole stored form from MakeStoredPassword, salt included. SetDomain leaves an earlier
// one in place, so the flag has to be tested to keep it from being returned for a domain login.
Vantrel::String VBLUser::GetPasswordDigest() {
    VBLUserLoginPart& login = Login();
    return login.domainLogin ? Vantrel::String() : login.digest;
}

bool VBLUser::IsDomainLogin() {
    return Login().domainLogin;
}

Vantrel::String VBLUser::GetDomain() {
    VBLUserLoginPart& login = Login();
    return login.domainLogin ? login.domain : Vantrel::String();
}

// Throws on the first rule broken: a length of 5 is refused and 6 accepted, then the login name is
// refused in any letter case. The name is a parameter so that a new one can be tested before it is
// stored.
void VBLUser::CheckPassword(const Vantrel::String& loginName,
                            const Vantrel::String& password) const {
    if (password.GetLength() < 6)
        ThrowBLSoft(VBLErrorCode::PASSWORD_TOO_SHORT, u"VBLUser", u"SetPassword",
                    u"Password too short.");
    if (EqualNoCase(password, loginName))
        ThrowBLSoft(VBLErrorCode::PASSWORD_IS_LOGIN, u"VBLUser", u"SetPassword",
                    u"Password same as login name.");
}

// The length is tested before the login part is fetched, so a short password costs no read. Both
// checks run before the first assignment, so a refused password leaves the login as it was. A
// domain login becomes a password login here.
void VBLUser::SetPassword(const Vantrel::String& password) {
    if (password.GetLength() < 6)
        ThrowBLSoft(VBLErrorCode::PASSWORD_TOO_SHORT, u"VBLUser", u"SetPassword",
                    u"Password too short.");
    VBLUserLoginPart& login = Login();
    CheckPassword(login.loginName, password);
    login.domainLogin = false;
    login.digest = MakeStoredPassword(password);
    login.MarkChanged();
}

namespace {

// The domain without white space and without a leading "\\"; empty when nothing is left.
Vantrel::String CleanDomain(const Vantrel::String& domain) {
    Vantrel::String result = domain.Trim();
    if (result.GetLength() >= 2 && result.GetText()[0] == u'\\' && result.GetText()[1] == u'\\')
        result = result.MidToEnd(2).Trim();
    return result;
}

} // namespace

// Turns a password login into a domain login. The cleaned text is what is kept, so GetDomain
// returns it without the leading backslashes.
void VBLUser::SetDomain(const Vantrel::String& domain) {
    const Vantrel::String clean = CleanDomain(domain);
    if (clean.IsEmpty())
        ThrowBLSoft(VBLErrorCode::EMPTY_TEXT, u"VBLUser", u"SetDomain", u"Domain cannot be empty.");
    VBLUserLoginPart& login = Login();
    login.domainLogin = true;
    login.domain = clean;
    login.MarkChanged();
}

void VBLUser::SetLoginNameAndPassword(const Vantrel::String& loginName,
                                      const Vantrel::String& password) {
    if (loginName.IsEmpty())
        ThrowBLSoft(VBLErrorCode::EMPTY_TEXT, u"VBLUser", u"SetLoginNameAndPassword",
                    u"Login name cannot be empty.");
    // Checked before the name changes, so that a refused password does not leave a new name with
    // the old password.
    CheckPassword(loginName, password);
    VBLUserLoginPart& login = Login();
    login.loginName = loginName;
    login.MarkChanged();
    // Comes after the name is set, because SetPassword compares with the name then held. Renaming
    // "anna12" to "bert34" with the password "anna12" is accepted in this order and would be
    // refused in the other.
    SetPassword(password);
}

void VBLUser::SetLoginNameAndDomain(const Vantrel::String& loginName,
                                    const Vantrel::String& domain) {
    if (loginName.IsEmpty())
        ThrowBLSoft(VBLErrorCode::EMPTY_TEXT, u"VBLUser", u"SetLoginNameAndPassword",
                    u"Login name cannot be empty.");
    // SetDomain makes the same test, but too late for this method: the login name would have
    // changed already.
    if (CleanDomain(domain).IsEmpty())
        ThrowBLSoft(VBLErrorCode::EMPTY_TEXT, u"VBLUser", u"SetDomain", u"Domain cannot be empty.");
    VBLUserLoginPart& login = Login();
    login.loginName = loginName;
    login.MarkChanged();
    SetDomain(domain);
}
