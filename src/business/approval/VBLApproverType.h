// Approver types: who approves at one step of an approval path, and with which permissions
// (a row of ApproverType). A path node holds its type as a VBLSheetApproverType of the path's
// sheet kind, whose FindApprovers turns the type's role into users.
#pragma once

#include "business/base/VBLObject.h"
#include "business/people/VBLUser.h"

#include <vector>

class VBLApproverType : public VBLObject {
public:
    // Whom a type stands for.
    enum Role : int {
        SYSTEM = 0,
        PROJECT_LEADER = 1,
        CLIENT_REP = 2,
        SUPERVISOR = 3,
        NAMED_USER = 4,
    };

    // A new type (null Id) or a stored one; nothing is read until used.
    VBLApproverType(ISQLDatabase* database, const VSQLDatum& id);
    VBLApproverType(const VBLApproverType& other);
    VBLApproverType& operator=(const VBLApproverType& other);

    // Writes the type's row (insert or update) when it changed; 601 "VBLApproverType::
    // SaveApproverType - Record already exists." for a refused row.
    void SaveApproverType();

    Vantrel::String GetName();
    Vantrel::String GetDescription();
    int GetApproverRole();
    bool GetDisabled();
    bool GetOverridePermissions();
    // The named user of role 4 (a user without Id for the other roles).
    VBLUser GetUser();

    void SetName(const Vantrel::String& name);
    void SetDescription(const Vantrel::String& description);
    void SetApproverRole(int role);
    void SetDisabled(bool disabled);
    void SetOverridePermissions(bool overridePermissions);
    void SetUser(const VBLUser& user);

    // The first type with role 0 the database returns (disabled or not), not loaded yet;
    // VBLObjectHardException 600 "VBLApproverType::GetSystemApproverType - System approver
    // type does not exist." when there is none.
    static VBLApproverType GetSystemApproverType(ISQLDatabase* database);
    // The Ids of every stored type, disabled or not, in the order the database returns them.
    static std::vector<VSQLDatum> AllIds(ISQLDatabase* database);

    // Whether a node of any approval path names this stored type (false for a new type).
    bool IsNamedByAPath();

    // The loaded row (the permission sets read their bit columns from it).
    const Row& GetTypeRow() { return GetRow(); }

protected:
    void SetDefaults(Row& row) override;
};
