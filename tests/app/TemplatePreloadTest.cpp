// The template preload of the database monitor: the list in preload.dat, whole folders, and a
// template folder that is not there.
#include "AppServerTestSupport.h"

#include "app/VDatabaseMonitorThread.h"
#include "serverpages/VHTMLTemplateCache.h"

#include <filesystem>

using Vantrel::String;
using Vantrel::ServerPages::VHTMLTemplateCache;

namespace {

unsigned int PageCount() {
    return VHTMLTemplateCache::GetInstance().GetPageCount();
}

TEST(TemplatePreload, TheListNamesTemplatesAndFolders) {
    TempFolder templates;
    for (const char* folder : {"timesheet", "admin", "admin/users", "other"})
        std::filesystem::create_directories(templates.PathOf(folder));
    for (const char* page : {"timesheet/main.vhtml", "timesheet/unlisted.vhtml", "admin/a.vhtml",
                             "admin/users/b.vhtml", "other/c.vhtml"})
        templates.Write(page, "text");
    // A template by name, a folder with its sub-folders, a folder ending in a separator, a
    // blank line and a template that is not there.
    templates.Write("preload.dat", "timesheet/main.vhtml\r\nadmin\n\nother/\nmissing.vhtml\n");
    TestApplicationServer server("[FOLDERS]\nFILETEMPLATES=" + templates.Path() + "\n");
    VDatabaseMonitorThread monitor(&server, 9);

    const unsigned int before = PageCount();
    monitor.PreloadFromList(String(), server.GetFileTemplatesFolder());
    EXPECT_EQ(PageCount() - before, 4u);
    // The whole folder afterwards adds only what the list left out.
    monitor.PreloadTemplates(String(u"./"));
    EXPECT_EQ(PageCount() - before, 5u);
    EXPECT_EQ(server.LogText().find("Couldn't preload"), std::string::npos) << server.LogText();
}

TEST(TemplatePreload, AMissingTemplateFolderIsLogged) {
    TempFolder folder;
    TestApplicationServer server("[FOLDERS]\nFILETEMPLATES=" + folder.PathOf("none") + "\n");
    VDatabaseMonitorThread monitor(&server, 9);
    const unsigned int before = PageCount();
    monitor.PreloadTemplates(String(u"./"));
    EXPECT_EQ(PageCount(), before);
    EXPECT_NE(server.LogText().find("dbmonitor | Couldn't preload templates - "), std::string::npos)
        << server.LogText();
}

} // namespace
