#include "data/sources/VDSException.h"

namespace Vantrel::Database {

bool VDSException::IsSoft() const {
    return dynamic_cast<const VSoftException*>(this) != nullptr;
}

void ThrowWithStatement(const VDSException& failure, const Vantrel::String& text) {
    Vantrel::String message = failure.GetMessage();
    message += u"\n - Statement follows:\n ";
    message += text;
    Vantrel::String details = failure.GetDetails();
    uint16_t code = static_cast<uint16_t>(failure.GetCode());
    if (failure.IsSoft())
        throw VDSSoftException(code, message.GetText(), details.GetText());
    throw VDSHardException(code, message.GetText(), details.GetText());
}

void ThrowUnhandled(const Vantrel::String& text) {
    Vantrel::String message(u"[Unhandled exception thrown from database driver] (possibly a "
                            u"crash in the driver)");
    message += u"\n - Statement follows:\n ";
    message += text;
    throw VDSHardException(DS_UNHANDLED, message.GetText(), u"");
}

void ThrowDeadlock() {
    throw VDSSoftException(DS_DEADLOCK, DEADLOCK_MESSAGE, u"");
}

} // namespace Vantrel::Database
