/*
 * Keeps a business object in step with one row of its table. The row lives in a row set created on
 * first use; Load fills it, GetRow, Field and SetField go through Load, and Save writes it back
 * when m_dirty is set. A null id stands for an object not yet stored: Load then makes a default
 * row, and Save inserts instead of updating. Save and Delete work inside a VBLTransaction, and the
 * empty methods are steps for derived classes to fill in.
 */
#include "business/base/VBLObject.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/sources/VDSException.h"

namespace {

VSQLDatum NullId() {
    return VSQLDatum::VSQLDatumOfType(TYPE_SEQUENCE | SQL_NULLABLE);
}

} // namespace

// Keeps the description's address, so the description must outlive the object.
VBLObject::VBLObject(const VBLObjectDescription& description, ISQLDatabase* database)
    : m_description(&description), m_database(database), m_id(NullId()) {}

VBLObject::VBLObject(const VBLObjectDescription& description, ISQLDatabase* database,
                     const VSQLDatum& id)
    : VBLObject(description, database) {
    SetId(id);
}

VBLObject::VBLObject(const VBLObject& other)
    : m_description(other.m_description), m_database(other.m_database), m_id(other.m_id),
      m_loaded(other.m_loaded), m_dirty(other.m_dirty) {
    if (other.HasRow())
        Rows().Assign(*other.m_rows);
}

VBLObject& VBLObject::operator=(const VBLObject& other) {
    if (this == &other)
        return *this;
    // A row set is bound to its database and table when created, so one made for another pair is
    // dropped and Rows makes a new one.
    if (m_database != other.m_database || m_description != other.m_description) {
        m_rows.reset();
        m_database = other.m_database;
        m_description = other.m_description;
    }
    if (other.HasRow())
        Rows().Assign(*other.m_rows);
    else if (m_rows)
        m_rows->RemoveAllRows();
    m_id = other.m_id;
    m_loaded = other.m_loaded;
    m_dirty = other.m_dirty;
    return *this;
}

VBLObject::~VBLObject() {
    VBLTransaction::Forget(*this);
}

void VBLObject::SetId(const VSQLDatum& id) {
    if (id.IsNull())
        m_id.Null();
    else
        m_id.SetValue(id.Value());
    if (HasRow())
        m_rows->GetRow(0).GetField(u"Id") = m_id;
}

VSQLRowSet& VBLObject::Rows() {
    if (!m_rows)
        m_rows = std::make_unique<VSQLRowSet>(m_database, m_description->table);
    return *m_rows;
}

void VBLObject::Load() {
    if (m_loaded)
        return;
    VSQLRowSet& rows = Rows();
    rows.RemoveAllRows();
    if (IsNull()) {
        Row& row = *rows.AddRow();
        SetDefaults(row);
    } else {
        rows.Select(WhereEqual(u"Id", m_id));
        if (rows.GetRowCount() == 0)
            Fail(VBLErrorCode::RECORD_MISSING, m_description->loadMethod,
                 u"Record does not exist.");
    }
    // m_loaded is still 0 here, so ReadRow must use the row it is given; calling GetRow or Field
    // would enter Load again.
    ReadRow(rows.GetRow(0));
    m_loaded = 1;
}

void VBLObject::Save() {
    Load();
    Row& row = m_rows->GetRow(0);
    // WriteRow comes before the test of m_dirty, so a change it marks is saved too. With m_dirty
    // at 0 nothing is written, not even for a null id.
    WriteRow(row);
    if (!m_dirty)
        return;
    VBLTransaction action(m_database);
    VBLTransaction::Record(*this);
    try {
        if (IsNull()) {
            PrepareInsert(row);
            m_rows->Insert(1);
            SetId(row.GetField(u"Id"));
        } else {
            DoUpdate();
        }
    } catch (const Vantrel::Database::VDSSoftException& e) {
        // Only a refused key is the user's to correct; a deadlock or a lost connection passes
        // on as it is.
        if (!m_description->uniqueKeys || e.GetCode() != Vantrel::Database::DS_INTEGRITY)
            throw;
        Fail(VBLErrorCode::ALREADY_EXISTS, m_description->saveMethod, u"Record already exists.");
    }
    // The parts come after the row, when a new object has its id, and before Commit, so a failure
    // among them leaves without committing.
    SaveParts();
    m_dirty = 0;
    action.Commit();
}

