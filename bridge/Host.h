#pragma once
// The host application's side of the command bridge: the operations the game calls
// by name ("initialize", "easyJavaCall", "easyJavaStringCall", "storeOpening",
// "buyCurrencyPack", "getTapjoyFreeCash", "watchRewardAD").
//
// A host answers on the calling thread (the engine's main thread). It reports a
// failure by throwing or by answering nothing; the bridge turns either into the log
// line "HAS EXCEPTION" and an empty answer, so no host fault reaches game code.
#include <optional>
#include <string>
#include <vector>

class Host {
public:
    virtual ~Host() = default;

    // Runs `operation` with its text arguments. The answer of a string command is
    // its text; operations without an answer return the empty text.
    virtual std::optional<std::string> call(const std::string& operation,
                                            const std::vector<std::string>& arguments) = 0;
};
