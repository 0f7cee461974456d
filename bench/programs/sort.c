/* The C twin of examples/sort.mod: insertion sort of COUNT records by key,
   moving whole records, then the check of order and stability; the place
   before the sort of the record now in the middle is the exit status. */
#ifndef COUNT
#define COUNT 200
#endif
#define LAST (COUNT - 1)
#define MID (COUNT / 2)

struct item {
  int key;
  int place;
};

static struct item table[LAST + 1];

int main(void) {
  struct item moving;
  int seed = 7, i, j, sorted = 1;
  for (i = 0; i <= LAST; i++) {
    seed = (seed * 75 + 74) % 65537;
    table[i].key = seed % 1000;
    table[i].place = i;
  }
  for (i = 1; i <= LAST; i++) {
    moving = table[i];
    j = i;
    for (;;) {
      if (j == 0) break;
      if (table[j - 1].key <= moving.key) break;
      table[j] = table[j - 1];
      j--;
    }
    table[j] = moving;
  }
  for (i = 1; i <= LAST; i++) {
    struct item *t = &table[i];
    if (t->key < table[i - 1].key ||
        (t->key == table[i - 1].key && t->place < table[i - 1].place))
      sorted = 0;
  }
  return sorted ? table[MID].place % 256 : 255;
}