void VBLObject::Delete() {
    if (IsNull())
        Fail(VBLErrorCode::NULL_OBJECT, u"Delete", m_description->deleteNullText);
    VBLTransaction action(m_database);
    VBLTransaction::Record(*this);
    // Dependents go while m_id still names the row. Afterwards the id is null, so a later Save
    // with m_dirty set inserts a new row.
    DeleteDependents();
    m_database->DeleteWhere(m_description->table, WhereEqual(u"Id", m_id));
    SetId(NullId());
    action.Commit();
}

void VBLObject::DoUpdate() {
    Rows().Update();
}

void VBLObject::UpdateRow() {
    DoUpdate();
}

void VBLObject::ForgetId() {
    SetId(NullId());
}

// The function holds a bare pointer to the object and must not run after the object is gone. It
// restores the id and the flags, not changed field values; a row loaded since the capture is
// dropped so that the next Load fetches it again.
std::function<void()> VBLObject::CaptureState() {
    return [this, id = m_id, loaded = m_loaded, dirty = m_dirty] {
        SetId(id);
        m_dirty = dirty;
        if (!loaded && m_loaded && m_rows)
            m_rows->RemoveAllRows();
        m_loaded = loaded;
    };
}

void VBLObject::SetDefaults(Row& row) {
    for (int f = 0; f < row.GetFieldCount(); ++f) {
        VSQLDatum& datum = row.GetFieldAt(f);
        // A field that already has a value, or that may be null, is left as it is.
        if (!datum.IsNull() || datum.IsNullable())
            continue;
        switch (datum.GetType()) {
        case TYPE_REFERENCE:
        case TYPE_ENUM:
        case TYPE_INT:
        case TYPE_ELAPSEDTIME:
            datum.SetValue(0u);
            break;
        case TYPE_REAL:
            datum.SetReal(0.0);
            break;
        case TYPE_NUMERIC:
        case TYPE_MONEY:
            datum.SetValue(sql_numeric(0.0));
            break;
        case TYPE_CHAR:
        case TYPE_VARCHAR:
        case TYPE_TEXT:
            datum.SetValue(u"");
            break;
        case TYPE_BIT:
            datum.SetBit(0);
            break;
        default: // the key, and dates and times, which the object sets itself
            break;
        }
    }
}

void VBLObject::ReadRow(const Row&) {}
void VBLObject::WriteRow(Row&) {}
void VBLObject::PrepareInsert(Row&) {}
void VBLObject::SaveParts() {}
void VBLObject::DeleteDependents() {}

Row& VBLObject::GetRow() {
    Load();
    return m_rows->GetRow(0);
}

// Marks the new row as loaded without a Select or ReadRow, so filling the other fields is left to
// the caller.
Row& VBLObject::AdoptLoadedRow() {
    VSQLRowSet& rows = Rows();
    rows.RemoveAllRows();
    Row& row = *rows.AddRow();
    row.GetField(u"Id") = m_id;
    m_loaded = 1;
    m_dirty = 0;
    return row;
}

const VSQLDatum& VBLObject::Field(const char16_t* name) {
    return GetRow().GetField(name);
}

void AssignConverted(VSQLDatum& field, const VSQLDatum& value) {
    if (value.IsNull())
        field.Null();
    else if (value.GetType() == field.GetType())
        field = value;
    else
        field.Assign(value);
}

// Marks the object as changed even when the value is the same; writing through GetRow does not
// mark it.
void VBLObject::SetField(const char16_t* name, const VSQLDatum& value) {
    AssignConverted(GetRow().GetField(name), value);
    m_dirty = 1;
}

void VBLObject::Fail(uint16_t code, const char16_t* method, const char16_t* text) const {
    ThrowBLSoft(code, m_description->className, method, text);
}
