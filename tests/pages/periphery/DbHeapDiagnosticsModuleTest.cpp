// The heap diagnostics modules in a server built with and without the heap tracker.
#include "pages/AdminModuleDbFixture.h"

#include "pages/periphery/VHeapDiagnosticsModule.h"

using Vantrel::VHeapModule;

// Passes the tracker's presence to the module as an argument, so one build can check both answers.
class HeapDiagnosticsModuleTest : public AdminModuleDbTest {};

TEST_P(HeapDiagnosticsModuleTest, AServerWithoutTheTrackerSaysSoAndOneWithItReports) {
    if (IsSkipped())
        return;
    const VHeapModule modules[] = {VHeapModule::PrintMemoryStats, VHeapModule::Snapshot,
                                   VHeapModule::CompareMemory};
    for (VHeapModule module : modules) {
        SCOPED_TRACE(static_cast<int>(module));
        // The posted error page is the page the refusal must answer with.
        admin->Post({{u"errorpage", u"admin/heapdiagnostics"}});
        EXPECT_EQ(FormModuleStandIn::Narrow(VHeapDiagnosticsModule::Run(*admin, module, false)),
                  "admin/heapdiagnostics");
        EXPECT_EQ(Var("_error"), "Heap diagnostics are not part of this build of the server.");
        // A refused request leaves no report for the page to show.
        EXPECT_EQ(Var("_heapreport"), "<unset>");
    }
    // With no error page posted, the module still answers its own page, and the report travels in
    // the _heapreport variable.
    admin->Post({});
    EXPECT_EQ(FormModuleStandIn::Narrow(
                  VHeapDiagnosticsModule::Run(*admin, VHeapModule::PrintMemoryStats, true)),
              "admin/heapdiagnostics");
    EXPECT_EQ(Var("_error"), "<unset>");
    EXPECT_NE(Var("_heapreport").find("<B>All Heaps</B>"), std::string::npos);
    // This build has the tracker.
    EXPECT_TRUE(VHeapDiagnosticsModule::IsBuiltIn());
}

INSTANTIATE_PRODUCTS(HeapDiagnosticsModuleTest);
