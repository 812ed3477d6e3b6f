// CHealthResources: the engine of the health data. One object holds every
// active health element of the logged-in user: the element records loaded
// from tHealthElement, their lookups, the recording of new values (database
// row, history row, memory, monitor page, server upload), the numeric value
// formatting and the queue of element lists for the monitor page.
//
// Threading. The records are read and changed by the watch thread, the
// device-data threads, the main frame's thread, the send-queue thread and the
// computer-use thread:
// - m_csHealthElement guards both element maps and every field of every
//   record. Hold it (ElementLock) while reading or writing record fields;
//   never call out (database, page, server, other catalogues) while holding it.
// - Records are shared: a record removed from the maps stays alive while a
//   thread still holds it.
// - m_csRecord serialises the recordings, so the database and memory take
//   the values of one element in the same order. It is held across the
//   database write on purpose and is the outermost lock of this object.
// - m_csElementList guards the element-list queue around push (with its
//   post, which does not wait) and pop.
// Lock order: m_csRecord, then the source types, the sources, then elements.
#pragma once

#include "core/ServerTableVersion.h"
#include "core/UserDataObject.h"
#include "core/WakeSignal.h"
#include "engine/nimboUI.h"
#include "health/HealthElementSourceType.h"
#include "health/HealthResourcesDeviceReader.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

enum { NODATA_VALUE = -29999 };
// The two switches of SetHealthElementValue(No), by name.
const bool RECORD_DATA = true, MEMORY_ONLY = false;
const bool REFASH_DISP = true, NO_REFASH_DISP = false;
// The element-list queue's neighbour, device history lists, and the USB
// devices seen at start-up live here too (HealthResourcesPage.cpp,
// HealthResourcesDevice.cpp); m_csHisDataList and m_csUSBDevice guard them.
// Element type whose new values also refresh the weather views.
enum { HEALTH_ELEMENT_TYPE_REALWEATHER = 40 };
// Decimals a value may have: 10^9 is the largest power of ten in 32 bits.
enum { MAX_DEC_LEN = 9 };

// One health element: the columns of tHealthElement in order, then the
// run-time fields.
struct struHealthElementW {
    int userNo = 0;
    std::wstring healthElementID;
    std::wstring healthElementName;
    int healthElementType = 0;
    int valueNo = 0;
    std::wstring value;
    int defaultValueNo = 0;
    std::wstring minValue;
    std::wstring maxValue;
    std::wstring unitName;
    std::wstring dataType;
    int decLen = 0;
    std::wstring charSet;
    std::wstring ctrlType;
    std::wstring ctrlShow;
    std::wstring saveValue;
    std::wstring basicFlag;
    int defaultChangeCycle = 0;
    int changeCycle = 0; // seconds; 0 or less: never recorded from a device
    std::wstring alertFlag;
    int defaultReDispCycle = 0;
    int reDispCycle = 0; // seconds; 0 or less: never redisplayed
    int sourceNo = 0;
    std::wstring updateFlag;
    std::wstring valueTransFunc;
    std::wstring elementManageFunc;
    std::wstring refreshFunc;
    std::wstring healthElementNote;
    std::wstring valueGeneratedTime;
    int valueValidity = 0; // minutes; 0 or less: never expires
    int dispNo = 0;
    std::wstring nodeIconFileName;
    int lastRecNo = 0;
    std::wstring lastOpCode;
    std::wstring syncFlag; // "1": recorded values are uploaded
    int syncNo = 0;
    std::wstring status;
    std::wstring note;
    // Run time.
    int sourceStatus = 1; // 1 present, 2 absent
    uint64_t lastRecordTick = 0;
    uint64_t lastDispTick = 0;
};

using HealthElementPtr = std::shared_ptr<struHealthElementW>;

// One USB device present at the start-up check, under its hardware id.
struct struUSBDevice {
    USHORT VID = 0; // 0 when the hardware id carries none
    USHORT PID = 0;
    BYTE bFlag1 = 0;
    BYTE bFlag2 = 0;
    std::wstring deviceDesc;
    std::wstring service; // "" when the device has none
    std::wstring extra;
    std::wstring hardwareID;
};

class CHealthResources : public CUserDataObject {
public:
    enum { kEndWaitMs = 5000 };

