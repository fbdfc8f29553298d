#pragma once
// Calls into the host by operation name. The one place where a host failure is
// caught: a throw or a missing answer is logged as "HAS EXCEPTION" and the call
// answers as if the host had said nothing.
#include <string>
#include <vector>

#include "bridge/Host.h"

class HostCalls {
public:
    // The host for every later call; not owned, it must outlive its use. nullptr
    // detaches (calls then log and answer nothing).
    static void setHost(Host* host);
    static Host* host();

    // An operation without an answer; false when the host failed or none is set.
    static bool callVoid(const std::string& operation, const std::vector<std::string>& arguments = {});
    // An operation with a text answer; the empty text when the host failed.
    static std::string callString(const std::string& operation, const std::vector<std::string>& arguments = {});
};
