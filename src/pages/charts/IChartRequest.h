// What the chart and status images need of the request that asks for them.
#pragma once

#include "base/StringT.h"

#include <cstddef>
#include <cstdint>

class ISQLDatabase;
class VFormatProvider;

class IChartRequest {
public:
    virtual ~IChartRequest() = default;
    // The posted field's first value; null when the request lacks the field.
    virtual const Vantrel::String* GetField(const char16_t* name) const = 0;
    // The request's company database.
    virtual ISQLDatabase* GetDatabase() const = 0;
    // The signed-in user's formats, for the values of a chart's condition.
    virtual const VFormatProvider& GetFormatProvider() const = 0;
    // Which rows of the dashboard table the asking user may see: false when none; otherwise
    // condition is what they must meet besides the request's own, empty when all may be drawn.
    virtual bool LimitRows(const Vantrel::String& table, Vantrel::String& condition) const {
        (void)table;
        condition = Vantrel::String();
        return true;
    }
    // Writes the whole answer.
    virtual void WriteAnswer(const char* contentType, const uint8_t* bytes, size_t size) = 0;
};
