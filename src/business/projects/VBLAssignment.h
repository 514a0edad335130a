// Who may work on a project or a task: a department, a user or everybody.
//
// The three kinds share VBLAssignment (its database and its type code, the value of the Type
// column of TaskUserAssignments: 0 department, 1 user, 2 everybody). In sets an assignment is
// keyed by the Id of what it holds; every everybody assignment has the key 1, so a set holds
// at most one of them, whatever database it was made on.
//
// A project lists its departments, users and everybody (VBLProjectAssignmentSet); a task keeps
// a state with each of them, 1 allowed and 0 denied (VBLTaskAssignmentSet). In a state set
// AddObject keeps the first element and state recorded for a key; SetState is the only way to
// change the state of an element already present.
#pragma once

#include "business/base/VBLObjectSet.h"
#include "business/organisation/VBLUnit.h"
#include "business/people/VBLUser.h"

class ISQLDatabase;

enum VBLAssignmentType : int {
    ASSIGN_DEPARTMENT = 0,
    ASSIGN_USER = 1,
    ASSIGN_ALL = 2,
};

// The states a task keeps with its assignments.
enum VBLAssignmentState : int {
    ASSIGNMENT_DENY = 0,
    ASSIGNMENT_ALLOW = 1,
};

class VBLAssignment {
public:
    virtual ~VBLAssignment();
    ISQLDatabase* GetDatabase() const { return m_database; }
    int GetType() const { return m_type; }

protected:
    VBLAssignment(ISQLDatabase* database, int type) : m_database(database), m_type(type) {}
    VBLAssignment(const VBLAssignment&) = default;
    VBLAssignment& operator=(const VBLAssignment&) = default;

private:
    ISQLDatabase* m_database;
    int m_type;
};

class VBLDepartmentAssignment : public VBLAssignment {
public:
    explicit VBLDepartmentAssignment(const VBLUnit& department);
    VBLDepartmentAssignment(const VBLDepartmentAssignment& other) = default;
    VBLDepartmentAssignment& operator=(const VBLDepartmentAssignment& other);
    VSQLDatum GetId() const { return m_department.GetId(); }
    VBLUnit GetDepartment() const { return m_department; }

private:
    VBLUnit m_department;
};

class VBLUserAssignment : public VBLAssignment {
public:
    explicit VBLUserAssignment(const VBLUser& user);
    VBLUserAssignment(const VBLUserAssignment& other) = default;
    VBLUserAssignment& operator=(const VBLUserAssignment& other);
    VSQLDatum GetId() const { return m_user.GetId(); }
    VBLUser GetUser() const { return m_user; }

private:
    VBLUser m_user;
};

class VBLAllAssignment : public VBLAssignment {
public:
    explicit VBLAllAssignment(ISQLDatabase* database) : VBLAssignment(database, ASSIGN_ALL) {}
    VBLAllAssignment(const VBLAllAssignment& other) = default;
    VBLAllAssignment& operator=(const VBLAllAssignment&) { return *this; }
    // The key of every everybody assignment.
    VSQLDatum GetId() const { return VSQLReference::VSQLReferenceFromValue(1); }
};

using VBLDepartmentAssignmentSet = VBLObjectSet<VBLDepartmentAssignment>;
using VBLUserAssignmentSet = VBLObjectSet<VBLUserAssignment>;
using VBLAllAssignmentSet = VBLObjectSet<VBLAllAssignment>;

// A set of assignments of one kind, each with its state.
template <class T>
class VBLAssignmentStateSet : public VBLStateObjectSet<T> {
public:
    // Adds the assignment with the state; an assignment already present keeps its element
    // and its state.
    void AddObject(const T& assignment, int state) {
        // A state left by a removed element is no longer the key's.
        if (this->Add(assignment))
            VBLStateObjectSet<T>::SetState(VBLIdKey()(assignment), state);
    }
    // Removes the element with the assignment's key, if any.
    void RemoveObject(const T& assignment) { this->Remove(assignment); }
    // The assignment with the state, replacing any element of its key.
    void SetState(const T& assignment, int state) {
        if (this->Contains(assignment))
            this->Remove(assignment);
        AddObject(assignment, state);
    }
    // The state of the element at the position in key order.
    int GetStateAt(unsigned int position) { return this->GetStateOfKey(this->GetKeyAt(position)); }
};

