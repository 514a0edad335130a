// The root of the hourly run's e-mails: an element "email" carrying the sender of the
// company's notices ("zvn-email") whose children are the templates due in the hour.
#pragma once

#include "base/VXmlIterator.h"

#include <cstdint>
#include <memory>
#include <optional>

class ISQLDatabase;

class EmailRootElement : public VXmlElement {
public:
    // The database (the calling thread's proxy, not owned) outlives the element; hour 0 to 23.
    EmailRootElement(ISQLDatabase* database, int hour, std::shared_ptr<VXmlElement> properties);
    // The one template of the id, due in the hour.
    EmailRootElement(ISQLDatabase* database, uint32_t templateId,
                     std::shared_ptr<VXmlElement> properties);
    ~EmailRootElement() override;

    // A new EmailTemplateQuery over the templates of the hour.
    VCountedPtr<VXmlIterator> GetChildren() override;

private:
    ISQLDatabase* m_database;
    int m_hour = 0;
    std::optional<uint32_t> m_templateId;
    std::shared_ptr<VXmlElement> m_properties;
};
