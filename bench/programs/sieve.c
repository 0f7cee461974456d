/* The C twin of examples/sieve.mod: the primes below BOUND by the sieve of
   Eratosthenes, the count as the exit status. */
#ifndef BOUND
#define BOUND 1000
#endif
#define LAST (BOUND - 1)

static _Bool composite[LAST + 1];

int main(void) {
  int n, m, count = 0;
  for (n = 0; n <= LAST; n++) composite[n] = 0;
  for (n = 2; n <= LAST; n++) {
    if (!composite[n]) {
      count++;
      if (n <= LAST / n) {
        m = n * n;
        while (m <= LAST) {
          composite[m] = 1;
          m += n;
        }
      }
    }
  }
  return count;
}
