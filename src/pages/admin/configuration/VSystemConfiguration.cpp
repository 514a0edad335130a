/*
 * Applies a posted configuration form to the stored system settings and the report logo, and
 * switches the sign-in page and login plug-in. SysConfig walks the posted fields in order and
 * picks the handling from the name: SystemInformation values collect in one record that is saved
 * after the loop, while preferences are stored through StorePreference as they are met.
 * AdvancedConfig writes the four sign-in settings itself, in one transaction, once a wanted
 * plug-in has loaded. Both return an empty string when done and the page to show when a value is
 * refused. The text and byte helpers keep no state.
 */
#include "pages/admin/configuration/VSystemConfiguration.h"

#include "app/IApplicationServer.h"
#include "app/VPageRequestRules.h"
#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "base/VTsException.h"
#include "business/configuration/VBLDCAACompliance.h"
#include "business/configuration/VBLSecretBox.h"
#include "business/configuration/VBLSystemInformation.h"
#include "business/projects/VBLProject.h"
#include "data/VSQLTransaction.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/host/VAdminModule.h"
#include "pages/host/VFormValidation.h"
#include "server/RequestWords.h"
#include "server/http/VFormData.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

using Vantrel::String;

namespace VSystemConfiguration {

namespace {

const String invalidEntry(u"Invalid entry in field.");

// The length test comes first because substr would cut a short text without complaint: "Pref" is
// shorter than "Preference." and so cannot match.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() &&
           String(text.substr(0, prefix.size())).CompareIgnoringCase(String(prefix)) == 0;
}

bool EqualsNoCase(std::u16string_view left, std::u16string_view right) {
    return String(left).CompareIgnoringCase(String(right)) == 0;
}

// The sign-in settings are written only by the sign-in settings module, which keeps a way in
// (the page stays on unless a plug-in that loads takes over).
bool IsSignInKey(std::u16string_view key) {
    static const std::u16string_view keys[] = {u"LoginPageEnabled", u"LoginDllEnabled",
                                               u"LoginDllFilename", u"LoginDllParam"};
    return std::any_of(std::begin(keys), std::end(keys),
                       [&](std::u16string_view known) { return EqualsNoCase(known, key); });
}

// The settings the form shows at what the pages read when the setting was never stored: a
// switch off, the list size 20. Posted at that value, such a setting stays unstored, so that
// the form saved as shown adds no row.
bool ShownAsUnset(std::u16string_view key, const String& value) {
    // The values are compared as exact text. They must follow the defaults of the pages that read
    // these settings: if a reader's default changed and this table did not, a setting posted at
    // the old default would stay unstored and be read as the new one.
    static const std::pair<std::u16string_view, const char16_t*> unset[] = {
        {u"DCAACompliance", u"0"},
        {u"POP3.PlainTextPassword", u"0"},
        {u"AllowCostAllocationProjects", u"0"},
        {u"AllowBucketProjects", u"0"},
        {u"UsersSelectDropdown", u"0"},
        {u"MaxRows", u"20"}};
    return std::any_of(std::begin(unset), std::end(unset), [&](const auto& entry) {
        return EqualsNoCase(entry.first, key) && value.EqualsText(entry.second);
    });
}

// Every key this form writes passes here, whatever its prefix made of it.
void StorePreference(IAdminModuleHost& host, const String& key, const String& value) {
    // A sign-in key is dropped without a message and the caller carries on with the next field, so
    // posting LoginDllEnabled through the configuration form changes nothing.
    if (IsSignInKey(key.GetView()))
        return;
    VSystemContext* context = host.GetSystemContext();
    if (!context)
        return;
    // Skipping needs both conditions. With AllowBucketProjects stored as "1" and "0" posted, the
    // stored text is not empty, so the "0" is written and the switch really goes off.
    if (ShownAsUnset(key.GetView(), value) &&
        context->GetSystemPreference(*host.GetDatabase(), key.GetText()).IsEmpty())
        return;
    context->SetSystemPreference(*host.GetDatabase(), key.GetText(), value.GetText());
}

// The mailbox password is a secret the mailer sends on: it is stored sealed, never echoed
// back, and an empty field keeps the stored one.
bool IsMailboxPassword(std::u16string_view key) {
    return EqualsNoCase(key, u"POP3.Password");
}

void StoreMailboxPassword(IAdminModuleHost& host, const String& field, const String& key,
                          const String& value) {
    // The page variable is emptied before the value is looked at, so it is cleared whether or not
    // a password is stored. Here field is the name of the form field and key the name of the
    // preference. Blanks around the password are cut off before it is sealed, and a field of
    // blanks counts as empty.
    host.SetVariable(field, String());
    if (!value.Trim().IsEmpty())
        StorePreference(host, key, VBLSecretBox::Seal(value.Trim()));
}

// The sign-in settings answer every refusal on the page that posted them.
String FailOnCurrentPage(IAdminModuleHost& host, const char16_t* field) {
    host.SetVariable(String(u"_error"), invalidEntry);
    host.SetVariable(String(u"_errorfield"), String(field));
    return host.GetCurrentPage();
}

// A number key (whole or decimal): empty, unparseable and negative values are refused; the
// parsed number is stored in the user's formats under the key without its prefix.
String StoreNumber(IAdminModuleHost& host, const String& prefix, const String& key,
                   const String& value, int type) {
    // The field name for error messages is rebuilt without the markers in front: a field posted as
    // "*System.Preference.PositiveNumber.MaxRows" is reported as
    // "System.Preference.PositiveNumber.MaxRows".
    const String field = u"System.Preference." + prefix + u"." + key;
    if (value.Trim().IsEmpty())
        return VAdminModule::FailWithFieldError(host, field, String(u"Field cannot be empty."));
    // The type given by the caller decides what parses: TYPE_INT for the PositiveNumber prefix,
    // TYPE_NUMERIC for PositiveNumeric. Parsing and formatting use the same user formats.
    VSQLDatum number = VSQLDatum::VSQLDatumOfType(type);
    const VFormatProvider& formats = *host.GetUserContext();
    try {
        number.FromTextWithProvider(value.GetText(), formats, 1);
    } catch (const VSoftException&) {
        return VAdminModule::FailWithFieldError(host, field, invalidEntry);
    }
    const std::string narrow = Vantrel::WideToUtf8(value.GetText()).GetText();
    // Zero is accepted, since the test refuses values below 0: "-3" is turned away and "0" goes on
    // to be stored.
    if (std::strtod(narrow.c_str(), nullptr) < 0)
        return VAdminModule::FailWithFieldError(host, field, String(u"Number cannot be negative."));
    // What is stored is the parsed number written out again, not the posted text.
    StorePreference(host, key, number.FormatWithProvider(formats));
    return String();
}

// The largest report logo that is published.
constexpr std::uintmax_t kMaxLogoBytes = 1024 * 1024;

// The logo file that this request uploaded, if any.
const VFormDataItem* UploadedLogo(const VFormData& form) {
    // The loop does not stop at the first match, so when several files carry this name the last
    // one posted wins. The result is null without an upload, and it points into the form, which
    // must outlive it.
    const VFormDataItem* upload = nullptr;
    for (unsigned int i = 0; i < form.GetCount(); ++i) {
        const VFormDataItem* item = form.GetItem(i);
        if (item->IsFile() && item->NameEquals(String(u"CustomerLogo")))
            upload = item;
    }
    return upload;
}

// An uploaded logo above the size limit refuses the whole form before anything is stored.
bool LogoTooLarge(IAdminModuleHost& host) {
    const VFormDataItem* upload = UploadedLogo(host.GetForm());
    if (!upload)
        return false;
    // The value of a file item is used as the path of the uploaded file. This form of file_size
    // reports trouble in the error code instead of throwing, and a size that cannot be read does
    // not refuse the form. Exactly 1048576 bytes still pass; one byte more does not.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(
        std::filesystem::path(Vantrel::WideToUtf8(upload->GetValue().GetText()).GetText()), error);
    return !error && size > kMaxLogoBytes;
}

