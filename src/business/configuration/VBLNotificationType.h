// The notification types a user receives, as integer codes: 1 to 15, 17 to 25 and 99 (there
// is no 16). The user fills the set from its settings and writes it back; the user pages, the
// notification batch and the API work on it directly.
#pragma once

#include "business/base/VBLObjectSet.h"

class VBLNotificationType {
public:
    explicit VBLNotificationType(int code) : m_code(code) {}
    int GetCode() const { return m_code; }
    // The code as a reference datum (the set's key).
    VSQLDatum GetId() const;

private:
    int m_code;
};

// Codes in ascending order by position.
class VBLNotificationTypeSet : public VBLObjectSet<VBLNotificationType> {
public:
    using VBLObjectSet<VBLNotificationType>::RemoveAll;

    // Adds every code in use (25 codes).
    void AddAll();
    // Removes every code the other set holds.
    void RemoveAll(VBLNotificationTypeSet& other);
};
