// The page worker's self-service modules beside sign-in: a user names the substitutes who may
// act for him (changeproxy), and the help page finds the help file of the current page (help).
//
// A substitute row always belongs to the session's own user: an edit finds only the user's own
// rows, and a user acting for someone else cannot hand that account on to a third person.
#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "app/VUserStatus.h"
#include "business/VBLUserRecordWriter.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"
#include "pages/VFormValidation.h"

using Vantrel::String;

namespace {

// The star is part of the posted field's name, so reading the value and marking the field in error
// must both use this same text.
constexpr const char16_t* substituteField = u"*SubstituteUsers.SubstituteUserId";
constexpr const char16_t* requiredMissing = u"All required fields have not been entered.";
// Each name serves twice: as the column of the row and, after "SubstituteUsers.", as the posted
// field, for example "SubstituteUsers.FullAccess".
const char16_t* const accessBits[] = {u"TimesheetAccess", u"ExpenseAccess", u"ApprovalsAccess",
                                      u"FullAccess"};
const char16_t* const notifyBits[] = {u"TimesheetNotify", u"ExpenseNotify", u"ApprovalsNotify",
                                      u"FullNotify"};

// For the two columns that point to users; the row's own Id is compared as a VSQLSequence instead.
VSQLDatum Reference(uint32_t id) {
    return VSQLReference::VSQLReferenceFromValue(id);
}

} // namespace

