// The entry point of a library's link check; the library's own objects are what get linked.
int main() {
  return 0;
}
