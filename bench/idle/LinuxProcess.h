// CLinuxProcess: a Wine process seen from the Linux side, through Z:\proc.
//
// Under Wine every Windows thread is a Linux task whose name is the thread's
// description (cut to 15 characters), so /proc/<pid>/task/<tid> gives each
// thread's run time (schedstat, in nanoseconds) and its wake-ups (voluntary
// and involuntary context switches). Files are opened by the wineserver, so
// Z:\proc\self is the wineserver itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct struTaskSample {
    std::string strTid;
    std::string strName;
    uint64_t nRunNs = 0;
    uint64_t nSwitches = 0; // voluntary + involuntary
};

// Anonymous resident memory of the mappings of one file (a loaded image's
// written pages), or of mappings without a file ("[anonymous]": heaps,
// stacks, images that Wine had to copy rather than map).
struct struMappingMemory {
    std::string strOwner;
    uint64_t nAnonKb = 0;
    uint64_t nRssKb = 0;
};

struct struProcessSample {
    std::vector<struTaskSample> tasks;
    uint64_t nRunNs = 0;   // all tasks
    uint64_t nAnonKb = 0;  // RssAnon
};

class CLinuxProcess {
public:
    // The Linux process whose command line holds strTag (Wine puts the
    // Windows command line there); false when none does.
    bool FindByCommandLine(const std::string& strTag);
    // Of those, the one with a task named strTaskName (a thread's
    // description, cut to 15 characters): one of several copies of a program.
    bool FindByTaskName(const std::string& strTag, const std::string& strTaskName);
    // The wineserver of this Wine session (single-threaded: its main task is
    // all of it). Its task folder cannot be listed from here: only the
    // server's own files are opened as "self", not the listings.
    void UseWineserver() { m_strPid = "self"; }
    const std::string& Pid() const { return m_strPid; }
    struProcessSample Sample() const;
    // Its memory by mapping owner from smaps, largest anonymous part first.
    std::vector<struMappingMemory> MemoryByOwner() const;
    // The run time of the process's main task, in nanoseconds.
    uint64_t MainTaskRunNs() const;

private:
    std::string m_strPid;
};

// The whole of a small /proc file; empty when it cannot be read.
std::string ReadProcFile(const std::string& strPath);
