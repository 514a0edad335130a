-- The key mappings of the integration applications, as the XML API searches them.
CREATE VIEW XMLAPI_ObjectKeyMapping AS
SELECT ApplicationName AS ApplicationName,
       ApplicationKey AS ApplicationKey,
       ObjectType AS ObjectType,
       ZVNObjectKey AS ZVNObjectKey,
       ApplicationObjectKey AS ApplicationObjectKey
  FROM ObjectKeyMapping
