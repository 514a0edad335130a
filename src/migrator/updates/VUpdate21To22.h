// The upgrade from 5.7 to 5.8: after its script, the stored date texts of report filters, of
// the usage statistics and of the date-typed user-defined fields take the "DMY:" form that the
// system reads whatever the locale.
#pragma once

#include "migrator/steps/VUpdateStep.h"

class VSQLQuery;

class VUpdate21To22 : public VUpdateStep {
public:
    using VUpdateStep::VUpdateStep;
    void AfterUpdateScript() override;
    int GetExtraWork() override;

    // Rewrites the column of the table's rows that meet the condition, 512 rows a page: a text
    // read as a value of the type (TYPE_DATE or TYPE_DATETIME) under the default formats
    // becomes that value in the "DMY:" form; an empty text and "$Today" stay; any other text
    // becomes empty.
    void ConvertDateColumn(const char16_t* table, const char16_t* column,
                           const VSQLQuery* condition, int type);

private:
    // Calls the visit with (table, condition, entity + "." + field) for each date-typed
    // user-defined field.
    template <typename Visit>
    void ForEachDateField(Visit visit);
};

VMigratorBase* CreateUpdate21To22(VModuleHandle module, VLogger* log, int row);
