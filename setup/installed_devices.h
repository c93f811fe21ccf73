#pragma once

// Devices already installed on the system: finding those of an INF's models (and removing
// them after asking), removing the devices of a device-interface class together with the
// class's registry key, and rebuilding the driver database.
#include <winapi/include/winapi.h>

#include <optional>
#include <string>
#include <vector>

namespace setup {

class SetupDialogSink;
struct InfRecord;

// What a device check knows across the INF files of one run.
struct DeviceCheckState {
  bool removalConfirmed = false; // the user agreed once to remove installed drivers
  bool rebootNeeded = false;
};

// Instance id and hardware id agree on the length of the shorter one, ignoring case.
bool idsMatch(std::string_view instanceId, std::string_view hardwareId);

// Walks the set from index 0 for a device of the setup class `classGuid` whose instance id
// matches the hardware id; with `remove`, removes it. True when one was found (and, with
// `remove`, removed).
bool matchDevice(HDEVINFO set, const GUID& classGuid, const char* hardwareId, bool remove);

// Looks for installed devices of the INF's models; when there are some, asks once per run
// whether to remove them and does. False when setup must not go on: the user said No (nothing
// more is shown) or a device could not be removed (a fatal error through the sink).
bool checkInstalledDevices(InfRecord& record, SetupDialogSink& sink, DeviceCheckState& state);

// Removes every device that exposes an interface of the class, then the class's key below
// HKLM\System\CurrentControlSet\Control\DeviceClasses. Sets removedAny when a device went,
// clears allRemoved when one could not be removed. Nothing for a missing class.
void removeInterfaceDevices(const std::optional<GUID>& classGuid, bool& removedAny, bool& allRemoved);

// Builds the class driver list of every device class once; rebuilt is set when that worked.
void rebuildDriverDatabase(bool& rebuilt);

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in lower-case hexadecimal.
std::string guidKeyName(const GUID& guid);

} // namespace setup
