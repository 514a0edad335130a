// Posted form data: url-encoded and multipart bodies, lookups, uploaded files and their owner,
// and the limits on outside input.
#include "server/http/VFormData.h"

#include "base/TempFolder.h"
#include "platform/ProcessHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using Vantrel::String;

namespace {

std::optional<std::string> Value(const VFormData& form, const char16_t* name,
                                 unsigned int occurrence = 0) {
    const String* value = form.GetValue(String(name), occurrence);
    if (!value)
        return std::nullopt;
    return Utf8(*value);
}

void ParseUrl(VFormData& form, const std::string& text) {
    form.ParseUrlEncoded(text.data(), static_cast<unsigned int>(text.size()));
}

std::string FileContent(const String& path) {
    std::ifstream in(Utf8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const String& path) {
    return std::filesystem::exists(Utf8(path));
}

// Uploaded files go to a folder of their own, so that the tests can see what is left.
class UploadFolder {
public:
    UploadFolder() {
        const char* old = std::getenv("TMPDIR");
        if (old)
            m_old = old;
        setenv("TMPDIR", m_folder.Path().c_str(), 1);
    }
    ~UploadFolder() {
        if (m_old)
            setenv("TMPDIR", m_old->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    // Files in the folder, also in the process's own folder inside it.
    size_t FileCount() const {
        size_t count = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.Path()))
            if (entry.is_regular_file())
                ++count;
        return count;
    }

private:
    TempFolder m_folder;
    std::optional<std::string> m_old;
};

const char* const boundary = "----zq7MA4YWxkTrZu0gW";

struct Part {
    std::string name;
    std::string value;
    std::optional<std::string> fileName;
};

std::string MultipartBody(const std::vector<Part>& parts, const char* separator = boundary) {
    std::string body = "preamble\r\n";
    for (const Part& part : parts) {
        body += "--" + std::string(separator) + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + part.name + "\"";
        if (part.fileName)
            body +=
                "; filename=\"" + *part.fileName + "\"\r\nContent-Type: application/octet-stream";
        body += "\r\n\r\n" + part.value + "\r\n";
    }
    body += "--" + std::string(separator) + "--\r\nepilogue name=\"late\"\r\n\r\nx";
    return body;
}

// Feeds the body in chunks cut at the given positions; returns the last result.
int FeedMultipart(VFormData& form, const std::string& body, std::vector<size_t> cuts,
                  const char* separator = boundary) {
    cuts.push_back(body.size());
    size_t start = 0;
    int result = 1;
    for (size_t i = 0; i < cuts.size(); ++i) {
        size_t end = cuts[i];
        result = form.ParseMultipart(body.data() + start, static_cast<unsigned int>(end - start),
                                     separator, i + 1 == cuts.size());
        start = end;
    }
    return result;
}

// Name, value (UTF-8 of the wide text), indirect and file flags of every item.
std::vector<std::string> Items(const VFormData& form) {
    std::vector<std::string> items;
    for (unsigned int i = 0; i < form.GetCount(); ++i) {
        const VFormDataItem* item = form.GetItem(i);
        std::string value = item->IsFile() ? "<file>" : Utf8(item->GetValue());
        items.push_back(Utf8(item->GetName()) + "=" + value + (item->IsIndirect() ? " @" : "") +
                        (item->IsFile() ? " file" : ""));
    }
    return items;
}

TEST(FormDataTest, LaterFieldsComeFirstAndIndirectionsAreFollowed) {
    VFormData form;
    ParseUrl(form, "a=1&b=2&a=3");
    EXPECT_EQ(Value(form, u"a"), "3");
    EXPECT_EQ(Value(form, u"A", 1), "1");
    EXPECT_EQ(Value(form, u"a", 2), std::nullopt);
    EXPECT_EQ(Value(form, u"b"), "2");
    EXPECT_EQ(Value(form, u"c"), std::nullopt);

    // Long names in other letter cases, directly and through an indirection.
    form.Reset();
    ParseUrl(form, "Module%3ATimesheet1.Row12.Id=7&module%3Atimesheet1.row12.idx=8&"
                   "@Next=MODULE%3ATIMESHEET1.ROW12.ID");
    EXPECT_EQ(Value(form, u"module:TimeSheet1.ROW12.id"), "7");
    EXPECT_EQ(Value(form, u"MODULE:TIMESHEET1.ROW12.IDX"), "8");
    EXPECT_EQ(Value(form, u"nExT"), "7");
    EXPECT_EQ(Value(form, u"module:timesheet1.row12.i"), std::nullopt);

    form.Reset();
    ParseUrl(form, "@x=y&y=5");
    EXPECT_EQ(Value(form, u"x"), "5");
    EXPECT_EQ(Value(form, u"y"), "5");
    ASSERT_EQ(form.GetCount(), 2u);
    EXPECT_TRUE(form.GetItem(0)->IsIndirect());
    EXPECT_EQ(Utf8(form.GetItem(0)->GetValue()), "y");

    // Indirections that come back to a field already visited end the lookup.
    form.Reset();
    ParseUrl(form, "@a=a&@p=q&@q=p&@r=missing");
    EXPECT_EQ(Value(form, u"a"), std::nullopt);
    EXPECT_EQ(Value(form, u"p"), std::nullopt);
    EXPECT_EQ(Value(form, u"r"), std::nullopt);
}

// Every hop scans the whole form, so the number of hops is what bounds a lookup's cost.
TEST(FormDataTest, IndirectionChainsEndAfterABoundedNumberOfHops) {
    // f0 -> f1 -> ... -> f<hops> = "end", each field posted indirect but the last.
    auto chain = [](unsigned int hops) {
        std::string body;
        for (unsigned int i = 0; i < hops; ++i)
            body += "@f" + std::to_string(i) + "=f" + std::to_string(i + 1) + "&";
        return body + "f" + std::to_string(hops) + "=end";
    };
    const unsigned int bound = VFormData::maxIndirections;
    auto expected = [&](unsigned int hops) {
        return hops <= bound ? std::optional<std::string>("end") : std::nullopt;
    };
    for (unsigned int hops : {1u, bound, bound + 1, 100u}) {
        VFormData form;
        ParseUrl(form, chain(hops));
        EXPECT_EQ(Value(form, u"f0"), expected(hops)) << hops << " hops";
        EXPECT_EQ(Value(form, u"f1"), expected(hops - 1)) << hops << " hops";
    }
}

struct UrlCase {
    std::string body;
    std::vector<std::string> items;
};

const std::vector<UrlCase>& UrlCases() {
    static const std::vector<UrlCase> cases = {
        {"v=a+b%26c", {"v=a b&c"}},
        {"v=%u00e9&w=%C3%A9&x=%u00E9t%C3%A9", {"v=\xC3\xA9", "w=\xC3\xA9", "x=\xC3\xA9t\xC3\xA9"}},
        {"n%61me=x%3dy=z", {"name=x=y=z"}},
        {"first=1\r\nsecond=2", {"first=1"}},
        {"first=1\nsecond=2", {"first=1"}},
        {std::string("first=1\0second=2", 16), {"first=1"}},
        {"=v&&a=&b", {"a=", "b="}},
        {"@=v&@ref=a", {"ref=a @"}},
        // A character beyond 16 bits comes as two escaped surrogates.
        {"s=%uD83D%uDE00", {"s=\xF0\x9F\x98\x80"}},
        {"s=%uD83D%uDE00%uD83D%uDE00&t=1", {"s=\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "t=1"}},
        // Undecodable digits count as 0; incomplete escapes at the end are dropped.
        {"z=%4g", {"z=@"}},
        // A decoded zero byte ends the text it is in.
        {"%00a=1&b=%zzx", {"b="}},
        {"p=%", {"p="}},
        {"p=%4", {"p=4"}},
        {"p=%u12", {"p=12"}},
        {"p=%u123", {"p=123"}},
        {"p=%u1234", {"p=\xE1\x88\xB4"}},
        // The escape does not reach past a line end.
        {"p=%4\r\nq=1", {"p=4"}},
        {"p=%u12\r\n%41=1", {"p=12"}},
    };
    return cases;
}

// Feeds the text in pieces cut at the given positions, the last piece flagged.
void FeedUrl(VFormData& form, const std::string& text, std::vector<size_t> cuts) {
    cuts.push_back(text.size());
    size_t start = 0;
    for (size_t i = 0; i < cuts.size(); ++i) {
        form.ParseUrlEncodedPiece(text.data() + start, static_cast<unsigned int>(cuts[i] - start),
                                  i + 1 == cuts.size() ? 1 : 0);
        start = cuts[i];
    }
}

} // namespace

TEST(FormDataTest, UrlEncodedTextsDecode) {
    for (const UrlCase& c : UrlCases()) {
        VFormData form;
        ParseUrl(form, c.body);
        EXPECT_EQ(Items(form), c.items) << c.body;
    }
}

TEST(FormDataTest, UrlEncodedPiecesGiveTheFieldsOfTheWholeTextWhereverTheyAreCut) {
    for (const UrlCase& c : UrlCases()) {
        SCOPED_TRACE(c.body);
        for (size_t cut = 0; cut <= c.body.size(); ++cut) {
            VFormData form;
            FeedUrl(form, c.body, {cut});
            EXPECT_EQ(Items(form), c.items) << "cut at " << cut;
        }
        std::vector<size_t> bytes;
        for (size_t i = 1; i < c.body.size(); ++i)
            bytes.push_back(i);
        VFormData bytewise;
        FeedUrl(bytewise, c.body, bytes);
        EXPECT_EQ(Items(bytewise), c.items) << "a byte at a time";
    }
    // A form starts afresh after its last piece and after Reset, whatever was left undecided.
    VFormData form;
    form.ParseUrlEncodedPiece("a=1%u00", 7, 0);
    form.Reset();
    FeedUrl(form, "b=2&c=%u00e9", {8});
    EXPECT_EQ(Items(form), (std::vector<std::string>{"b=2", "c=\xC3\xA9"}));
    form.ParseUrlEncodedPiece("d=4", 3, 1);
    EXPECT_EQ(Items(form), (std::vector<std::string>{"b=2", "c=\xC3\xA9", "d=4"}));
}

// A large field, in pieces as a body comes, and a large text part of a multipart form: once
// the form is reset, the parser holds none of the room they took (a worker keeps its form for
// its whole life). The sanitizers' allocators do not report to the C library's counts.
TEST(FormDataTest, ALargeFieldLeavesNoRoomBehindOnceTheFormIsReset) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the allocator's counts are the sanitizer's";
#endif
    constexpr size_t kLarge = 8u << 20;
    constexpr unsigned int kPiece = 102400;
    VFormData form;
    const uint64_t before = Vantrel::Platform::GetProcessHeapUsage().allocated;
    {
        const std::string body = "pad=" + std::string(kLarge, 'p') + "&x=1";
        std::vector<size_t> cuts;
        for (size_t at = kPiece; at < body.size(); at += kPiece)
            cuts.push_back(at);
        FeedUrl(form, body, cuts);
        ASSERT_EQ(Value(form, u"x"), "1");
    }
    form.Reset();
    {
        const std::string body = "--B\r\nContent-Disposition: form-data; name=\"pad\"\r\n\r\n" +
                                 std::string(kLarge, 'p') + "\r\n--B--\r\n";
        for (size_t at = 0; at < body.size(); at += kPiece) {
            const size_t count = std::min<size_t>(kPiece, body.size() - at);
            form.ParseMultipart(body.data() + at, static_cast<unsigned int>(count), "B",
                                at + count == body.size());
        }
        ASSERT_EQ(Value(form, u"pad")->size(), kLarge);
    }
    form.Reset();
    const uint64_t after = Vantrel::Platform::GetProcessHeapUsage().allocated;
    EXPECT_LT(after, before + (1u << 20));
}

TEST(FormDataTest, MultipartFieldsAndFiles) {
    UploadFolder folder;
    VFormData form;
    std::string body = MultipartBody({
        {"title", "caf\xC3\xA9", std::nullopt},
        {"doc", std::string("line 1\r\nline 2\r\n--not the boundary\0end", 39), "receipt.pdf"},
        {"@target", "title", std::nullopt},
        {"", "no name", std::nullopt},
        {"empty", "", std::nullopt},
    });
    ASSERT_EQ(form.ParseMultipart(body.data(), static_cast<unsigned int>(body.size()), boundary, 1),
              1);
    EXPECT_EQ(Items(form), (std::vector<std::string>{
                               "title=caf\xC3\x83\xC2\xA9", "docclientfilename=receipt.pdf",
                               "doc=<file> file", "target=title @", "empty="}));
    // The text part keeps one character per byte.
    const String& title = form.GetItem(0)->GetValue();
    ASSERT_EQ(title.GetLength(), 5u);
    EXPECT_EQ(title[3], 0xC3);
    EXPECT_EQ(title[4], 0xA9);
    EXPECT_EQ(Value(form, u"target"), Utf8(title));

    const String& path = form.GetItem(2)->GetValue();
    EXPECT_EQ(FileContent(path), std::string("line 1\r\nline 2\r\n--not the boundary\0end", 39));
    EXPECT_NE(Utf8(path).find("/ZVN"), std::string::npos);
    EXPECT_TRUE(form.GetUploadedFiles().Contains(path));
}

TEST(FormDataTest, MultipartGivesTheSameFieldsWhereverTheChunksAreCut) {
    UploadFolder folder;
    std::string body = MultipartBody({
        {"a", "first", std::nullopt},
        {"file", "0123456789\r\n\r", "a.txt"},
        {"b", "\r\n--", std::nullopt},
    });
    VFormData whole;
    FeedMultipart(whole, body, {});
    const std::vector<std::string> expected = Items(whole);
    ASSERT_EQ(expected.size(), 4u);

    for (size_t cut = 1; cut < body.size(); ++cut) {
        VFormData form;
        EXPECT_EQ(FeedMultipart(form, body, {cut}), 1) << cut;
        EXPECT_EQ(Items(form), expected) << "cut at " << cut;
        ASSERT_EQ(form.GetCount(), 4u);
        EXPECT_EQ(FileContent(form.GetItem(2)->GetValue()), "0123456789\r\n\r") << cut;
    }
    // One byte at a time.
    std::vector<size_t> cuts;
    for (size_t i = 1; i < body.size(); ++i)
        cuts.push_back(i);
    VFormData bytewise;
    FeedMultipart(bytewise, body, cuts);
    EXPECT_EQ(Items(bytewise), expected);
}

TEST(FormDataTest, LargeUploadArrivesWholeThroughTheWriteBuffer) {
    UploadFolder folder;
    std::string content;
    for (int i = 0; content.size() < 260000; ++i)
        content += "row " + std::to_string(i) + (i % 7 ? "\r\n" : "\r\n--\r");
    std::string body = MultipartBody({{"upload", content, "big.bin"}});
    std::vector<size_t> cuts;
    for (size_t at = VFormData::writeBufferSize; at < body.size(); at += VFormData::writeBufferSize)
        cuts.push_back(at);
    VFormData form;
    EXPECT_EQ(FeedMultipart(form, body, cuts), 1);
    ASSERT_EQ(form.GetCount(), 2u);
    EXPECT_EQ(FileContent(form.GetItem(1)->GetValue()), content);
}

TEST(FormDataTest, MultipartDetails) {
    UploadFolder folder;
    // The delimiter matches ignoring case; an empty client file name still makes a file.
    {
        VFormData form;
        std::string body = MultipartBody({{"f", "", ""}, {"n", "1", std::nullopt}}, "AbC");
        EXPECT_EQ(FeedMultipart(form, body, {}, "aBc"), 1);
        EXPECT_EQ(Items(form),
                  (std::vector<std::string>{"fclientfilename=", "f=<file> file", "n=1"}));
    }
    // A file part without a name makes a file the form still owns, but no field.
    {
        VFormData form;
        std::string body = MultipartBody({{"", "data", "x.txt"}, {"n", "1", std::nullopt}});
        FeedMultipart(form, body, {});
        EXPECT_EQ(Items(form), (std::vector<std::string>{"n=1"}));
        EXPECT_EQ(form.GetUploadedFiles().GetCount(), 1u);
        form.Reset();
        EXPECT_EQ(folder.FileCount(), 0u);
    }
    // After the closing delimiter the rest of the body is ignored, in later chunks too.
    {
        VFormData form;
        std::string body = MultipartBody({{"n", "1", std::nullopt}});
        std::string more = "\r\nContent-Disposition: form-data; name=\"late\"\r\n\r\nv\r\n--";
        more += boundary;
        more += "--";
        FeedMultipart(form, body + more, {body.size()});
        EXPECT_EQ(Items(form), (std::vector<std::string>{"n=1"}));
    }
}

TEST(FormDataTest, MalformedPartHeadersEndTheChunk) {
    UploadFolder folder;
    VFormData form;
    std::string body = std::string("--") + boundary +
                       "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" + boundary +
                       "\r\nContent-Disposition: form-data; name=\"b\r\n\r\n2\r\n--" + boundary +
                       "--\r\n";
    EXPECT_EQ(FeedMultipart(form, body, {}), 0);
    EXPECT_EQ(Items(form), (std::vector<std::string>{"a=1"}));

    form.Reset();
    body = std::string("--") + boundary +
           "\r\nContent-Disposition: form-data; name=\"doc\"; filename=\"x.txt\r\n\r\n";
    EXPECT_EQ(FeedMultipart(form, body, {}), 0);
    EXPECT_EQ(form.GetCount(), 0u);

    // Garbage never crashes and never yields a field.
    form.Reset();
    std::string garbage = "name=\"\"\"\r\n\r\n\r\n--\r\n--" + std::string(boundary);
    for (int round = 0; round < 3; ++round)
        form.ParseMultipart(garbage.data(), static_cast<unsigned int>(garbage.size()), boundary, 0);
    EXPECT_EQ(form.GetCount(), 0u);
}

TEST(FormDataTest, UploadedFilesAreDeletedWhenTheirOwnerEnds) {
    UploadFolder folder;
    std::string body = MultipartBody({{"a", "one", "a.txt"}, {"b", "two", "b.txt"}});

    // Discarded with the form: at the next Reset, or when the form goes.
    {
        VFormData form;
        FeedMultipart(form, body, {});
        EXPECT_EQ(folder.FileCount(), 2u);
        form.Reset();
        EXPECT_EQ(folder.FileCount(), 0u);
        FeedMultipart(form, body, {});
        EXPECT_EQ(folder.FileCount(), 2u);
    }
    EXPECT_EQ(folder.FileCount(), 0u);

    // Taken over by a session's list: they outlive the form and go when the list ends, however
    // the session ends (a logout empties the list; an expired session is simply destroyed).
    String kept;
    {
        VTemporaryFileList session;
        {
            VFormData form;
            FeedMultipart(form, body, {});
            kept = form.GetItem(1)->GetValue();
            session.TakeOver(form.GetUploadedFiles());
            EXPECT_TRUE(form.GetUploadedFiles().IsEmpty());
            form.Reset();
        }
        EXPECT_EQ(folder.FileCount(), 2u);
        EXPECT_EQ(FileContent(kept), "one");
        EXPECT_TRUE(session.Release(kept));
    }
    EXPECT_EQ(folder.FileCount(), 1u);
    EXPECT_TRUE(FileExists(kept));
    VFile::DeleteFile(kept);

    // A body that ends before its part does still leaves nothing behind.
    {
        VFormData form;
        std::string cut = body.substr(0, body.find("one") + 2);
        form.ParseMultipart(cut.data(), static_cast<unsigned int>(cut.size()), boundary, 1);
        EXPECT_EQ(folder.FileCount(), 1u);
    }
    EXPECT_EQ(folder.FileCount(), 0u);
}

TEST(FormDataTest, LimitsGiveClearErrors) {
    UploadFolder folder;
    auto expectCode = [](auto&& parse, uint16_t code, const char* words) {
        try {
            parse();
            ADD_FAILURE() << "no error, expected " << code;
        } catch (const VFormDataException& e) {
            EXPECT_EQ(e.GetCode(), code);
            EXPECT_NE(Utf8(e.GetMessage()).find(words), std::string::npos) << Utf8(e.GetMessage());
        }
    };
    VFormLimits limits;
    limits.maxBodyBytes = 100;
    limits.maxPartHeaderBytes = 200;
    limits.maxFields = 3;
    limits.maxFiles = 2;

    VFormData form;
    form.SetLimits(limits);
    // The body limit counts every byte since the last Reset.
    ParseUrl(form, std::string(60, 'a'));
    expectCode([&] { ParseUrl(form, "b=" + std::string(40, 'b')); }, FORM_ERROR_BODY_TOO_LARGE,
               "larger than the limit of 100 bytes");
    form.Reset();
    ParseUrl(form, std::string(100, 'a'));
    EXPECT_EQ(form.GetCount(), 1u);
    form.Reset();
    std::string big = MultipartBody({{"a", std::string(200, 'x'), std::nullopt}});
    expectCode([&] { FeedMultipart(form, big, {50}); }, FORM_ERROR_BODY_TOO_LARGE, "larger");

    limits.maxBodyBytes = 1 << 20;
    form.SetLimits(limits);
    form.Reset();
    expectCode([&] { ParseUrl(form, "a=1&b=2&c=3&d=4"); }, FORM_ERROR_TOO_MANY_FIELDS,
               "more than the limit of 3 fields");
    EXPECT_EQ(form.GetCount(), 3u);

    form.Reset();
    std::string files = MultipartBody({{"a", "1", "a"}, {"b", "2", std::nullopt}, {"c", "3", "c"}});
    expectCode([&] { FeedMultipart(form, files, {}); }, FORM_ERROR_TOO_MANY_FIELDS, "fields");
    form.Reset();
    files = MultipartBody({{"", "1", "a"}, {"", "2", "b"}, {"", "3", "c"}});
    expectCode([&] { FeedMultipart(form, files, {}); }, FORM_ERROR_TOO_MANY_FIELDS,
               "more than the limit of 2 files");
    form.Reset();
    EXPECT_EQ(folder.FileCount(), 0u);

    // A header line that never ends, a long preamble, and many header lines are all cut off,
    // whether they come whole or in small chunks.
    std::string noLineEnd = "--" + std::string(boundary) +
                            "\r\nContent-Disposition: form-data; name=\"a\"" +
                            std::string(400, ' ');
    std::string preamble = std::string(300, 'p') + MultipartBody({{"a", "1", std::nullopt}});
    std::string manyLines =
        "--" + std::string(boundary) + "\r\nContent-Disposition: form-data; name=\"a\"\r\n";
    for (int i = 0; i < 20; ++i)
        manyLines += "X-Header: 0123456789\r\n";
    manyLines += "\r\nvalue\r\n--" + std::string(boundary) + "--";
    for (const std::string* body : {&noLineEnd, &preamble, &manyLines}) {
        for (size_t chunk : {size_t(7), body->size()}) {
            std::vector<size_t> cuts;
            for (size_t at = chunk; at < body->size(); at += chunk)
                cuts.push_back(at);
            form.Reset();
            expectCode([&] { FeedMultipart(form, *body, cuts); }, FORM_ERROR_HEADER_TOO_LONG,
                       "longer than the limit of 200 bytes");
        }
    }
    // Headers within the bound pass.
    form.Reset();
    EXPECT_EQ(FeedMultipart(form, MultipartBody({{"a", std::string(500, 'v'), std::nullopt}}), {9}),
              1);
    EXPECT_EQ(form.GetCount(), 1u);
}

TEST(FormDataTest, HexDigits) {
    const char digits[] = "0123456789abcdefABCDEF";
    const int values[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                          11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (size_t i = 0; i < sizeof values / sizeof values[0]; ++i)
        EXPECT_EQ(VFormData::HexDigit(digits[i]), values[i]) << digits[i];
    for (char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0', '\xC3'})
        EXPECT_EQ(VFormData::HexDigit(c), 0) << int(c);
}
