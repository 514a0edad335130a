CREATE VIEW ListOfLanguageEntries AS
SELECT c.LanguageId AS LanguageId,
       c.LanguageTextEntryId AS LanguageTextEntryId,
       l.Name AS LanguageName,
       e.Name AS LanguageTextEntryName,
       e.ParameterCount AS ParameterCount,
       c.TextValue AS TextValue
FROM LanguageContent c
JOIN Language l ON l.Id = c.LanguageId
JOIN LanguageTextEntry e ON e.Id = c.LanguageTextEntryId
