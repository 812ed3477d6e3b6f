// The catalogue of source types; see HealthElementSourceType.h.
#include "health/HealthElementSourceType.h"

#include "core/RecordColumns.h"
#include "core/ScriptClassBinder.h"
#include "health/HealthResources.h"
#include "health/HealthTable.h"

CHealthElementSourceType* g_pHealthElementSourceType = nullptr;

namespace {

using R = struHealthElementSourceTypeW;
const unsigned ALL = COLUMN_TABLE | COLUMN_UPDATE;

// The sixteen table columns; the server's record carries them in table order.
const CRecordColumns<R>& SourceTypeColumns() {
    static const CRecordColumns<R> s_columns = {
        IntColumn<R>(L"sourceNo", &R::sourceNo, 0, COLUMN_TABLE),
        TextColumn<R>(L"sourceName", &R::sourceName, 1, ALL),
        TextColumn<R>(L"sourceType", &R::sourceType, 2, ALL),
        TextColumn<R>(L"devCompanyName", &R::devCompanyName, 3, ALL),
        TextColumn<R>(L"devProductsModel", &R::devProductsModel, 4, ALL),
        TextColumn<R>(L"interfaceName", &R::interfaceName, 5, ALL),
        IntColumn<R>(L"vendorID", &R::vendorID, 6, ALL),
        IntColumn<R>(L"productID", &R::productID, 7, ALL),
        TextColumn<R>(L"sourceNote", &R::sourceNote, 8, ALL),
        IntColumn<R>(L"dispNo", &R::dispNo, 9, ALL),
        TextColumn<R>(L"productIconFileName", &R::productIconFileName, 10, ALL),
        TextColumn<R>(L"companyIconFileName", &R::companyIconFileName, 11, ALL),
        IntColumn<R>(L"lastRecNo", &R::lastRecNo, 12, ALL),
        TextColumn<R>(L"lastOpCode", &R::lastOpCode, 13, ALL),
        TextColumn<R>(L"status", &R::status, 14, ALL),
        TextColumn<R>(L"note", &R::note, 15, ALL),
    };
    return s_columns;
}

const std::wstring& SelectSourceTypesSQL() {
    static const std::wstring s_sql = L"select " + SourceTypeColumns().NameList(COLUMN_TABLE) +
                                      L" from tHealthElementSourceType where status='1' order by dispNo;";
    return s_sql;
}

const std::wstring& InsertSourceTypeSQL() {
    static const std::wstring s_sql = L"insert into tHealthElementSourceType (" +
                                      SourceTypeColumns().NameList(COLUMN_TABLE) + L",modifyTime) values (" +
                                      SourceTypeColumns().Placeholders(COLUMN_TABLE) +
                                      L",datetime('now','localtime'));";
    return s_sql;
}

const std::wstring& UpdateSourceTypeSQL() {
    static const std::wstring s_sql = L"update tHealthElementSourceType set " +
                                      SourceTypeColumns().Assignments(COLUMN_UPDATE) +
                                      L"modifyTime=datetime('now','localtime') where sourceNo=?;";
    return s_sql;
}

const wchar_t kDeleteSourceType[] = L"delete from tHealthElementSourceType where sourceNo=?;";

// The stored version (the operation list's recNo) never goes down: an older
// or garbled record leaves the row as it is.
const wchar_t kUpdateSourceTypeOpList[] =
    L"update tHealthElementSourceTypeOpList set recNo=?,sourceNo=?,opCode=?,status=?,note=?,"
    L"modifyTime=datetime('now','localtime') where recNo<?;";

HealthElementSourceTypePtr NewFromFields(const std::vector<std::wstring>& f) {
    auto p = std::make_shared<struHealthElementSourceTypeW>();
    SourceTypeColumns().ReadFields(*p, f);
    p->sourceStatus = p->InitialSourceStatus();
    return p;
}

} // namespace

