#pragma once

#include "driver_list.h"

#include <string>

struct PanelOptions {
  std::string script;    // an input script file to play against the dialog (emulated system)
  std::string pngPrefix; // pictures of every page the user can reach (emulated system)
  bool json = false;
};

// Opens the driver's control panel as a host does and reports what the driver applied when
// it closed. The exit status is 0 when the panel ran and closed as asked, 1 for a script or
// picture that cannot be used (or a script step that failed), 2 when the driver refused.
int runPanel(const RegisteredDriver& entry, const PanelOptions& options);
