#pragma once

// Store texts as files hold them: a store file or any text of the text code (line breaks
// and other white space ignored), or a generated source whose write lines hold the text,
// followed into the files it chains to.
#include <kxtools/inc/kxbytebuffer.h>

#include <string>

// What the file turned out to be, for the report.
enum class StoreTextKind { Text, GeneratedSource };

// False with the reason when the file cannot be read or holds no store text.
bool readStoreTextFile(const std::string& path, KxByteBuffer& text, StoreTextKind& kind, std::string& error);
