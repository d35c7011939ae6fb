// Telling the operator why a file of theirs is not used.
//
// Choices the kit makes:
// - When a picture, sound or font file cannot be used, one line on standard error names
//   the file as the program was given it and the reason: not found, cannot be read
//   (a folder, or no permission), empty, not a picture / sound / font the program
//   reads, too large, or damaged. Nothing else is written, and nothing to a file.
// - Each file is named at most once until ForgetReportedFiles, however often it is
//   loaded in between.
#pragma once

namespace kit {

// A file that cannot be used is reported again (once). Called as a screen is entered,
// so each visit says once what it could not use.
void ForgetReportedFiles();

}  // namespace kit
