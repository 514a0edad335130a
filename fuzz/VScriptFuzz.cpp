// Runs any text as a script block and as a condition. A script may fail only with the
// language's own error (455); a condition never fails; neither may crash or hang.
#include "base/StringT.h"
#include "serverpages/VHTMLConditionEvaluator.h"
#include "serverpages/VHTMLException.h"
#include "serverpages/VScriptEvaluator.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>

using namespace Vantrel;
using namespace Vantrel::ServerPages;

namespace {

// Page variables in a map. Values are cut at a size that still exercises long texts: a
// script that doubles a text in every statement would otherwise only measure the memory.
class Variables : public IVScriptVariables {
public:
    bool Lookup(const char16_t* name, String& value) override {
        auto found = m_values.find(String(name).ToLower());
        if (found == m_values.end())
            return false;
        value += found->second;
        return true;
    }
    void Assign(const char16_t* name, const String& value) override {
        m_values[String(name).ToLower()] =
            value.GetLength() > maxValue ? value.Left(maxValue) : value;
    }

private:
    static constexpr unsigned int maxValue = 1 << 16;
    std::map<String, String> m_values;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const String text = Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
    Variables variables;
    variables.Assign(u"n", String(u"12.5"));
    variables.Assign(u"huge", String(u"1e300"));
    variables.Assign(u"t", String(u"a%3Db <b>"));
    try {
        VScriptEvaluator(text, variables);
    } catch (const VHTMLHardException& e) {
        if (e.GetCode() != HTML_ERROR_SCRIPT || e.GetMessage() == nullptr)
            __builtin_trap();
    }
    const String result = VHTMLConditionEvaluator(text.GetText());
    const int truth = ConditionTruth(result.GetText());
    if (truth < -1 || truth > 1)
        __builtin_trap();
    return 0;
}
