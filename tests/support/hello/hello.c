/* The host program for the repair tests: a tiny console program that prints one known line.
   The tests plant an inert infection into a copy, repair it, and run the result. */
#include <stdio.h>

int main(void) {
  puts("hello from the repaired host");
  return 0;
}
