-- The lines of approved expense sheets as the QuickBooks upload sends them: sheet, employee and
-- employee type, project (its root task's name), client, expense type, and the line's net
-- amount with its taxes in the base currency (over the line's exchange value), for
-- cost-allocation projects times the client's billing percentage. ExportedOn is the last upload
-- that sent the sheet.
CREATE VIEW QuickBooks_ExpenseExport AS
SELECT ee.Id AS ExpenseEntryId,
       x.Id AS ExpenseId,
       x.Description AS Description,
       x.ExpenseDate AS ExpenseDate,
       ee.ProjectId AS ProjectId,
       pt.Name AS ProjectName,
       ee.ClientId AS ClientId,
       cu.Name AS ClientName,
       ee.Description AS LineDescription,
       (ee.NetAmount + COALESCE(ee.TaxAmount1, 0) + COALESCE(ee.TaxAmount2, 0)
            + COALESCE(ee.TaxAmount3, 0) + COALESCE(ee.TaxAmount4, 0)
            + COALESCE(ee.TaxAmount5, 0)) / COALESCE(NULLIF(ee.ExchangeValue, 0), 1)
           * CASE WHEN p.ClientBillingAllocationMethod = 3
                  THEN COALESCE(pc.BillingPercentage, 100) / 100 ELSE 1 END AS LineAmount,
       et.Name AS ExpenseCode,
       ee.EntryDate AS EntryDate,
       x.Paid AS Paid,
       (SELECT MAX(s.ExportedOn) FROM QuickBooks_ExportStatus s
         WHERE s.ExpenseId = x.Id) AS ExportedOn,
       u.FirstName AS FirstName,
       u.LastName AS LastName,
       c.EmployeeTypeId AS EmployeeTypeId
  FROM ExpenseEntry ee
  JOIN Expense x ON x.Id = ee.ExpenseId
  JOIN UserInfo u ON u.Id = x.UserId
  JOIN ExpenseType et ON et.Id = ee.ExpenseTypeId
  LEFT JOIN Project p ON p.Id = ee.ProjectId
  LEFT JOIN Task pt ON pt.ProjectId = ee.ProjectId AND pt.Id = pt.RootId
  LEFT JOIN Unit cu ON cu.Id = ee.ClientId
  LEFT JOIN ProjectClient pc ON pc.ProjectId = ee.ProjectId AND pc.UnitId = ee.ClientId
  LEFT JOIN TimesheetUserConfig c ON c.UserId = x.UserId
 WHERE x.ApprovalStatus = 2
