-- The demonstration company: its people, projects and a few months of sheets, with every date
-- a rolling-date macro counted from the week the sample is loaded.
INSERT INTO SystemRPType (EffectiveDate,ReportPeriodTypeId,ReportPeriodOffset,PeriodCorrectionType) VALUES (#!DT  -400 #,1,0,0)
;
