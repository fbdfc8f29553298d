/*
 * Answers path questions through the C library and fetches the device identifier from the host
 * through StoreController.
 */
#include "Classes/ui/DSUtility.h"

#include <sys/stat.h>

#include <cstdio>

#include "bridge/StoreController.h"

bool DSUtility::isFileExist(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

bool DSUtility::isDirectoryExist(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a directory counts as one.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

engine::String* DSUtility::uniqDeviceID() {
    return engine::String::create(StoreController::easyJavaStringCall("deviceid"));
}
