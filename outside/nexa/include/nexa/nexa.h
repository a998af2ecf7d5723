// The process-data server's client calls, with their classic names and result conventions.
// Every call returns 0 on success unless its comment says otherwise. One connection serves the
// whole process; the calls are safe to use from several threads at once.
#pragma once

#include <cstdint>

extern "C" {

typedef uint16_t OBJNUM;

// One typed pair of a value record. The tag's top byte is the kind (1 plain word, 2 text,
// 3 number); for numbers the next byte is the number kind (1 signed long, 2 IEEE single float,
// 4 status word).
typedef struct TFVAL {
    uint32_t ulTag;
    uint32_t ulData;
} TFVAL;

enum : uint32_t {
    NEXA_TAG_WORD = 0x01000000,
    NEXA_TAG_TEXT = 0x02000000,
    NEXA_TAG_LONG = 0x03010000,
    NEXA_TAG_FLOAT = 0x03020000,
    NEXA_TAG_STATUS = 0x03040000,
    NEXA_TAG_OBJECT = 0x05000000,
    NEXA_TAG_ATTRIBUTE = 0x1A000000,
};

// A value record: ulCount typed pairs.
enum { NEXA_MAX_PAIRS = 8 };
typedef struct FVAL {
    uint32_t ulCount;
    TFVAL atfPairs[NEXA_MAX_PAIRS];
} FVAL;

// A text result. A 32-bit datum cannot point to text in a 64-bit process, so the text travels in
// the record itself; ulTag is NEXA_TAG_TEXT when szText holds a text.
enum { NEXA_MAX_TEXT = 255 };
typedef struct TFTEXT {
    uint32_t ulTag;
    char szText[NEXA_MAX_TEXT + 1];
} TFTEXT;

// A limit, delay or parameter set: limit number, value record and the two delays in seconds.
typedef struct DOLIMIT {
    uint16_t usLimit;
    uint16_t usDelay1;
    uint16_t usDelay2;
    FVAL fvValue;
} DOLIMIT;

// Initial update of an object after a general interrogation.
enum { NEXA_MAX_INIT_LIMITS = 8 };
typedef struct DOINITUPD {
    FVAL fvValue;
    TFVAL tfStatus;
    uint8_t abFlags[4];
    uint16_t usWord;
    uint16_t usCount;
    DOLIMIT aLimits[NEXA_MAX_INIT_LIMITS];
} DOINITUPD;

#pragma pack(push, 1)
// Entry of the acknowledgement list of driver message 9 (W1 entries, W2 the list handle).
typedef struct ACKNENTRY {
    uint16_t usObject;
    uint16_t usStation;  // top bit set: skip the entry
} ACKNENTRY;

// Entry of the relative-limit list of driver message 16 (W1hi entries, W2 the list handle):
// 22 bytes, the value record's first two pairs from byte 2, the delays in seconds at 18 and 20.
typedef struct RELLIMIT {
    uint8_t ucLimit;
    uint8_t ucReserved;
    TFVAL atfValue[2];
    uint16_t usDelay1;
    uint16_t usDelay2;
} RELLIMIT;

// File-transfer record of driver message 24 (W2 the handle): a 24-byte header, then ulCapacity
// bytes of data of which ulLength are used.
typedef struct FTRANS {
    char achName[12];
    uint32_t ulLength;
    uint16_t usStation;
    uint16_t usFlags;
    uint32_t ulCapacity;
} FTRANS;
#pragma pack(pop)

// Results other than 0.
enum {
    NEXA_ERR_NO_SERVER = -1,   // no server answers (and, for applications, no readable DO file)
    NEXA_ERR_REFUSED = -2,     // the server refused the request (name taken, not attached, ...)
    NEXA_ERR_NO_OBJECT = -3,   // object number or name unknown
    NEXA_ERR_ARGUMENT = -4,    // a parameter is out of range
    NEXA_ERR_QUEUE_FULL = -5,  // the driver's queue holds its maximum
    NEXA_ERR_EMPTY = -6,       // no message waiting / no further entry
    NEXA_ERR_NO_DRIVER = -7,   // no attached driver of that name or for that station
    NEXA_ERR_HANDLE = -8,      // unknown or already returned list handle
    NEXA_ERR_PROTOCOL = -9,    // the connection broke or the server spoke out of turn
};

// Driver attach. The station lists hold server station numbers (0 to 126); DosvConnectDrv's list
// ends with 127 (then 0), DosvConnectDrvEx's with 0 (no flags are defined: ulFlags must be 0).
// pszServerPath is kept for the record only: the server is the one that runs for this user (see the
// module's README). DosvConnectDrv gives a negative number when no server runs. DosvDisconnectDrv
// detaches the driver as a whole; queued messages are dropped with it.
[[nodiscard]] int DosvConnectDrv(const char* pszDriver, const char* pszServerPath,
                                 const uint16_t* pusStations);
[[nodiscard]] int DosvConnectDrvEx(const char* pszDriver, const char* pszServerPath,
                                   const uint16_t* pusStations, uint32_t ulFlags);
int DosvDisconnectDrv(const uint16_t* pusStations);

// Driver queue. A message is a kind word (low 16 bits the type, high 16 bits a parameter) and two
// words. Messages 9, 16 and 24 carry a list; their W2 is then a handle for DrvGetAcknList,
// DrvGetRelLimits or DrvGetFtrans, valid until the matching Free call.
[[nodiscard]] int DrvQueryQueue(uint32_t* pulCount);
[[nodiscard]] int DrvReadQueue(uint32_t* pulKind, uint32_t* pulW1, uint32_t* pulW2);
// As DrvReadQueue, waiting up to ulWaitMs for a message to arrive.
[[nodiscard]] int DrvReadQueueEx(uint32_t* pulKind, uint32_t* pulW1, uint32_t* pulW2,
                                 uint32_t ulWaitMs);
// Queues a message for the named driver (null or "" = the driver this process attached).
int DrvWriteQueueFiFo(const char* pszDriver, uint32_t ulKind, uint32_t ulW1, uint32_t ulW2);
int DrvWriteQueueLiFo(const char* pszDriver, uint32_t ulKind, uint32_t ulW1, uint32_t ulW2);

// The list behind a handle, or null when the handle is unknown, returned, or of another kind.
[[nodiscard]] ACKNENTRY* DrvGetAcknList(uint32_t ulHandle);
[[nodiscard]] RELLIMIT* DrvGetRelLimits(uint32_t ulHandle);
[[nodiscard]] FTRANS* DrvGetFtrans(uint32_t ulHandle);
int FreeAcknList(uint32_t ulHandle);
int FreeRelLimits(uint32_t ulHandle);
int FreeFtrans(uint32_t ulHandle);
// Hands the received file of a transfer record to the server (nResult 0 done, -1 aborted); once
// the server took it, the record is returned.
int FoDrvRcv(uint32_t ulHandle, int nResult);

// Object updates by an attached driver. The plain forms stamp the server's time; the Ex forms
// carry julian day (2,440,588 = 1970-01-01) and milliseconds since midnight UTC. A null record
// stands for the empty record. Updates are sent without waiting for the server: an unknown object
// or a bad record is refused here, before anything is sent.
int DoDrvSetValue(OBJNUM obj, const FVAL* pfvValue, TFVAL tfWord);
int DoDrvSetValueEx(OBJNUM obj, const FVAL* pfvValue, uint32_t ulJulDay, uint32_t ulTimeOfDay);
int DoDrvSetLongValueExByObjnoHelper(OBJNUM obj, int32_t lValue, uint32_t ulJulDay,
                                     uint32_t ulTimeOfDay);
int DoDrvSetStatus(OBJNUM obj, const FVAL* pfvValue, TFVAL tfStatus, TFVAL tfWord);
int DoDrvSetStatusEx(OBJNUM obj, const FVAL* pfvValue, TFVAL tfStatus, uint32_t ulJulDay,
                     uint32_t ulTimeOfDay);
// Station time: two times of 6 bytes each (year mod 100, month, day, hour, minute, second).
int DoDrvSetTime(const uint8_t* pbTime12);
int DoDrvSetString(OBJNUM obj, uint16_t usLength, const char* pchText);
int DoDrvSetDelay(OBJNUM obj, const DOLIMIT* pLimit, TFVAL tfWord);
int DoDrvSetLimit(OBJNUM obj, const DOLIMIT* pLimit, TFVAL tfWord);
int DoDrvSetDynLimit(OBJNUM obj, const DOLIMIT* pLimit, TFVAL tfWord);
int DoDrvSetParams(OBJNUM obj, const DOLIMIT* pLimit, TFVAL tfWord);
int DoDrvSetInitialUpdate(OBJNUM obj, const DOINITUPD* pInit);
int DoDrvReceiptAccess(OBJNUM obj, uint16_t usWord);
int DoDrvGetTimeEx(uint32_t* pulJulDay, uint32_t* pulTimeOfDay);
// Station state (2 bits) of a station number, or of the driver as a whole with 127.
int DosvDrvSetSttnSts(uint16_t usStation, uint16_t usState);
int NexaProcessWatchdog(const char* pszProgram);

// Object queries.
int DoGetValue(OBJNUM obj, FVAL* pfvValue);
int DoGetStatus(OBJNUM obj, TFVAL* ptfStatus);
// Gives 0 and {NEXA_TAG_LONG, number} for a known point id.
[[nodiscard]] int DoGetObjNum(const char* pszPointId, TFVAL* ptfNumber);
// The object number, 0 when the name is null, empty or names no object.
[[nodiscard]] OBJNUM DoGetObjNumHelper(const char* pszPointId);
[[nodiscard]] int DoGetObjTyp(OBJNUM obj, TFVAL* ptfType);
[[nodiscard]] int DoIsRefObj(OBJNUM obj, TFVAL* ptfIsRef);
[[nodiscard]] int DoGetStationId(OBJNUM obj, TFVAL* ptfStation);
[[nodiscard]] int DoGetPoValAdr(OBJNUM obj, TFTEXT* ptxAddress);
[[nodiscard]] int DoGetPointId(OBJNUM obj, TFTEXT* ptxPointId);
[[nodiscard]] int DoGetDescr(OBJNUM obj, TFTEXT* ptxDescr);
[[nodiscard]] int DoGetTechId(OBJNUM obj, TFTEXT* ptxTechId);
[[nodiscard]] int DoGetStationDescr(OBJNUM obj, TFTEXT* ptxDescr);
// Object record {NEXA_TAG_OBJECT, number}, attribute record {NEXA_TAG_ATTRIBUTE, attribute};
// the result is {NEXA_TAG_LONG, 1} when the object carries the attribute, else {NEXA_TAG_LONG, 0}.
[[nodiscard]] int DoGetAttribute(const TFVAL* ptfObject, const TFVAL* ptfAttribute,
                                 TFVAL* ptfResult);

// Applications. pszProjectPath is the DO file's path without its extension. With no server
// running, the DO file is read here, read-only, and the queries answer from it.
[[nodiscard]] int DosvConnectApp(const char* pszApplication, const char* pszProjectPath);
[[nodiscard]] int DosvSetLanguage(char chLanguage);
int DosvDisconnectApp(void);

// Cursors over the data sections. Sd cursors give one entry per member (id = section name, point
// id = the member's), SdDir cursors one entry per section (id = its name). A fetch gives a null
// entry at the end; entries stay valid until the cursor is closed.
typedef struct SDENTRY SDENTRY;
[[nodiscard]] int SdCreateCursor(const char* pszCursor);
[[nodiscard]] int SdOpenCursor(const char* pszCursor);
int SdFetchFirstEntry(const char* pszCursor, SDENTRY** ppEntry);
int SdFetchNextEntry(const char* pszCursor, SDENTRY** ppEntry);
[[nodiscard]] int SdGetId(const SDENTRY* pEntry, TFTEXT* ptxId);
[[nodiscard]] int SdGetPointId(const SDENTRY* pEntry, TFTEXT* ptxPointId);
int SdCloseCursor(const char* pszCursor);
int SdDeleteCursor(const char* pszCursor);
[[nodiscard]] int SdDirCreateCursor(const char* pszCursor);
[[nodiscard]] int SdDirOpenCursor(const char* pszCursor);
int SdDirFetchFirstEntry(const char* pszCursor, SDENTRY** ppEntry);
int SdDirFetchNextEntry(const char* pszCursor, SDENTRY** ppEntry);
[[nodiscard]] int SdDirGetId(const SDENTRY* pEntry, TFTEXT* ptxId);
int SdDirCloseCursor(const char* pszCursor);
int SdDirDeleteCursor(const char* pszCursor);

}  // extern "C"
