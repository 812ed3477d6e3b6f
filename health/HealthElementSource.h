// CHealthElementSource: the element-source links: which source (a source type,
// by number) may deliver values for which health element, in which display
// order, and whether that source is present now. Loaded from
// tHealthElementSource at login and kept current by the server, one record
// per reply (BussDataProc, on the send-queue thread). SetSourceStatus marks a
// source present or absent in its links and in the health elements it feeds.
//
// Threading: m_csSource guards the list of links and their fields; readers get
// copies. Lock order: source types, then sources, then elements (the element
// walk of SetSourceStatus runs after the links' lock is released).
#pragma once

#include "core/UserDataObject.h"
#include "engine/nimboUI.h"
#include "core/ServerTableVersion.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

enum { SOURCE_STATUS_UNKNOWN = -1 };

struct struHealthElementSourceW {
    std::wstring healthElementID;
    int sourceNo = 0;
    int dispNo = 0;
    int lastRecNo = 0;
    std::wstring lastOpCode;
    std::wstring status;
    std::wstring note;
    // Run time: -1 not yet known, 1 present, 2 absent.
    int sourceStatus = SOURCE_STATUS_UNKNOWN;
};

class CHealthElementSource : public CUserDataObject {
public:
    CHealthElementSource() = default;
    CHealthElementSource(const CHealthElementSource&) = delete;
    CHealthElementSource& operator=(const CHealthElementSource&) = delete;

    // The login loading step: version, quest tick, then the table.
    int LoadFromDB();
    // Replaces every link by the table's active rows; the number of links,
    // or -1 after a database error (the rows read before it stay).
    int ReadHealthElementSourceFromDB();
    // The largest recNo of tHealthElementSourceOpList, 0 when none.
    int ReadMaxRecNoFromDB();

    // A copy of the link of the pair; false when there is none.
    bool FindSource(const std::wstring& strHealthElementID, int nSourceNo,
                    struHealthElementSourceW& link) const;
    // Sets the status of every link of the source and of every health element
    // whose current source it is; answers the number of links changed.
    int SetSourceStatus(int nSourceNo, int nStatus);
    // Script objects of every link, in load order (server inserts at the end).
    CScriptValue MakeSourceList() const;

    uint64_t GetLastQuestTick() const override { return m_version.GetLastQuestTick(); }
    uint64_t SetLastQuestTick() override { return m_version.SetLastQuestTick(); }
    int GetLocalVersion() const override { return m_version.GetLocalVersion(); }

    // Applies one server record of the source table: >= 0 success.
    int BussDataProc(const std::wstring& strReply) override;

    // The script class "healthElementSource": ReadHealthElementSource().
    int RegisterScriptClass(HVM vm) override;

private:
    int FindIndexLocked(const std::wstring& strHealthElementID, int nSourceNo) const;
    // The memory half of a committed server record.
    void ApplyToMemory(const struHealthElementSourceW& link);

    mutable std::mutex m_csSource;
    std::vector<struHealthElementSourceW> m_vecSource;
    CServerTableVersion m_version{L"tHealthElementSourceOpList"};
};

extern CHealthElementSource* g_pHealthElementSource;
