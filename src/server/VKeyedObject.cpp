#include "server/VKeyedObject.h"

VKeyedObject::~VKeyedObject() = default;

VKeyedObjectTree::~VKeyedObjectTree() {
    DeleteAll();
}

int VKeyedObjectTree::Compare(const void* key, const void* item) const {
    const auto& text = *static_cast<const Vantrel::String*>(key);
    return text.Compare(static_cast<const VKeyedObject*>(item)->GetKey());
}

void VKeyedObjectTree::DeleteItem(void* item) {
    delete static_cast<VKeyedObject*>(item);
}
