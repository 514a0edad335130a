-- Today's date and its parts, for the defaults of the year and month report options.
CREATE VIEW Rp_CurrentDate AS
SELECT date('now', 'localtime') AS today,
       CAST(strftime('%Y', 'now', 'localtime') AS INTEGER) AS year,
       CAST(strftime('%m', 'now', 'localtime') AS INTEGER) AS month,
       CAST(strftime('%d', 'now', 'localtime') AS INTEGER) AS day
