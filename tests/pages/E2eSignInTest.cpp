// First-run setup, sign-in and sign-out through the server program: the cookies that the
// answers carry and the passwords that the company database holds afterwards.
#include "server/E2eServerSupport.h"

using namespace e2e;

namespace {

const std::string kForm = "application/x-www-form-urlencoded";

// The stored password of the login, read with the sqlite3 program.
std::string StoredPassword(const ServerProcess& server, const std::string& login) {
    const fs::path out = server.GetFolder() / "password.txt";
    const std::string command = "sqlite3 '" + (server.GetFolder() / "127.0.0.1.db").string() +
                                "' \"SELECT Password FROM Login WHERE LoginName = '" + login +
                                "'\" > '" + out.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::string text = ReadFile(out);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

TEST(E2eSignIn, SetupSignInAndSignOut) {
    const std::string name = UniqueServiceName();
    ServerProcess server(name);
    server.AddCompany("127.0.0.1");
    ASSERT_TRUE(server.StartServing()) << server.Log();
    const int port = server.GetPort();
    const std::string sessionCookie = CookieName(name) + "0A";
    const std::string loginCookie = CookieName(name) + "0B";
    const std::string passwordCookie = CookieName(name) + "0C";

    // A first request gets a session.
    Response first = Fetch(port, "/zq.exe");
    auto session = first.Cookie(sessionCookie);
    ASSERT_TRUE(session) << first;
    EXPECT_EQ(session->second, "; HttpOnly; SameSite=Lax");
    const std::string withSession = "Cookie: " + sessionCookie + "=" + session->first + "\r\n";
    auto post = [&](const std::string& body, const std::string& headers) {
        return Post(port, "/zq.exe", kForm, body, headers);
    };

    // Before the setup the built-in accounts have no password: nobody signs in.
    Response refused = post("module=login&userid=admin&userpass=x", withSession);
    EXPECT_EQ(refused.status, "HTTP/1.1 200 OK") << refused;
    EXPECT_FALSE(refused.Cookie(sessionCookie)) << refused;
    EXPECT_FALSE(refused.Cookie(loginCookie)) << refused;

    // A short password is refused; a good one is stored for both accounts, once.
    post("module=setup&passwords=1&%2AAdminPassword=short", withSession);
    EXPECT_EQ(StoredPassword(server, "root"), "");
    Response setup = post("module=setup&passwords=1&%2AAdminPassword=Secret-1", withSession);
    EXPECT_EQ(setup.status, "HTTP/1.1 200 OK") << setup;
    const std::string rootPassword = StoredPassword(server, "root");
    EXPECT_EQ(rootPassword.rfind("$a1$", 0), 0u) << rootPassword;
    EXPECT_NE(StoredPassword(server, "admin"), "");
    EXPECT_EQ(setup.body.find("Secret-1"), std::string::npos);
    post("module=setup&passwords=1&%2AAdminPassword=Other-22", withSession);
    EXPECT_EQ(StoredPassword(server, "root"), rootPassword);

    // A wrong password writes no cookie; the right one gives the session a new id and remembers
    // the login name, never the password.
    Response wrong = post("module=login&userid=admin&userpass=secret-1&SavePass=on", withSession);
    EXPECT_FALSE(wrong.Cookie(sessionCookie)) << wrong;
    EXPECT_FALSE(wrong.Cookie(loginCookie)) << wrong;
    Response right = post("module=login&userid=admin&userpass=Secret-1&SavePass=on", withSession);
    auto signedIn = right.Cookie(sessionCookie);
    ASSERT_TRUE(signedIn) << right;
    EXPECT_NE(signedIn->first, session->first);
    EXPECT_EQ(signedIn->second, "; HttpOnly; SameSite=Lax");
    auto remembered = right.Cookie(loginCookie);
    ASSERT_TRUE(remembered) << right;
    EXPECT_EQ(remembered->first, "nqzva"); // "admin", letters rotated as the cookies keep them
    auto password = right.Cookie(passwordCookie);
    ASSERT_TRUE(password) << right;
    EXPECT_EQ(password->first, "");

    // Signing out ends the session: its id opens nothing any more and a new one is handed out.
    const std::string signedInCookie = "Cookie: " + sessionCookie + "=" + signedIn->first + "\r\n";
    Response out = post("module=logout", signedInCookie);
    EXPECT_EQ(out.status, "HTTP/1.1 200 OK") << out;
    Response after = Fetch(port, "/zq.exe", signedInCookie);
    auto fresh = after.Cookie(sessionCookie);
    ASSERT_TRUE(fresh) << after;
    EXPECT_NE(fresh->first, signedIn->first);
}
