#pragma once

// A loaded store as a reviewer reads it: the palette, the dialog records, every string
// with its text written as the source writes it, and every bitmap with its size.
#include <ostream>
#include <string>

class KxResourceStore;

void dumpStore(const KxResourceStore& store, std::ostream& out);

// A text as a source line quotes it: in double quotes, with \" \\ \n \t and \xHH for
// every other byte outside printable ASCII.
std::string quotedText(const std::string& text);
