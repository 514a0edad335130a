/*
 * Saves an approval path of one of three kinds from a posted form. The three public entry points
 * pick a PathKind and run the same UpdateApprovalPath, which checks permission, function, required
 * fields, id and name in that order before it builds anything to store. PlanPath then turns the
 * posted approvers into numbered nodes and links without touching the database, and these are
 * copied into the business layer's sets and saved with the path. An empty result means the form
 * was saved or cancelled; a refusal returns a page instead.
 */
#include "pages/sheets/VApprovalPathModules.h"

#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "base/TextUtil.h"
#include "business/approval/VBLApprovalPath.h"
#include "business/approval/VBLApproverType.h"
#include "business/expensesheet/VBLExpenseApprovers.h"
#include "business/timeoff/VBLTimeOffRequestApprovers.h"
#include "business/timesheet/VBLTimesheetApprovers.h"
#include "data/ISQLDatabase.h"
#include "pages/host/IFormModuleHost.h"
#include "pages/host/VAdminModule.h"
#include "server/http/VFormData.h"

#include <climits>
#include <functional>
#include <map>
#include <memory>

using Vantrel::String;

namespace VApprovalPathModules {

namespace {

// What differs between the three kinds of path.
struct PathKind {
    // Passed to the name check, so names are compared within one kind of path.
    int kind;
    const char16_t* badIdMessage;
    const char16_t* zeroIdMessage;
    // The field under which both id errors are reported.
    const char16_t* errorField;
    // Builds the path object from the posted id on an edit, or from the unfilled id on an add.
    std::function<std::unique_ptr<VBLApprovalPath>(ISQLDatabase*, const VSQLDatum&)> makePath;
    std::function<std::unique_ptr<VBLSheetApproverType>(ISQLDatabase*, const VSQLDatum&)>
        makeApproverType;
};

// A decimal integer as the path forms post them: leading blanks skipped, an optional sign,
// the digits up to the first other character; no digits read as 0. Held within int.
int ReadDecimal(const String* text) {
    // An absent field reads as 0, which as a level or a count leads to no node.
    if (!text)
        return 0;
    std::u16string_view view = text->GetView();
    size_t i = 0;
    while (i < view.size() && (view[i] == u' ' || view[i] == u'\t' || view[i] == u'\r' ||
                               view[i] == u'\n' || view[i] == u'\v' || view[i] == u'\f'))
        ++i;
    bool negative = false;
    if (i < view.size() && (view[i] == u'+' || view[i] == u'-'))
        negative = view[i++] == u'-';
    // Capped after each digit, so the next step of value * 10 + 9 cannot overflow a long long. "
    // -12abc" reads as -12 and "99999999999" as 2147483647.
    long long value = 0;
    for (; i < view.size() && view[i] >= u'0' && view[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (view[i] - u'0'), INT_MAX);
    return static_cast<int>(negative ? -value : value);
}

// Each check returns early, and nothing is written before Save at the end, so a refused form
// leaves the stored path as it was.
String UpdateApprovalPath(IFormModuleHost& host, const PathKind& kind) {
    host.EchoPostedForm();
    // Browsers post an image button as name.x and name.y, hence the second spelling of the cancel
    // button.
    if (host.GetFormValue(u"donothing") || host.GetFormValue(u"donothing.x"))
        return String();
    ISQLDatabase* database = host.GetDatabase();
    if (!database || !MayEditPaths(host, *database)) {
        host.SetVariable(String(u"_error"), String(u"Permission denied."));
        return host.GetCurrentPage();
    }
    const String* function = host.GetFormValue(u"function");
    if (!function || function->IsEmpty()) {
        host.SetVariable(String(u"_error"), String(u"Function not specified"));
        return host.GetCurrentPage();
    }
    if (!host.CheckRequiredFields()) {
        host.SetVariable(String(u"_error"), String(u"All required fields have not been entered."));
        return host.GetCurrentPage();
    }

    // Filled only on an edit; an add carries it on without a value.
    VSQLDatum pathId = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE);
    const bool edit = function->CompareIgnoringCase(String(u"edit")) == 0;
    if (edit) {
        const String* posted = host.GetFormValue(u"ApprovalPathId");
        // A missing field, a text that does not parse and a null id all end in the same message,
        // while an id of 0 gets its own. The null test must come before Value is read.
        bool parsed = posted != nullptr;
        try {
            if (parsed)
                pathId.FromText(posted->GetText(), nullptr, 1);
        } catch (const VSoftException&) {
            parsed = false;
        }
        if (!parsed || pathId.IsNull())
            return VAdminModule::FailWithFieldError(host, String(kind.errorField),
                                                    String(kind.badIdMessage));
        if (pathId.Value() == 0)
            return VAdminModule::FailWithFieldError(host, String(kind.errorField),
                                                    String(kind.zeroIdMessage));
    } else if (function->CompareIgnoringCase(String(u"add")) != 0) {
        host.SetVariable(String(u"_error"), String(u"Unknown function"));
        return host.GetCurrentPage();
    }

    std::unique_ptr<VBLApprovalPath> path = kind.makePath(database, pathId);

    // Another path of the kind with the name, on adding as on editing.
    const String* postedName = host.GetFormValue(u"*ApprovalPath.Name");
    // An absent name field is checked and saved as an empty name. On an edit the path's own id
    // goes to the check as well; an add passes nullptr.
    const String name = postedName ? *postedName : String();
    if (VBLApprovalPath::NameTaken(database, kind.kind, name, edit ? &pathId : nullptr))
        return VAdminModule::FailWithFieldError(host, String(u"ApprovalPath.Name"),
                                                String(u"Record already exists."));

    // Every approver type, as a type of this kind.
    std::map<int, std::unique_ptr<VBLSheetApproverType>> approverTypes;
    // Holds the same keys as approverTypes, so each type that PlanPath lets through is found by
    // the at() call below.
    std::set<int> knownTypes;
    for (const VSQLDatum& id : VBLApproverType::AllIds(database)) {
        const int key = static_cast<int>(id.Value());
        approverTypes[key] = kind.makeApproverType(database, id);
        knownTypes.insert(key);
    }

    // No more entries than the form can hold: each needs two posted fields.
    const int posted = static_cast<int>(host.GetForm().GetCount());
    // Bounds both the reserve and the loop by the size of the form: a count of 1000 in a form of
    // 20 fields becomes 10, and a negative count becomes 0.
    const int count = std::clamp(ReadDecimal(host.GetFormValue(u"approverCount")), 0, posted / 2);
    std::vector<PostedApprover> approvers;
    approvers.reserve(count);
    // The posted names count from 0, as in "Approval.Sequence0" and "Approver.Type0", although the
    // levels they hold count from 1. An entry with a missing sequence reads as level 0 and is
    // dropped by PlanPath.
    for (int i = 0; i < count; ++i)
        approvers.push_back({ReadDecimal(host.GetFormValue(
                                 (u"Approval.Sequence" + Vantrel::DecimalText(i)).GetText())),
                             ReadDecimal(host.GetFormValue(
                                 (u"Approver.Type" + Vantrel::DecimalText(i)).GetText()))});
    const PathPlan plan = PlanPath(approvers, knownTypes);

    // The nodes take plain pointers to the approver types, which approverTypes owns, so that map
    // has to live until Save has returned.
    VBLApprovalPathNodeSet nodes(database);
    for (const PlannedNode& node : plan.nodes) {
        VSQLDatum nodeId = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE);
        // A number local to this plan, starting at 1, by which the links below find their ends.
        nodeId = static_cast<uint32_t>(node.nodeId);
        nodes.Add(VBLKeyedEntry(nodeId, approverTypes.at(node.approverTypeId).get()));
    }
    // Built after the nodes, because both ends of a link are looked up in the finished node set.
    VBLApprovalPathLinkSet links(database);
    for (const PlannedLink& link : plan.links)
        links.Add(
            MakePathLink(link.linkId, nodes.Find(link.fromNodeId), nodes.Find(link.toNodeId), 1));
    path->SetName(name);
    // Saving an edit also enables a path that had been disabled.
    path->SetDisabled(false);
    path->SetApprovalPathNodeSet(nodes, links);
    path->Save();
    return String();
}

} // namespace

