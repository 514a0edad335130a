-- The users each supervisor supervises.
CREATE VIEW Rp_V_GetMyUsers AS
SELECT DISTINCT h.UserId AS UserId,
       h.SupervisorId AS SupervisorId
  FROM UserHierarchy h
