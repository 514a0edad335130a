/*
 * Holds a user as one row (first name, last name, language) plus a slot for each kind of part. The
 * getters and setters of the row's fields load it before they touch a value, and the setters mark
 * the user dirty. Save writes the row first and the parts after it, in one transaction; loadOrder
 * and saveOrder drive the parts, and an empty slot is passed over. The login setters work on the
 * login part and check their input before they change it.
 */
#include "business/VBLUser.h"

#include "business/VBLObjectException.h"
#include "business/VBLPassword.h"
#include "business/VBLTransaction.h"
#include "business/VBLUserLogin.h"
#include "data/Row.h"

#include <initializer_list>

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

VSQLDatum NullReference() {
    return VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
}

bool EqualNoCase(const Vantrel::String& a, const Vantrel::String& b) {
    return a.ToUpper().Compare(b.ToUpper()) == 0;
}

} // namespace

bool VBLUserPart::IsUserNew(const VBLUser& user) {
    return user.IsNull();
}

VBLUser::VBLUser(ISQLDatabase* database)
    : VBLObject(userDescription, database), m_modifierId(NullReference()),
      m_languageId(NullReference()) {
    MakeParts();
}

VBLUser::VBLUser(ISQLDatabase* database, const VSQLDatum& id)
    : VBLObject(userDescription, database, id), m_modifierId(NullReference()),
      m_languageId(NullReference()) {
    MakeParts();
}

VBLUser::VBLUser(const VBLUser& other)
    : VBLObject(userDescription, other.GetDatabase()), m_modifierId(NullReference()),
      m_languageId(NullReference()) {
    MakeParts();
    *this = other;
}

VBLUser& VBLUser::operator=(const VBLUser& other) {
    if (this == &other)
        return *this;
    VBLObject::operator=(other);
    m_modifierId = other.m_modifierId;
    // The user information as the source last read or wrote it, not as set since.
    m_firstName = Vantrel::String();
    m_lastName = Vantrel::String();
    m_languageId = NullReference();
    if (other.IsLoaded())
        ReadRow(const_cast<VBLUser&>(other).GetRow());
    CopyParts(other);
    return *this;
}

VBLUser::~VBLUser() = default;

// A slot's index is the numeric value of its kind, so the kinds must number from 0 without gaps. A
// kind that gets no part leaves its slot null.
void VBLUser::MakeParts() {
    for (size_t k = 0; k < m_parts.size(); ++k)
        m_parts[k] = MakeUserPart(static_cast<VBLUserPartKind>(k), GetDatabase());
}

// A slot filled on both sides is assigned into, which keeps the part object here and any reference
// to it; the other two cases empty the slot or fill it with a clone.
void VBLUser::CopyParts(const VBLUser& other) {
    for (size_t k = 0; k < m_parts.size(); ++k) {
        if (!other.m_parts[k])
            m_parts[k].reset();
        else if (m_parts[k])
            m_parts[k]->AssignFrom(*other.m_parts[k]);
        else
            m_parts[k] = other.m_parts[k]->Clone();
    }
}

void VBLUser::SetPart(VBLUserPartKind kind, std::unique_ptr<VBLUserPart> part) {
    m_parts[static_cast<size_t>(kind)] = std::move(part);
}

// Only Ids are compared, so two objects of user 7 are equal even when one has unsaved changes. Two
// null users are equal too.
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

// NotificationSettings and UserGroups are not in loadOrder, so a caller that needs them loads them
// itself, as CreateCopy does.
void VBLUser::LoadAll() {
    Load();
    for (VBLUserPartKind kind : loadOrder)
        LoadPart(kind);
}

// Only loaded data is checked, since the fields are empty until the load. The cast needs the Login
// slot to hold a VBLUserLoginPart, also when SetPart filled it.
void VBLUser::Validate() {
    if (IsLoaded() && m_lastName.IsEmpty())
        Fail(622, u"Validate", u"Last Name is not defined.");
    const VBLUserPart* login = Slot(VBLUserPartKind::Login);
    if (login && login->IsLoaded() &&
        static_cast<const VBLUserLoginPart*>(login)->loginName.IsEmpty())
        Fail(623, u"Validate", u"Login Name is not defined.");
}

