#include "pages/admin/users/VUserEditor.h"

#include "app/VModuleContext.h"
#include "app/VUserContext.h"
#include "base/VException.h"
#include "base/VTsException.h"
#include "business/base/VBLTransaction.h"
#include "data/VSQLException.h"
#include "pages/admin/users/VSupervisorModules.h"
#include "pages/admin/users/VUserEditorHandlers.h"
#include "pages/admin/users/VUserIdentityFields.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/host/VAdminModule.h"
#include "pages/signin/VPasswordModules.h"
#include "server/http/VFormData.h"

#include <array>

using Vantrel::String;

namespace VUserEditor {

namespace {

std::u16string_view Bare(std::u16string_view name) {
    while (!name.empty() && (name.front() == u'*' || name.front() == u'$' || name.front() == u'+'))
        name.remove_prefix(1);
    return name;
}

bool IsWhiteSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool IsRequired(std::u16string_view name) {
    return (!name.empty() && name[0] == u'*') || (name.size() > 1 && name[1] == u'*');
}

bool IsTrue(const String* value) {
    if (!value)
        return false;
    const String text = value->Trim();
    return text.CompareIgnoringCase(String(u"1")) == 0 ||
           text.CompareIgnoringCase(String(u"true")) == 0 ||
           text.CompareIgnoringCase(String(u"yes")) == 0 ||
           text.CompareIgnoringCase(String(u"on")) == 0;
}

// The posted "errorpage" trimmed when not empty, else the current page.
String ErrorPage(IAdminModuleHost& host) {
    if (const String* page = host.GetFormValue(u"errorpage")) {
        const String trimmed = page->Trim();
        if (!trimmed.IsEmpty())
            return trimmed;
    }
    return host.GetCurrentPage();
}

String ShowError(IAdminModuleHost& host, const String& message) {
    host.SetVariable(String(u"_error"), message);
    return ErrorPage(host);
}

// The first required field whose value has leading or trailing white space; _errorfield set.
bool RequiredFieldsTrimmed(IAdminModuleHost& host) {
    const VFormData& form = host.GetForm();
    for (unsigned int i = 0; i < form.GetCount(); ++i) {
        const VFormDataItem* item = form.GetItem(i);
        const std::u16string_view value = item->GetValue().GetView();
        if (IsRequired(item->GetName().GetView()) && !value.empty() &&
            (IsWhiteSpace(value.front()) || IsWhiteSpace(value.back()))) {
            host.SetVariable(String(u"_errorfield"), String(Bare(item->GetName().GetView())));
            return false;
        }
    }
    return true;
}

// The message a business object raised, from just after its first "- " (its class and
// method name are no news to the user).
String UserMessage(const String& message) {
    const std::u16string_view text = message.GetView();
    const size_t dash = text.find(u"- ");
    return dash == std::u16string_view::npos ? message : String(text.substr(dash + 2));
}

// Mass-edit lists: each run of decimal digits is one Id, anything else separates.
class IdList {
public:
    explicit IdList(const String& text) : m_text(text.GetView()) {}
    bool AtEnd() const { return m_position >= m_text.size(); }
    // The next run of digits, or empty at the end.
    std::u16string_view Next() {
        while (m_position < m_text.size() && !IsDigit(m_text[m_position]))
            ++m_position;
        const size_t start = m_position;
        while (m_position < m_text.size() && IsDigit(m_text[m_position]))
            ++m_position;
        return m_text.substr(start, m_position - start);
    }
    static bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

private:
    std::u16string_view m_text;
    size_t m_position = 0;
};

// An integer in which commas between digits are skipped ("1,024"); false when the text holds
// anything else.
bool ReadIdSkippingCommas(const String& text, uint64_t& id) {
    const String trimmed = text.Trim();
    const std::u16string_view view = trimmed.GetView();
    if (view.empty() || !IdList::IsDigit(view.front()) || !IdList::IsDigit(view.back()))
        return false;
    id = 0;
    for (char16_t c : view) {
        if (c == u',')
            continue;
        if (!IdList::IsDigit(c) || id > 0xFFFFFFFFull)
            return false;
        id = id * 10 + static_cast<uint64_t>(c - u'0');
    }
    return id <= 0xFFFFFFFFull;
}

bool ReadListId(std::u16string_view digits, VSQLReference& id) {
    uint64_t value = 0;
    for (char16_t c : digits) {
        value = value * 10 + static_cast<uint64_t>(c - u'0');
        if (value > 0xFFFFFFFFull)
            return false;
    }
    id = static_cast<uint32_t>(value);
    return true;
}

// The handlers of the posted fields, in the order they are tried.
const std::array<FieldHandler, 8> handlers = {
    &VUserIdentityFields::Handle,
    &VUserEditorHandlers::Supervisor,
    &VUserEditorHandlers::ApprovalPaths,
    &VUserEditorHandlers::CostRate,
    &VUserEditorHandlers::PayrollRates,
    &VUserEditorHandlers::RulePeriods,
    &VUserEditorHandlers::NotificationSwitch,
    &VUserEditorHandlers::TimeOffAllowance,
};

enum class Outcome { Saved, Stop };

// One user: built or loaded, changed by the posted fields, tested and saved. Stop with the
// page in page when an error (or the check-only request) ends the module.
Outcome EditOneUser(IAdminModuleHost& host, State& state, String& page) {
    ISQLDatabase* database = host.GetDatabase();
    VUserContext* session = host.GetUserContext();
    if (state.userId.IsNull())
        state.user.emplace(database);
    else
        state.user.emplace(database, state.userId);
    VSQLReference modifier;
    modifier = session->GetUserId();
    state.user->SetModifierId(modifier);

    const String* isPassword = host.GetFormValue(u"User.IsPassword");
    state.passwordLogin = !isPassword || isPassword->CompareIgnoringCase(String(u"Domain")) != 0;
    state.supervisors = VBLUserSupervisorHistory(database);
    state.units = VBLUserAssignmentHistory(database);
    state.employeeTypes = VBLUserAssignmentHistory(database);
    state.roles = VBLObjectSet<VBLPermissionRole>();
    state.timeOffs = VBLUserTimeOffSet();
    state.startDate = VSQLDateMin();
    state.endDate = VSQLDateMax();
    state.startPosted = state.endPosted = state.timeOffSeen = state.supervisorPosted = false;
    state.firstGroupField = true;
    state.passwordText = String();
    state.moduleContext = host.GetModuleContext();
    state.failed = false;

    const VFormData& form = host.GetForm();
    try {
        for (unsigned int i = 0; i < form.GetCount(); ++i) {
            const VFormDataItem* item = form.GetItem(i);
            state.fieldName = item->GetName();
            for (FieldHandler handler : handlers)
                if (handler(host, state, item->GetName(), item->GetValue()))
                    break;
            if (state.failed) {
                page = state.failPage;
                return Outcome::Stop;
            }
            if (state.moduleContext && state.moduleContext->HasNextPage()) {
                page = state.moduleContext->GetNextPage();
                return Outcome::Stop;
            }
        }

        if (state.startPosted || state.endPosted) {
            VBLDateRange range = state.user->GetDateRange();
            if (state.startPosted && state.endPosted) {
                if (state.startDate.Compare(state.endDate) > 0) {
                    page = VAdminModule::FailWithFieldError(
                        host, String(u"UserLogin.EndDate"),
                        String(u"End Date cannot be earlier than Start Date."));
                    return Outcome::Stop;
                }
                range = VBLDateRange(state.startDate, state.endDate);
            } else if (state.startPosted) {
                if (state.startDate.Compare(range.GetEndDate()) > 0) {
                    page = VAdminModule::FailWithFieldError(
                        host, String(u"UserLogin.StartDate"),
                        String(u"The Start Date cannot be after the End Date."));
                    return Outcome::Stop;
                }
                range = VBLDateRange(state.startDate, range.GetEndDate());
            } else {
                if (range.GetStartDate().Compare(state.endDate) > 0) {
                    page = VAdminModule::FailWithFieldError(
                        host, String(u"UserLogin.EndDate"),
                        String(u"End Date cannot be earlier than Start Date."));
                    return Outcome::Stop;
                }
                range = VBLDateRange(range.GetStartDate(), state.endDate);
            }
            state.user->SetDateRange(range);
        }
        if (state.timeOffSeen)
            state.user->SetUserTimeOffSet(state.timeOffs);
    } catch (const VException& error) {
        host.SetVariable(String(u"_errorfield"), String(Bare(state.fieldName.GetView())));
        host.SetVariable(String(u"_error"), UserMessage(host.FailureText(error)));
        page = ErrorPage(host);
        return Outcome::Stop;
    }

    if (IsTrue(host.GetFormValue(u"CheckOnly"))) {
        host.SetVariable(String(u"CheckOk"), String(u"1"));
        page = ErrorPage(host);
        return Outcome::Stop;
    }

    VBLTransaction transaction(database);
    state.user->Save();
    transaction.Commit();
    if (state.add)
        VPasswordModules::QueueWelcomeEmail(host, state.user->GetId(),
                                            state.passwordLogin ? state.passwordText
                                                                : String(u"Same as NT Login"));
    return Outcome::Saved;
}

} // namespace

bool Fail(IAdminModuleHost& host, State& state, const String& field, const String& message) {
    return FailWithPage(state, VAdminModule::FailWithFieldError(host, field, message));
}

bool FailWithPage(State& state, const String& page) {
    state.failed = true;
    state.failPage = page;
    return true;
}

bool IsField(const String& posted, const char16_t* name) {
    return String(Bare(posted.GetView())).CompareIgnoringCase(String(Bare(name))) == 0;
}

bool BeginsWith(const String& posted, const char16_t* prefix) {
    const std::u16string_view view = posted.GetView();
    const std::u16string_view wanted(prefix);
    return view.size() >= wanted.size() &&
           String(view.substr(0, wanted.size())).CompareIgnoringCase(String(wanted)) == 0;
}

String UpdateUser(IAdminModuleHost& host) {
    const String* function = host.GetFormValue(u"function");
    const auto is = [&](const char16_t* value) {
        return function && function->CompareIgnoringCase(String(value)) == 0;
    };
    State state;
    if (is(u"delete"))
        return host.DeleteRecords(u"UserInfo");
    if (is(u"updatesupervisor"))
        return VSupervisorModules::SaveUserSupervisor(host);
    if (is(u"add") || is(u"edit") || is(u"sendoffline") || is(u"massedit") || is(u"updaterate"))
        state.operation = is(u"sendoffline") ? String(u"edit") : function->ToLower();
    else
        VAdminModule::Refuse(String(u"Function name not supplied for module 'updateuser'."));
    state.add = is(u"add");
    state.massEdit = is(u"massedit");

    // Passwords are never echoed: the form asks for them again.
    VPasswordModules::EchoWithoutPasswords(host);
    if (const String* refresh = host.GetFormValue(u"refresh");
        refresh && !refresh->IsEmpty() && IsTrue(refresh)) {
        host.SetVariable(String(u"refresh"), String(u"1"));
        return ErrorPage(host);
    }
    if (!host.CheckRequiredFields())
        return ShowError(host, String(u"All required fields have not been entered."));
    if (!RequiredFieldsTrimmed(host))
        return ShowError(host, String(u"Some required fields have leading or trailing spaces."));

    try {
        if (const String* id = host.GetFormValue(u"UserLogin.Id"); id && !id->IsEmpty())
            state.userId.FromText(id->GetText());
        // Root's account (its sign-in above all) is root's alone to change.
        const String denied(u"Permission denied.");
        if (VPasswordModules::IsRootAccountOfAnother(host, state.userId))
            return ShowError(host, denied);

        std::optional<IdList> list;
        if (state.massEdit) {
            const String* posted = host.GetFormValue(u"MassEdit.UserList");
            if (!posted)
                VAdminModule::Refuse(String(u"List of records to modify not specified."));
            IdList listed(*posted);
            for (std::u16string_view digits = listed.Next(); !digits.empty();
                 digits = listed.Next()) {
                VSQLReference id;
                if (ReadListId(digits, id) && VPasswordModules::IsRootAccountOfAnother(host, id))
                    return ShowError(host, denied);
            }
            if (const String* supervisor = host.GetFormValue(u"UserHierarchy.SupervisorId");
                supervisor && !supervisor->IsEmpty()) {
                uint64_t supervisorId = 0;
                if (!ReadIdSkippingCommas(*supervisor, supervisorId))
                    return VAdminModule::FailWithFieldError(host, String(u"MassEdit.Supervisor"),
                                                            String(u"Invalid supervisor."));
                IdList all(*posted);
                for (std::u16string_view digits = all.Next(); !digits.empty();
                     digits = all.Next()) {
                    VSQLReference listed;
                    if (ReadListId(digits, listed) && listed.Value() == supervisorId)
                        return VAdminModule::FailWithFieldError(
                            host, String(u"UserHierarchy.SupervisorId"),
                            String(u"This change would make one of the users their own "
                                   u"supervisor."));
                }
            }
            list.emplace(*posted);
            while (!list->AtEnd() && state.userId.IsNull()) {
                const std::u16string_view digits = list->Next();
                if (!digits.empty())
                    state.userId.FromText(String(digits).GetText());
            }
        }

        for (;;) {
            String page;
            if (EditOneUser(host, state, page) == Outcome::Stop)
                return page;
            state.userId.Null();
            if (!list)
                break;
            while (!list->AtEnd() && state.userId.IsNull()) {
                const std::u16string_view digits = list->Next();
                if (!digits.empty())
                    state.userId.FromText(String(digits).GetText());
            }
            if (state.userId.IsNull())
                break;
        }
    } catch (const VSQLTextTooLongException&) {
        // The page road names the field that the text came from.
        throw;
    } catch (const VSoftException&) {
        host.SetVariable(String(u"_error"), String(u"Record already exists."));
        return ErrorPage(host);
    }

    host.SetVariable(String(u"finished"), String(u"true"));
    if (const String* more = host.GetFormValue(u"userupdate.addmore");
        more && *more == String(u"1"))
        return VAdminModule::PostedText(host, u"morepage");
    return String();
}

} // namespace VUserEditor
