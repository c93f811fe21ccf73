#pragma once

#include <abi/asio.h>

#include "device_survey.h"
#include "settings_snapshot.h"

#include <string>
#include <vector>

// What the driver did with the control panel: its answer, the settings it wrote, the formats
// of the devices before and after, and whether it asked the host to reset it.
struct PanelReport {
  std::string driverName;
  ASIOError result = ASE_OK;
  std::vector<SettingChange> settings;
  std::vector<SurveyedDevice> devicesBefore;
  std::vector<SurveyedDevice> devicesAfter;
  int resetRequests = 0;
  std::vector<std::string> pictures;
};

std::string panelText(const PanelReport& report);
std::string panelJson(const PanelReport& report);
