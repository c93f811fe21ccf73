#pragma once

#include <kxtools/inc/kxbytebuffer.h>
#include <kxtools/inc/kxstring.h>

// What a dialog designer knows about a control. The toolkit only carries it through
// descriptions.
class KxDesignInfo {
public:
  KxDesignInfo() = default;
  KxDesignInfo(const KxDesignInfo&) = default;
  KxDesignInfo& operator=(const KxDesignInfo&) = default;
  virtual ~KxDesignInfo() = default;

  // generate, then className, sourceFile, headerFile and name.
  void write(KxByteBuffer& out) const;
  void read(KxByteBuffer& in);

  KxString name;
  KxString headerFile;
  KxString sourceFile;
  KxString className;
  bool generate = false;
};