// The uploaded logo goes into the static page folder under a name of our own; only a file
// this request uploaded, with an image extension and content of that image kind, is
// published, so that it is served as the image it is.
void StoreLogo(IAdminModuleHost& host) {
    // The name the file had at the user's side arrives in a companion field. Leaving early here,
    // or at the checks below, stores nothing, so the logo setting keeps its earlier value.
    const VFormDataItem* upload = UploadedLogo(host.GetForm());
    const String* clientName = host.GetFormValue(u"CustomerLogoclientfilename");
    VSystemContext* context = host.GetSystemContext();
    if (!upload || !clientName || !context || !context->GetServer())
        return;
    const String extension = LogoExtension(*clientName);
    if (extension.IsEmpty())
        return;
    std::ifstream in(Vantrel::WideToUtf8(upload->GetValue().GetText()).GetText(), std::ios::binary);
    // The first block serves twice: its opening bytes show the image kind, and it is then written
    // out as the start of the copy, so the file is read just once.
    std::array<char, 10240> block{};
    in.read(block.data(), block.size());
    // A file shorter than the block puts the stream into a failed state, but gcount still gives
    // the bytes read. For a file that cannot be opened it is 0, no image kind is found, and
    // nothing is published.
    const auto first = static_cast<size_t>(in.gcount());
    const String kind = ImageExtension(reinterpret_cast<const unsigned char*>(block.data()), first);
    // ImageExtension answers ".jpg" for JPEG content, hence the extra case: "photo.jpeg" with JPEG
    // bytes is accepted, while "logo.png" with GIF bytes is dropped.
    if (kind.IsEmpty() || (kind != extension && !(kind == u".jpg" && extension == u".jpeg")))
        return;
    // The time in seconds makes the name, for example "customerlogo1700000000.png". Nothing of the
    // client's file name enters it except the extension, which is one of the accepted few.
    const String name =
        u"customerlogo" + String(static_cast<unsigned int>(std::time(nullptr)), 10) + extension;
    const String target = context->GetServer()->GetHtmlFolder() + name;
    std::ofstream out(Vantrel::WideToUtf8(target.GetText()).GetText(),
                      std::ios::binary | std::ios::trunc);
    out.write(block.data(), static_cast<std::streamsize>(first));
    // The last read usually comes up short and ends the loop, but its bytes are still written
    // because gcount is used as the length. A file that fitted into the first block skips the
    // loop.
    while (in && out) {
        in.read(block.data(), block.size());
        out.write(block.data(), in.gcount());
    }
    // A copy that failed leaves the logo named all the same, as the setting always follows
    // the upload.
    context->SetSystemPreference(*host.GetDatabase(), u"Report.CustomerLogo", name.GetText());
}

} // namespace

