-- The projects of each user's clients: the projects of the client units the user belongs
-- to, and those the user represents as the client's contact.
CREATE VIEW Rp_V_GetMyClientProjects AS
SELECT u.UserId AS UserId,
       c.ProjectId AS ProjectId
  FROM UserUnit u
  JOIN ProjectClient c ON c.UnitId = u.UnitId
UNION
SELECT p.ClientUserId AS UserId,
       p.Id AS ProjectId
  FROM Project p
 WHERE p.ClientUserId IS NOT NULL
