// The fields one request posted, in posting order: the pairs of an url-encoded body or query,
// or the parts of a multipart/form-data body, whose files are written to temporary files while
// the body arrives. Page modules read fields by name with GetValue; VFormFieldGroup gives the
// structured view.
//
// Uploaded files belong to the form that wrote them until someone takes them over: Reset and
// the destructor delete every file the form still owns. The request worker hands them to the
// session (session's list.TakeOver(form.GetUploadedFiles())), which deletes them when it ends.
//
// Outside input is bounded (VFormLimits): a body larger than the limit, a part header longer
// than the limit or more fields than the limit raise VFormDataException, never more memory.
#pragma once

#include "base/StringT.h"
#include "base/VException.h"
#include "base/VFile.h"
#include "base/VPointerArray.h"
#include "base/VTemporaryFileList.h"
#include "server/http/SharedText.h"

#include <cstdint>
#include <string>

class VFormDataItem {
public:
    VFormDataItem(Vantrel::String name, Vantrel::String value, int indirect = 0, int file = 0);
    virtual ~VFormDataItem();

    // Compares the name ignoring case. Inline, with the lengths first: a lookup by name tries
    // every field of the form (hundreds on a sheet's), and most differ in length.
    bool NameEquals(const Vantrel::String& name) const {
        return m_name.GetLength() == name.GetLength() && m_name.Equals(name);
    }

    const Vantrel::String& GetName() const { return m_name; }
    const Vantrel::String& GetValue() const { return SharedTexts::TextOf(m_value); }
    // The value as a form's field groups keep it, none for the empty value: each of a sheet's
    // hundreds of fields then shares the posted text rather than holding a copy of its own.
    const SharedTexts::SharedText& GetSharedValue() const { return m_value; }
    // Set for a field posted as "@name": its value names the field whose value is meant.
    int IsIndirect() const { return m_indirect; }
    // Set for an uploaded file: the value is the path of the temporary file.
    int IsFile() const { return m_file; }

private:
    Vantrel::String m_name;
    SharedTexts::SharedText m_value;
    int m_indirect;
    int m_file;
};

// A posted form broke one of the limits; the request cannot be served.
class VFormDataException : public virtual VException {
public:
    VFormDataException(uint16_t code, const char16_t* message) : VException(code, message) {}
};

enum : uint16_t {
    FORM_ERROR_BODY_TOO_LARGE = 310,
    FORM_ERROR_HEADER_TOO_LONG = 311,
    FORM_ERROR_TOO_MANY_FIELDS = 312,
};

struct VFormLimits {
    // Bytes handed to the parsers since the last Reset (query text and body together).
    uint64_t maxBodyBytes = 128ull * 1024 * 1024;
    // Bytes of one part's headers: from the end of the previous part (or the start of the
    // body) to the blank line that ends them.
    unsigned int maxPartHeaderBytes = 16 * 1024;
    // Fields the parsers may add (a file part with a client file name adds two).
    unsigned int maxFields = 10000;
    // Uploaded files one form may write (every part with a file name makes one).
    unsigned int maxFiles = 1000;
};

class VFormData : public VPointerArray {
public:
    // Size of the write buffer of an uploaded file; also the chunk size of the request reader.
    static constexpr unsigned int writeBufferSize = 102400;

    VFormData();
    // Deletes the items and every uploaded file the form still owns.
    ~VFormData() override;

    void DestroyElement(void* element) override { delete static_cast<VFormDataItem*>(element); }

    // Starts a new form: deletes the items, closes the upload file, deletes the uploaded files
    // not taken over, and clears the parser state and the byte count. The limits stay.
    void Reset();

    // Appends the item (the form owns it) and returns its index.
    unsigned int Add(VFormDataItem* item);
    VFormDataItem* GetItem(unsigned int index) const {
        return static_cast<VFormDataItem*>(GetAt(index));
    }

    // Indirections GetValue follows for one lookup; a lookup scans the fields at most this
    // often plus once, whatever the client posted.
    static constexpr unsigned int maxIndirections = 8;

