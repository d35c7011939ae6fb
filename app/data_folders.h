// The data folders the program reads by relative names from its working folder.
#pragma once

// When the working folder lacks any of image/, sound/ and font/ (the program was started
// from another folder), says so on stderr in one line: the working folder, the folders
// missing and what to do. The on-screen notices that follow are unchanged.
void ReportMissingDataFolders();
