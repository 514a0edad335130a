#include "base/VStringArray.h"

#include <memory>

unsigned int VStringArray::AddStringCopy(const Vantrel::String& string) {
    auto copy = std::make_unique<Vantrel::String>(string);
    const unsigned int index = Add(copy.get());
    copy.release();
    return index;
}