String TrimNumberZeros(const String& text) {
    std::u16string value(text.GetView());
    // Without a point the zeros carry value, so "100" comes back unchanged. The point is the one
    // decimal sign known here: a text with a decimal comma is returned as it is.
    if (value.find(u'.') == std::u16string::npos)
        return text;
    // "12.500" loses two zeros and becomes "12.5". "3.00" shrinks to "3.", and the step after the
    // loop then removes the bare point, giving "3".
    while (!value.empty() && value.back() == u'0')
        value.pop_back();
    if (!value.empty() && value.back() == u'.')
        value.pop_back();
    return String(value);
}

String CheckEmailFormula(const String& formula) {
    // The check works on a sample: the formula is put into capitals so that tokens match in either
    // case, each known token becomes "TEST", and the characters that remain are judged.
    // "$fname.$lname" becomes "TEST.TEST" and passes.
    std::u16string test(formula.GetView());
    for (char16_t& c : test)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    // A longer token stands before the shorter one it begins with, so that "$FNAMEUPPER" turns
    // into "TEST" and not into "TESTUPPER". A new token must be added here, otherwise its "$"
    // stays in the sample and the formula is refused.
    static const std::u16string_view tokens[] = {
        u"$FNAMEUPPER", u"$FINITIALUPPER", u"$FNAMELOWER", u"$FINITIALLOWER",
        u"$FNAME",      u"$FINITIAL",      u"$LNAMEUPPER", u"$LINITIALUPPER",
        u"$LNAMELOWER", u"$LINITIALLOWER", u"$LNAME",      u"$LINITIAL"};
    for (std::u16string_view token : tokens)
        for (size_t at = test.find(token); at != std::u16string::npos; at = test.find(token, at))
            test.replace(at, token.size(), u"TEST");
    // Leading blanks are skipped, while a blank further on is refused as an invalid character. For
    // an empty or blank formula the loop starts at the end, and the formula is accepted.
    size_t start = test.find_first_not_of(u' ');
    bool afterAt = false;
    for (size_t i = start == std::u16string::npos ? test.size() : start; i < test.size(); ++i) {
        const char16_t c = test[i];
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
            (c & 0xFF) >= 0x80 || c == u'-' || c == u'.')
            continue;
        if (c == u'@') {
            if (afterAt)
                return String(u"This formula would result in more than one '@' in the generated "
                              u"e-mail addresses.");
            afterAt = true;
            continue;
        }
        // An underscore may stand before the '@' but not after it: "A_B@C" passes and "A@B_C" is
        // refused.
        if (c == u'_' && !afterAt)
            continue;
        return String(
            u"This formula would result in invalid characters in the generated e-mail addresses.");
    }
    return String();
}

