#include "migrator/engine/VMigrationContext.h"

VMigrationContext::VMigrationContext(VLogger* log)
    : m_source(std::make_unique<VMigrationConnection>(log)),
      m_destination(std::make_unique<VMigrationConnection>(log)) {}

VMigrationContext::~VMigrationContext() {
    DisconnectAll();
}

void VMigrationContext::SetupRawOdbc(const char16_t* source, const char16_t* destination) {
    m_source->ConnectRawOdbc(source);
    m_destination->ConnectRawOdbc(destination);
}

int VMigrationContext::SetupDSNless(const char16_t* const s[5], const char16_t* const d[5]) {
    m_source->ConnectDSNless(s[0], s[1], s[2], s[3], s[4]);
    return m_destination->ConnectDSNless(d[0], d[1], d[2], d[3], d[4]);
}

int VMigrationContext::Setup(const char16_t* const s[4], const char16_t* const d[4]) {
    m_source->Connect(s[0], s[1], s[2], s[3]);
    return m_destination->Connect(d[0], d[1], d[2], d[3]);
}

void VMigrationContext::DisconnectAll() {
    m_source->Disconnect();
    m_destination->Disconnect();
}

bool VMigrationContext::BothConnected() {
    if (m_destination->IsConnected() && m_source->IsConnected())
        return true;
    DisconnectAll();
    return false;
}

bool VMigrationContext::SourceConnected() {
    if (m_source->IsConnected())
        return true;
    m_source->Disconnect();
    return false;
}

bool VMigrationContext::DestinationConnected() {
    if (m_destination->IsConnected())
        return true;
    m_destination->Disconnect();
    return false;
}

ISQLDatabase* VMigrationContext::SourceDatabase() {
    return m_source->GetDatabase();
}

ISQLDatabase* VMigrationContext::DestinationDatabase() {
    return m_destination->GetDatabase();
}

int VMigrationContext::SourceVersion() {
    return m_source->DetectVersion();
}

int VMigrationContext::DestinationVersion() {
    return m_destination->DetectVersion();
}

bool VMigrationContext::SourceIsRelease() {
    return m_source->IsReleaseVersion();
}

VMigrationConnection& VMigrationContext::SourceConnection() {
    return *m_source;
}

VMigrationConnection& VMigrationContext::DestinationConnection() {
    return *m_destination;
}

int VMigrationContext::SetupSource(const char16_t* server, const char16_t* database,
                                   const char16_t* user, const char16_t* password) {
    return m_source->Connect(server, database, user, password);
}

int VMigrationContext::SetupDSNlessSource(const char16_t* driver, const char16_t* server,
                                          const char16_t* database, const char16_t* user,
                                          const char16_t* password) {
    return m_source->ConnectDSNless(driver, server, database, user, password);
}

int VMigrationContext::SetupRawOdbcSource(const char16_t* connectionString) {
    return m_source->ConnectRawOdbc(connectionString);
}

int VMigrationContext::SetupDestination(const char16_t* server, const char16_t* database,
                                        const char16_t* user, const char16_t* password) {
    return m_destination->Connect(server, database, user, password);
}

int VMigrationContext::SetupDSNlessDestination(const char16_t* driver, const char16_t* server,
                                               const char16_t* database, const char16_t* user,
                                               const char16_t* password) {
    return m_destination->ConnectDSNless(driver, server, database, user, password);
}

int VMigrationContext::SetupRawOdbcDestination(const char16_t* connectionString) {
    return m_destination->ConnectRawOdbc(connectionString);
}

void VMigrationContext::ExchangeConnections() {
    m_source.swap(m_destination);
}
