// The program-wide records that outlive the entry.
#pragma once

// Releases the button images and widget storage after the entry has returned (and the
// kit is shut down; releasing a handle the kit no longer knows does nothing).
void ReleaseProgramWideRecords();
