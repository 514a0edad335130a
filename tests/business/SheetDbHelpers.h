// Stored users and approval paths for the sheet tests.
#pragma once

#include "business/BusinessTestValues.h"
#include "business/VBLUser.h"
#include "business/approval/VBLApprovalPath.h"
#include "business/approval/VBLSheetApproverType.h"
#include "data/Row.h"
#include "data/VSQLRowSet.h"

#include <memory>
#include <vector>

// A stored user of that last name; its Id.
inline uint32_t InsertUser(ISQLDatabase* db, const char16_t* lastName) {
    VSQLRowSet rows(db, u"UserInfo");
    Row& row = *rows.AddRow();
    VBLUser(db).FillRowDefaults(row);
    row.GetField(u"LastName").SetValue(lastName);
    rows.Insert(1);
    return row.GetField(u"Id").Value();
}

// A stored path of the kind (Path) with one node per approver type, each linked to the next;
// its Id.
template <class Path>
VSQLDatum SaveChainPath(ISQLDatabase* db, const char16_t* name,
                        const std::vector<VSQLDatum>& types) {
    Path path(db, VSQLReference(SQL_NULLABLE));
    path.SetName(name);
    std::vector<std::unique_ptr<VBLSheetApproverType>> held;
    VBLApprovalPathNodeSet nodes;
    for (unsigned int i = 0; i < types.size(); ++i) {
        held.push_back(path.CreateNodeApproverType(types[i]));
        nodes.Add(
            VBLKeyedEntry(VSQLInt::VSQLIntFromValue(static_cast<int>(i) + 1), held.back().get()));
    }
    VBLApprovalPathLinkSet links;
    for (unsigned int i = 1; i < types.size(); ++i)
        links.Add(MakePathLink(static_cast<int>(i), nodes.Find(static_cast<int>(i)),
                               nodes.Find(static_cast<int>(i) + 1), 0));
    path.SetApprovalPathNodeSet(nodes, links);
    path.Save();
    return path.GetId();
}
