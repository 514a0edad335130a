-- The rows of XMLAPI_Project, each with every expense type its project allows.
CREATE VIEW XMLAPI_Proj_AllowedExpenseType AS
SELECT
       x.Id AS Id,
       x.Name AS Name,
       x.Code AS Code,
       x.ClientBillingAllocationMethod AS ClientBillingAllocationMethod,
       x.ProjectLeaderUserId AS ProjectLeaderUserId,
       x.ClientRepUserId AS ClientRepUserId,
       x.RequireProjectLeaderApproval AS RequireProjectLeaderApproval,
       x.ClientId AS ClientId,
       e.ExpenseTypeId AS AllowedExpenseTypeId
  FROM XMLAPI_Project x
  LEFT JOIN TaskExpenseAllowed e ON e.ProjectId = x.Id
