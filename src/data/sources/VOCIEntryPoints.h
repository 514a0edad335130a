// The Oracle Call Interface as the Oracle data source uses it: the C types, handle types,
// modes and attribute numbers of the calls it makes, and the table of the 26 entry points it
// binds by name from the client library at run time.
//
// Only what the data source passes or reads is declared here, with the interface's published
// numbers; the client library itself is not needed to build.
#pragma once

#include <cstddef>
#include <cstdint>

class VDynamicLibrary;

namespace OCI {

using sword = int;
using sb4 = int32_t;
using ub4 = uint32_t;
using sb2 = int16_t;
using ub2 = uint16_t;
using ub1 = uint8_t;
using OraText = unsigned char;

// Handles are opaque to the caller.
struct OCIEnv;
struct OCIError;
struct OCIServer;
struct OCISvcCtx;
struct OCISession;
struct OCIStmt;
struct OCIDefine;
struct OCIBind;
struct OCIParam;
struct OCISnapshot;
struct OCILobLocator;

// Return codes.
enum : sword {
    OCI_SUCCESS = 0,
    OCI_SUCCESS_WITH_INFO = 1,
    OCI_NO_DATA = 100,
    OCI_ERROR = -1,
    OCI_INVALID_HANDLE = -2,
    OCI_NEED_DATA = 99,
    OCI_STILL_EXECUTING = -3123,
    OCI_CONTINUE = -24200,
};

// Modes.
constexpr ub4 OCI_DEFAULT = 0;
constexpr ub4 OCI_UTF16 = 0x4000;
constexpr ub4 OCI_NTV_SYNTAX = 1;
constexpr ub4 OCI_CRED_RDBMS = 1;
constexpr ub2 OCI_FETCH_NEXT = 2;

// Handle and descriptor types.
constexpr ub4 OCI_HTYPE_ENV = 1;
constexpr ub4 OCI_HTYPE_ERROR = 2;
constexpr ub4 OCI_HTYPE_SVCCTX = 3;
constexpr ub4 OCI_HTYPE_STMT = 4;
constexpr ub4 OCI_HTYPE_DEFINE = 6;
constexpr ub4 OCI_HTYPE_SERVER = 8;
constexpr ub4 OCI_HTYPE_SESSION = 9;
constexpr ub4 OCI_DTYPE_LOB = 50;
constexpr ub4 OCI_DTYPE_PARAM = 53;

// Attributes.
constexpr ub4 OCI_ATTR_DATA_SIZE = 1;
constexpr ub4 OCI_ATTR_DATA_TYPE = 2;
constexpr ub4 OCI_ATTR_NAME = 4;
constexpr ub4 OCI_ATTR_SERVER = 6;
constexpr ub4 OCI_ATTR_SESSION = 7;
constexpr ub4 OCI_ATTR_ROW_COUNT = 9;
constexpr ub4 OCI_ATTR_USERNAME = 22;
constexpr ub4 OCI_ATTR_PASSWORD = 23;
constexpr ub4 OCI_ATTR_STMT_TYPE = 24;
constexpr ub4 OCI_ATTR_CHARSET_ID = 31;
constexpr ub4 OCI_ATTR_CHARSET_FORM = 32;
constexpr ub4 OCI_ATTR_MAXDATA_SIZE = 163;

constexpr ub2 OCI_STMT_SELECT = 1;

// Character sets and forms.
constexpr ub2 OCI_UTF16ID = 1000;
constexpr ub1 SQLCS_IMPLICIT = 1;
constexpr ub1 SQLCS_NCHAR = 2;

// Oracle column types (as described) and external types (as defined for fetching).
enum : ub2 {
    SQLT_CHR = 1,  // VARCHAR2
    SQLT_NUM = 2,  // NUMBER
    SQLT_INT = 3,  // integer
    SQLT_FLT = 4,  // floating point
    SQLT_STR = 5,  // zero-terminated string
    SQLT_LNG = 8,  // LONG
    SQLT_VCS = 9,  // VARCHAR
    SQLT_DAT = 12, // 7-byte date
    SQLT_AFC = 96, // CHAR
    SQLT_AVC = 97, // CHARZ
    SQLT_CLOB = 112,
};

using OCIMallocFn = void* (*)(void* context, size_t size);
using OCIReallocFn = void* (*)(void* context, void* memory, size_t size);
using OCIFreeFn = void (*)(void* context, void* memory);
using OCICallbackLobRead = sb4 (*)(void* context, const void* buffer, ub4 length, ub1 piece);

// The entry points, in binding order.
using OCIErrorGetFn = sword (*)(void* handle, ub4 recordNumber, OraText* sqlState, sb4* errorCode,
                                OraText* buffer, ub4 bufferSize, ub4 type);
using OCIInitializeFn = sword (*)(ub4 mode, void* context, OCIMallocFn, OCIReallocFn, OCIFreeFn);
using OCITerminateFn = sword (*)(ub4 mode);
using OCIEnvCreateFn = sword (*)(OCIEnv** env, ub4 mode, void* context, OCIMallocFn, OCIReallocFn,
                                 OCIFreeFn, size_t extraMemory, void** userMemory);
using OCIHandleAllocFn = sword (*)(const void* parent, void** handle, ub4 type, size_t extraMemory,
                                   void** userMemory);
using OCIHandleFreeFn = sword (*)(void* handle, ub4 type);
using OCIDescriptorAllocFn = sword (*)(const void* parent, void** descriptor, ub4 type,
                                       size_t extraMemory, void** userMemory);
using OCIDescriptorFreeFn = sword (*)(void* descriptor, ub4 type);
using OCIEnvInitFn = sword (*)(OCIEnv** env, ub4 mode, size_t extraMemory, void** userMemory);
using OCIServerAttachFn = sword (*)(OCIServer* server, OCIError* error, const OraText* link,
                                    sb4 linkLength, ub4 mode);
using OCIServerDetachFn = sword (*)(OCIServer* server, OCIError* error, ub4 mode);
using OCISessionBeginFn = sword (*)(OCISvcCtx* service, OCIError* error, OCISession* session,
                                    ub4 credentials, ub4 mode);
using OCISessionEndFn = sword (*)(OCISvcCtx* service, OCIError* error, OCISession* session,
                                  ub4 mode);
using OCIStmtPrepareFn = sword (*)(OCIStmt* statement, OCIError* error, const OraText* text,
                                   ub4 textLength, ub4 language, ub4 mode);
using OCIBindByPosFn = sword (*)(OCIStmt* statement, OCIBind** bind, OCIError* error, ub4 position,
                                 void* value, sb4 valueSize, ub2 type, void* indicator, ub2* length,
                                 ub2* returnCode, ub4 maxElements, ub4* currentElements, ub4 mode);
using OCIStmtExecuteFn = sword (*)(OCISvcCtx* service, OCIStmt* statement, OCIError* error,
                                   ub4 iterations, ub4 rowOffset, const OCISnapshot* snapshotIn,
                                   OCISnapshot* snapshotOut, ub4 mode);
using OCIDefineByPosFn = sword (*)(OCIStmt* statement, OCIDefine** define, OCIError* error,
                                   ub4 position, void* value, sb4 valueSize, ub2 type,
                                   void* indicator, ub2* length, ub2* returnCode, ub4 mode);
using OCIParamGetFn = sword (*)(const void* handle, ub4 handleType, OCIError* error,
                                void** parameter, ub4 position);
using OCIParamSetFn = sword (*)(void* handle, ub4 handleType, OCIError* error,
                                const void* descriptor, ub4 descriptorType, ub4 position);
using OCITransCommitFn = sword (*)(OCISvcCtx* service, OCIError* error, ub4 flags);
using OCITransRollbackFn = sword (*)(OCISvcCtx* service, OCIError* error, ub4 flags);
using OCIStmtFetchFn = sword (*)(OCIStmt* statement, OCIError* error, ub4 rows, ub2 orientation,
                                 ub4 mode);
using OCIAttrGetFn = sword (*)(const void* handle, ub4 handleType, void* attribute, ub4* size,
                               ub4 attributeType, OCIError* error);
using OCIAttrSetFn = sword (*)(void* handle, ub4 handleType, void* attribute, ub4 size,
                               ub4 attributeType, OCIError* error);
using OCILobGetLengthFn = sword (*)(OCISvcCtx* service, OCIError* error, OCILobLocator* locator,
                                    ub4* length);
using OCILobReadFn = sword (*)(OCISvcCtx* service, OCIError* error, OCILobLocator* locator,
                               ub4* amount, ub4 offset, void* buffer, ub4 bufferLength,
                               void* context, OCICallbackLobRead callback, ub2 charsetId,
                               ub1 charsetForm);

} // namespace OCI

