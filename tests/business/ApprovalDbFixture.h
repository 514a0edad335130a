// The live-database fixture of the approval tests: users, approver types, paths and test
// sheets made in a few words.
#pragma once

#include "business/ApprovalTestSheet.h"
#include "business/BusinessDbFixture.h"
#include "business/BusinessTestValues.h"
#include "business/RefusalCheck.h"
#include "data/VSQLSortOrder.h"

#include <tuple>
#include <utility>
#include <vector>

class ApprovalDb : public BusinessDb {
protected:
    // A stored user (a UserInfo row of that last name).
    VBLUser MakeUser(const char16_t* lastName, ISQLDatabase* on = nullptr) {
        ISQLDatabase* database = on ? on : db;
        VSQLRowSet rows(database, u"UserInfo");
        Row& row = *rows.AddRow();
        VBLUser(database).FillRowDefaults(row);
        row.GetField(u"LastName").SetValue(lastName);
        rows.Insert(1);
        return VBLUser(database, row.GetField(u"Id"));
    }
    // A stored approver type; returns its Id.
    VSQLDatum MakeType(int role, const char16_t* name, const VBLUser* user = nullptr) {
        VBLApproverType type(db, NullRef());
        type.SetName(name);
        type.SetApproverRole(role);
        if (user)
            type.SetUser(*user);
        type.SaveApproverType();
        return type.GetId();
    }
    // A stored path of the nodes (NodeId, approver type) and links (from, to, AndOr).
    VSQLDatum MakePath(const std::vector<std::pair<int, VSQLDatum>>& nodes,
                       const std::vector<std::tuple<int, int, int>>& links) {
        TestPath path(db, NullRef());
        path.SetName(u"Test path");
        std::vector<std::unique_ptr<VBLSheetApproverType>> types;
        VBLApprovalPathNodeSet nodeSet;
        for (const auto& [nodeId, typeId] : nodes) {
            types.push_back(path.CreateNodeApproverType(typeId));
            nodeSet.Add(VBLKeyedEntry(VSQLInt::VSQLIntFromValue(nodeId), types.back().get()));
        }
        VBLApprovalPathLinkSet linkSet;
        int id = 1;
        for (const auto& [from, to, andOr] : links)
            linkSet.Add(MakePathLink(id++, nodeSet.Find(from), nodeSet.Find(to), andOr));
        path.SetApprovalPathNodeSet(nodeSet, linkSet);
        path.Save();
        return path.GetId();
    }
    // A stored timesheet period of the owner with the status; returns its Id.
    VSQLDatum MakePeriod(const VBLUser& owner, int status = 0) {
        VSQLRowSet rows(db, u"ReportPeriod");
        Row& row = *rows.AddRow();
        VBLUser(db).FillRowDefaults(row);
        row.GetField(u"UserId").Assign(owner.GetId());
        row.GetField(u"StartDate").Assign(D(2026, 3, 9));
        row.GetField(u"EndDate").Assign(D(2026, 3, 15));
        row.GetField(u"DueDate").Assign(D(2026, 3, 16));
        row.GetField(u"ApprovalStatus").SetValue(static_cast<uint32_t>(status));
        rows.Insert(1);
        return row.GetField(u"Id");
    }
    // Now, by the business clock, moved on by seconds each time so entries have an order.
    VSQLDatum Now() {
        clock.Advance(0, 60);
        return VSQLDateTime::VSQLDateTimeFromValue(VBLClock::Now());
    }
    // The count of rows of the table matching "column = value" (and the extra condition).
    int Rows(const char16_t* table, const char16_t* column, const VSQLDatum& value) {
        const VSQLQuery condition = WhereEqual(column, value);
        return CountRows(table, &condition);
    }
    // The actions of the sheet's stored history, oldest first, as text "1 2 -1 ...".
    std::string Actions(const VSQLDatum& sheetId) {
        VSQLRowSet rows(proxies[1].get(), u"TSHistory");
        VSQLSortOrder order;
        order.Add(VSQLSortField(u"Id"));
        rows.Select(WhereEqual(u"ReportPeriodId", sheetId), &order);
        std::string text;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            if (!text.empty())
                text += ' ';
            text += std::to_string(rows.GetRow(i).GetField(u"Action").ValueInt());
        }
        return text;
    }
    // The stored status of the period.
    int StoredStatus(const VSQLDatum& sheetId) {
        VSQLRowSet rows(proxies[1].get(), u"ReportPeriod");
        rows.Select(WhereEqual(u"Id", sheetId));
        return rows.GetRow(0).GetField(u"ApprovalStatus").ValueInt();
    }
    VBLModifyingUser As(const VBLUser& user) { return VBLModifyingUser(user); }
};
