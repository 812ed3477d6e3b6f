// CScriptPage: a page's script environment in the calling thread's engine
// with the database script classes bound, as every window gets them, for
// tests that run page scripts without a window.
#pragma once

#include "core/MyDatabase.h"
#include "engine/DomDocument.h"
#include "engine/HtmlParser.h"
#include "engine/ScriptVM.h"

#include <memory>
#include <string>

class CScriptPage {
public:
    bool Open(CMyDatabase& db) {
        m_pVM = CScriptVM::AcquireForThread();
        if (!m_pVM || db.RegisterScriptClass(m_pVM) != 1)
            return false;
        m_pDoc = std::make_shared<CDomDocument>();
        CHtmlParser::Parse(L"<html><body></body></html>", *m_pDoc);
        m_nEnv = m_pVM->CreateEnv(m_pDoc);
        return m_nEnv > 0;
    }
    // Ends the page and, with the thread's last page, its engine.
    void Close() {
        if (!m_pVM)
            return;
        m_pVM->DestroyEnv(m_nEnv);
        m_pVM->Release();
        m_pVM = nullptr;
    }
    ~CScriptPage() { Close(); }

    CScriptValue Eval(const std::wstring& strCode) {
        CScriptValue result;
        if (m_pVM->Eval(m_nEnv, strCode, L"page.js", &result) != NIMBO_OK)
            return CScriptValue(L"<script error>");
        return result;
    }
    std::wstring Text(const std::wstring& strCode) { return Eval(strCode).ToString(); }

private:
    CScriptVM* m_pVM = nullptr;
    std::shared_ptr<CDomDocument> m_pDoc;
    int m_nEnv = 0;
};
