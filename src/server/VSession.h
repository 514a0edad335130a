// A session: the server's memory of one browser or API client between requests. Its id
// travels in the session cookie; it holds the logged-in state, the company database the client
// works in, the client's formats (the VFormatProvider base) and the uploaded files it owns.
//
// The session manager keeps every session in its tree and in one of two lists ordered by last
// use; the list links, the last use and the use count are the manager's and are guarded by
// its mutex. The session's own mutex guards its flags, its database and its files.
#pragma once

#include "base/StringT.h"
#include "base/VMutex.h"
#include "base/VTemporaryFileList.h"
#include "data/VFormatProvider.h"
#include "server/VKeyedObject.h"

#include <cstdint>
#include <string>

class ISQLDatabase;
class VDatabaseEntry;
class VServer;
class VSessionManager;

class VSession : public VKeyedObject, public VFormatProvider {
public:
    VSession(const Vantrel::String& id, VServer* server);
    // Deletes the files the session still owns.
    ~VSession() override;

    // Under the session's mutex: clears the logged-in flag and deletes the session's
    // temporary files. The application extends it with its own logout work.
    virtual void Logout(int threadIndex);
    // Under the session's mutex: stores the entry (the base does not use the thread index).
    virtual void BindDatabase(VDatabaseEntry* database, int threadIndex);

    const Vantrel::String& GetId() const { return GetKey(); }
    // The secret that the session's pages put into their forms and that a request must bring
    // back to change data: the session id's signature under a key the process draws from the
    // secure generator, as 32 upper-case hex digits. A new id (a sign-in gives one) has a new
    // token, and a form still names the session it was given to once that session has gone.
    const Vantrel::String& GetFormToken() const { return m_formToken; }
    // The form token of the session of that id, whether or not it still exists; raises
    // ERROR_SYSTEM when the generator cannot make the key.
    static Vantrel::String FormTokenOf(const Vantrel::String& id);
    // Whether the text is the form token of the session of that id, compared in constant time.
    static bool IsFormTokenOf(const Vantrel::String& id, const Vantrel::String& text);
    VServer* GetServer() const { return m_server; }

    // The flags, each under the session's mutex. A logged-in session moves to the manager's
    // logged-in list at its next touch; expire-now hides it from FindSession and lets the
    // next expiry pass destroy it.
    void SetLoggedIn(int loggedIn);
    int IsLoggedIn();
    // True once the session has been logged in, even if it is logged out again; a session
    // that never was is anonymous.
    bool HasSignedIn();
    void SetRootUser(int rootUser);
    int IsRootUser();
    void SetSecondLogin(int secondLogin);
    int IsSecondLogin();
    void SetExpireNow(int expireNow = 1);
    int IsExpireNow();

    // The bound entry, under the session's mutex; null when none.
    VDatabaseEntry* GetDatabase();
    // The bound entry's proxy for the thread index, or null when there is no entry or it is
    // not ready; without locking (the entry stays once bound).
    ISQLDatabase* GetDatabaseProxy(int threadIndex);

    // The session takes over an uploaded file: it is deleted at logout, or when the session
    // goes.
    void AddTemporaryFile(const Vantrel::String& path);
    // Takes over every file of the list (a posted form's uploads); the list is empty
    // afterwards.
    void TakeTemporaryFiles(VTemporaryFileList& files);
    unsigned int GetTemporaryFileCount();

    // Seconds since 1970 when the session was last placed in a list; the use count (workers
    // serving a request of the session). Read under the manager's mutex.
    uint32_t GetLastUse() const { return m_lastUse; }
    int GetUseCount() const { return m_useCount; }

private:
    friend class VSessionManager;

    int m_loggedIn = 0;
    bool m_signedIn = false;
    int m_rootUser = 0;
    int m_secondLogin = 0;
    int m_expireNow = 0;
    // The manager's lists.
    VSession* m_previous = nullptr;
    VSession* m_next = nullptr;
    int m_list = 0; // 0 none, 1 logged out, 2 logged in, 3 anonymous
    // The client (its address) whose request without a session made this anonymous session,
    // until a request brings its id back; empty otherwise.
    std::string m_client;
    uint32_t m_lastUse = 0;
    int m_useCount = 0;
    // Replaced by its client's next anonymous session while a request still held it: it goes
    // as soon as the last one lets it go.
    bool m_replaced = false;
    VServer* m_server;
    const Vantrel::String m_formToken;
    VDatabaseEntry* m_database = nullptr;
    VTemporaryFileList m_files;
    VMutex m_mutex;
};
