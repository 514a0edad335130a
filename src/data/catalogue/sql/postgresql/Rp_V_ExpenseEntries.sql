-- One row per expense line for the expense report: the line's day, the user with the
-- department of the sheet, project (its root task's name), expense type, the line's net
-- amount, its taxes and the two together in the base currency (over the line's exchange
-- value) and the sheet's approval status.
CREATE VIEW Rp_V_ExpenseEntries AS
SELECT ee.Id AS expenseentryid,
       ee.EntryDate AS expensedate,
       CAST(EXTRACT(YEAR FROM ee.EntryDate) AS INTEGER) AS year,
       CAST(EXTRACT(MONTH FROM ee.EntryDate) AS INTEGER) AS month,
       x.UserId AS userid,
       u.FirstName || COALESCE(' ' || u.LastName, '') AS username,
       x.UsersUnitId AS departmentid,
       d.Name AS departmentname,
       ee.ProjectId AS projectid,
       pt.Name AS projectname,
       et.Name AS expensetypename,
       ee.Description AS description,
       ee.NetAmount / COALESCE(NULLIF(ee.ExchangeValue, 0), 1) AS netamount,
       (COALESCE(ee.TaxAmount1, 0) + COALESCE(ee.TaxAmount2, 0) + COALESCE(ee.TaxAmount3, 0)
            + COALESCE(ee.TaxAmount4, 0) + COALESCE(ee.TaxAmount5, 0))
            / COALESCE(NULLIF(ee.ExchangeValue, 0), 1) AS taxamount,
       (ee.NetAmount + COALESCE(ee.TaxAmount1, 0) + COALESCE(ee.TaxAmount2, 0)
            + COALESCE(ee.TaxAmount3, 0) + COALESCE(ee.TaxAmount4, 0)
            + COALESCE(ee.TaxAmount5, 0)) / COALESCE(NULLIF(ee.ExchangeValue, 0), 1) AS amount,
       x.ApprovalStatus AS approvalstatus
  FROM ExpenseEntry ee
  JOIN Expense x ON x.Id = ee.ExpenseId
  JOIN UserInfo u ON u.Id = x.UserId
  JOIN ExpenseType et ON et.Id = ee.ExpenseTypeId
  LEFT JOIN Unit d ON d.Id = x.UsersUnitId
  LEFT JOIN Task pt ON pt.ProjectId = ee.ProjectId AND pt.Id = pt.RootId