bool MayEditPaths(IFormModuleHost& host, ISQLDatabase& database) {
    VUserContext* session = host.GetUserContext();
    // A session without a user id is refused before the root comparison, so an id of 0 can never
    // match.
    if (!session || session->GetUserId() == 0)
        return false;
    // A null root id matches nobody, and the decision then rests on the permission alone.
    const VSQLDatum root = database.GetContext()->GetRootUserId();
    if (!root.IsNull() && root.Value() == session->GetUserId())
        return true;
    return session->HasPermission(String(u"ConfigMenu")) != 0;
}

PathPlan PlanPath(const std::vector<PostedApprover>& approvers, const std::set<int>& knownTypes) {
    PathPlan plan;
    // Counts all posted approvers, including those dropped below. With two approvers at levels 1
    // and 3, the second is dropped because 3 exceeds 2.
    const int levels = static_cast<int>(approvers.size());
    // The approvers of each level, in posted order.
    std::map<int, std::vector<int>> byLevel;
    for (const PostedApprover& approver : approvers)
        if (approver.sequence >= 1 && approver.sequence <= levels &&
            knownTypes.count(approver.approverTypeId))
            byLevel[approver.sequence].push_back(approver.approverTypeId);
    // Holds the nodes of the last level that had any. byLevel has no empty levels and iterates in
    // ascending order, so a gap never breaks the chain.
    std::vector<int> previous;
    int nextLink = 1;
    for (const auto& [level, types] : byLevel) {
        std::vector<int> current;
        for (int type : types) {
            // Three approvers, one at level 1 and two at level 3, become node 1 and nodes 2 and 3.
            // The links are then 1 from node 1 to 2 and 2 from node 1 to 3. A type posted twice at
            // one level gets two nodes.
            const int nodeId = static_cast<int>(plan.nodes.size()) + 1;
            plan.nodes.push_back({nodeId, type});
            current.push_back(nodeId);
        }
        for (int from : previous)
            for (int to : current)
                plan.links.push_back({nextLink++, from, to});
        previous = std::move(current);
    }
    return plan;
}

