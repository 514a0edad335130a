/*
 * The rigid copy is built directly inside the new heap datum.
 */
#include "data/VDatumArray.h"

unsigned int VDatumArray::AddDatumCopy(const VSQLDatum& datum) {
    return Add(new VSQLDatum(VSQLDatum::VSQLDatumRigidCopy(datum)));
}