String LogoExtension(const String& clientFileName) {
    const std::u16string_view name = clientFileName.GetView();
    // The last point counts, so "logo.old.PNG" gives ".png". A name without a point, or with
    // nothing in front of it as in ".png", has no extension here.
    const size_t dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos || dot == 0)
        return String();
    std::u16string extension(name.substr(dot));
    for (char16_t& c : extension)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    for (std::u16string_view known : {u".png", u".gif", u".jpg", u".jpeg"})
        if (extension == known)
            return String(extension);
    return String();
}

String ImageExtension(const unsigned char* bytes, size_t count) {
    static const unsigned char png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The count is tested before the bytes are compared, so a short or empty block is not read
    // past its end.
    auto begins = [&](const unsigned char* magic, size_t length) {
        return count >= length && std::equal(magic, magic + length, bytes);
    };
    // These four letters begin both GIF87a and GIF89a files, so one entry covers the two.
    static const unsigned char gif[] = {'G', 'I', 'F', '8'};
    static const unsigned char jpeg[] = {0xFF, 0xD8, 0xFF};
    if (begins(png, sizeof png))
        return String(u".png");
    if (begins(gif, sizeof gif))
        return String(u".gif");
    if (begins(jpeg, sizeof jpeg))
        return String(u".jpg");
    return String();
}

