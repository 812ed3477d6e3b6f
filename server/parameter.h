// CParameter: the server's named parameters of tParameter, each with its own
// version (syncNo). The heartbeat reply carries one version per parameter,
// paired by position with the parameters held here in ascending
// parameterNo; a parameter the server has newer is asked for (4229) and its
// reply updates the row and the entry. Parameters named "assessPoint_..."
// are the assessment's score-to-rank tables and are handed to it.
//
// Threading: the loader runs on the login thread, the reply and GetAt on the
// send-queue thread. m_csParameter guards the map; readers get copies, so a
// reader never sees a half-replaced text. The assessment is called without
// the lock held.
#pragma once

#include "core/UserDataObject.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>

struct struParameter {
    int parameterNo = 0;
    std::wstring parameterID;
    std::wstring value;
    int syncNo = 0; // the parameter's version
    std::wstring status;
    std::wstring note;
};

// Where the rank tables go: the assessment's SetAssessOrderTable.
typedef std::function<int(const struParameter&)> AssessOrderSink;

class CParameter : public CUserDataObject {
public:
    enum { kMaxParameters = 20 };

    CParameter();
    CParameter(const CParameter&) = delete;
    CParameter& operator=(const CParameter&) = delete;

    // The login loading step: the status-'1' rows, at most 20, lowest
    // parameterNo first. 1, or 0 after a database error (the rows read
    // before it stay).
    int ReadParameterFromDB();
    // A copy of the i-th parameter in ascending parameterNo (from 0); false
    // when i is out of range.
    bool GetAt(int i, struParameter& record) const;
    int GetCount() const;
    // The entry of the record's parameterNo takes all of its fields; nothing
    // when there is none. Answers 0.
    int UpdateParameter(const struParameter& record);
    // The parameter reply (4229): 1 when the parameter was updated, else 0.
    int BussDataProc(const std::wstring& strReply) override;

    // The rank tables' receiver (tests); null restores the assessment.
    void SetAssessOrderSink(AssessOrderSink fnSink);

private:
    void HandToAssessment(const struParameter& record);

    mutable std::mutex m_csParameter;
    std::map<int, struParameter> m_mapParameter;
    AssessOrderSink m_fnAssessOrder;
};

// True for the assessment's rank tables ("assessPoint_...").
bool IsAssessOrderParameter(const std::wstring& strParameterID);

extern CParameter* g_pParameter;