class VBLProjectAssignmentSet {
public:
    explicit VBLProjectAssignmentSet(ISQLDatabase* database) : m_database(database) {}
    ISQLDatabase* GetDatabase() const { return m_database; }

    VBLDepartmentAssignmentSet GetDepartmentAssignmentSet() const { return m_departments; }
    VBLUserAssignmentSet GetUserAssignmentSet() const { return m_users; }
    VBLAllAssignmentSet GetAllAssignmentSet() const { return m_all; }
    void SetDepartmentAssignmentSet(const VBLDepartmentAssignmentSet& set) { m_departments = set; }
    void SetUserAssignmentSet(const VBLUserAssignmentSet& set) { m_users = set; }
    void SetAllAssignmentSet(const VBLAllAssignmentSet& set) { m_all = set; }

private:
    ISQLDatabase* m_database;
    VBLDepartmentAssignmentSet m_departments;
    VBLUserAssignmentSet m_users;
    VBLAllAssignmentSet m_all;
};

using VBLUserStateSet = VBLAssignmentStateSet<VBLUserAssignment>;
using VBLDepartmentStateSet = VBLAssignmentStateSet<VBLDepartmentAssignment>;
using VBLAllStateSet = VBLAssignmentStateSet<VBLAllAssignment>;

class VBLTaskAssignmentSet {
public:
    explicit VBLTaskAssignmentSet(ISQLDatabase* database) : m_database(database) {}
    ISQLDatabase* GetDatabase() const { return m_database; }

    void SetUserAssignmentState(VBLUserAssignment assignment, int state) {
        m_users.SetState(assignment, state);
    }
    void SetDepartmentAssignmentState(VBLDepartmentAssignment assignment, int state) {
        m_departments.SetState(assignment, state);
    }
    void SetAllAssignmentState(VBLAllAssignment assignment, int state) {
        m_all.SetState(assignment, state);
    }
    void RemoveUserAssignment(const VBLUserAssignment& assignment) {
        m_users.RemoveObject(assignment);
    }
    void RemoveDepartmentAssignment(const VBLDepartmentAssignment& assignment) {
        m_departments.RemoveObject(assignment);
    }
    void RemoveAllAssignment(const VBLAllAssignment& assignment) { m_all.RemoveObject(assignment); }

    VBLUserStateSet GetUserAssignmentSet() const { return m_users; }
    VBLDepartmentStateSet GetDepartmentAssignmentSet() const { return m_departments; }
    VBLAllStateSet GetAllAssignmentSet() const { return m_all; }

    // Positional reading in ascending key order; 616 past the count.
    VBLUserAssignment GetUserAssignment(unsigned int i) { return m_users.GetObject(i); }
    int GetUserAssignmentState(unsigned int i) { return m_users.GetStateAt(i); }
    VBLDepartmentAssignment GetDepartmentAssignment(unsigned int i) {
        return m_departments.GetObject(i);
    }
    int GetDepartmentAssignmentState(unsigned int i) { return m_departments.GetStateAt(i); }
    VBLAllAssignment GetAllAssignment(unsigned int i) { return m_all.GetObject(i); }
    int GetAllAssignmentState(unsigned int i) { return m_all.GetStateAt(i); }
    unsigned int GetUserCount() { return m_users.GetCount(); }
    unsigned int GetDepartmentCount() { return m_departments.GetCount(); }
    unsigned int GetAllCount() { return m_all.GetCount(); }

private:
    ISQLDatabase* m_database;
    VBLUserStateSet m_users;
    VBLDepartmentStateSet m_departments;
    VBLAllStateSet m_all;
};
