// The catalogue of source types; see HealthElementSourceType.h.
#include "health/HealthElementSourceType.h"

#include "health/HealthTable.h"
#include "ui/ScriptClassBinder.h"

CHealthElementSourceType* g_pHealthElementSourceType = nullptr;

namespace {

enum { SOURCE_TYPE_FIELDS = 16 };

const wchar_t kSelectSourceTypes[] =
    L"select sourceNo,sourceName,sourceType,devCompanyName,devProductsModel,interfaceName,vendorID,productID,"
    L"sourceNote,dispNo,productIconFileName,companyIconFileName,lastRecNo,lastOpCode,status,note "
    L"from tHealthElementSourceType where status='1' order by dispNo;";

const wchar_t kInsertSourceType[] =
    L"insert into tHealthElementSourceType (sourceNo,sourceName,sourceType,devCompanyName,devProductsModel,"
    L"interfaceName,vendorID,productID,sourceNote,dispNo,productIconFileName,companyIconFileName,lastRecNo,"
    L"lastOpCode,status,note,modifyTime) values "
    L"(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,datetime('now','localtime'));";

const wchar_t kUpdateSourceType[] =
    L"update tHealthElementSourceType set sourceName=?,sourceType=?,devCompanyName=?,devProductsModel=?,"
    L"interfaceName=?,vendorID=?,productID=?,sourceNote=?,dispNo=?,productIconFileName=?,companyIconFileName="
    L"?,"
    L"lastRecNo=?,lastOpCode=?,status=?,note=?,modifyTime=datetime('now','localtime') where sourceNo=?;";

const wchar_t kDeleteSourceType[] = L"delete from tHealthElementSourceType where sourceNo=?;";

const wchar_t kUpdateSourceTypeOpList[] =
    L"update tHealthElementSourceTypeOpList set recNo=?,sourceNo=?,opCode=?,status=?,note=?,"
    L"modifyTime=datetime('now','localtime');";

// Fills the sixteen table fields from texts in table order.
void FillFromFields(struHealthElementSourceTypeW& r, const std::vector<std::wstring>& f) {
    r.sourceNo = TextToInt(f[0]);
    r.sourceName = f[1];
    r.sourceType = f[2];
    r.devCompanyName = f[3];
    r.devProductsModel = f[4];
    r.interfaceName = f[5];
    r.vendorID = TextToInt(f[6]);
    r.productID = TextToInt(f[7]);
    r.sourceNote = f[8];
    r.dispNo = TextToInt(f[9]);
    r.productIconFileName = f[10];
    r.companyIconFileName = f[11];
    r.lastRecNo = TextToInt(f[12]);
    r.lastOpCode = f[13];
    r.status = f[14];
    r.note = f[15];
}

// The bound values of fields [nFirst, SOURCE_TYPE_FIELDS) in table order,
// the numeric columns as numbers.
SQLParams ParamsFromFields(const std::vector<std::wstring>& f, int nFirst) {
    SQLParams params;
    for (int i = nFirst; i < SOURCE_TYPE_FIELDS; ++i) {
        bool bNumber = i == 0 || i == 6 || i == 7 || i == 9 || i == 12;
        params.push_back(bNumber ? CSQLValue(TextToInt(f[i])) : CSQLValue(f[i]));
    }
    return params;
}

HealthElementSourceTypePtr NewFromFields(const std::vector<std::wstring>& f) {
    auto p = std::make_shared<struHealthElementSourceTypeW>();
    FillFromFields(*p, f);
    p->sourceStatus = p->InitialSourceStatus();
    return p;
}

} // namespace

int struHealthElementSourceTypeW::InitialSourceStatus() const {
    return sourceType == L"3" ? SOURCE_STATUS_ABSENT : SOURCE_STATUS_PRESENT;
}

int CHealthElementSourceType::LoadFromDB() {
    m_version.LoadFromDB();
    return ReadHealthElementSourceTypeFromDB();
}

int CHealthElementSourceType::ReadHealthElementSourceTypeFromDB() {
    int nResult = HealthReadRows(kSelectSourceTypes, L"ReadHealthElementSourceTypeFromDB", SOURCE_TYPE_FIELDS,
                                 [this](const std::vector<std::wstring>& row) {
                                     HealthElementSourceTypePtr pNew = NewFromFields(row);
                                     std::lock_guard<std::mutex> lock(m_csSourceType);
                                     m_mapSourceType[pNew->sourceNo] = pNew;
                                 });
    if (nResult < 0)
        return -1;
    return GetCount();
}

int CHealthElementSourceType::ReadMaxRecNoFromDB() {
    return m_version.ReadMaxRecNoFromDB();
}

HealthElementSourceTypePtr CHealthElementSourceType::FindBySourceNo(int nSourceNo) const {
    std::lock_guard<std::mutex> lock(m_csSourceType);
    auto it = m_mapSourceType.find(nSourceNo);
    return it == m_mapSourceType.end() ? nullptr : it->second;
}

HealthElementSourceTypePtr CHealthElementSourceType::FindByVidPid(int nVendorID, int nProductID) const {
    std::lock_guard<std::mutex> lock(m_csSourceType);
    for (const auto& entry : m_mapSourceType)
        if (entry.second->vendorID == nVendorID && entry.second->productID == nProductID)
            return entry.second;
    return nullptr;
}

