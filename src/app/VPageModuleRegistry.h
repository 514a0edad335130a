// The page modules a request may name and what the page road needs of the page layer beyond
// them (the session checks before a request runs, the image short cuts). The page layer fills
// the registry once at start, before any worker serves; from then on it is only read, so it
// needs no lock.
#pragma once

#include "base/StringT.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ISQLDatabase;
class VUserStatus;

class VPageModuleRegistry {
public:
    // A page module: takes the next-page string and returns the next page.
    using Handler = std::function<Vantrel::String(VUserStatus& worker, Vantrel::String& nextPage)>;
    // Whether a module only reads (a link may run it) or changes data or the session's sign-in
    // (only a form of this server with the session's token may).
    enum class Use { Reads, Changes };
    struct Module {
        Vantrel::String name;
        Use use;
        Handler handler;
    };

    // What the database now says of a signed-in session (PasswordChangeDue: valid, but the
    // person's own login must get a new password before anything else).
    enum class SessionState { Valid, PasswordChangeDue, Deleted, Disabled, SubstitutionEnded };
    // Writes an answer of that content type.
    using Writer = std::function<void(const char* contentType, const std::string& bytes)>;
    struct RoadServices {
        std::function<SessionState(VUserStatus&)> refreshSession;
        // Whether the user's own login must get a new password before anything else (what
        // refreshSession tells at the start of a request; asked again after a change).
        std::function<bool(ISQLDatabase&, uint32_t userId)> mustChangePassword;
        // The status bar image (no chart table) or the chart of the table.
        std::function<void(VUserStatus&, const Vantrel::String* chartTable, const Writer&)>
            drawImage;
        // Answers an XML API request of the worker (its content headers and answer).
        std::function<void(VUserStatus&)> answerApiRequest;
        // Answers an XML API request whose session has no company database, in the API's form.
        std::function<void(VUserStatus&)> answerApiWithoutDatabase;
    };

    // The one registry of the process.
    static VPageModuleRegistry& Get();

    // Adds a module after those added before (a later module of the same name is never found).
    void Add(const Vantrel::String& name, Use use, Handler handler);
    void SetRoadServices(RoadServices services) { m_road = std::move(services); }
    // Empties the registry (a test that fills it its own way).
    void Clear();

    // The module of that name (compared without regard to case), or null.
    const Module* Find(const Vantrel::String& name) const;
    const std::vector<Module>& GetModules() const { return m_modules; }
    const RoadServices& GetRoadServices() const { return m_road; }
    // Whether the module of that name only reads; false for one that changes and for a name
    // that is not registered.
    bool IsReading(const Vantrel::String& name) const;

private:
    std::vector<Module> m_modules;
    RoadServices m_road;
};
