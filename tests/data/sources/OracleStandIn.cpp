#include "OracleStandIn.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

using namespace OCI;

namespace OracleStandIn {

namespace {
StandIn* active = nullptr;

bool StartsWithSelect(const std::u16string& text) {
    static const char16_t select[] = u"SELECT";
    if (text.size() < 6)
        return false;
    for (size_t i = 0; i < 6; ++i) {
        char16_t c = text[i];
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
        if (c != select[i])
            return false;
    }
    return true;
}

int OracleNumber(const std::u16string& text) {
    size_t at = text.find(u"ORA-");
    if (at == std::u16string::npos)
        return 0;
    int n = 0;
    for (at += 4; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at)
        n = n * 10 + (text[at] - u'0');
    return n;
}
} // namespace

struct StandIn::Handle {
    uint32_t type = 0;
    Handle* parent = nullptr;
    std::vector<std::u16string> errors; // error handle: the records of the last failure
    // Statement.
    std::u16string text;
    Result result;
    size_t cursor = 0;
    struct Define {
        void* value = nullptr;
        int32_t size = 0;
        uint16_t type = 0;
        void* indicator = nullptr;
    };
    std::map<uint32_t, Define> defines;
    std::vector<Handle*> owned; // parameters and defines, freed with the statement
    uint32_t rowCount = 0;
    // Parameter.
    Column column;
    // Large object.
    std::u16string content;
};

StandIn& Current() {
    if (!active)
        throw std::logic_error("no OCI stand-in is active");
    return *active;
}

std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

StandIn::StandIn() {
    active = this;
}

StandIn::~StandIn() {
    for (const Handle* handle : m_live) {
        for (Handle* owned : handle->owned)
            delete owned;
        delete handle;
    }
    if (active == this)
        active = nullptr;
}

void StandIn::Answer(const std::u16string& prefix, const Result& result) {
    m_results[prefix] = result;
}

void StandIn::FailStatement(const std::u16string& prefix, const Failure& failure) {
    m_statementFailures.emplace_back(prefix, failure);
}

void StandIn::FailCall(const std::string& call, const Failure& failure) {
    m_callFailures[call] = failure;
}

void StandIn::ClearFailures() {
    m_statementFailures.clear();
    m_callFailures.clear();
}

int StandIn::Count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

std::vector<std::u16string> StandIn::ExecutedTexts() const {
    std::vector<std::u16string> texts;
    for (const Execution& e : executions)
        texts.push_back(e.text);
    return texts;
}

void StandIn::ClearRecords() {
    calls.clear();
    executions.clear();
    attachedServices.clear();
    userNames.clear();
    passwords.clear();
    envModes.clear();
    credentials.clear();
    defineAttributes.clear();
    defineTypes.clear();
    lobReads.clear();
}

sword StandIn::Call(const char* name, Handle* error) {
    calls.push_back(name);
    auto it = m_callFailures.find(name);
    if (it == m_callFailures.end() || it->second.times == 0)
        return OCI_SUCCESS;
    if (it->second.times > 0)
        --it->second.times;
    if (error && IsLive(error))
        error->errors = it->second.records;
    return it->second.status;
}

StandIn::Handle* StandIn::NewHandle(uint32_t type, Handle* parent) {
    Handle* handle = new Handle;
    handle->type = type;
    handle->parent = parent;
    m_live.insert(handle);
    return handle;
}

void StandIn::FreeHandle(Handle* handle) {
    for (Handle* owned : handle->owned)
        delete owned;
    handle->owned.clear();
    m_live.erase(handle);
    delete handle;
}

const Result* StandIn::FindResult(const std::u16string& text) const {
    const Result* best = nullptr;
    size_t bestLength = 0;
    for (const auto& [prefix, result] : m_results) {
        if (text.compare(0, prefix.size(), prefix) == 0 && (!best || prefix.size() > bestLength)) {
            best = &result;
            bestLength = prefix.size();
        }
    }
    return best;
}

Failure* StandIn::FindStatementFailure(const std::u16string& text) {
    for (auto& [prefix, failure] : m_statementFailures)
        if (failure.times != 0 && text.compare(0, prefix.size(), prefix) == 0)
            return &failure;
    return nullptr;
}

void StandIn::Fill(Handle& statement) {
    const std::vector<Value>& row = statement.result.rows[statement.cursor];
    for (auto& [position, define] : statement.defines) {
        const Value& value = row.at(position - 1);
        int16_t indicator = value.kind == Value::Null ? -1 : 0;
        std::memcpy(define.indicator, &indicator, sizeof indicator);
        if (value.kind == Value::Null)
            continue;
        auto* out = static_cast<unsigned char*>(define.value);
        const size_t size = static_cast<size_t>(define.size);
        switch (define.type) {
        case SQLT_STR:
        case SQLT_LNG: {
            std::memset(out, 0, size);
            const size_t chars = std::min(value.text.size(), size / 2 - 1);
            std::memcpy(out, value.text.data(), chars * 2);
            break;
        }
        case SQLT_AFC: {
            const size_t capacity = size / 2;
            for (size_t i = 0; i < capacity; ++i) {
                char16_t c = i < value.text.size() ? value.text[i] : u' ';
                std::memcpy(out + i * 2, &c, 2);
            }
            break;
        }
        case SQLT_FLT:
            if (size >= 8) {
                std::memcpy(out, &value.number, 8);
            } else {
                float f = static_cast<float>(value.number);
                std::memcpy(out, &f, 4);
            }
            break;
        case SQLT_INT: {
            int32_t i = static_cast<int32_t>(value.number);
            std::memcpy(out, &i, std::min<size_t>(size, 4));
            break;
        }
        case SQLT_DAT:
            std::memcpy(out, value.date.data(), 7);
            break;
        case SQLT_CLOB: {
            Handle* locator = nullptr;
            std::memcpy(&locator, out, sizeof locator);
            if (IsLive(locator))
                locator->content = value.text;
            break;
        }
        default:
            break;
        }
    }
}

namespace {

using Handle = StandIn::Handle;

Handle* H(const void* handle) {
    return static_cast<Handle*>(const_cast<void*>(handle));
}

sword ErrorGet(void* handle, ub4 record, OraText*, sb4* code, OraText* buffer, ub4 size, ub4) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    Handle* error = H(handle);
    if (!s.IsLive(error) || record < 1 || record > error->errors.size())
        return OCI_NO_DATA;
    const std::u16string& text = error->errors[record - 1];
    const size_t chars = std::min<size_t>(text.size(), size / 2 - 1);
    std::memcpy(buffer, text.data(), chars * 2);
    std::memset(buffer + chars * 2, 0, 2);
    *code = OracleNumber(text);
    return OCI_SUCCESS;
}

sword Initialize(ub4, void*, OCIMallocFn, OCIReallocFn, OCIFreeFn) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    return s.Call("OCIInitialize", nullptr);
}