String SysConfig(IAdminModuleHost& host) {
    ISQLDatabase* database = host.GetDatabase();
    VBLSystemInformation information(database);
    // The record is loaded first because the form changes single columns of it; columns that are
    // not posted keep what was loaded when the record is saved at the end.
    if (!information.Load())
        throw VTsHardException(555, u"Record in table [SystemInformation] does not exist.");
    host.EchoFields(u".");
    // A button drawn as an image posts its name with ".x" added, so both spellings are looked for.
    // The form is then shown again and nothing is stored.
    if (host.GetFormValue(u"donothing") || host.GetFormValue(u"donothing.x"))
        return String();
    const String errorPage = host.GetErrorPage();
    if (!host.CheckRequiredFields())
        return VAdminModule::RequiredFieldsMissing(host, errorPage);
    if (LogoTooLarge(host))
        return VAdminModule::FailWithFieldError(
            host, String(u"CustomerLogo"),
            String(u"Customer Logo is too large: the file may have at most 1 MB."));

    const VFormData& form = host.GetForm();
    for (unsigned int i = 0; i < form.GetCount(); ++i) {
        const VFormDataItem* item = form.GetItem(i);
        if (item->IsFile())
            continue;
        const String& name = item->GetName();
        const String& value = item->GetValue();
        std::u16string_view rest = name.GetView();
        // Settings are recognised by a point in the name. Companion fields such as
        // "DCAACompliance_Changed" have none and are passed over here; they are read by name where
        // they are needed.
        if (rest.find(u'.') == std::u16string_view::npos)
            continue;
        bool checkBox = false;
        // Markers may stand in front in whatever order. "*!_System.Preference.X" is stripped to
        // "_System.Preference.X", and the "!" is remembered as a check box, which matters for the
        // "_System" group below.
        while (!rest.empty() &&
               (rest.front() == u'*' || rest.front() == u'!' || rest.front() == u'$')) {
            checkBox = checkBox || rest.front() == u'!';
            rest.remove_prefix(1);
        }
        const size_t dot = rest.find(u'.');
        if (dot == std::u16string_view::npos)
            continue;
        const std::u16string_view group = rest.substr(0, dot);
        rest.remove_prefix(dot + 1);

        if (EqualsNoCase(group, u"SystemInformation")) {
            // The posted name chooses the column, so a name that Writes does not accept is skipped
            // before Column is asked for it.
            if (!VBLSystemInformation::Writes(rest))
                continue;
            VSQLDatum& column = information.Column(rest);
            const String page = host.StoreFieldValue(column, name, &value);
            // The style is rebuilt only once the posted theme has been taken into the column,
            // since the column is what is handed over. An empty page from StoreFieldValue means
            // the value was accepted.
            if (EqualsNoCase(rest, u"DefaultThemeId") && page.IsEmpty()) {
                try {
                    host.RebuildThemeStyle(column);
                } catch (const VSoftException&) {
                    // The default theme still changes; its style follows at the next start.
                }
            }
            if (!page.IsEmpty())
                return page;
            continue;
        }
        const bool system = EqualsNoCase(group, u"System");
        if ((!system && !EqualsNoCase(group, u"_System")) ||
            !StartsWithNoCase(rest, u"Preference."))
            continue;
        // "Preference." has 11 characters. From "Preference.PositiveNumber.MaxRows" the key is
        // "PositiveNumber.MaxRows" and leading is "PositiveNumber"; for a key without a further
        // point, leading is the whole key.
        const String key(rest.substr(11));
        const std::u16string_view keyView = key.GetView();
        const std::u16string_view leading = keyView.substr(0, keyView.find(u'.'));

        if (!system) {
            // Posted system settings are written here, for the holders of the configuration
            // action, once checked: the page worker never writes them itself.
            String stored = value;
            // "no" in either case and "0" mean off; whatever else a check box posts, an empty
            // value included, is stored as "1".
            if (checkBox)
                stored = (EqualsNoCase(value.GetView(), u"no") || value.EqualsText(u"0"))
                             ? String(u"0")
                             : String(u"1");
            for (const char16_t* checked : {u"UsersSelectDropdown", u"SaveUserIdAndPassword"}) {
                if (!EqualsNoCase(keyView, checked) || stored.IsEmpty())
                    continue;
                // The bit serves as a test alone: what is stored afterwards is the text in stored,
                // not the parsed value. An empty value was let through above.
                VSQLBit bit;
                try {
                    bit.FromTextWithProvider(stored.GetText(), *host.GetUserContext(), 1);
                } catch (const VSoftException&) {
                    host.SetVariable(String(u"_error"), invalidEntry);
                    host.SetVariable(String(u"_errorfield"),
                                     String(EqualsNoCase(keyView, u"UsersSelectDropdown")
                                                ? u"_System.Preference.UsersSelectDropDown"
                                                : u"_System.Preference.SaveUserIdAndPassword"));
                    return host.GetCurrentPage();
                }
            }
            if (IsMailboxPassword(keyView))
                StoreMailboxPassword(host, String(u"_System.Preference.POP3.Password"), key,
                                     stored);
            else
                StorePreference(host, key, stored);
            continue;
        }

        if (EqualsNoCase(leading, u"PositiveNumber") || EqualsNoCase(leading, u"PositiveNumeric")) {
            // A bare "PositiveNumber" names no setting and is skipped. Otherwise the prefix and
            // its point are cut off: 14 + 1 characters from "PositiveNumber.MaxRows" leave
            // "MaxRows".
            if (leading.size() == keyView.size())
                continue;
            const String page = StoreNumber(
                host, String(leading), String(keyView.substr(leading.size() + 1)), value,
                EqualsNoCase(leading, u"PositiveNumber") ? TYPE_INT : TYPE_NUMERIC);
            if (!page.IsEmpty())
                return page;
        } else if (EqualsNoCase(leading, u"EmailFormula")) {
            const String message = CheckEmailFormula(value);
            if (!message.IsEmpty())
                return VAdminModule::FailWithFieldError(
                    host, String(u"System.Preference.EmailFormula"), message);
            StorePreference(host, String(u"EmailFormula"), value);
        } else if (EqualsNoCase(keyView, u"POP3.EmailAddress")) {
            // The address posted in this field is the one checked, whether or not the form
            // marks it required.
            const String message = VFormValidation::CheckEmailAddress(&value);
            if (!message.IsEmpty())
                return VAdminModule::FailWithFieldError(
                    host, String(u"System.Preference.POP3.EmailAddress"), message);
            StorePreference(host, key, value);
        } else if (EqualsNoCase(keyView, u"OrvaneURL")) {
            // Mail links lead there: a web address of this server or none.
            if (!value.IsEmpty() &&
                Vantrel::Http::UrlOrigin(Vantrel::WideToUtf8(value).GetText()).empty())
                return VAdminModule::FailWithFieldError(
                    host, String(u"System.Preference.OrvaneURL"),
                    String(u"The address must begin with http:// or https://."));
            StorePreference(host, key, value);
        } else if (EqualsNoCase(keyView, u"DCAACompliance")) {
            const String* changed = host.GetFormValue(u"DCAACompliance_Changed");
            if (!changed || !changed->EqualsText(u"1"))
                continue;
            // The compliance settings are applied when the switch goes on, not on every save
            // that leaves it on.
            VSystemContext* system = host.GetSystemContext();
            // The old state must be read before StorePreference overwrites it; read afterwards,
            // the switch would look as if it had been on already and Apply would not run.
            const bool wasOn =
                system &&
                system->GetSystemPreference(*database, u"DCAACompliance").EqualsText(u"1");
            StorePreference(host, key, value);
            if (value.EqualsText(u"1") && !wasOn)
                VBLDCAACompliance::Apply(*database);
        } else if (EqualsNoCase(keyView, u"AllowCostAllocationProjects") &&
                   value.EqualsText(u"0") &&
                   VBLProject::IsCostAllocationMethodInUse(database,
                                                           COST_ALLOCATION_COST_ALLOCATION)) {
            // This branch is entered only when the option is being switched off while projects
            // still use the method. In other cases the conditions fail and the last branch stores
            // the value like a plain preference.
            host.SetVariable(String(u"_error"),
                             String(u"Option cannot be disabled.  Cost Allocated projects have "
                                    u"already been created.  You must delete all Cost Allocated "
                                    u"projects before disabling this option."));
            host.SetVariable(String(u"_errorfield"),
                             String(u"System.Preference.AllowCostAllocationProjects"));
            return errorPage;
        } else if (EqualsNoCase(keyView, u"AllowBucketProjects") && value.EqualsText(u"0") &&
                   VBLProject::IsCostAllocationMethodInUse(database, COST_ALLOCATION_BUCKET)) {
            StorePreference(host, String(u"ClientColumnIsMandatory"), String(u"1"));
            host.SetVariable(String(u"_error"),
                             String(u"Option cannot be disabled.  Bucket Method projects have "
                                    u"already been created.  You must delete all Bucket Method "
                                    u"projects before disabling this option."));
            host.SetVariable(String(u"_errorfield"),
                             String(u"System.Preference.AllowBucketProjects"));
            return errorPage;
        } else if (IsMailboxPassword(keyView)) {
            StoreMailboxPassword(host, String(u"System.Preference.POP3.Password"), key, value);
        } else {
            StorePreference(host, key, value);
        }
    }
    // The record and the logo come last, so a field refused in the loop returns before either is
    // touched.
    information.Save();
    StoreLogo(host);
    return String();
}

