/*
 * Runs the notification service for one hour, with an adapter that hands the service's messages to
 * the mail sink of the hourly work.
 */
#include "app/VNotificationBatch.h"

#include "app/IApplicationServer.h"
#include "notify/VEmailService.h"
#include "notify/VNotificationService.h"

namespace {

// The notification service's e-mail service over the hourly work's mail sink.
class SinkEmailService : public VEmailService {
public:
    explicit SinkEmailService(IMailSink& sink) : m_sink(sink) {}
    void Send(const VMimeMessagePtr& message) override { m_sink.QueueMail(message); }

private:
    IMailSink& m_sink;
};

} // namespace

void VNotificationBatch::Run(ISQLDatabase& database, IMailSink& sink, int hour) {
    // Both objects live for this call only, so the reference to the sink is not kept beyond it.
    SinkEmailService mail(sink);
    VNotificationService service(m_server.GetFileTemplatesFolder(),
                                 m_server.GetCustomTemplatesFolder(), m_server.GetMainLogger());
    service.Run(&mail, database, hour);
}
