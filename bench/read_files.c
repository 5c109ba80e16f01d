// SPDX-License-Identifier: MIT
// Reads each file named on the command line once, whole, in 64 KiB blocks: the least a program
// that shows a database must do with its three files. bench/run's reference for start-up.
// Usage: read_files FILE... ; exits 1 with a message when a file cannot be read.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
  static char buffer[65536];
  for (int i = 1; i < argc; ++i) {
    int fd = open(argv[i], O_RDONLY);
    if (fd < 0) {
      perror(argv[i]);
      return 1;
    }
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
    }
    if (got < 0) {
      perror(argv[i]);
      return 1;
    }
    close(fd);
  }
  return 0;
}
