-- The rows of XMLAPI_Project, each with every project role of its project.
CREATE VIEW XMLAPI_Proj_ProjectRole AS
SELECT
       x.Id AS Id,
       x.Name AS Name,
       x.Code AS Code,
       x.ClientBillingAllocationMethod AS ClientBillingAllocationMethod,
       x.ProjectLeaderUserId AS ProjectLeaderUserId,
       x.ClientRepUserId AS ClientRepUserId,
       x.RequireProjectLeaderApproval AS RequireProjectLeaderApproval,
       x.ClientId AS ClientId,
       r.ProjectRoleId AS ProjectRoleId
  FROM XMLAPI_Project x
  LEFT JOIN ProjectRoleMap r ON r.ProjectId = x.Id
