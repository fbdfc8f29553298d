#pragma once
// File and device helpers.
#include <string>

#include "engine/core/Value.h"

class DSUtility {
public:
    // True when the file can be opened for reading (binary); it is closed again.
    static bool isFileExist(const std::string& path);
    // True when the path exists and is a directory.
    static bool isDirectoryExist(const std::string& path);
    // The host's device identifier ("deviceid"); autoreleased, empty when the host failed.
    static engine::String* uniqDeviceID();
};