    CHealthResources() = default;
    // Ends the watch thread and waits for the device-data threads (each
    // within kEndWaitMs): none of them may outlive the object it works on.
    ~CHealthResources() override;
    CHealthResources(const CHealthResources&) = delete;
    CHealthResources& operator=(const CHealthResources&) = delete;

    // --- Store and loading ---
    // The login loading step: quest tick, version, elements, watch thread.
    // Answers 1, or -1 when the elements could not be read (the loading stops).
    int LoadFromDB();
    // ReadHealthElementFromDB, then StartWork whatever it answered. Answers
    // 1, or -1 after a failed read.
    int InitHealthElement();
    // Loads the active rows of tHealthElement (an id seen twice keeps its
    // first row); the number of elements, or -1 after a database error.
    int ReadHealthElementFromDB();
    void ClearHealthElement();
    // Starts the watch thread once; answers 1 (a failed start is logged and
    // tried again by the next call).
    int StartWork();
    // The largest recNo of tDictHealthElementOpList, 0 when none.
    int ReadMaxRecNoFromDB();

    // --- Lookups ---
    HealthElementPtr FindHealthElement(const std::wstring& strID) const;
    // A copy of the record taken under the element lock; false when no element has the id.
    bool GetHealthElementCopy(const std::wstring& strID, struHealthElementW& copy) const;
    int GetElementSourceNo(const std::wstring& strID) const;             // -1 when none
    int GetHealthElementValueNo(const std::wstring& strID) const;        // -29999 when none
    std::wstring GetHealthElementValue(const std::wstring& strID) const; // "" when none
    // Every record in ascending id order, and in load order.
    std::vector<HealthElementPtr> GetHealthElementList() const;
    std::vector<HealthElementPtr> GetHealthElementOrderList() const;
    int GetCount() const;
    // Adds a record under its id, after the loaded ones in the order map; false when the id exists.
    bool AddHealthElement(const HealthElementPtr& pRecord);
    // Takes the element out of both maps; false when no element has the id.
    bool RemoveHealthElement(const std::wstring& strID);
    // Sets sourceStatus of every element whose current source is nSourceNo;
    // answers the number changed.
    int SetElementSourceStatus(int nSourceNo, int nStatus);
    // Guards every record field and both maps (see the top of this file).
    std::mutex& ElementLock() const { return m_csHealthElement; }

    // --- Value recording ---
    // Stores a value: tHealthElement row and (for most elements) a history
    // row in one transaction, then memory, page list and upload. 0 stored;
    // -1 null record or missing type or source; else the transaction's code.
    int RecordElementValueUpdate(const HealthElementPtr& pRecord, int nValueNo, const std::wstring& strValue,
                                 int nSourceNo, const std::wstring& strTime, bool bRefashDisp);
    // Formats the text and stores the value with the element's own source.
    int RecordElementValueNo(const HealthElementPtr& pRecord, int nValueNo, const std::wstring& strTime,
                             bool bRefashDisp);
    // 0, or -1 when no element has the id or the recording failed (the
    // refresh posts are then skipped). bRecordData: write the value's rows
    // (else memory only); bRefashDisp: refresh the element on the monitor
    // page. Callers name them with the constants below.
    int SetHealthElementValueNo(const std::wstring& strID, int nValueNo, bool bRecordData, bool bRefashDisp);
    int SetHealthElementValue(const std::wstring& strID, int nValueNo, const std::wstring& strValue,
                              int nSourceNo, bool bRecordData, bool bRefashDisp);
    // SetHealthElementValue, recorded and refreshed, for each item of a script
    // array (maps with "healthElementID", "valueNo", "value", "sourceNo"); 0,
    // or -1 when an item failed (the other items are still stored) or the
    // argument is no array.
    int SetHealthElementValueList(const CScriptValue& list);
    // A script array of maps ("healthElementID", "valueNo", "value",
    // "sourceNo", "valueGeneratedTime", "recordDataList"): items without a
    // sourceNo are stored in one transaction, items with one switch the
    // element's source in memory. 0, -1 for no array or no memory, or the
    // code of the failed transaction (memory then unchanged).
    int SetHealthElementValue_Batch(const CScriptValue& list);
    // The server confirmed the element's uploaded value (4436): its row and
    // record get syncNo 0. 1 changed, negative when the row was not changed.
    int MarkElementValueSynced(const std::wstring& strID);

