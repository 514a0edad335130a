// A named visual theme with its named settings (tables Themes and ThemeSettings), created and
// edited by the theme administration page. A save writes the theme's row and rewrites all of
// its settings together.
#pragma once

#include "base/VStringPairSet.h"
#include "business/base/VBLObject.h"

class VBLTheme : public VBLObject {
public:
    // A new theme: no name, no settings, to be stored by the next save.
    explicit VBLTheme(ISQLDatabase* database);
    // A stored theme, loaded with its settings on first use.
    VBLTheme(ISQLDatabase* database, const VSQLDatum& id);
    VBLTheme(const VBLTheme& other);
    VBLTheme& operator=(const VBLTheme& other);

    Vantrel::String GetName();
    void SetName(const Vantrel::String& name);
    // The value of the setting, empty when the theme has none of that name.
    Vantrel::String GetSetting(const Vantrel::String& name);
    // Replaces the setting of that name.
    void SetSetting(const Vantrel::String& name, const Vantrel::String& value);
    // The settings, in name order.
    void GetSettings(VStringPairSet& settings);

protected:
    void ReadRow(const Row& row) override;
    void SaveParts() override;

private:
    VStringPairSet m_settings;
};
