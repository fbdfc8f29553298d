#pragma once
// The desktop's sandbox store: no money changes hands, but a purchase goes through the
// same steps as on a phone. "buyCurrencyPack" asks the player to confirm the product
// and its price in the game's own dialog (HostQuestion); a confirmed purchase is
// reported back to the game as "marketPurchase" with the identifier (on the main
// thread, after the call returns), a cancelled one reports nothing. While one question
// waits for its answer, a second purchase is refused. Headless the --store option
// decides: confirm or cancel without asking (cancel when not given, so no script buys
// by accident), or ask, which puts the same dialog for a script to answer.
//
// DesktopHost forwards "storeOpening" to storeOpening() and "buyCurrencyPack" to
// buyCurrencyPack(productId).
#include <functional>
#include <memory>
#include <string>

namespace host {

class DesktopStore {
public:
    enum class Decision { Ask, Confirm, Cancel };

    // Ask puts the question to the player; Confirm or Cancel answer without asking.
    // `systemBoxAllowed`: the question may fall back to the system's message box (a window).
    explicit DesktopStore(Decision decision = Decision::Cancel, bool systemBoxAllowed = false);

    // The --store option: "confirm", "cancel" or "ask"; false for anything else.
    [[nodiscard]] static bool parseDecision(const std::string& text, Decision& out);

    void storeOpening();
    void buyCurrencyPack(const std::string& productId);

    // Asks the player and later calls `answer` once, with true for buy. The default is
    // the game's own dialog (HostQuestion "storeQuestion"). Tests put their own here.
    using Answer = std::function<void(bool buy)>;
    using Question = std::function<void(const std::string& title, const std::string& message, Answer answer)>;
    void setQuestion(Question ask) { ask_ = std::move(ask); }
    bool isAsking() const { return asking_; }

    // The text of the confirmation: the product's name and the price shown in the shop.
    static std::string describe(const std::string& productId);

private:
    static void report(const std::string& productId, bool bought);

    Decision decision_;
    Question ask_;
    bool asking_ = false;
    // An answer that comes after the store is gone (its dialog outlived it) is dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace host