// Adds or edits one substitute row. All checks run before the transaction at the end, so a refusal
// leaves the table as it was. A refusal answers with an error for the page or for one field;
// success answers an empty text or the posted follow-up page.
String VUserStatus::ChangeProxy(String&) {
    EchoPostedForm();
    // A browser posts an image button as its name with ".x" and ".y", hence the second name.
    if (IsPosted(u"donothing") || IsPosted(u"donothing.x"))
        return String();
    VUserContext* user = GetUserContext();
    ISQLDatabase* database = GetDatabase();
    const String* function = GetFormValue(u"function");
    if (!function || function->IsEmpty()) {
        SetVariable(String(u"_error"), String(u"Function not specified"));
        return GetCurrentPage();
    }
    if (!CheckRequiredFields()) {
        SetVariable(String(u"_error"), String(requiredMissing));
        return GetCurrentPage();
    }
    // Both pointers are used without further tests below.
    if (!user || !database)
        return GetCurrentPage();
    const uint32_t self = user->GetUserId();
    // While acting for someone, GetUserId gives that other user's Id, so the row would be written
    // for the other account.
    if (user->IsProxy()) {
        SetVariable(String(u"_error"),
                    String(u"Substitute users cannot be changed while acting for another user."));
        return GetCurrentPage();
    }

    VSQLRowSet rows(database, u"SubstituteUsers");
    // Zero means an add. The edit branch refuses zero, so the later tests of this value tell the
    // two functions apart.
    uint32_t editedId = 0;
    if (function->EqualsText(u"add")) {
        rows.AddRow();
    } else if (function->EqualsText(u"edit")) {
        const String* posted = GetFormValue(u"SubstituteUsers.Id");
        if (!posted || posted->Trim().IsEmpty()) {
            SetVariable(String(u"_error"), String(u"Id is missing from query."));
            return GetCurrentPage();
        }
        editedId = ReadPostedId(u"SubstituteUsers.Id");
        // Another user's row is as good as gone for this user.
        rows.Select(WhereAnd(WhereEqual(u"Id", VSQLSequence::VSQLSequenceFromValue(editedId)),
                             WhereEqual(u"UserId", Reference(self))));
        if (editedId == 0 || rows.GetRowCount() != 1)
            return FailWithFieldError(String(substituteField),
                                      String(u"This record has been deleted."));
    } else {
        SetVariable(String(u"_error"), String(u"Unknown function"));
        return GetCurrentPage();
    }

    // The dates, in the user's date format; an empty one is open-ended.
    const VFormatProvider& formats = *user;
    // Real limits instead of nulls let the overlap query compare open-ended ranges like the
    // others.
    VSQLDatum start = VSQLDatum::MinDate();
    VSQLDatum end = VSQLDatum::MaxDate();
    const std::pair<const char16_t*, VSQLDatum*> dates[] = {{u"SubstituteUsers.StartDate", &start},
                                                            {u"SubstituteUsers.EndDate", &end}};
    for (const auto& [field, date] : dates) {
        const String* posted = GetFormValue(field);
        if (!posted || posted->Trim().IsEmpty())
            continue;
        // Nullable, so that null can mark a failed reading: text that raises an exception and text
        // that yields null are refused by the same test.
        VSQLDatum parsed = VSQLDate(SQL_NULLABLE);
        try {
            parsed.FromTextWithProvider(posted->Trim().GetText(), formats);
        } catch (const VSoftException&) {
            parsed.Null();
        }
        if (parsed.IsNull())
            return FailWithFieldError(String(field), String(u"Invalid entry in field."));
        *date = VSQLDate::VSQLDateFromValue(parsed.ValueDate());
    }
    // Works on the posted texts, after the loop has shown that each filled one can be read.
    const String order =
        VFormValidation::CheckDateOrder(GetFormValue(u"SubstituteUsers.StartDate"),
                                        GetFormValue(u"SubstituteUsers.EndDate"), formats);
    if (!order.IsEmpty())
        return FailWithFieldError(String(u"SubstituteUsers.EndDate"), order);

    const String* chosen = GetFormValue(substituteField);
    if (!chosen || chosen->Trim().IsEmpty()) {
        SetVariable(String(u"_error"), String(requiredMissing));
        return GetCurrentPage();
    }
    const uint32_t substitute = ReadPostedId(substituteField);
    if (substitute == 0 || !VBLUserRecordWriter(database).IsUser(Reference(substitute)))
        return FailWithFieldError(String(substituteField), String(u"Invalid entry in field."));
    VSystemContext* context = GetSystemContext();
    const VSQLDatum rootId = context ? context->GetRootUserId(GetWorkerIndex()) : VSQLDatum();
    // Without a known root user this is 0, which cannot equal the substitute, already known to be
    // nonzero.
    const uint32_t root = rootId.IsNull() ? 0 : rootId.Value();
    if (substitute == self)
        return FailWithFieldError(String(substituteField),
                                  String(u"You cannot be your own substitute user."));
    if (self == root)
        return FailWithFieldError(String(substituteField),
                                  String(u"Super-user cannot have a substitute user"));
    if (substitute == root)
        return FailWithFieldError(String(substituteField),
                                  String(u"Super-user cannot be a substitute user"));

    // Two ranges of one substitute overlap when either starts within the other (ends count).
    VSQLQuery others = WhereAnd(WhereEqual(u"UserId", Reference(self)),
                                WhereEqual(u"SubstituteUserId", Reference(substitute)));
    // The edited row is left out, or saving it with unchanged dates would overlap with itself.
    if (editedId != 0)
        others =
            WhereAnd(others, WhereNotEqual(u"Id", VSQLSequence::VSQLSequenceFromValue(editedId)));
    // For a new range of days 10 to 20, a stored range of 5 to 10 overlaps through the second
    // pair, as it ends on day 10; one of 15 to 30 overlaps through the first; one of 21 to 30
    // matches neither.
    const VSQLQuery overlap = WhereAnd(
        others,
        WhereOr(
            WhereAnd(WhereGreaterEqual(u"StartDate", start), WhereLessEqual(u"StartDate", end)),
            WhereAnd(WhereLessEqual(u"StartDate", start), WhereGreaterEqual(u"EndDate", start))));
    VSQLRowSet existing(database, u"SubstituteUsers");
    if (existing.Count(&overlap) > 0) {
        SetVariable(String(u"_error"),
                    String(u"Date ranges can not overlap for a single substitute user."));
        return GetCurrentPage();
    }

    // Row 0 is the only one: either the row just added or the single row the edit selected.
    Row& row = rows.GetRow(0);
    row.GetField(u"UserId").Assign(Reference(self));
    row.GetField(u"SubstituteUserId").Assign(Reference(substitute));
    row.GetField(u"StartDate").Assign(start);
    row.GetField(u"EndDate").Assign(end);
    bool anyAccess = false;
    auto setBit = [&](const char16_t* bit) {
        const String* posted = GetFormValue((u"SubstituteUsers." + std::u16string(bit)).c_str());
        // Browsers do not post an unticked box, so a missing field switches the bit off, also on
        // an edit.
        const bool on = posted && *posted == u"1";
        row.GetField(bit).Assign(VSQLBit::VSQLBitFromValue(on));
        return on;
    };
    // setBit stands first in the test: the other way round, the first granted access would skip
    // the assignment of the remaining bits.
    for (const char16_t* bit : accessBits)
        anyAccess = setBit(bit) || anyAccess;
    // The notify bits do not count as a permission, so a row with notices alone is refused below.
    for (const char16_t* bit : notifyBits)
        setBit(bit);
    if (!anyAccess) {
        SetVariable(String(u"_error"), String(u"Substitute user must be given some permissions."));
        return GetCurrentPage();
    }
    VSQLTransaction transaction(database);
    if (editedId == 0)
        rows.Insert();
    else
        rows.Update();
    // Reached only when the write has raised no exception.
    transaction.Commit();

    // Looked at after the commit, so the record is saved whichever page follows.
    if (IsPosted(u"addmore")) {
        const String* more = GetFormValue(u"morepage");
        return more ? *more : String();
    }
    return String();
}

String VUserStatus::Help(String&) {
    // On the page "main" this gives "../html/help/main.html"; the name is taken before "help" is
    // answered as the next page.
    SetVariable(String(u"helppage"), u"../html/help/" + GetCurrentPage() + u".html");
    return String(u"help");
}
