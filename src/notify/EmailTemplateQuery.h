// The notification templates (rows of EmailNotifyTmplt) as elements named "template": the
// templates of the hour for the hourly run, or the one template of a single notice. Each
// template's children are the source of its recipients, chosen by its template id.
#pragma once

#include "notify/EmailNotificationActions.h"
#include "notify/VXmlQuery.h"

#include <memory>

class VXmlElement;

class EmailTemplateQuery : public VXmlQuery {
public:
    // Every template due in the hour (0 to 23): those whose time of day falls in that hour,
    // and in hour 0 those without a time of day.
    EmailTemplateQuery(std::shared_ptr<VXmlElement> properties, ISQLDatabase* database, int hour);
    // The template of the id, whatever its time of day.
    EmailTemplateQuery(std::shared_ptr<VXmlElement> properties, ISQLDatabase* database,
                       uint32_t templateId);
    ~EmailTemplateQuery() override;

    const std::shared_ptr<VXmlElement>& GetProperties() const { return m_properties; }

    class Service : public VXmlQueryService {
    public:
        Service(ISQLDatabase* database, std::shared_ptr<VXmlElement> properties, int hour,
                bool hourFilter);
        ~Service() override;

        bool Accept(VXmlQuery& element, Row& row, VVariableList& ownAttributes) override;
        void FormatValue(Vantrel::String& out, int index, const Vantrel::String& name,
                         const VSQLDatum& value) override;
        VCountedPtr<VXmlIterator> CreateChildren(VXmlQuery& element, Row& row) override;

        EmailNotificationActions& GetActions() { return *m_actions; }

    private:
        std::unique_ptr<EmailNotificationActions> m_actions;
        ISQLDatabase* m_database;
        std::shared_ptr<VXmlElement> m_properties;
        int m_hour;
        bool m_hourFilter;
    };

private:
    void MapTemplateAttributes();

    std::shared_ptr<VXmlElement> m_properties;
};
