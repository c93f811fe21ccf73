// A library that loads but is no server: it exports neither registration entry point.
extern "C" int kxToolTestNothingToRegister();
extern "C" int kxToolTestNothingToRegister() { return 0; }
