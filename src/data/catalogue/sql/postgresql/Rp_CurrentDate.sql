-- Today's date and its parts, for the defaults of the year and month report options.
CREATE VIEW Rp_CurrentDate AS
SELECT CURRENT_DATE AS today,
       CAST(EXTRACT(YEAR FROM CURRENT_DATE) AS INTEGER) AS year,
       CAST(EXTRACT(MONTH FROM CURRENT_DATE) AS INTEGER) AS month,
       CAST(EXTRACT(DAY FROM CURRENT_DATE) AS INTEGER) AS day