int struHealthElementSourceTypeW::InitialSourceStatus() const {
    return sourceType == L"3" ? SOURCE_STATUS_ABSENT : SOURCE_STATUS_PRESENT;
}

int struHealthElementSourceTypeW::ElementSourceStatus() const {
    return sourceType == L"3" ? sourceStatus.load() : SOURCE_STATUS_PRESENT;
}

int CHealthElementSourceType::LoadFromDB() {
    m_version.LoadFromDB();
    return ReadHealthElementSourceTypeFromDB();
}

int CHealthElementSourceType::ReadHealthElementSourceTypeFromDB() {
    int nResult =
        HealthReadRows(SelectSourceTypesSQL().c_str(), L"ReadHealthElementSourceTypeFromDB",
                       SourceTypeColumns().Count(COLUMN_TABLE), [this](const std::vector<std::wstring>& row) {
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

HealthElementSourceTypePtr CHealthElementSourceType::FindByVidPid(int nVendorID, int nProductID,
                                                                  const wchar_t* szSourceType) const {
    std::lock_guard<std::mutex> lock(m_csSourceType);
    for (const auto& entry : m_mapSourceType)
        if (entry.second->vendorID == nVendorID && entry.second->productID == nProductID &&
            (!szSourceType || entry.second->sourceType == szSourceType))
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
    std::vector<std::wstring> f = SplitServerRecord(strReply, SourceTypeColumns().WireFieldCount());
    int nSourceNo = TextToInt(f[0]);
    int nLastRecNo = TextToInt(f[12]);
    const std::wstring& strOpCode = f[13];

    struServerRecord record;
    record.szTable = L"tHealthElementSourceType";
    record.szKeyCondition = L"where sourceNo=?";
    record.keyParams = {CSQLValue(nSourceNo)};
    record.strOpCode = strOpCode;
    struHealthElementSourceTypeW parsed;
    SourceTypeColumns().ReadFields(parsed, f);
    record.insertRow = {InsertSourceTypeSQL(), SourceTypeColumns().Params(parsed, COLUMN_TABLE)};
    record.updateRow = {UpdateSourceTypeSQL(), SourceTypeColumns().Params(parsed, COLUMN_UPDATE)};
    record.updateRow.params.push_back(CSQLValue(nSourceNo));
    record.deleteRow = {kDeleteSourceType, {CSQLValue(nSourceNo)}};
    record.updateOpList = {kUpdateSourceTypeOpList,
                           {CSQLValue(nLastRecNo), CSQLValue(nSourceNo), CSQLValue(strOpCode),
                            CSQLValue(f[14]), CSQLValue(f[15]), CSQLValue(nLastRecNo)}};

    HealthElementSourceTypePtr pInserted;
    bool bApplied = false;
    int nResult = ApplyServerRecord(record, m_version, nLastRecNo, [&] {
        pInserted = ApplyToMemory(f);
        bApplied = true;
    });
    // On a fresh database the catalogue arrives after the start-up device
    // check: a device already plugged in is found here instead.
    if (pInserted && g_pHealthResources)
        g_pHealthResources->CheckDevSource(pInserted);
    // The source's elements are listed only while their source type exists:
    // a new or changed one brings them to the monitor page at once.
    if (bApplied && g_pHealthResources)
        g_pHealthResources->RefashAllElementList(nSourceNo);
    return nResult;
}

HealthElementSourceTypePtr CHealthElementSourceType::ApplyToMemory(const std::vector<std::wstring>& f) {
    int nSourceNo = TextToInt(f[0]);
    std::lock_guard<std::mutex> lock(m_csSourceType);
    auto it = m_mapSourceType.find(nSourceNo);
    ServerRecordOp eOp = ChooseServerRecordOp(f[13], it != m_mapSourceType.end());
    if (eOp == SERVER_OP_INSERT) {
        HealthElementSourceTypePtr pNew = NewFromFields(f);
        m_mapSourceType[nSourceNo] = pNew;
        return pNew;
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
    return nullptr;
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