    // --- Element lists and formatting ---
    // The display text of a valueNo by the element's decimals (or its page
    // function when the page link answers it).
    std::wstring FormatValueNo(const HealthElementPtr& pRecord, int nValueNo);
    // valueNo / 10^decLen with decLen decimals (decLen bounded to 0..9).
    static std::wstring FormatValueNoText(int nDecLen, int nValueNo);
    // The page object (a script map) of an element, from a copy of its record.
    static void MakeElementValue(const struHealthElementW& record, const struHealthElementSourceTypeW& source,
                                 CScriptValue& value);
    // Appends the page object of a copy of an element to list; false (and
    // nothing appended) when its source type is missing.
    static bool AppendElementValue(const struHealthElementW& record, CScriptValue& list);
    // Pushes a one-object list and posts it; -1 when the source type is missing.
    int PushElementList(const HealthElementPtr& pRecord);
    // PushElementList of that element; -1 when no element has the id.
    int RefashElement(const std::wstring& strID);
    // Appends a list to the queue and posts ID_MODULE_ELEMENTLIST_DATA; a
    // list whose post fails is taken back off. Answers whether it was posted.
    bool PushList(CScriptValue&& list);
    // Takes the front list; undefined when the queue is empty.
    CScriptValue PopElementList();
    size_t GetElementListQueueSize() const;

    // --- Server ---
    uint64_t GetLastQuestTick() const override { return m_version.GetLastQuestTick(); }
    uint64_t SetLastQuestTick() override { return m_version.SetLastQuestTick(); }
    int GetLocalVersion() const override { return m_version.GetLocalVersion(); }
    int BussDataProc(const std::wstring& strReply) override;
    // The dictionary reply (4432): 0 applied (also for an unknown operation
    // code), the negative count or transaction code, -1 without memory.
    int BussDataProc_DictHealthElement(const std::wstring& strReply);
    // The value reply (4242): the records applied, -1 when the transaction failed.
    int BussDataProc_HealthElementValue(const std::wstring& strReply);

    int RegisterScriptClass(HVM vm) override;

    // --- Page lists (HealthResourcesPage.cpp) ---
    // Pushes one list of the elements of a source (-1: all) whose source
    // type exists, when there is at least one; 0.
    int RefashAllElementList(int nSourceNo);
    // Pushes the page objects of the items' elements (also an empty list); 0.
    int RefashElementValueList(const CScriptValue& list);
    // Cache-only value changes, then their page list; 0.
    int UpdateElementValueList(const CScriptValue& list);
    int UpdateElementValue(const HealthElementPtr& pRecord, int nValueNo, const std::wstring& strValue);
    // Memory-only source changes (a missing sourceNo sets -1), then the page list; 0.
    int UpdateElementSourceNo(const CScriptValue& list);
    // Full element objects in load order (every element for "", else at most one).
    CScriptValue MakeHealthElementList(const std::wstring& strID) const;
    // FormatValueNo of that element; "" when no element has the id.
    std::wstring GetElementValueByValueNo(const std::wstring& strID, int nValueNo);
    // Refreshes the age element's text from its stored birth date; 1.
    int RefashAgeValue();
    // Device history lists: push posts ID_MODULE_HISTLIST_DATA (a list whose
    // post fails is taken back off); pop gives undefined when empty.
    bool PushDevHisDataList(CScriptValue&& list);
    CScriptValue PopDevHisDataList();
    size_t GetDevHisDataQueueSize() const;

    // --- USB devices and device change (HealthResourcesDevice.cpp) ---
    // 1 when the main frame is told of device arrivals and removals, else 0.
    int RegisterUSBNotification();
    // Lists the present USB devices into the device map; 0, or -1.
    int list_USB_devices();
    // 1 when a listed device has both ids, else 2.
    int IsUSBDevicePresent(int nVendorID, int nProductID) const;
    // The start-up check of every device source; 0.
    int CheckDevSourceStatus();
    // The same check of one device source the server just added; 0.
    int CheckDevSource(const HealthElementSourceTypePtr& pSource);
    // A device arrival (true) or removal on the main frame's thread; true
    // when a device-data thread was started.
    bool DevChange(int nVendorID, int nProductID, bool bArrival);
    // The device-data work of one arrival: module, then history import; 0.
    int threadDevDataProc(const HealthElementSourceTypePtr& pSourceType);
    // Device-data threads still running (tests wait for none).
    int GetDevDataThreadCount() const { return m_nDevDataThreads.load(); }

