// SPDX-License-Identifier: MIT
// Copies a file into a new file and makes the copy durable: the kernel copies
// (copy_file_range), then the copy and the folder that names it are synced. The physical limit of
// a durable copy on this machine: bench/run's reference for the purge.
// Usage: durable_copy SOURCE TARGET; exits 1 with a message on failure.
#define _GNU_SOURCE
#include <fcntl.h>
#include <libgen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int fail(const char* what) {
  perror(what);
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: durable_copy SOURCE TARGET\n");
    return 2;
  }
  int source = open(argv[1], O_RDONLY);
  if (source < 0) return fail(argv[1]);
  struct stat status;
  if (fstat(source, &status) != 0) return fail(argv[1]);
  off_t offset = 0;
  off_t length = status.st_size;
  int target = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (target < 0) return fail(argv[2]);
  while (length > 0) {
    ssize_t copied = copy_file_range(source, &offset, target, NULL, (size_t)length, 0);
    if (copied < 0) return fail("copy_file_range");
    if (copied == 0) break;
    length -= copied;
  }
  if (fsync(target) != 0 || close(target) != 0) return fail(argv[2]);
  close(source);
  char* folder_name = strdup(argv[2]);
  int folder = open(dirname(folder_name), O_RDONLY | O_DIRECTORY);
  if (folder < 0 || fsync(folder) != 0) return fail("syncing the folder");
  close(folder);
  return 0;
}
