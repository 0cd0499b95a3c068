// The program the test programs' precompiled header is made for; it runs no test.
int main() { return 0; }
