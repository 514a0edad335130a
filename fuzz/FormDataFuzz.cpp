// Posted form data from outside: the first line of the input is the multipart boundary, the
// rest the body. The body is read as an url-encoded text, as one multipart chunk and again in
// small chunks. Only the form's own limits may raise; every lookup ends; every uploaded file
// belongs to the form and is gone once the form is.
//
// A generated input (GeneratedInput.h; its parameter is the boundary) makes a body of
// megabytes, read with the server's own limits and looked up a few times, as a request is.
#include "GeneratedInput.h"
#include "server/http/VFormData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using Vantrel::String;

namespace {

VFormLimits FuzzLimits() {
    VFormLimits limits;
    limits.maxBodyBytes = 1 << 20;
    limits.maxPartHeaderBytes = 4096;
    limits.maxFields = 200;
    limits.maxFiles = 8;
    return limits;
}

// Looks up the names of every field, or with a few only (the first, the last and some
// between, and the company key a request always asks for), those of a few.
void Check(const VFormData& form, VFormData& owner, bool everyName = true) {
    const unsigned int count = form.GetCount();
    const unsigned int stride = everyName || count < 8 ? 1 : count / 8;
    for (unsigned int i = 0; i < count; ++i) {
        const VFormDataItem* item = form.GetItem(i);
        if (item->GetName().IsEmpty())
            abort();
        if (i % stride == 0 || i + 1 == count) {
            form.GetValue(item->GetName(), 0);
            form.GetValue(item->GetName(), 1);
        }
        if (item->IsFile() && !owner.GetUploadedFiles().Contains(item->GetValue()))
            abort();
    }
    form.GetValue(String(u"databasekey"), 0);
}

std::vector<std::string> Paths(VFormData& form) {
    std::vector<std::string> paths;
    for (unsigned int i = 0; i < form.GetUploadedFiles().GetCount(); ++i)
        paths.push_back(Vantrel::WideToUtf8(form.GetUploadedFiles().GetAt(i)).GetText());
    return paths;
}

// Parses the body in chunks of the given size; false when a limit was reached.
bool Multipart(VFormData& form, const std::string& body, const std::string& boundary,
               size_t chunk) {
    try {
        size_t start = 0;
        do {
            size_t count = body.size() - start < chunk ? body.size() - start : chunk;
            form.ParseMultipart(body.data() + start, static_cast<unsigned int>(count),
                                boundary.c_str(), start + count == body.size());
            start += count;
        } while (start < body.size());
    } catch (const VFormDataException&) {
        return false;
    }
    return true;
}

void ExpectDeleted(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (access(path.c_str(), F_OK) == 0)
            abort();
    }
}

int RunGenerated(const fuzz::GeneratedInput& input) {
    const std::string& body = input.text;
    const std::string boundary = input.parameter.c_str();
    std::vector<std::string> paths;
    {
        VFormData form; // the server's limits
        try {
            form.ParseUrlEncoded(body.data(), static_cast<unsigned int>(body.size()));
        } catch (const VFormDataException&) {
        }
        Check(form, form, false);
        form.Reset();
        // In chunks as the request reader hands them over.
        Multipart(form, body, boundary, VFormData::writeBufferSize);
        Check(form, form, false);
        paths = Paths(form);
    }
    ExpectDeleted(paths);
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (auto generated = fuzz::Generate(data, size, 2 << 20))
        return RunGenerated(*generated);
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t lineEnd = input.find('\n');
    if (lineEnd == std::string::npos)
        lineEnd = input.size();
    std::string boundary = input.substr(0, lineEnd);
    if (!boundary.empty() && boundary.back() == '\r')
        boundary.pop_back();
    boundary = boundary.c_str(); // the boundary is a zero-terminated header text
    const std::string body = lineEnd < input.size() ? input.substr(lineEnd + 1) : std::string();

    std::vector<std::string> paths;
    {
        VFormData form;
        form.SetLimits(FuzzLimits());
        try {
            form.ParseUrlEncoded(body.data(), static_cast<unsigned int>(body.size()));
        } catch (const VFormDataException&) {
        }
        Check(form, form);

        form.Reset();
        Multipart(form, body, boundary, body.size() + 1);
        Check(form, form);
        paths = Paths(form);
        form.Reset();
        ExpectDeleted(paths);

        const size_t chunk = 1 + (body.empty() ? 0 : static_cast<unsigned char>(body[0]) % 64);
        Multipart(form, body, boundary, chunk);
        Check(form, form);
        paths = Paths(form);
    }
    ExpectDeleted(paths);
    return 0;
}
