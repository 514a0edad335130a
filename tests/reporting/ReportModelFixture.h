// A user-defined report R_10001 derived from the system report 1019 that reads the virtual
// table "Utilization" (default physical table Rp_V_Utilization), with helpers that write its
// settings into the session's preferences.
#pragma once

#include "reporting/ReportDbFixture.h"

#include <string>

class ReportModelDb : public ReportDb {
protected:
    void SetUp() override {
        ReportDb::SetUp();
        if (IsSkipped())
            return;
        Sql(u"INSERT INTO Action_RpExtension (ActionId, RootActionId, ParentId, UserId, "
            u"ReportCodeName) VALUES (10001, 1019, 10001, 0, 'R_10001')");
        Sql(u"INSERT INTO RpTbSecurity (RootActionId, RoleId, Virtual_Table, Physical_Table, "
            u"Enabled) VALUES (1019, 0, 'Utilization', 'Rp_V_Utilization', 1)");
    }
    // The report's setting.
    void Setting(const std::u16string& name, const std::u16string& value) {
        session->SetPreference(Vantrel::String((u"R_10001." + name).c_str()),
                               Vantrel::String(value.c_str()));
    }
    // A listed field, shown, with its attributes.
    void Listed(int position, const std::u16string& name, int attribute = 0, int consolidate = 0,
                int format = 0, const std::u16string& formula = u"") {
        const std::u16string at = Num(position);
        Setting(u"fieldlist" + at, name);
        Setting(u"Field." + name, u"1");
        Setting(u"FieldAttr." + name, Num(attribute));
        Setting(u"FieldConsolidateAttr." + name, Num(consolidate));
        Setting(u"FieldFormat." + name, Num(format));
        Setting(u"FieldUserFormula." + name, formula);
        Setting(u"FieldHeading." + name, u"H " + name);
    }
    static std::u16string Num(int n) {
        const std::string text = std::to_string(n);
        return std::u16string(text.begin(), text.end());
    }
    static const char16_t* Type() { return u"GR"; }
};