sword Terminate(ub4) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    ++s.terminated;
    return s.Call("OCITerminate", nullptr);
}

sword EnvCreate(OCIEnv** env, ub4 mode, void*, OCIMallocFn, OCIReallocFn, OCIFreeFn, size_t,
                void**) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    s.envModes.push_back(mode);
    if (sword status = s.Call("OCIEnvCreate", nullptr))
        return status;
    *env = reinterpret_cast<OCIEnv*>(s.NewHandle(OCI_HTYPE_ENV, nullptr));
    return OCI_SUCCESS;
}

sword HandleAlloc(const void* parent, void** handle, ub4 type, size_t, void**) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    if (sword status = s.Call("OCIHandleAlloc", nullptr))
        return status;
    if (!s.IsLive(parent))
        return OCI_INVALID_HANDLE;
    *handle = s.NewHandle(type, H(parent));
    return OCI_SUCCESS;
}

sword HandleFree(void* handle, ub4 type) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    s.calls.push_back("OCIHandleFree");
    if (!s.IsLive(handle) || H(handle)->type != type)
        return OCI_INVALID_HANDLE;
    s.FreeHandle(H(handle));
    return OCI_SUCCESS;
}

sword DescriptorAlloc(const void* parent, void** descriptor, ub4 type, size_t, void**) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    if (sword status = s.Call("OCIDescriptorAlloc", nullptr))
        return status;
    if (!s.IsLive(parent))
        return OCI_INVALID_HANDLE;
    *descriptor = s.NewHandle(type, H(parent));
    return OCI_SUCCESS;
}

sword DescriptorFree(void* descriptor, ub4 type) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    if (sword status = s.Call("OCIDescriptorFree", nullptr))
        return status;
    if (!s.IsLive(descriptor) || H(descriptor)->type != type)
        return OCI_INVALID_HANDLE;
    s.FreeHandle(H(descriptor));
    return OCI_SUCCESS;
}

sword EnvInit(OCIEnv**, ub4, size_t, void**) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    return s.Call("OCIEnvInit", nullptr);
}

sword ServerAttach(OCIServer*, OCIError* error, const OraText* link, sb4 length, ub4) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    s.attachedServices.emplace_back(reinterpret_cast<const char16_t*>(link),
                                    static_cast<size_t>(length) / 2);
    return s.Call("OCIServerAttach", H(error));
}

sword ServerDetach(OCIServer*, OCIError* error, ub4) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    return s.Call("OCIServerDetach", H(error));
}

sword SessionBegin(OCISvcCtx*, OCIError* error, OCISession*, ub4 credentials, ub4) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    s.credentials.push_back(credentials);
    return s.Call("OCISessionBegin", H(error));
}