void ApplyDCAACompliance(ISQLDatabase& database) {
    VBLDCAACompliance::Apply(database);
}

String AdvancedConfig(IAdminModuleHost& host) {
    host.EchoFields(u".");
    if (host.GetFormValue(u"donothing") || host.GetFormValue(u"donothing.x"))
        return String();
    auto bit = [&](const char16_t* field) {
        // Browsers do not post an unticked check box, so a missing field counts as off, just like
        // an empty one.
        const String* posted = host.GetFormValue(field);
        if (!posted || posted->IsEmpty())
            return false;
        VSQLBit value;
        value.FromText(posted->GetText());
        return value.ValueBit() != 0;
    };
    const bool pluginWanted = bit(u".logindll");
    const bool pageWanted = bit(u".loginpage");
    const bool com = bit(u".useCOM");
    String fileName;
    String parameter;
    if (pluginWanted) {
        const char16_t* kind = u"authentication module";
        if (com) {
            // A COM object is reached through one fixed library, and its name travels as the
            // parameter. For a plain module the posted file name is used and the parameter stays
            // empty, which is why the fixed library is refused there.
            kind = u"COM object";
            fileName = u"ZQLogin.dll";
            parameter = VAdminModule::PostedText(host, u".COMObjectName");
            if (parameter.IsEmpty())
                return FailOnCurrentPage(host, u".COMObjectName");
        } else {
            fileName = VAdminModule::PostedText(host, u".logindllfilename");
            if (fileName.IsEmpty())
                return FailOnCurrentPage(host, u".logindllfilename");
            if (EqualsNoCase(fileName.GetView(), u"ZQLogin.dll")) {
                host.SetVariable(
                    String(u"_error"),
                    String(u"Cannot load ZQLogin.dll as a non-COM authentication module."));
                return host.GetCurrentPage();
            }
        }
        // Plug-ins load only from under the program's folder, as at start-up.
        VSystemContext* context = host.GetSystemContext();
        // The tests run from left to right: the server must exist and the name must pass before
        // Load is tried. The plug-in is really loaded here, before the settings are written, so a
        // failure leaves the stored settings as they were.
        const bool loaded =
            context && context->GetServer() && PageRules::IsSafePageName(fileName.GetView()) &&
            context->GetLoginDll().Load(context->GetServer()->GetProgramDirectory() + fileName,
                                        parameter);
        if (!loaded) {
            host.SetVariable(String(u"_error"),
                             u"The " + String(kind) + u" is invalid, or failed to load.");
            return host.GetCurrentPage();
        }
    }
    VSystemContext* context = host.GetSystemContext();
    if (!context)
        return String();
    ISQLDatabase* database = host.GetDatabase();
    // The four settings describe one state and are committed together, so that the page is not
    // stored as off without the plug-in that replaces it.
    VSQLTransaction transaction(database);
    // The page can be off only while a plug-in is on. Plug-in off and page off stores "1" for the
    // page; plug-in on and page off stores "0".
    context->SetSystemPreference(*database, u"LoginPageEnabled",
                                 !pluginWanted || pageWanted ? u"1" : u"0");
    context->SetSystemPreference(*database, u"LoginDllEnabled", pluginWanted ? u"1" : u"0");
    // With the plug-in off both texts are still empty here, so saving clears the file name and
    // parameter stored earlier.
    context->SetSystemPreference(*database, u"LoginDllFilename", fileName.GetText());
    context->SetSystemPreference(*database, u"LoginDllParam", parameter.GetText());
    transaction.Commit();
    return String();
}

} // namespace VSystemConfiguration
