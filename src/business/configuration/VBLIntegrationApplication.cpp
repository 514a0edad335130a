#include "business/configuration/VBLIntegrationApplication.h"

#include "base/Base64.h"
#include "base/VBuffer.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/configuration/VBLSecretBox.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

namespace {

const VBLObjectDescription kind{u"VBLIntegrationApplication", u"IntegrationApplication",
                                u"Object is null.", true};

// The older stored form: a block of a length byte and 50 bytes, then the 20 key bytes.
constexpr unsigned int blockSize = 51;
constexpr unsigned int keySize = 20;

VSQLDatum IdOfName(ISQLDatabase* database, const Vantrel::String& name) {
    VSQLRowSet rows(database, u"IntegrationApplication");
    rows.Select(WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(name)), nullptr, 0, 1);
    if (rows.GetRowCount() == 0)
        return VSQLSequence(SQL_NULLABLE);
    return rows.GetRow(0).GetField(u"Id");
}

} // namespace

VBLIntegrationApplication::VBLIntegrationApplication(ISQLDatabase* database)
    : VBLObject(kind, database) {}

VBLIntegrationApplication::VBLIntegrationApplication(ISQLDatabase* database, const VSQLDatum& id)
    : VBLObject(kind, database, id) {}

VBLIntegrationApplication::VBLIntegrationApplication(ISQLDatabase* database,
                                                     const Vantrel::String& name)
    : VBLObject(kind, database, IdOfName(database, name)) {
    if (IsNull())
        SetName(name);
    else
        Load();
}

Vantrel::String VBLIntegrationApplication::ReadScrambledPassword(const Vantrel::String& stored) {
    const VBuffer bytes = Vantrel::Base64Decode(Vantrel::WideToUtf8(stored));
    if (bytes.GetSize() != blockSize + keySize)
        return Vantrel::String();
    const unsigned char* block = bytes.GetData();
    const unsigned char* key = block + blockSize;
    // A length beyond the block is damage: the password stops at the block's end.
    unsigned int length = static_cast<unsigned char>(block[0] ^ key[0]);
    if (length > blockSize - 1)
        length = blockSize - 1;
    Vantrel::NarrowString text;
    for (unsigned int i = 1; i <= length; ++i)
        text.AppendChar(static_cast<char>(block[i] ^ key[i % keySize]));
    return Vantrel::AnsiToWide(text);
}

void VBLIntegrationApplication::SetDefaults(Row& row) {
    VBLObject::SetDefaults(row);
    m_password.Clear();
    m_passwordSealedAway = false;
}

void VBLIntegrationApplication::ReadRow(const Row& row) {
    if (IsNull())
        return;
    const Vantrel::String stored = row.GetField(u"Password").Format();
    m_passwordSealedAway = false;
    if (!VBLSecretBox::IsSealed(stored))
        m_password = ReadScrambledPassword(stored);
    else if (!VBLSecretBox::Open(stored, m_password))
        m_passwordSealedAway = true;
}

void VBLIntegrationApplication::WriteRow(Row& row) {
    // Sealed afresh at every save that writes the row, so a stored text never repeats.
    if (IsDirty() && !m_passwordSealedAway)
        row.GetField(u"Password").SetValue(VBLSecretBox::Seal(m_password));
}

Vantrel::String VBLIntegrationApplication::GetName() {
    return Field(u"Name").Format();
}

void VBLIntegrationApplication::SetName(const Vantrel::String& name) {
    SetField(u"Name", VSQLChar::VSQLCharFromValue(name));
}

Vantrel::String VBLIntegrationApplication::GetPassword() {
    Load();
    if (m_passwordSealedAway)
        throw VBLObjectHardException(
            VBLErrorCode::CHANGE_REFUSED,
            VBLMessage(u"VBLIntegrationApplication", u"GetPassword",
                       u"The password cannot be opened with the secret key.")
                .GetText());
    return m_password;
}

void VBLIntegrationApplication::SetPassword(const Vantrel::String& password) {
    Load();
    if (password.GetLength() > MaxPasswordLength)
        throw VBLObjectSoftException(VBLErrorCode::INVALID_ARGUMENT, u"Password too long");
    m_password = password;
    m_passwordSealedAway = false;
    MarkDirty();
}

int VBLIntegrationApplication::GetStatus() {
    return Field(u"Status").ValueInt();
}

void VBLIntegrationApplication::SetStatus(int status) {
    SetField(u"Status", VSQLInt::VSQLIntFromValue(status));
}

void VBLIntegrationApplication::Decide(ISQLDatabase& database, const VSQLDatum& id, int status) {
    VSQLRowSet applications(&database, u"IntegrationApplication");
    applications.Select(WhereEqual(u"Id", id), nullptr, 0, 1);
    if (applications.GetRowCount() == 0)
        throw VBLObjectSoftException(VBLErrorCode::RECORD_MISSING,
                                     u"VBLIntegrationApplication::Load - Record does not "
                                     u"exist.");
    applications.GetRow(0).GetField(u"Status") = static_cast<int32_t>(status);
    applications.Update();
}