sword SessionEnd(OCISvcCtx*, OCIError* error, OCISession*, ub4) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    return s.Call("OCISessionEnd", H(error));
}

sword StmtPrepare(OCIStmt* statement, OCIError* error, const OraText* text, ub4 length, ub4, ub4) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    if (sword status = s.Call("OCIStmtPrepare", H(error)))
        return status;
    Handle* h = H(statement);
    for (Handle* owned : h->owned)
        delete owned;
    h->owned.clear();
    h->defines.clear();
    h->text.assign(reinterpret_cast<const char16_t*>(text), length / 2);
    const Result* result = s.FindResult(h->text);
    h->result = result ? *result : Result();
    if (!result)
        h->result.query = StartsWithSelect(h->text);
    h->cursor = 0;
    h->rowCount = 0;
    return OCI_SUCCESS;
}

sword BindByPos(OCIStmt*, OCIBind**, OCIError* error, ub4, void*, sb4, ub2, void*, ub2*, ub2*, ub4,
                ub4*, ub4) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    return s.Call("OCIBindByPos", H(error));
}

sword StmtExecute(OCISvcCtx*, OCIStmt* statement, OCIError* error, ub4 iterations, ub4,
                  const OCISnapshot*, OCISnapshot*, ub4) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    Handle* h = H(statement);
    s.executions.push_back({h->text, iterations});
    if (sword status = s.Call("OCIStmtExecute", H(error)))
        return status;
    if (Failure* failure = s.FindStatementFailure(h->text)) {
        if (failure->times > 0)
            --failure->times;
        H(error)->errors = failure->records;
        return failure->status;
    }
    h->cursor = 0;
    h->rowCount = h->result.query ? 0 : h->result.rowCount;
    return OCI_SUCCESS;
}

sword DefineByPos(OCIStmt* statement, OCIDefine** define, OCIError* error, ub4 position,
                  void* value, sb4 size, ub2 type, void* indicator, ub2*, ub2*, ub4) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    s.defineTypes.push_back(type);
    if (sword status = s.Call("OCIDefineByPos", H(error)))
        return status;
    Handle* h = H(statement);
    Handle* d = new Handle;
    d->type = OCI_HTYPE_DEFINE;
    d->parent = h;
    h->owned.push_back(d);
    h->defines[position] = {value, size, type, indicator};
    *define = reinterpret_cast<OCIDefine*>(d);
    return OCI_SUCCESS;
}

sword ParamGet(const void* handle, ub4, OCIError* error, void** parameter, ub4 position) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    if (sword status = s.Call("OCIParamGet", H(error)))
        return status;
    Handle* h = H(handle);
    if (position < 1 || position > h->result.columns.size()) {
        H(error)->errors = {u"ORA-24334: no descriptor for this position"};
        return OCI_ERROR;
    }
    Handle* p = new Handle;
    p->type = OCI_DTYPE_PARAM;
    p->column = h->result.columns[position - 1];
    h->owned.push_back(p);
    *parameter = p;
    return OCI_SUCCESS;
}

sword ParamSet(void*, ub4, OCIError* error, const void*, ub4, ub4) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    return s.Call("OCIParamSet", H(error));
}

sword TransCommit(OCISvcCtx*, OCIError* error, ub4) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    return s.Call("OCITransCommit", H(error));
}

sword TransRollback(OCISvcCtx*, OCIError* error, ub4) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    return s.Call("OCITransRollback", H(error));
}

sword StmtFetch(OCIStmt* statement, OCIError* error, ub4, ub2, ub4) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    if (sword status = s.Call("OCIStmtFetch", H(error)))
        return status;
    Handle* h = H(statement);
    if (h->cursor >= h->result.rows.size())
        return OCI_NO_DATA;
    s.Fill(*h);
    ++h->cursor;
    h->rowCount = static_cast<uint32_t>(h->cursor);
    return OCI_SUCCESS;
}

sword AttrGet(const void* handle, ub4 handleType, void* attribute, ub4* size, ub4 type,
              OCIError* error) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    if (sword status = s.Call("OCIAttrGet", H(error)))
        return status;
    Handle* h = H(handle);
    if (handleType == OCI_HTYPE_STMT && type == OCI_ATTR_STMT_TYPE) {
        ub2 kind = h->result.query ? OCI_STMT_SELECT : 2;
        std::memcpy(attribute, &kind, sizeof kind);
    } else if (handleType == OCI_HTYPE_STMT && type == OCI_ATTR_ROW_COUNT) {
        std::memcpy(attribute, &h->rowCount, sizeof(ub4));
    } else if (handleType == OCI_DTYPE_PARAM && type == OCI_ATTR_DATA_TYPE) {
        std::memcpy(attribute, &h->column.type, sizeof(ub2));
    } else if (handleType == OCI_DTYPE_PARAM && type == OCI_ATTR_DATA_SIZE) {
        std::memcpy(attribute, &h->column.size, sizeof(ub2));
    } else if (handleType == OCI_DTYPE_PARAM && type == OCI_ATTR_NAME) {
        const OraText* name = reinterpret_cast<const OraText*>(h->column.name.data());
        std::memcpy(attribute, &name, sizeof name);
        *size = static_cast<ub4>(h->column.name.size() * 2);
    } else if (handleType == OCI_DTYPE_PARAM && type == OCI_ATTR_CHARSET_FORM) {
        std::memcpy(attribute, &h->column.form, sizeof(ub1));
    } else {
        H(error)->errors = {u"ORA-24315: illegal attribute type"};
        return OCI_ERROR;
    }
    return OCI_SUCCESS;
}

