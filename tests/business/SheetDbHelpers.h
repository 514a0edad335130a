// Stored users for the sheet tests (approval paths: ChainPathMaker.h).
#pragma once

#include "business/BusinessTestValues.h"
#include "business/ChainPathMaker.h"
#include "business/approval/VBLApprovalPath.h"
#include "business/approval/VBLSheetApproverType.h"
#include "business/people/VBLUser.h"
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
