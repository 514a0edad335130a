-- The rows of XMLAPI_Project, each with every client of its project (the project's own rows
-- carry the same condition columns), for listing a project's clients.
CREATE VIEW XMLAPI_Proj_ProjectClient AS
SELECT
       x.Id AS Id,
       x.Name AS Name,
       x.Code AS Code,
       x.ClientBillingAllocationMethod AS ClientBillingAllocationMethod,
       x.ProjectLeaderUserId AS ProjectLeaderUserId,
       x.ClientRepUserId AS ClientRepUserId,
       x.RequireProjectLeaderApproval AS RequireProjectLeaderApproval,
       x.ClientId AS ClientId,
       c.UnitId AS ProjClnt_ClientId,
       c.BillingPercentage AS ProjClnt_BillingPercentage,
       u.Name AS ProjClnt_ClientName
  FROM XMLAPI_Project x
  LEFT JOIN ProjectClient c ON c.ProjectId = x.Id
  LEFT JOIN Unit u ON u.Id = c.UnitId
