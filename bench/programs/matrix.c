/* The C twin of examples/matrix.mod: the product of two N x N matrices of
   double, a[i][j] = i + j and b[i][j] = i - j (indexes from 1), one row
   after the other; the number of positive entries is the exit status. */
#ifndef N
#define N 12
#endif

static double a[N][N], b[N][N], c[N][N];

int main(void) {
  double x = 0.0, y, sum;
  int i, j, k, count = 0;
  for (i = 0; i < N; i++) {
    x += 1.0;
    y = 0.0;
    for (j = 0; j < N; j++) {
      y += 1.0;
      a[i][j] = x + y;
      b[i][j] = x - y;
    }
  }
  for (i = 0; i < N; i++)
    for (j = 0; j < N; j++) {
      sum = 0.0;
      for (k = 0; k < N; k++) sum += a[i][k] * b[k][j];
      c[i][j] = sum;
    }
  for (i = 0; i < N; i++)
    for (j = 0; j < N; j++)
      if (c[i][j] > 0.0) count++;
  return count;
}
