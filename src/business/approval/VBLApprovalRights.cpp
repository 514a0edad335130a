/*
 * Looks up, prunes and fills the keyed sets that carry the outcome of an approver search. Lookups
 * go through Find, whose null for an absent key the GetObject methods turn into a throw, so
 * callers either test for the key first or accept the throw. A search result gathers grants to
 * people through GrantLine and approvals without a person through ApproveBySystem; Clear resets
 * both.
 */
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
    // Walks downwards because a removal shifts the later positions; walking up would skip the
    // element after each removed one.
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

void VBLApproverSearchResult::Clear() {
    approvers.RemoveAll();
    lineApprovers.RemoveAll();
    automaticLines.RemoveAll();
    automaticApproval = 0;
    automaticRights.Clear();
    reason = Vantrel::String();
}

void VBLApproverSearchResult::ApproveBySystem(uint32_t rights, VBLApprovableLineSet& linesSought,
                                              VBLApprovableLineSet& linesWanted,
                                              const char16_t* why) {
    automaticApproval = 1;
    reason = Vantrel::String(why);
    automaticRights.Add(rights);
    for (unsigned int i = 0; i < linesSought.GetCount(); ++i)
        if (linesWanted.Contains(linesSought.GetLineAt(i)))
            automaticLines.Add(linesSought.GetLineAt(i));
}

void VBLApproverSearchResult::GrantLine(const VBLUser& user, VBLApprovableLine* line,
                                        const VBLLineAccessMask& rights, bool merge) {
    // GetObject throws for a user without a record, so the record goes in first. The set holds a
    // copy, hence the reference fetched below: changes through it stay in the result.
    if (!lineApprovers.ContainsUser(user))
        lineApprovers.Add(VBLApproverLineRights(user));
    VBLLineRightsSet& lines = lineApprovers.GetObject(user).lines;
    if (VBLLineRights* held = lines.Find(line->GetUniqueKey())) {
        if (merge)
            held->rights.Add(rights);
        return;
    }
    lines.Add(VBLLineRights{line, rights});
}
