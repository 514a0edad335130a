/*
 * Fills a set with the notification codes in use, takes one set's codes out of another, and gives
 * a code as the reference datum a set keys it by.
 */
#include "business/configuration/VBLNotificationType.h"

namespace {

// The codes in use; 16 was never given out.
constexpr int firstCodes = 15;
constexpr int lastRegular = 25;
constexpr int otherCode = 99;

} // namespace

VSQLDatum VBLNotificationType::GetId() const {
    return VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(m_code));
}

void VBLNotificationTypeSet::AddAll() {
    // Gives 24 codes, 1 to 25 without 16 (firstCodes + 1); 99 lies outside the run and is added
    // apart.
    for (int code = 1; code <= lastRegular; ++code)
        if (code != firstCodes + 1)
            Add(VBLNotificationType(code));
    Add(VBLNotificationType(otherCode));
}

void VBLNotificationTypeSet::RemoveAll(VBLNotificationTypeSet& other) {
    for (unsigned int i = 0; i < other.GetCount(); ++i)
        Remove(other.GetKeyAt(i));
}
