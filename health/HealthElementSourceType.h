// CHealthElementSourceType: the catalogue of source types, everything that can
// deliver health element values: the USB devices a device module serves
// (sourceType "3") and the program itself (sourceType "1"). Loaded from
// tHealthElementSourceType at login and kept current by the server, one
// record per reply (BussDataProc, on the send-queue thread).
//
// Threading: m_csSourceType guards the map. The sixteen table fields of a
// published record never change; a server update publishes a new record that
// carries over the run-time fields, and a deleted record stays alive while a
// reader still holds it (shared ownership). The run-time fields `module` and
// `sourceStatus` are atomic and are set through SetModule and
// SetSourceTypeStatus, which take the lock so that a concurrent server update
// cannot lose them. Lock order: source types, then sources, then elements.
#pragma once

#include "core/UserDataObject.h"
#include "engine/nimboUI.h"
#include "core/ServerTableVersion.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct struModuleDll;

enum { SOURCE_STATUS_PRESENT = 1, SOURCE_STATUS_ABSENT = 2 };

struct struHealthElementSourceTypeW {
    int sourceNo = 0;
    std::wstring sourceName;
    std::wstring sourceType;
    std::wstring devCompanyName;
    std::wstring devProductsModel;
    std::wstring interfaceName;
    int vendorID = 0;
    int productID = 0;
    std::wstring sourceNote;
    int dispNo = 0;
    std::wstring productIconFileName;
    std::wstring companyIconFileName;
    int lastRecNo = 0;
    std::wstring lastOpCode;
    std::wstring status;
    std::wstring note;
    // Run time: the bound device module (null until bound) and 1 present, 2 absent.
    std::atomic<struModuleDll*> module{nullptr};
    std::atomic<int> sourceStatus{SOURCE_STATUS_PRESENT};

    struHealthElementSourceTypeW() = default;
    struHealthElementSourceTypeW(const struHealthElementSourceTypeW&) = delete;
    struHealthElementSourceTypeW& operator=(const struHealthElementSourceTypeW&) = delete;
    // The status a freshly loaded record starts with: a device is absent until seen.
    int InitialSourceStatus() const;
    // The status its elements show: a device's own, the computer always present.
    int ElementSourceStatus() const;
};

using HealthElementSourceTypePtr = std::shared_ptr<struHealthElementSourceTypeW>;

class CHealthElementSourceType : public CUserDataObject {
public:
    CHealthElementSourceType() = default;
    CHealthElementSourceType(const CHealthElementSourceType&) = delete;
    CHealthElementSourceType& operator=(const CHealthElementSourceType&) = delete;

    // The login loading step: version, quest tick, then the table.
    int LoadFromDB();
    // Loads the active rows; the catalogue's size, or -1 after a database error.
    int ReadHealthElementSourceTypeFromDB();
    // The largest recNo of tHealthElementSourceTypeOpList, 0 when none.
    int ReadMaxRecNoFromDB();

    HealthElementSourceTypePtr FindBySourceNo(int nSourceNo) const;
    // The first record in sourceNo order whose vendor and product ids both
    // match, among the records of szSourceType (nullptr: of any type).
    HealthElementSourceTypePtr FindByVidPid(int nVendorID, int nProductID,
                                            const wchar_t* szSourceType = nullptr) const;
    // Script objects of every record (-1) or of the one of that number, in
    // ascending sourceNo; the run-time fields are not shown.
    CScriptValue MakeSourceTypeList(int nSourceNo) const;
    int GetCount() const;

    // Run-time fields of the current record of a number; false when none.
    bool SetModule(int nSourceNo, struModuleDll* pModule);
    bool SetSourceTypeStatus(int nSourceNo, int nStatus);

    uint64_t GetLastQuestTick() const override { return m_version.GetLastQuestTick(); }
    uint64_t SetLastQuestTick() override { return m_version.SetLastQuestTick(); }
    int GetLocalVersion() const override { return m_version.GetLocalVersion(); }

    // Applies one server record of the source-type table: >= 0 success.
    int BussDataProc(const std::wstring& strReply) override;

    // The script class "healthElementSourceType":
    // ReadHealthElementSourceType(sourceNo or -1).
    int RegisterScriptClass(HVM vm) override;

private:
    // The memory half of a committed server record (its sixteen fields);
    // the inserted record, else nullptr.
    HealthElementSourceTypePtr ApplyToMemory(const std::vector<std::wstring>& fields);

    mutable std::mutex m_csSourceType;
    std::map<int, HealthElementSourceTypePtr> m_mapSourceType;
    CServerTableVersion m_version{L"tHealthElementSourceTypeOpList"};
};

extern CHealthElementSourceType* g_pHealthElementSourceType;
