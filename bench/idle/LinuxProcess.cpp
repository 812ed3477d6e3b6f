// Samples of a Wine process's Linux tasks through Z:\proc.
#include "bench/idle/LinuxProcess.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace {

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The names of a /proc folder's numeric entries.
std::vector<std::string> NumericEntries(const std::string& strFolder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE hFind = FindFirstFileW(Wide(strFolder + "\\*").c_str(), &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (data.cFileName[0] >= L'0' && data.cFileName[0] <= L'9') {
            std::wstring w = data.cFileName;
            names.emplace_back(w.begin(), w.end());
        }
    } while (FindNextFileW(hFind, &data));
    FindClose(hFind);
    return names;
}

// The number after "Key:" in a status file; 0 when missing.
uint64_t StatusValue(const std::string& strStatus, const char* szKey) {
    size_t at = strStatus.find(szKey);
    return at == std::string::npos ? 0 : strtoull(strStatus.c_str() + at + strlen(szKey), nullptr, 10);
}

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

std::string ProcFolder(const std::string& strPid) { return "Z:\\proc\\" + strPid; }

// Mappings without a file, told apart by size and access: Wine reserves
// thread stacks, heaps and window surfaces as regions of their own.
std::string AnonymousKind(const std::string& strRange, const std::string& strPerms) {
    size_t dash = strRange.find('-');
    uint64_t nStart = strtoull(strRange.substr(0, dash).c_str(), nullptr, 16);
    uint64_t nEnd = strtoull(strRange.substr(dash + 1).c_str(), nullptr, 16);
    uint64_t nKb = (nEnd - nStart) / 1024;
    const char* szSize = nKb < 256 ? "<256K" : nKb < 1024 ? "256K-1M" : nKb < 4096 ? "1M-4M" : nKb < 65536 ? "4M-64M" : ">=64M";
    return std::string(szSize) + " " + strPerms;
}

} // namespace

std::string ReadProcFile(const std::string& strPath) {
    HANDLE h = CreateFileW(Wide(strPath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "";
    std::string text;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0)
        text.append(buf, n);
    CloseHandle(h);
    return text;
}

bool CLinuxProcess::FindByCommandLine(const std::string& strTag) {
    for (const std::string& strPid : NumericEntries("Z:\\proc")) {
        if (ReadProcFile(ProcFolder(strPid) + "\\cmdline").find(strTag) != std::string::npos) {
            m_strPid = strPid;
            return true;
        }
    }
    return false;
}

bool CLinuxProcess::FindByTaskName(const std::string& strTag, const std::string& strTaskName) {
    for (const std::string& strPid : NumericEntries("Z:\\proc")) {
        if (ReadProcFile(ProcFolder(strPid) + "\\cmdline").find(strTag) == std::string::npos)
            continue;
        for (const std::string& strTid : NumericEntries(ProcFolder(strPid) + "\\task"))
            if (Trimmed(ReadProcFile(ProcFolder(strPid) + "\\task\\" + strTid + "\\comm")) == strTaskName) {
                m_strPid = strPid;
                return true;
            }
    }
    return false;
}

uint64_t CLinuxProcess::MainTaskRunNs() const {
    return strtoull(ReadProcFile(ProcFolder(m_strPid) + "\\schedstat").c_str(), nullptr, 10);
}

struProcessSample CLinuxProcess::Sample() const {
    struProcessSample sample;
    std::string strFolder = ProcFolder(m_strPid);
    for (const std::string& strTid : NumericEntries(strFolder + "\\task")) {
        std::string strTask = strFolder + "\\task\\" + strTid;
        std::string strStatus = ReadProcFile(strTask + "\\status");
        if (strStatus.empty())
            continue; // ended in between
        struTaskSample task;
        task.strTid = strTid;
        task.strName = Trimmed(ReadProcFile(strTask + "\\comm"));
        task.nRunNs = strtoull(ReadProcFile(strTask + "\\schedstat").c_str(), nullptr, 10);
        task.nSwitches = StatusValue(strStatus, "\nvoluntary_ctxt_switches:") +
                         StatusValue(strStatus, "\nnonvoluntary_ctxt_switches:");
        sample.nRunNs += task.nRunNs;
        sample.tasks.push_back(task);
    }
    sample.nAnonKb = StatusValue(ReadProcFile(strFolder + "\\status"), "\nRssAnon:");
    return sample;
}

// smaps: a header line per mapping ("start-end perms offset dev inode
// [path]"), then "Key: N kB" lines; the owner is the path, or the kind of
// mapping for those without one.
std::vector<struMappingMemory> CLinuxProcess::MemoryByOwner() const {
    std::map<std::string, struMappingMemory> byOwner;
    std::istringstream in(ReadProcFile(ProcFolder(m_strPid) + "\\smaps"));
    std::string strLine;
    struMappingMemory* pCurrent = nullptr;
    while (std::getline(in, strLine)) {
        size_t colon = strLine.find(':');
        bool bKey = colon != std::string::npos && colon > 0 && strLine.find(' ') > colon;
        if (!bKey) {
            std::istringstream header(strLine);
            std::string range, perms, offset, dev, inode, path;
            header >> range >> perms >> offset >> dev >> inode;
            std::getline(header >> std::ws, path);
            if (path.empty())
                path = "[anonymous] " + AnonymousKind(range, perms);
            pCurrent = &byOwner[path];
            pCurrent->strOwner = path;
            continue;
        }
        if (!pCurrent)
            continue;
        uint64_t nKb = strtoull(strLine.c_str() + colon + 1, nullptr, 10);
        if (strLine.compare(0, colon, "Anonymous") == 0)
            pCurrent->nAnonKb += nKb;
        else if (strLine.compare(0, colon, "Rss") == 0)
            pCurrent->nRssKb += nKb;
    }
    std::vector<struMappingMemory> owners;
    for (auto& entry : byOwner)
        owners.push_back(entry.second);
    std::sort(owners.begin(), owners.end(),
              [](const struMappingMemory& a, const struMappingMemory& b) { return a.nAnonKb > b.nAnonKb; });
    return owners;
}