    // The value of a field; null when there is none. Occurrence 0 is the field posted last
    // under the name (compared ignoring case), 1 the one before, and so on. An indirect field
    // gives the value of the field its value names (occurrence 0); a chain of more than
    // maxIndirections indirections, among them every one that comes back to a field already
    // visited, gives null. The pointer is valid until the next Reset.
    const Vantrel::String* GetValue(const Vantrel::String& name, unsigned int occurrence = 0) const;

    // Appends the fields of an url-encoded text (bytes read as UTF-8). The text ends at its
    // length or at the first carriage return, line feed or zero byte. Never rejects input;
    // only the limits raise.
    void ParseUrlEncoded(const char* bytes, unsigned int length);
    // The same for an url-encoded text that comes in pieces, in order: last is set for the
    // piece that ends it (an empty one will do). The fields are those of ParseUrlEncoded over
    // the whole text; what a piece leaves undecided (an escape cut off at its end) waits for
    // the next one.
    void ParseUrlEncodedPiece(const char* bytes, unsigned int length, int last);

    // Consumes one chunk of a multipart/form-data body with the given boundary (the text after
    // "boundary=" of the content type); last is set for the chunk that completes the body.
    // Returns 1, or 0 when a part's name or file name lacks its closing quote (the rest of the
    // chunk is dropped; items added before stay). A file write failure raises the file error;
    // the limits raise VFormDataException.
    int ParseMultipart(const char* chunk, unsigned int length, const char* boundary, int last);

    // 0-15 for "0"-"9", "a"-"f", "A"-"F"; 0 for any other character.
    static int HexDigit(char c);

    // The uploaded files the form owns; take them over to keep them past the next Reset.
    VTemporaryFileList& GetUploadedFiles() { return m_uploads; }

    const VFormLimits& GetLimits() const { return m_limits; }
    void SetLimits(const VFormLimits& limits) { m_limits = limits; }

private:
    enum class Step { Done, Keep, Malformed };

    // Counts bytes handed to a parser against the body limit.
    void CountBodyBytes(unsigned int length);
    // Add for the parsers: raises when the field limit is reached.
    void AddParsed(Vantrel::String name, Vantrel::String value, int indirect, int file);
    // Where an url-encoded text stands between its pieces.
    struct UrlText {
        std::string name;
        std::string value;
        bool inValue = false;
        bool ended = false; // a carriage return, line feed or zero byte came: the rest is ignored
        std::string carry;  // the bytes of the last piece still undecided
    };
    // Decodes the bytes into the text's pairs; last: they end the text. Returns how many were
    // decided (the rest must come again with the next piece).
    unsigned int ScanUrlEncoded(UrlText& text, const char* bytes, unsigned int length, bool last);
    // Starts the url-encoded text afresh, letting go of the room its pieces took.
    void ReleaseUrlText();
    // Finishes the pair in progress of ParseUrlEncoded.
    void EndUrlPair(std::string& name, std::string& value);
    // Runs the multipart state machine over data; pos is where it stopped.
    Step ScanMultipart(const char* data, unsigned int size, const std::string& delimiter, bool last,
                       unsigned int& pos);
    // Raises when the headers of the current part have grown past the limit.
    void CheckHeaderLength(uint64_t end) const;
    void StartUploadFile();
    void WriteUpload(const char* bytes, unsigned int count);
    void FlushUpload();
    void EndPart();

    VFormLimits m_limits;
    uint64_t m_bodyBytes = 0;

    // The url-encoded text that comes in pieces.
    UrlText m_urlText;

    // Multipart parser state.
    Vantrel::String m_partName;
    Vantrel::String m_partValue; // a file part's temporary file
    std::string m_partBytes;     // a text part's value, one character per byte
    std::string m_carry;         // bytes of the previous chunk still undecided
    uint64_t m_chunkOffset = 0;  // body bytes handed over before the current chunk
    uint64_t m_dataOffset = 0;   // body offset of the first byte the scan looks at
    uint64_t m_headerStart = 0;  // body offset where the current part's headers began
    int m_filePart = 0;
    int m_inData = 0;
    int m_expectingName = 1;
    int m_inHeaders = 0;
    int m_complete = 0; // the closing delimiter came; the rest is epilogue
    unsigned int m_fileCount = 0;
    VFile m_uploadFile;
    std::string m_writeBuffer;
    unsigned int m_fill = 0;

    VTemporaryFileList m_uploads;
};
