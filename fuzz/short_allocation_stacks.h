#pragma once

// For targets that allocate thousands of objects an input (device objects, controls): the
// allocation and free stacks an AddressSanitizer report shows are kept short (the stack of
// the faulty access stays whole), which about doubles their rate. Included by one file of a
// target only.
extern "C" const char* __asan_default_options() { return "malloc_context_size=2"; }