CScriptValue CHealthElementSourceType::MakeSourceTypeList(int nSourceNo) const {
    CScriptValue list = CScriptValue::MakeArray();
    std::lock_guard<std::mutex> lock(m_csSourceType);
    for (const auto& entry : m_mapSourceType) {
        if (nSourceNo != -1 && nSourceNo != entry.first)
            continue;
        const struHealthElementSourceTypeW& r = *entry.second;
        CScriptValue item = CScriptValue::MakeMap();
        item.SetItem(L"sourceNo", r.sourceNo);
        item.SetItem(L"sourceName", r.sourceName);
        item.SetItem(L"sourceType", r.sourceType);
        item.SetItem(L"devCompanyName", r.devCompanyName);
        item.SetItem(L"devProductsModel", r.devProductsModel);
        item.SetItem(L"interface", r.interfaceName);
        item.SetItem(L"vendorID", r.vendorID);
        item.SetItem(L"productID", r.productID);
        item.SetItem(L"sourceNote", r.sourceNote);
        item.SetItem(L"productIconFileName", r.productIconFileName);
        item.SetItem(L"companyIconFileName", r.companyIconFileName);
        item.SetItem(L"dispNo", r.dispNo);
        item.SetItem(L"lastRecNo", r.lastRecNo);
        item.SetItem(L"lastOpCode", r.lastOpCode);
        item.SetItem(L"status", r.status);
        item.SetItem(L"note", r.note);
        list.Append(item);
        if (nSourceNo != -1)
            break;
    }
    return list;
}

int CHealthElementSourceType::GetCount() const {
    std::lock_guard<std::mutex> lock(m_csSourceType);
    return static_cast<int>(m_mapSourceType.size());
}

bool CHealthElementSourceType::SetModule(int nSourceNo, struModuleDll* pModule) {
    std::lock_guard<std::mutex> lock(m_csSourceType);
    auto it = m_mapSourceType.find(nSourceNo);
    if (it == m_mapSourceType.end())
        return false;
    it->second->module = pModule;
    return true;
}

bool CHealthElementSourceType::SetSourceTypeStatus(int nSourceNo, int nStatus) {
    std::lock_guard<std::mutex> lock(m_csSourceType);
    auto it = m_mapSourceType.find(nSourceNo);
    if (it == m_mapSourceType.end())
        return false;
    it->second->sourceStatus = nStatus;
    return true;
}

int CHealthElementSourceType::BussDataProc(const std::wstring& strReply) {
    std::vector<std::wstring> f = SplitServerRecord(strReply, SOURCE_TYPE_FIELDS);
    int nSourceNo = TextToInt(f[0]);
    int nLastRecNo = TextToInt(f[12]);
    const std::wstring& strOpCode = f[13];

    struServerRecord record;
    record.szTable = L"tHealthElementSourceType";
    record.szKeyCondition = L"where sourceNo=?";
    record.keyParams = {CSQLValue(nSourceNo)};
    record.strOpCode = strOpCode;
    record.insertRow = {kInsertSourceType, ParamsFromFields(f, 0)};
    record.updateRow = {kUpdateSourceType, ParamsFromFields(f, 1)};
    record.updateRow.params.push_back(CSQLValue(nSourceNo));
    record.deleteRow = {kDeleteSourceType, {CSQLValue(nSourceNo)}};
    record.updateOpList = {kUpdateSourceTypeOpList,
                           {CSQLValue(nLastRecNo), CSQLValue(nSourceNo), CSQLValue(strOpCode),
                            CSQLValue(f[14]), CSQLValue(f[15])}};

    return ApplyServerRecord(record, m_version, nLastRecNo, [&] { ApplyToMemory(f); });
}

void CHealthElementSourceType::ApplyToMemory(const std::vector<std::wstring>& f) {
    int nSourceNo = TextToInt(f[0]);
    std::lock_guard<std::mutex> lock(m_csSourceType);
    auto it = m_mapSourceType.find(nSourceNo);
    ServerRecordOp eOp = ChooseServerRecordOp(f[13], it != m_mapSourceType.end());
    if (eOp == SERVER_OP_INSERT) {
        m_mapSourceType[nSourceNo] = NewFromFields(f);
    } else if (eOp == SERVER_OP_UPDATE) {
        // A new record, so readers of the old one never see a half-written
        // text; the run-time fields carry over.
        auto pNew = NewFromFields(f);
        pNew->module = it->second->module.load();
        pNew->sourceStatus = it->second->sourceStatus.load();
        it->second = pNew;
    } else if (eOp == SERVER_OP_DELETE) {
        m_mapSourceType.erase(it);
    }
}

int CHealthElementSourceType::RegisterScriptClass(HVM vm) {
    static const ScriptClassPtr s_pClass =
        CScriptClassBinder("healthElementSourceType")
            .Method("ReadHealthElementSourceType",
                    [](struScriptCall& call) {
                        int nSourceNo = ScriptArgInt(call, 0);
                        if (!g_pHealthElementSourceType)
                            throw CScriptError("healthElementSourceType is not available");
                        return g_pHealthElementSourceType->MakeSourceTypeList(nSourceNo);
                    })
            .Build();
    return BindScriptClass(vm, s_pClass);
}
