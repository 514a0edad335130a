/*
 * Modules stay in a vector in the order they were added, and a lookup walks it from the front to
 * the first matching name.
 */
#include "app/VPageModuleRegistry.h"

using Vantrel::String;

VPageModuleRegistry& VPageModuleRegistry::Get() {
    static VPageModuleRegistry registry;
    return registry;
}

void VPageModuleRegistry::Add(const String& name, Use use, Handler handler) {
    m_modules.push_back(Module{name, use, std::move(handler)});
}

void VPageModuleRegistry::Clear() {
    m_modules.clear();
    // The services' functions are empty afterwards, so calling one throws std::bad_function_call
    // until they are set again.
    m_road = RoadServices();
}

const VPageModuleRegistry::Module* VPageModuleRegistry::Find(const String& name) const {
    for (const Module& module : m_modules)
        if (name.CompareIgnoringCase(module.name) == 0)
            return &module;
    return nullptr;
}

bool VPageModuleRegistry::IsReading(const String& name) const {
    const Module* module = Find(name);
    return module && module->use == Use::Reads;
}
