// A stored approval path of a sheet kind whose nodes follow one another (OR links), made in
// one call by the sheet tests.
#pragma once

#include "business/BusinessTestValues.h"
#include "business/approval/VBLApprovalPath.h"

#include <memory>
#include <vector>

// The path of the kind's class Path, named, with a node per approver type Id in order.
template <class Path>
VSQLDatum MakeChainPath(ISQLDatabase* database, const char16_t* name,
                        const std::vector<VSQLDatum>& types) {
    Path path(database, NullRef());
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