namespace {

// Path and ApproverType must each be constructible from a database pointer and an id; the lambdas
// capture nothing, so the result can be kept in a static.
template <class Path, class ApproverType>
PathKind MakeKind(int kind, const char16_t* badIdMessage, const char16_t* zeroIdMessage,
                  const char16_t* errorField) {
    return PathKind{kind,
                    badIdMessage,
                    zeroIdMessage,
                    errorField,
                    [](ISQLDatabase* database, const VSQLDatum& id) {
                        return std::make_unique<Path>(database, id);
                    },
                    [](ISQLDatabase* database, const VSQLDatum& id) {
                        return std::make_unique<ApproverType>(database, id);
                    }};
}

// The path kinds, indexed by VBLApprovalPath::Kind.
const PathKind& KindOf(int kind) {
    // Built once, on first use. The order must follow the values of VBLApprovalPath::Kind, or one
    // kind would be saved with the classes and messages of another.
    static const PathKind kinds[] = {
        MakeKind<VBLTimesheetApprovalPath, VBLTimesheetApproverType>(
            VBLApprovalPath::TIMESHEET, u"Invalid Timesheet Approval Path Id",
            u"Invalid Timesheet Approval Path Id (Id = 0)", u"UpdateTimesheetApprovalPath.edit"),
        MakeKind<VBLExpenseApprovalPath, VBLExpenseApproverType>(
            VBLApprovalPath::EXPENSE, u"Invalid Expense Approval Path Id",
            u"Invalid Expense Approval Path Id (Id = 0)", u"UpdateExpenseApprovalPath.edit"),
        MakeKind<VBLTimeOffRequestApprovalPath, VBLTimeOffRequestApproverType>(
            VBLApprovalPath::TIME_OFF_REQUEST, u"Invalid Time Off Request Approval Path Id",
            u"Invalid Time Off Request Approval Path Id (Id = 0)",
            u"UpdateTimeOffRequestApprovalPath.edit"),
    };
    // The index is not range-checked; the entry points below pass only the enum's own constants.
    return kinds[kind];
}

} // namespace

String UpdateTimesheetApprovalPath(IFormModuleHost& host) {
    return UpdateApprovalPath(host, KindOf(VBLApprovalPath::TIMESHEET));
}

String UpdateExpenseApprovalPath(IFormModuleHost& host) {
    return UpdateApprovalPath(host, KindOf(VBLApprovalPath::EXPENSE));
}

String UpdateTimeOffRequestApprovalPath(IFormModuleHost& host) {
    return UpdateApprovalPath(host, KindOf(VBLApprovalPath::TIME_OFF_REQUEST));
}

} // namespace VApprovalPathModules
