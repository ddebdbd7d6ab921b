#pragma once
// The ini_* built-ins: one ini file is open at a time, addressed by no
// handle, and written back (when it changed) on close or when another is
// opened. Main thread only.

#include <string>

// Closes the current ini file (writing it when it changed) and opens the
// named one; a null or empty name is ignored.
void Ini_Open(const char* name);
// Closes the current one and opens a model of the text (never written).
void Ini_OpenFromString(const char* text);
// Writes the current ini file when it changed, frees it and answers its
// text; empty when none was open.
std::string Ini_Close();

// Why the current ini file was refused when it was opened (see
// CIniFile::OpenSaved); empty when it was read, was not there, or none is
// open.
std::string Ini_CurrentRefusal();

// Registers the ini built-ins (part of the file group).
void Ini_RegisterFunctions();
