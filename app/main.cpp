/*
 * Runs the program, then releases the global records, keeping its exit code.
 */
#include "app/program_records.h"
#include "app/quillmoor_main.h"

int main() {
  const int rc = QuillmoorMain();
  ReleaseProgramWideRecords();
  return rc;
}
