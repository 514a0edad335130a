#include "server/http/VFormData.h"

#include "base/AsciiText.h"
#include "base/TextUtil.h"
#include "base/Utf8.h"

#include <array>
#include <cstring>
#include <string_view>
#include <utility>

using Vantrel::String;

// --- VFormDataItem ---

VFormDataItem::VFormDataItem(String name, String value, int indirect, int file)
    : m_name(std::move(name)), m_value(SharedTexts::Share(std::move(value))), m_indirect(indirect),
      m_file(file) {}

VFormDataItem::~VFormDataItem() = default;

// --- Helpers ---

namespace {

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

// The count bytes at text equal pattern, ignoring the case of ASCII letters.
bool EqualsIgnoringCase(const char* text, const char* pattern, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (Vantrel::Ascii::ToLower(text[i]) != Vantrel::Ascii::ToLower(pattern[i]))
            return false;
    }
    return true;
}

// A carriage return and line feed among the count bytes at text.
bool ContainsLineEnd(const char* text, size_t count) {
    for (size_t i = 0; i + 1 < count; ++i) {
        const void* cr = std::memchr(text + i, '\r', count - 1 - i);
        if (!cr)
            return false;
        i = static_cast<size_t>(static_cast<const char*>(cr) - text);
        if (text[i + 1] == '\n')
            return true;
    }
    return false;
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

// The bytes that decode, join or part a url-encoded text's pairs; every other byte is taken as
// it is.
constexpr std::array<bool, 256> kUrlSpecialBytes = [] {
    std::array<bool, 256> special{};
    special['%'] = special['+'] = special['&'] = special['='] = true;
    return special;
}();
inline bool IsUrlSpecial(char c) {
    return kUrlSpecialBytes[static_cast<unsigned char>(c)];
}

bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Bytes 0 to 255 become characters 0 to 255, as a text part's value is read.
String WidenBytes(const std::string& bytes) {
    std::u16string chars(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        chars[i] = static_cast<unsigned char>(bytes[i]);
    return String(std::u16string_view(chars));
}

// Empties the text and lets its room go: clearing it, or assigning an empty one, keeps the
// room a large value took.
void Release(std::string& text) {
    std::string().swap(text);
}

} // namespace

// --- VFormData ---

VFormData::VFormData() : VPointerArray(32, 32) {
    m_partBytes.reserve(32);
}

VFormData::~VFormData() {
    RemoveAll();
    m_uploadFile.Close();
    m_uploads.DeleteAll();
}

void VFormData::Reset() {
    RemoveAll();
    m_partName.Clear();
    m_partValue.Clear();
    Release(m_partBytes);
    Release(m_carry);
    ReleaseUrlText();
    m_filePart = 0;
    m_inData = 0;
    m_expectingName = 1;
    m_inHeaders = 0;
    m_complete = 0;
    m_fill = 0;
    m_uploadFile.Close();
    m_uploads.DeleteAll();
    m_fileCount = 0;
    m_bodyBytes = 0;
    m_chunkOffset = 0;
    m_dataOffset = 0;
    m_headerStart = 0;
}

unsigned int VFormData::Add(VFormDataItem* item) {
    try {
        return Append(item);
    } catch (...) {
        delete item;
        throw;
    }
}

const String* VFormData::GetValue(const String& name, unsigned int occurrence) const {
    const String* wanted = &name;
    unsigned int skip = occurrence;
    // Each hop scans every field, so the hops are few: a loop, or a chain longer than any form
    // needs, ends the lookup after maxIndirections of them.
    for (unsigned int hops = 0; hops <= maxIndirections; ++hops) {
        const VFormDataItem* found = nullptr;
        for (unsigned int i = GetCount(); i-- > 0;) {
            const VFormDataItem* item = GetItem(i);
            if (!item->NameEquals(*wanted))
                continue;
            if (skip == 0) {
                found = item;
                break;
            }
            --skip;
        }
        if (!found)
            return nullptr;
        if (!found->IsIndirect())
            return &found->GetValue();
        wanted = &found->GetValue();
        skip = 0;
    }
    return nullptr;
}

int VFormData::HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

void VFormData::CountBodyBytes(unsigned int length) {
    m_bodyBytes += length;
    if (m_bodyBytes > m_limits.maxBodyBytes) {
        String message = u"The posted form is larger than the limit of " +
                         Vantrel::DecimalText(m_limits.maxBodyBytes) + u" bytes";
        throw VFormDataException(FORM_ERROR_BODY_TOO_LARGE, message.GetText());
    }
}

void VFormData::AddParsed(String name, String value, int indirect, int file) {
    if (GetCount() >= m_limits.maxFields) {
        String message = u"The posted form has more than the limit of " +
                         Vantrel::DecimalText(m_limits.maxFields) + u" fields";
        throw VFormDataException(FORM_ERROR_TOO_MANY_FIELDS, message.GetText());
    }
    Add(new VFormDataItem(std::move(name), std::move(value), indirect, file));
}

// --- Url-encoded text ---

void VFormData::EndUrlPair(std::string& name, std::string& value) {
    int indirect = 0;
    size_t start = 0;
    if (!name.empty() && name[0] == '@') {
        start = 1;
        indirect = 1;
    }
    // A decoded zero byte ends a text, so the name is tested once it is text.
    String text = Vantrel::Utf8ToWide(std::string_view(name).substr(start));
    if (!text.IsEmpty())
        AddParsed(std::move(text), Vantrel::Utf8ToWide(std::string_view(value)), indirect, 0);
    name.clear();
    value.clear();
}

void VFormData::ParseUrlEncoded(const char* bytes, unsigned int length) {
    if (length == 0 || !bytes)
        return;
    CountBodyBytes(length);
    UrlText text;
    ScanUrlEncoded(text, bytes, length, true);
}

void VFormData::ParseUrlEncodedPiece(const char* bytes, unsigned int length, int last) {
    if (!bytes)
        length = 0;
    CountBodyBytes(length);
    UrlText& text = m_urlText;
    const char* data = bytes;
    unsigned int size = length;
    std::string joined;
    if (!text.carry.empty()) {
        joined = text.carry;
        joined.append(bytes, length);
        data = joined.data();
        size = static_cast<unsigned int>(joined.size());
    }
    const unsigned int decided = ScanUrlEncoded(text, data, size, last != 0);
    text.carry.assign(data + decided, size - decided);
    if (last)
        ReleaseUrlText();
}

void VFormData::ReleaseUrlText() {
    UrlText& text = m_urlText;
    Release(text.name);
    Release(text.value);
    Release(text.carry);
    text.inValue = false;
    text.ended = false;
}

unsigned int VFormData::ScanUrlEncoded(UrlText& text, const char* bytes, unsigned int length,
                                       bool last) {
    if (text.ended)
        return length;
    // A carriage return, line feed or zero byte ends the text; escapes never reach past it.
    unsigned int end = length;
    for (const char stop : {'\r', '\n', '\0'})
        if (const void* found = end ? std::memchr(bytes, stop, end) : nullptr)
            end = static_cast<unsigned int>(static_cast<const char*>(found) - bytes);
    if (end < length) {
        text.ended = true;
        last = true;
    }
    // The longest escape, two escaped surrogates, takes twelve bytes: one nearer the end of a
    // piece waits for the next piece.
    constexpr unsigned int longestEscape = 12;

    std::string& name = text.name;
    std::string& value = text.value;
    auto quad = [bytes](unsigned int at) {
        return static_cast<char16_t>(HexDigit(bytes[at]) * 4096 + HexDigit(bytes[at + 1]) * 256 +
                                     HexDigit(bytes[at + 2]) * 16 + HexDigit(bytes[at + 3]));
    };
    unsigned int i = 0;
    while (i < end) {
        char c = bytes[i];
        std::string& out = text.inValue ? value : name;
        if (c == '%') {
            if (!last && end - i < longestEscape)
                return i;
            if (i + 1 < end && bytes[i + 1] == 'u') {
                if (end - i < 6) {
                    // "%u" without four characters after it: dropped, the rest read as it is.
                    i += 2;
                    continue;
                }
                char16_t units[2] = {quad(i + 2), 0};
                size_t count = 1;
                i += 6;
                // A character beyond 16 bits comes as two escaped surrogates.
                if (IsHighSurrogate(units[0]) && end - i >= 6 && bytes[i] == '%' &&
                    bytes[i + 1] == 'u' && IsLowSurrogate(quad(i + 2))) {
                    units[1] = quad(i + 2);
                    count = 2;
                    i += 6;
                }
                char utf8[8];
                out.append(utf8, Vantrel::Utf8::FromUtf16(units, count, utf8, sizeof utf8));
                continue;
            }
            if (end - i < 3) {
                // A "%" without two characters after it: dropped.
                ++i;
                continue;
            }
            out += static_cast<char>(HexDigit(bytes[i + 1]) * 16 + HexDigit(bytes[i + 2]));
            i += 3;
            continue;
        }
        if (c == '+') {
            out += ' ';
        } else if (c == '=' && !text.inValue) {
            text.inValue = true;
        } else if (c == '&') {
            EndUrlPair(name, value);
            text.inValue = false;
        } else {
            // Ordinary bytes are taken in runs.
            unsigned int run = i + 1;
            while (run < end && !IsUrlSpecial(bytes[run]))
                ++run;
            out.append(bytes + i, run - i);
            i = run;
            continue;
        }
        ++i;
    }
    if (last) {
        EndUrlPair(name, value);
        text.inValue = false;
    }
    return length;
}

// --- Multipart body ---

void VFormData::CheckHeaderLength(uint64_t end) const {
    if (end - m_headerStart > m_limits.maxPartHeaderBytes) {
        String message = u"A part header of the posted form is longer than the limit of " +
                         Vantrel::DecimalText(m_limits.maxPartHeaderBytes) + u" bytes";
        throw VFormDataException(FORM_ERROR_HEADER_TOO_LONG, message.GetText());
    }
}

void VFormData::StartUploadFile() {
    if (m_fileCount >= m_limits.maxFiles) {
        String message = u"The posted form has more than the limit of " +
                         Vantrel::DecimalText(m_limits.maxFiles) + u" files";
        throw VFormDataException(FORM_ERROR_TOO_MANY_FIELDS, message.GetText());
    }
    // A part that names a second file: the first one stays with the form until Reset.
    m_uploadFile.Close();
    m_fill = 0;
    String path = Vantrel::GetTempFileName();
    if (path.IsEmpty())
        throw Vantrel::Exception(Vantrel::ERROR_SYSTEM);
    ++m_fileCount;
    m_uploads.Add(path);
    m_uploadFile.Open(path, VFile::modeCreate | VFile::modeWrite);
    m_partValue = path;
    m_filePart = 1;
}

void VFormData::WriteUpload(const char* bytes, unsigned int count) {
    if (m_writeBuffer.size() != writeBufferSize)
        m_writeBuffer.resize(writeBufferSize);
    while (count > 0) {
        unsigned int room = writeBufferSize - m_fill;
        unsigned int take = count < room ? count : room;
        std::memcpy(m_writeBuffer.data() + m_fill, bytes, take);
        m_fill += take;
        bytes += take;
        count -= take;
        if (m_fill == writeBufferSize)
            FlushUpload();
    }
}

void VFormData::FlushUpload() {
    if (m_fill > 0) {
        unsigned int fill = m_fill;
        m_fill = 0;
        m_uploadFile.Write(m_writeBuffer.data(), fill);
    }
}

void VFormData::EndPart() {
    int indirect = 0;
    String value;
    if (m_filePart) {
        FlushUpload();
        m_uploadFile.Close();
        value = m_partValue;
    } else {
        value = WidenBytes(m_partBytes);
        if (m_partName[0] == u'@') {
            m_partName = m_partName.MidToEnd(1);
            indirect = 1;
        }
    }
    if (!m_partName.IsEmpty())
        AddParsed(m_partName, value, indirect, m_filePart);
    m_partName.Clear();
    m_partValue.Clear();
    m_partBytes.clear();
    m_filePart = 0;
    m_inData = 0;
    m_inHeaders = 0;
    m_expectingName = 1;
}

VFormData::Step VFormData::ScanMultipart(const char* data, unsigned int size,
                                         const std::string& delimiter, bool last,
                                         unsigned int& pos) {
    const unsigned int delimiterLength = static_cast<unsigned int>(delimiter.size());
    while (pos < size) {
        const unsigned int left = size - pos;
        if (m_expectingName) {
            if (left < 6)
                return Step::Keep;
            if (!EqualsIgnoringCase(data + pos, "name=", 5) || !IsQuote(data[pos + 5])) {
                ++pos;
                continue;
            }
            // The whole header line must be here, so that its file name is not cut in two.
            if (!ContainsLineEnd(data + pos, left))
                return Step::Keep;
            const char quote = data[pos + 5];
            const char* begin = data + pos + 6;
            const char* close = static_cast<const char*>(std::memchr(begin, quote, size - pos - 6));
            if (!close)
                return Step::Malformed;
            m_partName = Vantrel::AnsiToWide(std::string(begin, close).c_str());
            pos = static_cast<unsigned int>(close - data) + 1;
            m_expectingName = 0;
            m_inHeaders = 1;
            continue;
        }
        if (m_inHeaders) {
            if (left >= 10 && EqualsIgnoringCase(data + pos, "filename=", 9) &&
                IsQuote(data[pos + 9])) {
                const char quote = data[pos + 9];
                unsigned int next = pos + 10;
                if (!m_partName.IsEmpty()) {
                    const char* begin = data + next;
                    const char* close =
                        static_cast<const char*>(std::memchr(begin, quote, size - next));
                    if (!close)
                        return Step::Malformed;
                    AddParsed(m_partName + u"clientfilename",
                              Vantrel::AnsiToWide(std::string(begin, close).c_str()), 0, 0);
                    next = static_cast<unsigned int>(close - data) + 1;
                }
                StartUploadFile();
                pos = next;
                continue;
            }
            if (!last && left < 4)
                return Step::Keep;
            if (left >= 4 && std::memcmp(data + pos, "\r\n\r\n", 4) == 0) {
                pos += 4;
                CheckHeaderLength(m_dataOffset + pos);
                m_inHeaders = 0;
                m_inData = 1;
                continue;
            }
            ++pos;
            continue;
        }
        if (m_inData) {
            // Two more bytes than the delimiter, so that the closing "--" is seen with it.
            if (!last && left < delimiterLength + 2)
                return Step::Keep;
            if (left >= delimiterLength && data[pos] == '\r' &&
                EqualsIgnoringCase(data + pos, delimiter.data(), delimiterLength)) {
                EndPart();
                pos += delimiterLength;
                m_headerStart = m_dataOffset + pos;
                if (size - pos >= 2 && data[pos] == '-' && data[pos + 1] == '-') {
                    m_complete = 1;
                    return Step::Done;
                }
                continue;
            }
            // Bytes up to the next carriage return cannot start a delimiter.
            const unsigned int limit = last ? size : size - delimiterLength - 1;
            unsigned int end = pos + 1;
            if (end < limit) {
                const void* cr = std::memchr(data + end, '\r', limit - end);
                end = cr ? static_cast<unsigned int>(static_cast<const char*>(cr) - data) : limit;
            }
            if (m_filePart)
                WriteUpload(data + pos, end - pos);
            else
                m_partBytes.append(data + pos, end - pos);
            pos = end;
            continue;
        }
        // Not reached: one of the three states is always set.
        ++pos;
    }
    return Step::Done;
}

int VFormData::ParseMultipart(const char* chunk, unsigned int length, const char* boundary,
                              int last) {
    CountBodyBytes(length);
    if (!chunk)
        length = 0;
    if (m_complete) {
        m_chunkOffset += length;
        return 1;
    }
    std::string delimiter = "\r\n--";
    if (boundary)
        delimiter += boundary;

    std::string joined;
    const char* data = chunk;
    unsigned int size = length;
    if (!m_carry.empty()) {
        joined.reserve(m_carry.size() + length);
        joined = m_carry;
        joined.append(chunk, length);
        data = joined.data();
        size = static_cast<unsigned int>(joined.size());
    }
    m_dataOffset = m_chunkOffset - m_carry.size();
    m_chunkOffset += length;

    unsigned int pos = 0;
    Step step = ScanMultipart(data, size, delimiter, last != 0, pos);
    if (m_expectingName || m_inHeaders)
        CheckHeaderLength(m_dataOffset + size);
    switch (step) {
    case Step::Keep:
        m_carry.assign(data + pos, size - pos);
        return 1;
    case Step::Malformed:
        m_carry.clear();
        return 0;
    case Step::Done:
        break;
    }
    m_carry.clear();
    return 1;
}