// A new user is loaded first, so Validate does check its last name: saving one without it is
// refused with 622. Commit comes last, so an exception on the way leaves the action uncommitted.
void VBLUser::Save() {
    VBLTransaction action(GetDatabase());
    VBLTransaction::Record(*this);
    if (IsNull())
        LoadAll();
    Validate();
    // SaveParts sets this flag. Left set from an earlier save, it would make this one skip the
    // parts when the row is not written.
    m_partsSaved = false;
    VBLObject::Save();
    // The user information writes the other parts when it wrote its row; otherwise they are
    // written here.
    if (!m_partsSaved)
        SaveParts();
    action.Commit();
}

void VBLUser::SaveParts() {
    m_partsSaved = true;
    for (VBLUserPartKind kind : saveOrder)
        if (VBLUserPart* part = Slot(kind))
            part->Save(*this);
}

std::shared_ptr<VBLUser> VBLUser::CreateCopy() {
    LoadAll();
    LoadPart(VBLUserPartKind::NotificationSettings);
    LoadPart(VBLUserPartKind::UserGroups);
    // A new user (null Id, its row to be inserted) with everything of this one but the Id.
    auto copy = std::make_shared<VBLUser>(GetDatabase());
    copy->Load();
    Row& target = copy->GetRow();
    const Row& source = GetRow();
    // The Id field is recognised by its address and skipped, so the copy stays a new user. The
    // other fields are copied by position, which needs both rows to have the same fields in the
    // same order.
    const VSQLDatum* key = &target.GetField(u"Id");
    for (int f = 0; f < target.GetFieldCount(); ++f)
        if (&target.GetFieldAt(f) != key)
            target.GetFieldAt(f) = source.GetFieldAt(f);
    // Brings the members in line with the row; otherwise they would keep the defaults, and
    // WriteRow would put those back over the copied names.
    copy->ReadRow(target);
    copy->m_modifierId = m_modifierId;
    copy->CopyParts(*this);
    for (auto& part : copy->m_parts)
        if (part) {
            part->MakeNew();
            part->MarkChanged();
        }
    copy->MarkDirty();
    return copy;
}

// The parts are held as clones, so later changes do not reach them. The returned function points
// to this user, which must outlive it, and moves the clones out, so it can restore them only once.
// It replaces the part objects: a reference from Login() must not be kept across it.
std::function<void()> VBLUser::CaptureState() {
    std::function<void()> base = VBLObject::CaptureState();
    auto parts = std::make_shared<Parts>();
    for (size_t k = 0; k < m_parts.size(); ++k)
        if (m_parts[k])
            (*parts)[k] = m_parts[k]->Clone();
    return [this, base, parts] {
        base();
        for (size_t k = 0; k < m_parts.size(); ++k)
            m_parts[k] = std::move((*parts)[k]);
    };
}

// --- User information ---

void VBLUser::SetDefaults(Row& row) {
    VBLObject::SetDefaults(row);
    // A new user writes its user information.
    MarkDirty();
}

void VBLUser::ReadRow(const Row& row) {
    m_firstName = row.GetField(u"FirstName").ValueString();
    m_lastName = row.GetField(u"LastName").ValueString();
    const VSQLDatum& language = row.GetField(u"LanguageId");
    if (language.IsNull())
        m_languageId = NullReference();
    else
        m_languageId = VSQLReference::VSQLReferenceFromValue(language.Value(), SQL_NULLABLE);
}

void VBLUser::WriteRow(Row& row) {
    row.GetField(u"FirstName").SetValue(m_firstName.GetText());
    row.GetField(u"LastName").SetValue(m_lastName.GetText());
    if (m_languageId.IsNull())
        row.GetField(u"LanguageId").SetValue(0u);
    else
        row.GetField(u"LanguageId").SetValue(m_languageId.Value());
}

Vantrel::String VBLUser::GetFirstName() {
    Load();
    return m_firstName;
}

Vantrel::String VBLUser::GetLastName() {
    Load();
    return m_lastName;
}

VSQLDatum VBLUser::GetLanguageId() {
    Load();
    return m_languageId;
}

