// The content root: the folder whose files the pages and their native
// classes may reach (default: the program's folder). A file a page names is
// resolved against it and refused when it lies outside. Thread-safe: several
// UI threads and the script classes ask at once.
#pragma once

#include <string>

// The folder whose files may be loaded.
void SetContentRoot(const std::wstring& strFolder);
std::wstring GetContentRoot();
// True for a path inside the content root (compared without case, either slash).
bool IsUnderContentRoot(const std::wstring& strPath);
// A file a page names (a relative path is taken from the content root):
// its full path, or false when it lies outside the content root.
bool ResolveProgramFile(const std::wstring& strPath, std::wstring& strFull);
