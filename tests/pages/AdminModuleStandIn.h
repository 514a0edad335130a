// A stand-in page worker for the administration modules: the form-module stand-in, plus the
// shared delete, which it records and runs, the theme style, which it only records, and the field
// echo and store.
#pragma once

#include "base/VStringPairSet.h"
#include "data/Row.h"
#include "pages/FormModuleStandIn.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/records/VRecordEditing.h"

#include <map>
#include <string>
#include <vector>

class AdminModuleStandIn : public IAdminModuleHost {
public:
    AdminModuleStandIn(VSystemContext* context, ISQLDatabase* database, uint32_t userId)
        : form(context, database, userId) {}

    // The delete and rebuild lists start empty with each form, so they tell of the latest one;
    // notifications are kept and grow from one post to the next.
    void Post(const std::vector<std::pair<std::u16string, std::u16string>>& fields) {
        form.Post(fields);
        deletes.clear();
        rebuilt.clear();
    }
    std::string Var(const std::string& name) const { return form.Var(name); }

    const Vantrel::String* GetFormValue(const char16_t* name) override {
        return form.GetFormValue(name);
    }
    void SetVariable(const Vantrel::String& name, const Vantrel::String& value) override {
        form.SetVariable(name, value);
    }
    VUserContext* GetUserContext() override { return form.GetUserContext(); }
    VSystemContext* GetSystemContext() override { return form.GetSystemContext(); }
    ISQLDatabase* GetDatabase() override { return form.GetDatabase(); }
    int GetThreadIndex() override { return 0; }
    // Empty, like RememberLogin below, so a module may call either but a test cannot tell from
    // this object that it did.
    void RenewSession() override {}
    void RememberLogin(const Vantrel::String&) override {}
    Vantrel::String GetUserAgent() override { return form.GetUserAgent(); }
    VLoginThrottle& GetLoginThrottle() override { return form.GetLoginThrottle(); }
    std::string GetClientAddress() override { return form.GetClientAddress(); }
    const VFormData& GetForm() override { return form.GetForm(); }
    Vantrel::String GetModulePrefix() override { return form.GetModulePrefix(); }
    void EchoPostedForm() override { form.EchoPostedForm(); }
    int CheckRequiredFields() override { return form.CheckRequiredFields(); }
    Vantrel::String GetErrorPage() override { return form.GetErrorPage(); }
    Vantrel::String GetCurrentPage() override { return form.GetCurrentPage(); }
    Vantrel::String ShowErrorResult(const Vantrel::IErrorResult& error) override {
        return form.ShowErrorResult(error);
    }
    Vantrel::String FailureText(const VException& failure) override {
        return form.FailureText(failure);
    }

    Vantrel::String DeleteRecords(const char16_t* table) override {
        // Recorded before the delete runs, so the table is listed even when the delete is refused
        // or throws.
        deletes.push_back(FormModuleStandIn::Narrow(Vantrel::String(table)));
        return VRecordEditing::DeleteRecords(*this, table);
    }
    void RebuildThemeStyle(const VSQLDatum& themeId) override {
        rebuilt.push_back(static_cast<int>(themeId.Value()));
    }
    void EchoFields(const char16_t* characters) override {
        const std::u16string_view wanted(characters);
        for (unsigned int i = 0; i < form.form.GetCount(); ++i) {
            const Vantrel::String& name = form.form.GetItem(i)->GetName();
            // The argument is a set of characters, not a prefix: a name holding any one of them,
            // at any position, is echoed. With u"*." both "*TaxCode.Name" and "PaymentMethod.Id"
            // match, while "function" does not. An empty set echoes nothing.
            if (name.GetView().find_first_of(wanted) != std::u16string_view::npos)
                form.SetVariable(name, form.form.GetItem(i)->GetValue());
        }
    }
    Vantrel::String StoreFieldValue(VSQLDatum& field, const Vantrel::String&,
                                    const Vantrel::String* value) override {
        // An empty result means the value was stored. A soft exception from the conversion sets
        // _error and gives the current page as the result; other exceptions pass on to the caller.
        // A null value is converted as empty text.
        try {
            field.FromText(value ? value->GetText() : u"");
        } catch (const VSoftException&) {
            form.SetVariable(Vantrel::String(u"_error"),
                             Vantrel::String(u"Invalid entry in field or numeric value is too "
                                             u"large."));
            return GetCurrentPage();
        }
        return Vantrel::String();
    }

    // Recorded only: type, recipient and the text variables.
    void QueueNotification(int type, const VSQLDatum& userId, const VStringPairSet& text,
                           const VStringPairSet&) override {
        // A null recipient is recorded as user 0.
        Notification recorded{type, userId.IsNull() ? 0u : userId.Value(), {}};
        // The cast is for walking the set with First and Next; the pairs are only read.
        auto& set = const_cast<VStringPairSet&>(text);
        // The map holds one value per name, so if a name occurs twice the later pair replaces the
        // earlier.
        for (VStringPair* pair = set.First(); pair; pair = set.Next())
            recorded.text[FormModuleStandIn::Narrow(pair->name)] =
                FormModuleStandIn::Narrow(pair->value);
        notifications.push_back(recorded);
    }
    VModuleContext* GetModuleContext() override { return nullptr; }

    FormModuleStandIn form;
    struct Notification {
        int type;
        uint32_t userId;
        std::map<std::string, std::string> text;
    };
    std::vector<Notification> notifications;
    std::vector<std::string> deletes;
    std::vector<int> rebuilt;
};
