// A keyed set of business objects whose key is the integer value of their Id (roles,
// activities, projects, expense types), with the adding and removing operations the project
// parts use: adding an Id already present keeps the held element, removing an absent one does
// nothing. A null Id cannot be a key (the datum's null error).
#pragma once

#include "business/base/VBLObjectSet.h"

class ISQLDatabase;

template <class T>
class VBLIdObjectSet : public VBLObjectSet<T> {
public:
    explicit VBLIdObjectSet(ISQLDatabase* database = nullptr) : m_database(database) {}
    ISQLDatabase* GetDatabase() const { return m_database; }
    void AddObject(const T& element) { this->Add(element); }
    void RemoveObject(const T& element) { this->Remove(element); }
    void Assign(const VBLIdObjectSet& other) { *this = other; }

private:
    ISQLDatabase* m_database;
};
