/* The I/O floor of a compiler's front end: reads the file once in blocks and
 * counts its tokens (names, numbers, other characters; blanks skipped) with
 * a tight loop. Prints the count, so that the work cannot be left out. */
#include <stdio.h>

int main(int argc, char** argv) {
  static unsigned char buf[1 << 16];
  FILE* f = argc == 2 ? fopen(argv[1], "rb") : NULL;
  if (f == NULL) {
    fprintf(stderr, "usage: tokcount FILE\n");
    return 2;
  }
  unsigned long tokens = 0;
  int inWord = 0;
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
    for (size_t i = 0; i < n; ++i) {
      unsigned c = buf[i];
      int word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      if (word) {
        tokens += !inWord;
      } else if (c > ' ') {
        ++tokens;
      }
      inWord = word;
    }
  }
  fclose(f);
  printf("%lu\n", tokens);
  return 0;
}
