// The element-source links; see HealthElementSource.h.
#include "health/HealthElementSource.h"

#include "core/ScriptClassBinder.h"
#include "health/HealthResources.h"
#include "health/HealthTable.h"

CHealthElementSource* g_pHealthElementSource = nullptr;

namespace {

enum { SOURCE_FIELDS = 7 };

const wchar_t kSelectSources[] =
    L"select healthElementID,sourceNo,dispNo,lastRecNo,lastopCode,status,note from tHealthElementSource "
    L"where status='1' order by healthElementID,dispNo;";

const wchar_t kInsertSource[] =
    L"insert into tHealthElementSource (healthElementID,sourceNo,dispNo,lastRecNo,lastOpCode,status,note,"
    L"modifyTime) values (?,?,?,?,?,?,?,datetime('now','localtime'));";

const wchar_t kUpdateSource[] =
    L"update tHealthElementSource set dispNo=?,lastRecNo=?,lastOpCode=?,status=?,note=?,"
    L"modifyTime=datetime('now','localtime') where healthElementID=? and sourceNo=?;";

const wchar_t kDeleteSource[] = L"delete from tHealthElementSource where healthElementID=? and sourceNo=?;";

// The stored version (the operation list's recNo) never goes down: an older
// or garbled record leaves the row as it is.
const wchar_t kUpdateSourceOpList[] =
    L"update tHealthElementSourceOpList set recNo=?,healthElementID=?,sourceNo=?,opCode=?,status=?,note=?,"
    L"modifyTime=datetime('now','localtime') where recNo<?;";

struHealthElementSourceW LinkFromFields(const std::vector<std::wstring>& f) {
    struHealthElementSourceW link;
    link.healthElementID = f[0];
    link.sourceNo = TextToInt(f[1]);
    link.dispNo = TextToInt(f[2]);
    link.lastRecNo = TextToInt(f[3]);
    link.lastOpCode = f[4];
    link.status = f[5];
    link.note = f[6];
    return link;
}

} // namespace

int CHealthElementSource::LoadFromDB() {
    m_version.LoadFromDB();
    return ReadHealthElementSourceFromDB();
}

int CHealthElementSource::ReadHealthElementSourceFromDB() {
    {
        std::lock_guard<std::mutex> lock(m_csSource);
        m_vecSource.clear();
    }
    int nResult = HealthReadRows(kSelectSources, L"ReadHealthElementSourceFromDB", SOURCE_FIELDS,
                                 [this](const std::vector<std::wstring>& row) {
                                     struHealthElementSourceW link = LinkFromFields(row);
                                     std::lock_guard<std::mutex> lock(m_csSource);
                                     m_vecSource.push_back(std::move(link));
                                 });
    if (nResult < 0)
        return -1;
    std::lock_guard<std::mutex> lock(m_csSource);
    return static_cast<int>(m_vecSource.size());
}

int CHealthElementSource::ReadMaxRecNoFromDB() {
    return m_version.ReadMaxRecNoFromDB();
}

int CHealthElementSource::FindIndexLocked(const std::wstring& strHealthElementID, int nSourceNo) const {
    for (size_t i = 0; i < m_vecSource.size(); ++i)
        if (m_vecSource[i].sourceNo == nSourceNo && m_vecSource[i].healthElementID == strHealthElementID)
            return static_cast<int>(i);
    return -1;
}

bool CHealthElementSource::FindSource(const std::wstring& strHealthElementID, int nSourceNo,
                                      struHealthElementSourceW& link) const {
    std::lock_guard<std::mutex> lock(m_csSource);
    int i = FindIndexLocked(strHealthElementID, nSourceNo);
    if (i < 0)
        return false;
    link = m_vecSource[i];
    return true;
}

int CHealthElementSource::SetSourceStatus(int nSourceNo, int nStatus) {
    int nChanged = 0;
    {
        std::lock_guard<std::mutex> lock(m_csSource);
        for (auto& link : m_vecSource) {
            if (link.sourceNo != nSourceNo)
                continue;
            link.sourceStatus = nStatus;
            ++nChanged;
        }
    }
    if (g_pHealthResources)
        g_pHealthResources->SetElementSourceStatus(nSourceNo, nStatus);
    return nChanged;
}

CScriptValue CHealthElementSource::MakeSourceList() const {
    CScriptValue list = CScriptValue::MakeArray();
    std::lock_guard<std::mutex> lock(m_csSource);
    for (const auto& link : m_vecSource) {
        CScriptValue item = CScriptValue::MakeMap();
        item.SetItem(L"healthElementID", link.healthElementID);
        item.SetItem(L"sourceNo", link.sourceNo);
        item.SetItem(L"sourceStatus", link.sourceStatus);
        item.SetItem(L"dispNo", link.dispNo);
        item.SetItem(L"lastRecNo", link.lastRecNo);
        item.SetItem(L"lastOpCode", link.lastOpCode);
        item.SetItem(L"status", link.status);
        item.SetItem(L"note", link.note);
        list.Append(item);
    }
    return list;
}

int CHealthElementSource::BussDataProc(const std::wstring& strReply) {
    struHealthElementSourceW link = LinkFromFields(SplitServerRecord(strReply, SOURCE_FIELDS));
    CSQLValue id(link.healthElementID), sourceNo(link.sourceNo), opCode(link.lastOpCode);
    CSQLValue lastRecNo(link.lastRecNo), status(link.status), note(link.note);

    struServerRecord record;
    record.szTable = L"tHealthElementSource";
    record.szKeyCondition = L"where healthElementID=? and sourceNo=?";
    record.keyParams = {id, sourceNo};
    record.strOpCode = link.lastOpCode;
    record.insertRow = {kInsertSource,
                        {id, sourceNo, CSQLValue(link.dispNo), lastRecNo, opCode, status, note}};
    record.updateRow = {kUpdateSource,
                        {CSQLValue(link.dispNo), lastRecNo, opCode, status, note, id, sourceNo}};
    record.deleteRow = {kDeleteSource, {id, sourceNo}};
    record.updateOpList = {kUpdateSourceOpList, {lastRecNo, id, sourceNo, opCode, status, note, lastRecNo}};

    return ApplyServerRecord(record, m_version, link.lastRecNo, [&] { ApplyToMemory(link); });
}

void CHealthElementSource::ApplyToMemory(const struHealthElementSourceW& link) {
    std::lock_guard<std::mutex> lock(m_csSource);
    int i = FindIndexLocked(link.healthElementID, link.sourceNo);
    ServerRecordOp eOp = ChooseServerRecordOp(link.lastOpCode, i >= 0);
    if (eOp == SERVER_OP_INSERT) {
        m_vecSource.push_back(link);
    } else if (eOp == SERVER_OP_UPDATE) {
        int nStatus = m_vecSource[i].sourceStatus;
        m_vecSource[i] = link;
        m_vecSource[i].sourceStatus = nStatus;
    } else if (eOp == SERVER_OP_DELETE) {
        m_vecSource.erase(m_vecSource.begin() + i);
    }
}

int CHealthElementSource::RegisterScriptClass(HVM vm) {
    static const ScriptClassPtr s_pClass =
        CScriptClassBinder("healthElementSource")
            .Method("ReadHealthElementSource",
                    [](struScriptCall&) {
                        if (!g_pHealthElementSource)
                            throw CScriptError("healthElementSource is not available");
                        return g_pHealthElementSource->MakeSourceList();
                    })
            .Build();
    return BindScriptClass(vm, s_pClass);
}
