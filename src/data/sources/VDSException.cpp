/*
 * Builds data source errors that carry the failing SQL text behind a fixed mark, and cuts that
 * text off again at the same mark.
 */
#include "data/sources/VDSException.h"

namespace Vantrel::Database {

namespace {
constexpr const char16_t* statementMark = u"\n - Statement follows:\n ";
}

// VSoftException is a sibling base of VDSException, so only the object's run-time type can tell.
bool VDSException::IsSoft() const {
    return dynamic_cast<const VSoftException*>(this) != nullptr;
}

void ThrowWithStatement(const VDSException& failure, const Vantrel::String& text) {
    Vantrel::String message = failure.GetMessage();
    message += statementMark;
    message += text;
    Vantrel::String details = failure.GetDetails();
    uint16_t code = static_cast<uint16_t>(failure.GetCode());
    // Thrown as the concrete class, so that handlers for the soft or hard base still catch it.
    if (failure.IsSoft())
        throw VDSSoftException(code, message.GetText(), details.GetText());
    throw VDSHardException(code, message.GetText(), details.GetText());
}

void ThrowUnhandled(const Vantrel::String& text) {
    Vantrel::String message(u"[Unhandled exception thrown from database driver] (possibly a "
                            u"crash in the driver)");
    message += statementMark;
    message += text;
    throw VDSHardException(DS_UNHANDLED, message.GetText(), u"");
}

// "Failed" plus mark and statement gives "Failed"; a message without the mark comes back whole.
Vantrel::String WithoutStatement(const Vantrel::String& message) {
    Vantrel::String mark(statementMark, 1);
    unsigned int at = 0;
    return message.Find(mark, at) ? message.Left(at) : message;
}

void ThrowDeadlock() {
    throw VDSSoftException(DS_DEADLOCK, DEADLOCK_MESSAGE, u"");
}

} // namespace Vantrel::Database
