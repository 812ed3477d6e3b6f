// The script class "comm"; see commScript.h.
#include "server/commScript.h"

#include "core/ScriptClassBinder.h"
#include "server/Communication.h"

namespace {

// A map key that is "1" exactly.
bool FlagOf(const CScriptValue& map, const wchar_t* szKey) {
    const CScriptValue& v = map.GetItem(szKey);
    return v.IsString() && v.GetString() == L"1";
}

std::wstring TextOf(const CScriptValue& map, const wchar_t* szKey) {
    const CScriptValue& v = map.GetItem(szKey);
    return v.IsString() ? v.GetString() : std::wstring();
}

CScriptValue Login(struScriptCall& call) {
    const CScriptValue& list = ScriptArgArray(call, 0);
    const CScriptValue& map = list.GetItem(0);
    if (!map.IsMap())
        throw CScriptError("a list whose first element is a map expected as argument 1");
    if (!g_pCommunication)
        return CScriptValue(-1);
    return CScriptValue(
        g_pCommunication->PageLogin(TextOf(map, L"LoginAccount"), TextOf(map, L"LoginPassword"),
                                    FlagOf(map, L"RememberPassword"), FlagOf(map, L"AutoLoginWhenRun")));
}

// A property read from the server link, or its value without one.
template <class F> ScriptHandler LinkProperty(F fnRead, CScriptValue without) {
    return [fnRead, without](struScriptCall&) {
        CCommunication* pComm = g_pCommunication;
        return pComm ? CScriptValue(fnRead(*pComm)) : without;
    };
}

ScriptClassPtr BuildCommClass() {
    typedef CCommunication C;
    return CScriptClassBinder("comm")
        .Method("Login", &Login)
        .Property("net_State", LinkProperty([](C& c) { return c.GetNetState() ? 1 : 0; }, CScriptValue(0)))
        .Property("login_State", LinkProperty([](C& c) { return c.m_nLoginState.load(); }, CScriptValue(0)))
        .Property("login_account", LinkProperty([](C& c) { return c.GetLoginAccount(); }, CScriptValue(L"")))
        .Property("login_password", LinkProperty([](C& c) { return c.GetPagePassword(); }, CScriptValue(L"")))
        .Property("login_rememberPassword",
                  LinkProperty([](C& c) { return c.GetRememberPassword() ? 1 : 0; }, CScriptValue(0)))
        .Property("login_autoLoginWhenRun",
                  LinkProperty([](C& c) { return c.GetAutoLoginWhenRun() ? 1 : 0; }, CScriptValue(0)))
        .Property("loginRet_retCode",
                  LinkProperty([](C& c) { return c.GetLoginRetCode(); }, CScriptValue(-1)))
        .Property("loginRet_retMsg", LinkProperty([](C& c) { return c.GetLoginRetMsg(); }, CScriptValue(L"")))
        .Property("loginRet_userNo",
                  LinkProperty([](C& c) { return c.m_nLoginRetUserNo.load(); }, CScriptValue(-1)))
        .Property("loginRet_areaNo", LinkProperty([](C& c) { return c.m_nLoginRetAreaNo; }, CScriptValue(-1)))
        .Property("loginRet_areaCodeNo",
                  LinkProperty([](C& c) { return c.GetAreaCodeNo(); }, CScriptValue(-1)))
        .Property("loginRet_ipAddrNote",
                  LinkProperty([](C& c) { return c.GetLoginRetIpAddrNote(); }, CScriptValue(L"")))
        .Build();
}

} // namespace

int RegisterCommScriptClass(HVM vm) {
    static const ScriptClassPtr s_pClass = BuildCommClass();
    return BindScriptClass(vm, s_pClass);
}