// The bound entry points. A data source binds its own table from the client library, or is
// given a table that someone else filled (a stand-in, in tests). Every pointer is set once the
// table is bound.
struct VOCIEntryPoints {
    OCI::OCIErrorGetFn OCIErrorGet = nullptr;
    OCI::OCIInitializeFn OCIInitialize = nullptr;
    OCI::OCITerminateFn OCITerminate = nullptr;
    OCI::OCIEnvCreateFn OCIEnvCreate = nullptr;
    OCI::OCIHandleAllocFn OCIHandleAlloc = nullptr;
    OCI::OCIHandleFreeFn OCIHandleFree = nullptr;
    OCI::OCIDescriptorAllocFn OCIDescriptorAlloc = nullptr;
    OCI::OCIDescriptorFreeFn OCIDescriptorFree = nullptr;
    OCI::OCIEnvInitFn OCIEnvInit = nullptr;
    OCI::OCIServerAttachFn OCIServerAttach = nullptr;
    OCI::OCIServerDetachFn OCIServerDetach = nullptr;
    OCI::OCISessionBeginFn OCISessionBegin = nullptr;
    OCI::OCISessionEndFn OCISessionEnd = nullptr;
    OCI::OCIStmtPrepareFn OCIStmtPrepare = nullptr;
    OCI::OCIBindByPosFn OCIBindByPos = nullptr;
    OCI::OCIStmtExecuteFn OCIStmtExecute = nullptr;
    OCI::OCIDefineByPosFn OCIDefineByPos = nullptr;
    OCI::OCIParamGetFn OCIParamGet = nullptr;
    OCI::OCIParamSetFn OCIParamSet = nullptr;
    OCI::OCITransCommitFn OCITransCommit = nullptr;
    OCI::OCITransRollbackFn OCITransRollback = nullptr;
    OCI::OCIStmtFetchFn OCIStmtFetch = nullptr;
    OCI::OCIAttrGetFn OCIAttrGet = nullptr;
    OCI::OCIAttrSetFn OCIAttrSet = nullptr;
    OCI::OCILobGetLengthFn OCILobGetLength = nullptr;
    OCI::OCILobReadFn OCILobRead = nullptr;
};

// Loads the client library and binds every entry point of the table from it. False, with the
// library freed (library null) and the table cleared, when the library is missing or lacks one
// of the entry points.
bool BindOCIEntryPoints(const char16_t* libraryName, VDynamicLibrary*& library,
                        VOCIEntryPoints& entryPoints);
