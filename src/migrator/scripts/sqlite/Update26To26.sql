-- Fix-up of a company database of this release: it records the release's build number.
UPDATE SystemInformation SET BuildNumber = '6.7.0.8'
;