sword AttrSet(void*, ub4 handleType, void* attribute, ub4 size, ub4 type, OCIError* error) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    if (sword status = s.Call("OCIAttrSet", H(error)))
        return status;
    if (handleType == OCI_HTYPE_SESSION && type == OCI_ATTR_USERNAME)
        s.userNames.emplace_back(static_cast<const char16_t*>(attribute), size / 2);
    else if (handleType == OCI_HTYPE_SESSION && type == OCI_ATTR_PASSWORD)
        s.passwords.emplace_back(static_cast<const char16_t*>(attribute), size / 2);
    else if (handleType == OCI_HTYPE_DEFINE && type == OCI_ATTR_MAXDATA_SIZE)
        s.defineAttributes[type].push_back(*static_cast<const ub4*>(attribute));
    else if (handleType == OCI_HTYPE_DEFINE && type == OCI_ATTR_CHARSET_FORM)
        s.defineAttributes[type].push_back(*static_cast<const ub1*>(attribute));
    else if (handleType == OCI_HTYPE_DEFINE && type == OCI_ATTR_CHARSET_ID)
        s.defineAttributes[type].push_back(*static_cast<const ub2*>(attribute));
    return OCI_SUCCESS;
}

sword LobGetLength(OCISvcCtx*, OCIError* error, OCILobLocator* locator, ub4* length) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    if (sword status = s.Call("OCILobGetLength", H(error)))
        return status;
    if (!s.IsLive(locator))
        return OCI_INVALID_HANDLE;
    *length = static_cast<ub4>(H(locator)->content.size());
    return OCI_SUCCESS;
}

sword LobRead(OCISvcCtx*, OCIError* error, OCILobLocator* locator, ub4* amount, ub4 offset,
              void* buffer, ub4 bufferLength, void*, OCICallbackLobRead, ub2 charset, ub1) {
    StandIn& s = Current();
    std::lock_guard lock(s.mutex);
    s.lobReads.push_back({*amount, offset, bufferLength, charset});
    if (sword status = s.Call("OCILobRead", H(error)))
        return status;
    if (!s.IsLive(locator) || offset < 1)
        return OCI_INVALID_HANDLE;
    const std::u16string& content = H(locator)->content;
    size_t from = std::min<size_t>(offset - 1, content.size());
    size_t chars = std::min<size_t>({*amount, content.size() - from, bufferLength / 2});
    std::memcpy(buffer, content.data() + from, chars * 2);
    *amount = static_cast<ub4>(chars);
    return OCI_SUCCESS;
}

} // namespace

VOCIEntryPoints StandIn::Table() {
    VOCIEntryPoints e;
    e.OCIErrorGet = ErrorGet;
    e.OCIInitialize = Initialize;
    e.OCITerminate = Terminate;
    e.OCIEnvCreate = EnvCreate;
    e.OCIHandleAlloc = HandleAlloc;
    e.OCIHandleFree = HandleFree;
    e.OCIDescriptorAlloc = DescriptorAlloc;
    e.OCIDescriptorFree = DescriptorFree;
    e.OCIEnvInit = EnvInit;
    e.OCIServerAttach = ServerAttach;
    e.OCIServerDetach = ServerDetach;
    e.OCISessionBegin = SessionBegin;
    e.OCISessionEnd = SessionEnd;
    e.OCIStmtPrepare = StmtPrepare;
    e.OCIBindByPos = BindByPos;
    e.OCIStmtExecute = StmtExecute;
    e.OCIDefineByPos = DefineByPos;
    e.OCIParamGet = ParamGet;
    e.OCIParamSet = ParamSet;
    e.OCITransCommit = TransCommit;
    e.OCITransRollback = TransRollback;
    e.OCIStmtFetch = StmtFetch;
    e.OCIAttrGet = AttrGet;
    e.OCIAttrSet = AttrSet;
    e.OCILobGetLength = LobGetLength;
    e.OCILobRead = LobRead;
    return e;
}

} // namespace OracleStandIn
