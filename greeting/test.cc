// The greeting program: writes the seven characters "Bonjour", no line end.
#include <cstdio>

int main() {
  std::fputs("Bonjour", stdout);
  return 0;
}