// Load comes before the assignment: a later load would overwrite the new value through ReadRow.
// The other setters of the row's fields keep this order.
void VBLUser::SetFirstName(const Vantrel::String& name) {
    Load();
    m_firstName = name;
    MarkDirty();
}

void VBLUser::SetLastName(const Vantrel::String& name) {
    Load();
    m_lastName = name;
    MarkDirty();
}

void VBLUser::SetLanguageId(const VSQLDatum& languageId) {
    Load();
    m_languageId = languageId.IsNull()
                       ? NullReference()
                       : VSQLReference::VSQLReferenceFromValue(languageId.Value(), SQL_NULLABLE);
    MarkDirty();
}

// --- Login ---

VBLUserLoginPart& VBLUser::Login() {
    return GetPart<VBLUserLoginPart>(VBLUserPartKind::Login);
}

Vantrel::String VBLUser::GetLoginName() {
    return Login().loginName;
}

// SetDomain leaves the digest in the part, so the flag decides whether it is reported.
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

// Five characters are refused with 605, six pass. "Martin" for the login name "martin" is refused
// with 606, since case does not count.
void VBLUser::CheckPassword(const Vantrel::String& loginName,
                            const Vantrel::String& password) const {
    if (password.GetLength() < 6)
        ThrowBLSoft(605, u"VBLUser", u"SetPassword", u"Password too short.");
    if (EqualNoCase(password, loginName))
        ThrowBLSoft(606, u"VBLUser", u"SetPassword", u"Password same as login name.");
}

void VBLUser::SetPassword(const Vantrel::String& password) {
    if (password.GetLength() < 6)
        ThrowBLSoft(605, u"VBLUser", u"SetPassword", u"Password too short.");
    VBLUserLoginPart& login = Login();
    CheckPassword(login.loginName, password);
    login.domainLogin = false;
    login.digest = MakeStoredPassword(password);
    login.MarkChanged();
}

namespace {

// The domain without white space and without a leading "\\"; empty when nothing is left.
Vantrel::String CleanDomain(const Vantrel::String& domain) {
    // Trimmed before and after the backslashes go: two backslashes, a space and SALES give SALES,
    // while two backslashes alone give an empty string, which SetDomain refuses.
    Vantrel::String result = domain.Trim();
    if (result.GetLength() >= 2 && result.GetText()[0] == u'\\' && result.GetText()[1] == u'\\')
        result = result.MidToEnd(2).Trim();
    return result;
}

} // namespace

void VBLUser::SetDomain(const Vantrel::String& domain) {
    const Vantrel::String clean = CleanDomain(domain);
    if (clean.IsEmpty())
        ThrowBLSoft(603, u"VBLUser", u"SetDomain", u"Domain cannot be empty.");
    VBLUserLoginPart& login = Login();
    login.domainLogin = true;
    login.domain = clean;
    login.MarkChanged();
}

void VBLUser::SetLoginNameAndPassword(const Vantrel::String& loginName,
                                      const Vantrel::String& password) {
    if (loginName.IsEmpty())
        ThrowBLSoft(603, u"VBLUser", u"SetLoginNameAndPassword", u"Login name cannot be empty.");
    // Checked against the new name before anything is written, so a refusal here leaves the login
    // unchanged. SetPassword checks again against the name in the part, so the new name must be in
    // place before that call.
    CheckPassword(loginName, password);
    VBLUserLoginPart& login = Login();
    login.loginName = loginName;
    login.MarkChanged();
    SetPassword(password);
}

void VBLUser::SetLoginNameAndDomain(const Vantrel::String& loginName,
                                    const Vantrel::String& domain) {
    if (loginName.IsEmpty())
        ThrowBLSoft(603, u"VBLUser", u"SetLoginNameAndPassword", u"Login name cannot be empty.");
    // SetDomain refuses an empty domain too, but only after the login name would have been
    // changed.
    if (CleanDomain(domain).IsEmpty())
        ThrowBLSoft(603, u"VBLUser", u"SetDomain", u"Domain cannot be empty.");
    VBLUserLoginPart& login = Login();
    login.loginName = loginName;
    login.MarkChanged();
    SetDomain(domain);
}
