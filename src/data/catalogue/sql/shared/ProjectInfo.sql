-- One row per project, with the name, code and description kept in its root task.
CREATE VIEW ProjectInfo AS
SELECT p.Id AS Id,
       t.Name AS Name,
       COALESCE(t.TaskCode, '') AS Code,
       COALESCE(t.Description, '') AS Description
  FROM Project p
  JOIN Task t ON t.ProjectId = p.Id AND t.ParentId IS NULL
