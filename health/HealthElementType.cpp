// The catalogue of health element types; see HealthElementType.h.
#include "health/HealthElementType.h"

#include "core/Config.h"
#include "core/CxLog.h"
#include "core/ScriptClassBinder.h"
#include "health/HealthTable.h"

CHealthElementType* g_pHealthElementType = nullptr;

namespace {

const wchar_t kSelectTypes[] =
    L"select healthElementType,healthElementTypeName,healthElementTypeNote,dispNo,nodeIconFileName,"
    L"lastRecNo,lastOpCode,status,note from tHealthElementType where status='1' order by dispNo;";

std::shared_ptr<struHealthElementTypeW> TypeFromRow(const std::vector<std::wstring>& row) {
    auto p = std::make_shared<struHealthElementTypeW>();
    p->healthElementType = TextToInt(row[0]);
    p->healthElementTypeName = row[1];
    p->healthElementTypeNote = row[2];
    p->dispNo = TextToInt(row[3]);
    p->nodeIconFileName = row[4];
    p->lastRecNo = TextToInt(row[5]);
    p->lastOpCode = row[6];
    p->status = row[7];
    p->note = row[8];
    return p;
}

} // namespace

int CHealthElementType::LoadFromDB() {
    return ReadHealthElementTypeFromDB();
}

int CHealthElementType::ReadHealthElementTypeFromDB() {
    // Rows come in dispNo order; a later row of the same number replaces the
    // earlier one, as the table's order says it should.
    int nResult = HealthReadRows(kSelectTypes, L"ReadHealthElementTypeFromDB", 9,
                                 [this](const std::vector<std::wstring>& row) {
                                     HealthElementTypePtr p = TypeFromRow(row);
                                     std::lock_guard<std::mutex> lock(m_csTypes);
                                     m_mapType[p->healthElementType] = p;
                                 });
    if (nResult < 0)
        return -1;
    return GetCount();
}

HealthElementTypePtr CHealthElementType::FindByType(int nType) const {
    std::lock_guard<std::mutex> lock(m_csTypes);
    auto it = m_mapType.find(nType);
    return it == m_mapType.end() ? nullptr : it->second;
}

CScriptValue CHealthElementType::MakeTypeList(int nType) const {
    CScriptValue list = CScriptValue::MakeArray();
    std::lock_guard<std::mutex> lock(m_csTypes);
    for (const auto& entry : m_mapType) {
        if (nType != -1 && nType != entry.first)
            continue;
        const struHealthElementTypeW& r = *entry.second;
        CScriptValue item = CScriptValue::MakeMap();
        item.SetItem(L"healthElementType", r.healthElementType);
        item.SetItem(L"healthElementTypeName", r.healthElementTypeName);
        item.SetItem(L"healthElementTypeNote", r.healthElementTypeNote);
        item.SetItem(L"dispNo", r.dispNo);
        item.SetItem(L"nodeIconFileName", r.nodeIconFileName);
        item.SetItem(L"lastRecNo", r.lastRecNo);
        item.SetItem(L"lastOpCode", r.lastOpCode);
        item.SetItem(L"status", r.status);
        item.SetItem(L"note", r.note);
        list.Append(item);
    }
    return list;
}

int CHealthElementType::GetCount() const {
    std::lock_guard<std::mutex> lock(m_csTypes);
    return static_cast<int>(m_mapType.size());
}

int CHealthElementType::RegisterScriptClass(HVM vm) {
    static const ScriptClassPtr s_pClass =
        CScriptClassBinder("healthElementType")
            .Method("ReadHealthElementType",
                    [](struScriptCall& call) {
                        int nType = ScriptArgInt(call, 0);
                        if (!g_pHealthElementType)
                            throw CScriptError("healthElementType is not available");
                        return g_pHealthElementType->MakeTypeList(nType);
                    })
            .Build();
    return BindScriptClass(vm, s_pClass);
}

int CHealthElementType::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
