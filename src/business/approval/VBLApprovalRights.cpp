#include "business/approval/VBLApprovalRights.h"

VBLApprovableLine* VBLApprovableLineSet::GetObject(const VBLApprovableLine* line) {
    VBLApprovableLine** held = Find(line->GetUniqueKey());
    if (!held)
        ThrowObjectSetOutOfRange(true);
    return *held;
}

void VBLApprovableLineSet::RemoveAll(VBLApprovableLineSet& other) {
    for (unsigned int i = 0; i < other.GetCount(); ++i)
        Remove(other.GetKeyAt(i));
}

void VBLLineRightsSet::RetainLines(VBLApprovableLineSet& lines) {
    for (unsigned int i = GetCount(); i-- > 0;) {
        const int key = GetKeyAt(i);
        if (!lines.VBLObjectSet::Contains(key))
            Remove(key);
    }
}

VBLApproverRights& VBLApproverRightsSet::GetObject(const VBLUser& user) {
    VBLApproverRights* held = Find(KeyOfUser(user));
    if (!held)
        ThrowObjectSetOutOfRange(true);
    return *held;
}

VBLApproverLineRights& VBLApproverLineRightsSet::GetObject(const VBLUser& user) {
    VBLApproverLineRights* held = Find(VBLApproverRightsSet::KeyOfUser(user));
    if (!held)
        ThrowObjectSetOutOfRange(true);
    return *held;
}

void VBLUserIdSet::RemoveAll(VBLUserIdSet& other) {
    for (unsigned int i = 0; i < other.GetCount(); ++i)
        Remove(other.GetKeyAt(i));
}