    // --- Watch thread (HealthResourcesWatch.cpp) ---
    // True once the main frame is up and the monitor page set "healthElement" to 1.
    static bool IsWatchReady();
    // The watch thread's start: notification, device check, first page list.
    void WatchStartup();
    // One pass of the watch thread over the elements: display, then record poll.
    void WatchOnce();
    int RefashDevElementValue();
    int RecordDevElementValue();
    // A value text as valueNo by the element's decimals.
    static int ValueToValueNo(int nDecLen, const std::wstring& strValue);
    // Today's seconds of a computer-computed element; false for other ids.
    bool GetComputerUseValue(const std::wstring& strID, int& nSeconds);
    int IsWatchRunning() const { return m_bWatchRunning.load(); }
    // Ends the watch thread, waking it from its pass pause, and waits for it
    // within the limit (the program's end asks with no wait). True when it ended.
    bool StopWatch(DWORD nTimeoutMs);
    // Waits within the limit for the watch thread to end by itself; true when
    // it ended (or never started).
    bool WaitWatchEnd(DWORD nTimeoutMs);
    // True while a device reading handed over by the watch waits or runs.
    bool IsDeviceReadingUnderWay();

private:
    static DWORD WINAPI RunHealthResourcesWatch(LPVOID pParam);
    // Adds an element to both maps, the order map after every element it
    // holds; false (nothing added) for an id already held. m_csHealthElement held.
    bool InsertLocked(const HealthElementPtr& pRecord);
    void InsertLoadedLocked(const HealthElementPtr& pRecord);
    void PostValueRefresh(const struHealthElementW& record);
    int RecordBatch(const CScriptValue& list);
    // The database and memory halves of a dictionary record; pPushed gets
    // the updated record whose page list is due.
    // A device source with both ids, which the presence check marks.
    static bool IsCheckedDevice(const struHealthElementSourceTypeW& source);
    // Marks a device source by the listed USB devices (its module loaded when present).
    void CheckListedDevSource(const HealthElementSourceTypePtr& pSource);
    int ApplyDictReply(const struHealthElementW& reply, HealthElementPtr& pPushed);
    int ApplyDictRecord(const struHealthElementW& reply, HealthElementPtr& pPushed);
    // A due device element's reading through its module's reader: applied
    // within the pass when the module is quick, else when its turn comes.
    void ShowComputerUseValue(const HealthElementPtr& p, const std::wstring& strID);
    void ReadDeviceElement(const void* pModule, const HealthElementPtr& pRecord, const std::wstring& strID,
                           char cMode);
    CHealthResourcesDeviceReader* DeviceReaderOf(const void* pModule);
    void ApplyDeviceReading(const struDeviceReading& reading);

    HANDLE m_hThread = nullptr;
    std::deque<CScriptValue> m_dequeElementList;
    mutable std::mutex m_csElementList;
    std::atomic<int> m_bWatchRunning{0};
    std::map<std::wstring, HealthElementPtr> m_mapHealthElement;
    std::map<int, HealthElementPtr> m_mapHealthElementOrder;
    int m_nLastOrderIndex = 0; // the order map's last key
    CServerTableVersion m_version{L"tDictHealthElementOpList"};

    std::deque<CScriptValue> m_dequeHisDataList;
    mutable std::mutex m_csHisDataList;
    std::map<std::wstring, struUSBDevice> m_mapUSBDevice;
    mutable std::mutex m_csUSBDevice;
    std::atomic<int> m_nDevDataThreads{0};
    std::atomic<bool> m_bStopWatch{false};
    // Set by StopWatch: ends the watch's pass pause at once.
    CWakeSignal m_watchStop;

    mutable std::mutex m_csHealthElement;
    std::mutex m_csRecord;
    std::mutex m_csStartWork;
    // One reader per loaded module, made on its first reading; last, so
    // that the readers end before the element maps they update go.
    std::map<const void*, std::unique_ptr<CHealthResourcesDeviceReader>> m_mapDeviceReader;
    std::mutex m_csDeviceReader;
};

extern CHealthResources* g_pHealthResources;
