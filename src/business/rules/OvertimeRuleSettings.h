// The stored settings of one overtime rule: name/text pairs whose names compare without
// regard to case (the first of two equal names stays), and the store that reads and replaces
// a rule's rows of OvertimeRuleSettings.
#pragma once

#include "base/VStringPairSet.h"
#include "data/VSQLDatum.h"

#include <memory>

class ISQLDatabase;

class OvertimeRuleSettingMap : public VStringPairSet {
public:
    // The stored text; false (and the empty text) when the name is absent.
    bool GetString(const Vantrel::String& name, Vantrel::String& value);
    bool Contains(const Vantrel::String& name);
    // Parses the stored text into the datum's own type (its default format); false, the
    // datum untouched, when the name is absent. An empty text gives the empty text, the open
    // bound of a DATE_MIN or DATE_MAX, or null for a nullable datum.
    bool GetDatum(const Vantrel::String& name, VSQLDatum& datum);
    // Read through a bit (true only for 1), a numeric and an integer; false, the output
    // untouched, when the name is absent.
    bool GetBool(const Vantrel::String& name, bool& value);
    bool GetDouble(const Vantrel::String& name, double& value);
    bool GetInt(const Vantrel::String& name, int& value);

    // A name already present keeps its first value.
    void SetString(const Vantrel::String& name, const Vantrel::String& value);
    void SetDatum(const Vantrel::String& name, const VSQLDatum& datum);
    void SetBool(const Vantrel::String& name, bool value);
    void SetDouble(const Vantrel::String& name, double value);
    void SetInt(const Vantrel::String& name, int value);
};

class OvertimeRuleSettingStore {
public:
    explicit OvertimeRuleSettingStore(ISQLDatabase* database) : m_database(database) {}

    // The rule's rows, in the order the database returns them.
    std::unique_ptr<OvertimeRuleSettingMap> Load(const VSQLDatum& ruleId);
    // Replaces the rule's rows with the map's pairs (in name order), in one transaction.
    void Save(const VSQLDatum& ruleId, OvertimeRuleSettingMap& map);

private:
    ISQLDatabase* m_database;
};
