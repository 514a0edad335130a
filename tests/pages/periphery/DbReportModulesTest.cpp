// The report modules hand the request's module context to their operation of the report code
// and answer the page it chose; the CSV preamble writes the byte order mark the user asked
// for. A stand-in report code records what it was given.
#include "app/VModuleContext.h"
#include "base/VTsException.h"
#include "pages/AdminModuleStandIn.h"
#include "pages/SignedInDbFixture.h"
#include "pages/periphery/IReportPages.h"
#include "pages/periphery/VReportModules.h"

using Vantrel::String;
using Operation = VReportModules::Operation;

namespace {

// The page as the report code sees it: the stand-in host's form, variables and session, and
// the bytes written before the page.
class ContextStandIn : public VModuleContext {
public:
    explicit ContextStandIn(AdminModuleStandIn& host) : m_host(host) {}
    void SetVariable(const String& name, const String& value) override {
        m_host.SetVariable(name, value);
    }
    const String* GetFormValue(const String& name) const override {
        return m_host.GetFormValue(name.GetText());
    }
    ISQLDatabase* GetDatabase() const override { return m_host.GetDatabase(); }
    VUserContext* GetUserContext() const override { return m_host.GetUserContext(); }
    const VFormData& GetForm() const override { return m_host.GetForm(); }
    String GetErrorPage() const override { return m_host.GetErrorPage(); }
    String GetLanguageText(const char16_t* key) const override { return String(key); }
    void WriteOutput(std::string_view bytes) override { output.append(bytes); }
    String DescribeFailure(const Vantrel::Exception&) const override {
        return String(u"The server could not complete the request. Reference 000000.");
    }

    std::string output;

private:
    AdminModuleStandIn& m_host;
};

class HostStandIn : public AdminModuleStandIn {
public:
    using AdminModuleStandIn::AdminModuleStandIn;
    VModuleContext* GetModuleContext() override { return &context; }
    ContextStandIn context{*this};
};

// Records each call: the operation, the context and what the context showed of the request.
class ReportsStandIn : public IReportPages {
public:
    void OpenReportPage(VModuleContext& c, String& next) override { Ran("open", c, next); }
    void PrepareReportPage(VModuleContext& c, String& next) override { Ran("prepare", c, next); }
    void RunReportPage(VModuleContext& c, String& next) override { Ran("run", c, next); }
    void PdfReportPage(VModuleContext& c, String& next) override { Ran("pdf", c, next); }
    void CheckReportFiltersPage(VModuleContext& c, String& next) override {
        Ran("filters", c, next);
    }
    void UpdateUserReportPage(VModuleContext& c, String& next) override { Ran("saved", c, next); }
    void WriteCsvPreamble(VModuleContext& c, String& next) override { Ran("csv", c, next); }

    std::string operation;
    VModuleContext* context = nullptr;
    std::string seen;

private:
    void Ran(const char* name, VModuleContext& c, String& next) {
        operation = name;
        context = &c;
        const String* report = c.GetFormValue(String(u"ReportId"));
        seen = (report ? FormModuleStandIn::Narrow(*report) : "<none>") + " by " +
               std::to_string(c.GetUserContext()->GetUserId()) +
               (c.GetDatabase() ? " on the company" : " without a database");
        c.SetVariable(String(u"PercentageProgress"), String(u"100"));
        next = Vantrel::Utf8ToWide((std::string("report/") + name).c_str());
    }
};

} // namespace

class ReportModulesTest : public SignedInDbTest<HostStandIn> {};

TEST_P(ReportModulesTest, EachModuleHandsTheContextToItsOperationAndAnswersItsPage) {
    if (IsSkipped())
        return;
    const std::pair<Operation, const char*> cases[] = {{Operation::Prepare, "prepare"},
                                                       {Operation::Run, "run"},
                                                       {Operation::Pdf, "pdf"},
                                                       {Operation::CheckFilters, "filters"},
                                                       {Operation::UpdateUserReport, "saved"},
                                                       {Operation::CsvPreamble, "csv"}};
    for (const auto& [operation, name] : cases) {
        SCOPED_TRACE(name);
        ReportsStandIn reports;
        host->Post({{u"ReportId", u"17"}});
        EXPECT_EQ(FormModuleStandIn::Narrow(VReportModules::Run(*host, reports, operation)),
                  std::string("report/") + name);
        EXPECT_EQ(reports.operation, name);
        EXPECT_EQ(reports.context, &host->context);
        EXPECT_EQ(reports.seen, "17 by 3 on the company");
        EXPECT_EQ(host->Var("PercentageProgress"), "100");
    }
}

TEST_P(ReportModulesTest, TheServersReportCodeAnswersPdfAndWritesTheCsvPreamble) {
    if (IsSkipped())
        return;
    IReportPages& reports = VReportModules::GetReportPages();
    // A run of a type its module does not take is refused before it reads anything, as a
    // refusal the user corrects (the error page shows it).
    host->Post({{u"ReportType", u"GR2"}});
    EXPECT_THROW(VReportModules::Run(*host, reports, Operation::Prepare), VTsSoftException);
    host->Post({{u"function", u"Unknown"}});
    EXPECT_THROW(VReportModules::Run(*host, reports, Operation::UpdateUserReport),
                 VTsSoftException);
    // A PDF run that fails answers a PDF naming the error, and no error page.
    host->Post({{u"errorpage", u"reports"}});
    EXPECT_EQ(FormModuleStandIn::Narrow(VReportModules::Run(*host, reports, Operation::Pdf)), "");
    EXPECT_EQ(host->Var("_error"), "<unset>");
    EXPECT_EQ(host->context.output.rfind("%PDF-1.4", 0), 0u);
    EXPECT_TRUE(host->context.output.ends_with("%%EOF"));
    // The byte order mark only when the user's preference asks for Unicode.
    for (const auto& [preference, output] :
         {std::pair<const char16_t*, const char*>{u"0", ""}, {u"1", "\xEF\xBB\xBF"}}) {
        host->GetUserContext()->SetPreference(String(u"CSV.Unicode"), String(preference));
        host->context.output.clear();
        host->Post({{u"nextpage", u"csv"}});
        EXPECT_EQ(
            FormModuleStandIn::Narrow(VReportModules::Run(*host, reports, Operation::CsvPreamble)),
            "");
        EXPECT_EQ(host->context.output, output);
    }
}

INSTANTIATE_PRODUCTS(ReportModulesTest);
